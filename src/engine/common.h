#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"
#include "core/table.h"

// Helpers every step handler shares: column checks and reading parameters.
namespace loomtide {

/// The column name a setting names, or WorkflowError "An action is missing its column setting."
/// when it is not a non-empty text, or MissingColumnError when the table has no such column.
std::string require_column(const Table& table, const SettingValue& setting);

/// Position of a column that must exist; MissingColumnError naming it otherwise.
std::size_t require_column_position(const Table& table, const std::string& name);

/// The value of a parameter, or null when the mapping lacks it (or is no mapping).
const SettingValue& setting(const SettingValue& params, std::string_view key);

/// A parameter turned into text: text as is, whole numbers as digits, reals in their text form,
/// booleans True or False, null or absent as `fallback`.
std::string setting_text(const SettingValue& params, std::string_view key, const std::string& fallback = "");
std::string setting_as_text(const SettingValue& value);

/// A parameter read as a flag: true unless false, zero, empty or null; `fallback` when absent.
bool setting_flag(const SettingValue& params, std::string_view key, bool fallback);

/// Whether `text`, case-folded, equals `folded` (an already case-folded text). Folds without
/// allocating when the text is ASCII.
bool folded_equals(std::string_view text, std::string_view folded);

/// The byte ranges [begin, end) of `text` where `folded_needle` (case-folded, non-empty) occurs
/// when `text` is compared case-folded: left to right, not overlapping, and only where the match
/// starts and ends on whole characters of `text` (so "ss" finds the ß of "Straße", "s" does not).
struct TextRange {
    std::size_t begin;
    std::size_t end;
};
std::vector<TextRange> find_folded(std::string_view text, std::string_view folded_needle);

/// Whether `folded_needle` occurs in `text` in the sense of find_folded.
bool contains_folded(std::string_view text, std::string_view folded_needle);

}  // namespace loomtide
