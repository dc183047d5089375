/*
 * Saves tables as .csv or .xlsx files. Both save_table and save_workbook_sheets first check the
 * size limits and refuse a target that names the source. They then copy each table with
 * formula-like texts prefixed by an apostrophe and pass a writer callback to _atomic_write, which
 * refuses an existing target unless `overwrite`, creates the folder and calls replace_atomically.
 * translate_failures wraps the work so that a LoomtideError keeps its own message and any other
 * std::exception becomes the could-not-save message.
 */
#include "file_io/export.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/limits.h"
#include "core/logging_setup.h"
#include "core/pooled_texts.h"
#include "core/text.h"
#include "file_io/atomic_write.h"
#include "file_io/csv_writer.h"
#include "file_io/file_extension.h"
#include "file_io/xlsx_writer.h"

namespace loomtide {

namespace {

// Counted in code points by cut_sheet_name, not in bytes.
constexpr std::size_t MAX_SHEET_NAME = 31;

std::string file_name(const std::filesystem::path& target) {
    return target.filename().string();
}

std::string could_not_save(const std::filesystem::path& target) {
    return "Loomtide could not save \"" + file_name(target) + "\". Close it in Excel and try again.";
}

// Formula-like: the first character after any leading Unicode white space is = + - or @.
bool looks_like_formula(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII fast path: a byte below 0x80 that is not a space, 0x09–0x0D or 0x1C–0x1F is
        // decided at once, so "\t =1" skips two bytes and returns true at '=', and "abc" returns
        // false at 'a'; empty text returns false.
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80 && lead != ' ' && (lead < 0x09 || lead > 0x0D) && !(lead >= 0x1C && lead <= 0x1F)) {
            return lead == '=' || lead == '+' || lead == '-' || lead == '@';
        }
        std::size_t next = pos;
        // Other bytes are decoded as a whole code point, so non-ASCII white space is skipped too;
        // any other non-ASCII character ends the test with false.
        const char32_t codepoint = next_codepoint(text, next);
        if (!is_unicode_whitespace(codepoint)) {
            return codepoint == U'=' || codepoint == U'+' || codepoint == U'-' || codepoint == U'@';
        }
        pos = next;
    }
    return false;
}

std::string cut_sheet_name(const std::string& name) {
    std::size_t pos = 0;
    // Each next_codepoint call moves `pos` past one whole code point, so the cut never splits a
    // multi-byte character: 40 two-byte letters keep 31 of them, 62 bytes; a shorter name comes
    // back whole.
    for (std::size_t count = 0; count < MAX_SHEET_NAME && pos < name.size(); ++count) {
        next_codepoint(name, pos);
    }
    return name.substr(0, pos);
}

// Writes through the atomic replace; everything but the program's own errors becomes the
// could-not-save message.
template <typename Body>
auto translate_failures(const std::filesystem::path& target, Body&& body) {
    // The return type follows the body's. Exceptions that are not std::exception pass through
    // untouched.
    try {
        return body();
    } catch (const LoomtideError&) {
        throw;
    } catch (const std::exception&) {
        throw FileReadError(could_not_save(target));
    }
}

}  // namespace

void refuse_existing_target(const std::filesystem::path& target, bool overwrite) {
    // The error_code form of exists: a target whose status cannot be read counts as absent, so it
    // is not refused here.
    std::error_code error;
    if (!overwrite && std::filesystem::exists(target, error)) {
        throw FileReadError("\"" + file_name(target) +
                            "\" already exists. Confirm replacement or choose another filename.");
    }
}

std::pair<Table, std::int64_t> sanitize_formula_cells(const Table& table) {
    Table copy = table;
    std::int64_t protected_cells = 0;
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        const Column& column = *table.column(c);
        if (!is_text_column(column)) {
            continue;
        }
        const auto kinds = column.kinds();
        const auto payload = column.payload();
        // Each pooled text is tested once when the column's texts repeat.
        const BigVector<std::uint8_t> pooled = per_pooled_text<std::uint8_t>(column, looks_like_formula);
        const auto formula_like = [&](std::size_t row) {
            return kinds[row] == CellKind::text &&
                   (pooled.empty() ? looks_like_formula(column.text_at(row))
                                   : pooled[static_cast<std::uint32_t>(payload[row])] != 0);
        };
        // Finds the first formula-like row; a column with none is left as it is and no builder is
        // made.
        std::size_t first = kinds.size();
        for (std::size_t row = 0; row < kinds.size(); ++row) {
            if (formula_like(row)) {
                first = row;
                break;
            }
        }
        if (first == kinds.size()) {
            continue;
        }
        ColumnBuilder builder(kinds.size());
        std::string protected_text;
        for (std::size_t row = 0; row < kinds.size(); ++row) {
            // `row >= first` skips the test for the rows already known to be plain.
            if (row >= first && formula_like(row)) {
                // Reset to a single apostrophe for each cell, so "=SUM(A1)" becomes "'=SUM(A1)"
                // and " -5" keeps its space as "' -5".
                protected_text.assign(1, '\'');
                protected_text += column.text_at(row);
                builder.append_text(protected_text);
                ++protected_cells;
            } else {
                builder.append_from(column, row);
            }
        }
        copy = copy.with_column_replaced(c, builder.finish(ColumnKind::text));
    }
    // The column names become the first row of the file, where they are read like any cell.
    for (std::size_t c = 0; c < copy.column_count(); ++c) {
        if (looks_like_formula(copy.name(c))) {
            copy = copy.with_column_renamed(c, "'" + copy.name(c));
            ++protected_cells;
        }
    }
    return {std::move(copy), protected_cells};
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    // Device and inode decide when both paths exist; if either stat fails (a target not yet
    // written, say), the paths are compared as text.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    // Each step that fails falls back to the previous form: absolute, then weakly_canonical, which
    // resolves links only as far as the path exists; on Windows the text is also lowered byte by
    // byte.
    const auto resolve = [](const std::filesystem::path& path) {
        std::error_code error;
        auto absolute = std::filesystem::absolute(path, error);
        if (error) {
            absolute = path;
        }
        auto resolved = std::filesystem::weakly_canonical(absolute, error);
        if (error) {
            resolved = absolute;
        }
        auto text = resolved.lexically_normal().generic_string();
#ifdef _WIN32
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
#endif
        return text;
    };
    return resolve(a) == resolve(b);
}

