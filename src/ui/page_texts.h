#pragma once

// Texts that more than one page shows.
namespace loomtide::ui {

inline constexpr const char* NO_FILE_TEXT = "No file loaded";
inline constexpr const char* SAVE_AUTOMATION_FAILED_TITLE = "Unable to save automation";
inline constexpr const char* SPREADSHEET_FILTER = "Spreadsheets (*.xlsx *.csv)";
/// The warning for a failure that is none of the program's own error kinds.
inline constexpr const char* UNEXPECTED_TITLE = "Something went wrong";
inline constexpr const char* UNEXPECTED_TEXT =
    "Loomtide could not finish this task. Your original files were not changed.";

}  // namespace loomtide::ui
