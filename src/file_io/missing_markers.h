#pragma once

#include <array>
#include <string_view>

namespace loomtide {

/// Texts read as missing cells in workbooks and CSV files alike (the empty text included).
inline constexpr std::array<std::string_view, 19> MISSING_MARKERS = {
    "",     "#N/A", "#N/A N/A", "#NA",  "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
    "<NA>", "N/A",  "NA",       "NULL", "NaN",     "None",     "n/a",  "nan",  "null"};

/// Whether a text, exactly as written (no trimming, case counts), is a missing-value marker.
bool is_missing_marker(std::string_view text) noexcept;

}  // namespace loomtide
