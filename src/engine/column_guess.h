#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"

// Guesses which column of next week's file a column that an automation reads became.
namespace loomtide {

/// The candidate a missing column most likely became: the one equal to it when case, blanks,
/// "_" and "-" are ignored ("unit_price" and "Unit Price"); else the one clearly closest by edit
/// distance, within a third of the name's length and strictly closer than every other; else
/// nothing. Two equally good candidates give nothing.
std::optional<std::string> guess_column(std::string_view missing, const std::vector<std::string>& candidates);

/// One column an automation reads and a file lacks, with the guess for it.
struct ColumnMatch {
    std::string missing;
    std::optional<std::string> guess;
};

/// One entry per column of `unmatched_columns`, in its order, each guessed among the file's
/// columns that the automation does not already read.
std::vector<ColumnMatch> propose_column_matches(const Workflow& workflow, const std::vector<std::string>& file_columns);

}  // namespace loomtide
