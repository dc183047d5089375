#pragma once

// Texts that more than one page shows.
namespace loomtide::ui {

inline constexpr const char* NO_FILE_TEXT = "No file loaded";
inline constexpr const char* SPREADSHEET_FILTER = "Spreadsheets (*.xlsx *.csv)";

}  // namespace loomtide::ui
