/*
 * Helpers shared by the step handlers: column lookups that throw the engine's errors, lenient
 * reading of parameter values as text and flags, and case-folded comparison and search.
 * find_folded folds the whole text while recording where each original character begins, so that a
 * match in the folded text maps back to a byte range of the original. folded_equals and
 * contains_folded first take an ASCII path that lowers byte by byte and fall back to full folding
 * otherwise.
 */
#include "engine/common.h"

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/text.h"

namespace loomtide {

namespace {

bool is_ascii(std::string_view text) noexcept {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

char ascii_lower(char c) noexcept {
    // Only A-Z change; every other byte, including UTF-8 lead and continuation bytes, passes
    // through unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The case-folded text with, for every folded byte offset where one character's folding begins
// (and for the end), the byte offset of that character in the original; -1 elsewhere.
struct FoldedText {
    std::string folded;
    std::vector<std::ptrdiff_t> original_at;
};

FoldedText fold_with_positions(std::string_view text) {
    FoldedText out;
    out.folded.reserve(text.size());
    out.original_at.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto byte = static_cast<unsigned char>(text[pos]);
        out.original_at.push_back(static_cast<std::ptrdiff_t>(start));
        if (byte < 0x80) {
            out.folded += ascii_lower(text[pos]);
            ++pos;
            continue;
        }
        // next_codepoint moves pos past one whole character, so the folded piece is that character
        // alone.
        next_codepoint(text, pos);
        const std::string piece = case_fold(text.substr(start, pos - start));
        out.folded += piece;
        // The bytes inside one character's folding are no place to start or end a match.
        out.original_at.resize(out.folded.size(), -1);
    }
    // The end entry lets a match that runs to the last folded byte map to text.size(). For
    // example, "ß" folds to "ss" with original_at [0, -1, 2], so "ss" maps to [0, 2), while either
    // single "s" meets a -1 and is refused.
    out.original_at.push_back(static_cast<std::ptrdiff_t>(text.size()));
    return out;
}

}  // namespace

std::string require_column(const Table& table, const SettingValue& setting) {
    // Checked before the lookup, so a missing, non-text or empty setting is reported as such
    // rather than as an unknown column.
    if (!setting.is_string() || setting.get_ref<const std::string&>().empty()) {
        throw WorkflowError("An action is missing its column setting.");
    }
    const auto& name = setting.get_ref<const std::string&>();
    if (!table.has_column(name)) {
        throw MissingColumnError(name, table.names());
    }
    return name;
}

std::size_t require_column_position(const Table& table, const std::string& name) {
    const auto position = table.find(name);
    if (!position) {
        throw MissingColumnError(name, table.names());
    }
    return *position;
}

const SettingValue& setting(const SettingValue& params, std::string_view key) {
    // A static null lets the function return a reference even when nothing is found; that null
    // lives for the whole program.
    static const SettingValue absent;
    if (!params.is_object()) {
        return absent;
    }
    const auto found = params.find(key);
    return found == params.end() ? absent : *found;
}

std::string setting_as_text(const SettingValue& value) {
    switch (value.type()) {
        case SettingValue::value_t::string:
            return value.get<std::string>();
        case SettingValue::value_t::null:
            return "";
        case SettingValue::value_t::boolean:
            return value.get<bool>() ? "True" : "False";
        case SettingValue::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case SettingValue::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case SettingValue::value_t::number_float:
            return format_real(value.get<double>());
        default:
            // Arrays and objects come back as their dumped serialised text.
            return value.dump();
    }
}

std::string setting_text(const SettingValue& params, std::string_view key, const std::string& fallback) {
    if (!params.is_object()) {
        return fallback;
    }
    const auto found = params.find(key);
    // An explicit null counts as absent here, unlike setting_as_text, which turns it into "".
    if (found == params.end() || found->is_null()) {
        return fallback;
    }
    return setting_as_text(*found);
}

bool setting_flag(const SettingValue& params, std::string_view key, bool fallback) {
    if (!params.is_object()) {
        return fallback;
    }
    const auto found = params.find(key);
    if (found == params.end()) {
        return fallback;
    }
    const SettingValue& value = *found;
    switch (value.type()) {
        case SettingValue::value_t::null:
            // An explicit null is false, not the fallback; only a missing key uses fallback.
            return false;
        case SettingValue::value_t::boolean:
            return value.get<bool>();
        case SettingValue::value_t::number_integer:
            return value.get<std::int64_t>() != 0;
        case SettingValue::value_t::number_unsigned:
            return value.get<std::uint64_t>() != 0;
        case SettingValue::value_t::number_float:
            return value.get<double>() != 0.0;
        case SettingValue::value_t::string:
            return !value.get_ref<const std::string&>().empty();
        default:
            // Arrays and objects count as true when they are non-empty.
            return !value.empty();
    }
}

bool folded_equals(std::string_view text, std::string_view folded) {
    if (is_ascii(text)) {
        // ASCII folds byte for byte, so texts of different lengths cannot match. `folded` must
        // already be folded, because only `text` is lowered.
        if (text.size() != folded.size()) {
            return false;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (ascii_lower(text[i]) != folded[i]) {
                return false;
            }
        }
        return true;
    }
    return case_fold(text) == folded;
}

std::vector<TextRange> find_folded(std::string_view text, std::string_view folded_needle) {
    std::vector<TextRange> found;
    // An empty needle would match at every position, so no range is reported; contains_folded
    // instead treats an empty needle as always contained.
    if (folded_needle.empty()) {
        return found;
    }
    const FoldedText haystack = fold_with_positions(text);
    std::size_t pos = 0;
    while ((pos = haystack.folded.find(folded_needle, pos)) != std::string::npos) {
        const std::size_t end = pos + folded_needle.size();
        // A -1 on either side means the match would start or end inside one character's folding.
        if (haystack.original_at[pos] >= 0 && haystack.original_at[end] >= 0) {
            found.push_back({static_cast<std::size_t>(haystack.original_at[pos]),
                             static_cast<std::size_t>(haystack.original_at[end])});
            // Searching resumes after a match, so results never overlap; a refused match is
            // retried one byte later.
            pos = end;
        } else {
            ++pos;
        }
    }
    return found;
}

bool contains_folded(std::string_view text, std::string_view folded_needle) {
    if (folded_needle.empty()) {
        return true;
    }
    if (is_ascii(text)) {
        // An ASCII text folds byte for byte, so every position is a character boundary.
        thread_local std::string lowered;
        lowered.assign(text);
        for (char& c : lowered) {
            c = ascii_lower(c);
        }
        return lowered.find(folded_needle) != std::string::npos;
    }
    // Non-ASCII text needs find_folded's boundary check, because a plain search of the folded text
    // could report a match inside one character.
    return !find_folded(text, folded_needle).empty();
}

}  // namespace loomtide
