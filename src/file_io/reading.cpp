/*
 * Reads a user's file into a Table. Each entry point validates the path, calls the CSV or workbook
 * reader and turns any exception other than FileReadError into the could-not-read message.
 */
#include "file_io/reading.h"

#include <exception>
#include <string>

#include "core/errors.h"
#include "core/limits.h"
#include "core/logging_setup.h"
#include "file_io/file_extension.h"
#include "file_io/header_names.h"
#include "file_io/input_guard.h"
#include "file_io/xlsx_reader.h"

namespace loomtide {

std::vector<std::string> list_sheets(const std::filesystem::path& path) {
    // Other extensions return before any check, so the file is never touched.
    if (lower_extension(path) != ".xlsx") {
        return {};
    }
    _validate_input_path(path);
    _validate_xlsx_container(path);
    try {
        return read_sheet_names(path);
    } catch (const FileReadError&) {
        throw;
    } catch (const std::exception&) {
        throw FileReadError(could_not_read_message(path));
    }
}

Table read_table(const std::filesystem::path& path, const std::optional<std::string>& sheet) {
    _validate_input_path(path);
    const std::string extension = lower_extension(path);
    Table table;
    try {
        if (extension == ".csv") {
            table = _read_csv(path);
        } else {
            _validate_xlsx_container(path);
            table = read_workbook_sheet(path, sheet);
        }
    } catch (const FileReadError&) {
        throw;
    } catch (const std::exception&) {
        throw FileReadError(could_not_read_message(path));
    }
    // Outside the try, so this message is not replaced by the could-not-read one.
    if (table.column_count() == 0) {
        throw FileReadError("This file does not contain a readable header row.");
    }
    // The table is rebuilt from the trimmed names and the same columns, and the limits are checked
    // on that result.
    const std::vector<std::string> names = trimmed_names(table.names());
    table = Table(names, table.columns());
    validate_dataframe_limits(table, "file");
    log_info("Opened file_type=" + extension + " rows=" + std::to_string(table.row_count()) +
             " columns=" + std::to_string(table.column_count()));
    return table;
}

}  // namespace loomtide