void _atomic_write(const std::filesystem::path& target, const std::function<void(const std::filesystem::path&)>& writer,
                   bool overwrite) {
    // Called outside translate_failures, so the already-exists message reaches the user as it is.
    refuse_existing_target(target, overwrite);
    translate_failures(target, [&] {
        std::filesystem::create_directories(target_folder(target));
        // The temporary file keeps the target's extension as written.
        const std::string suffix = target.extension().string();
        // The cleanup callback only logs a warning and does not raise.
        replace_atomically(target, AtomicWriteNames{".loomtide-", suffix}, writer,
                           [] { log_warning("Temporary export cleanup failed error_type=OSError"); });
    });
}

std::int64_t save_table(const std::optional<Table>& table, const std::filesystem::path& target,
                        const std::optional<std::filesystem::path>& source, bool overwrite,
                        const std::optional<SheetChart>& chart) {
    return translate_failures(target, [&]() -> std::int64_t {
        if (!table) {
            throw FileReadError("There is no valid result to save.");
        }
        // Limits and the same-file test come before sanitizing, so a refused table is never
        // copied.
        validate_dataframe_limits(*table, "result");
        if (source && same_path(target, *source)) {
            throw FileReadError("Loomtide never overwrites the original file.");
        }
        auto [safe, protected_cells] = sanitize_formula_cells(*table);
        // Lower case, so "Result.CSV" is saved as CSV.
        const std::string extension = lower_extension(target);
        if (extension == ".csv") {
            _atomic_write(
                target, [&](const std::filesystem::path& path) { write_csv(safe, path); }, overwrite);
        } else if (extension == ".xlsx") {
            // Refused before the workbook is checked and built; _atomic_write checks again just
            // before writing.
            refuse_existing_target(target, overwrite);
            // Checked in full before the target's folder or any file is touched.
            WorkbookWriter workbook({{"Sheet1", &safe}}, chart);
            _atomic_write(
                target, [&](const std::filesystem::path& path) { workbook.write(path); }, overwrite);
        } else {
            // Any other extension, "" included, is refused only after the table was sanitized.
            throw FileReadError("Save the result as an .xlsx or .csv file.");
        }
        log_info("Saved file_type=" + extension + " rows=" + std::to_string(safe.row_count()) + " columns=" +
                 std::to_string(safe.column_count()) + " protected_cells=" + std::to_string(protected_cells));
        return protected_cells;
    });
}

std::int64_t save_workbook_sheets(const std::vector<std::pair<std::string, Table>>& sheets,
                                  const std::filesystem::path& target,
                                  const std::optional<std::filesystem::path>& source, bool overwrite) {
    return translate_failures(target, [&]() -> std::int64_t {
        // Unlike save_table, the extension is checked first, before any table is validated or
        // copied.
        if (lower_extension(target) != ".xlsx") {
            throw FileReadError("Save the split workbook as an .xlsx file.");
        }
        if (source && same_path(target, *source)) {
            throw FileReadError("Loomtide never overwrites the original file.");
        }
        std::vector<Table> safe_tables;
        safe_tables.reserve(sheets.size());
        std::int64_t total = 0;
        // Each sheet is validated, then sanitized, in order; the first table over the limits stops
        // the save before the target is touched.
        for (const auto& [name, table] : sheets) {
            validate_dataframe_limits(table, "result");
            auto [safe, protected_cells] = sanitize_formula_cells(table);
            safe_tables.push_back(std::move(safe));
            total += protected_cells;
        }
        // Checked only after every table was sanitized.
        refuse_existing_target(target, overwrite);
        // An empty mapping, or two names alike in their first 31 characters, would lose a sheet:
        // the writer refuses both before anything is written.
        std::vector<std::pair<std::string, const Table*>> named;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            // Pointers into `safe_tables`, which is no longer resized from here on.
            named.emplace_back(cut_sheet_name(sheets[i].first), &safe_tables[i]);
        }
        WorkbookWriter workbook(std::move(named));
        _atomic_write(
            target, [&](const std::filesystem::path& path) { workbook.write(path); }, overwrite);
        log_info("Saved split_workbook sheets=" + std::to_string(sheets.size()) +
                 " protected_cells=" + std::to_string(total));
        return total;
    });
}

}  // namespace loomtide
