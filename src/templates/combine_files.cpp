/*
 * Reads each named file through read_table, optionally prefixes its rows with a "SourceFile"
 * column of the file's name, checks that every file has the first file's columns in order, and
 * stacks the rows into one table. The file count and the summed size of the regular files are
 * refused before any file is read, and a file that already has "SourceFile" is refused only when
 * `add_source` is set. The layout check and the stacking both ignore "SourceFile", so it may sit
 * anywhere or be missing from some files. Duplicate rows are dropped after stacking, and the
 * output limits are checked on the table as returned.
 */
#include "templates/combine_files.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/errors.h"
#include "core/limits.h"
#include "core/row_hashing.h"
#include "file_io/reading.h"

namespace loomtide {

namespace {

// The one name both added by `add_source` and left out of the layout check, so a file holding it
// compares by its other columns.
const std::string SOURCE_COLUMN = "SourceFile";

// The total size of the paths that name regular files; other paths add nothing here, their
// reading fails later with its own message.
std::uintmax_t total_size(const std::vector<std::filesystem::path>& paths) {
    std::uintmax_t total = 0;
    for (const auto& path : paths) {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        // A missing path or one running through a non-directory adds nothing here; any other
        // failure to inspect refuses the whole combine before a file is read.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            throw WorkflowError("Loomtide could not inspect one of the selected files.");
        }
        if (error || !std::filesystem::is_regular_file(status)) {
            continue;
        }
        // Reached only for regular files, so a failure here is an inspection failure and also
        // refuses.
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) {
            throw WorkflowError("Loomtide could not inspect one of the selected files.");
        }
        total += size;
    }
    return total;
}

// The file name is pooled once and every row refers to that one pooled entry, so the column costs
// one string however many rows it has.
Table with_source_column(const Table& table, const std::filesystem::path& path) {
    if (table.has_column(SOURCE_COLUMN)) {
        // One table never holds two columns of one name.
        throw WorkflowError("This file already has a column named \"" + SOURCE_COLUMN + "\".");
    }
    auto pool = std::make_shared<StringPool>();
    const std::uint32_t name = pool->add(path.filename().string());
    ColumnBuilder source(pool, table.row_count());
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        source.append_pooled_text(name);
    }
    return table.with_column_inserted(0, SOURCE_COLUMN, source.finish());
}

// Column names in table order with "SourceFile" taken out, so two files compare equal whatever the
// position of that column, or when only one of them has it.
std::vector<std::string> layout_of(const Table& table) {
    std::vector<std::string> names;
    for (const auto& name : table.names()) {
        if (name != SOURCE_COLUMN) {
            names.push_back(name);
        }
    }
    return names;
}

// Stacks tables of one layout. A "SourceFile" column that only some files hold (possible
// without add_source) keeps its cells: it stands where the first file holding it has it, and
// the rows of the other files are missing there.
Table stack(const std::vector<Table>& tables) {
    // The first file in order that holds "SourceFile" fixes its output position. Example: layout
    // [A, B] and a holder with SourceFile at index 1 gives [A, SourceFile, B].
    const std::vector<std::string> layout = layout_of(tables.front());
    std::vector<std::string> names = layout;
    std::optional<std::size_t> source_position;
    for (const auto& table : tables) {
        if (const auto at = table.find(SOURCE_COLUMN)) {
            source_position = std::min(*at, names.size());
            names.insert(names.begin() + static_cast<std::ptrdiff_t>(*source_position), SOURCE_COLUMN);
            break;
        }
    }
    std::size_t rows = 0;
    for (const auto& table : tables) {
        rows += table.row_count();
    }
    std::vector<ColumnPtr> columns;
    for (std::size_t out = 0; out < names.size(); ++out) {
        const bool is_source = source_position && out == *source_position;
        // Output positions after the source column map one back into the layout: with the source
        // at 1, output 2 reads layout column 1.
        const std::size_t layout_index = source_position && out > *source_position ? out - 1 : out;
        ColumnBuilder builder(rows);
        // The kind handed to finish comes from the first table's column; it stays text only when
        // the first table lacks this column, which can happen only for the source column.
        ColumnKind kind_if_empty = ColumnKind::text;
        for (const auto& table : tables) {
            // The layout check made this table's non-source columns line up with `layout`.
            std::optional<std::size_t> index;
            if (is_source) {
                index = table.find(SOURCE_COLUMN);
            } else {
                std::size_t seen = 0;
                for (std::size_t c = 0; c < table.column_count(); ++c) {
                    // Counts only non-source columns, because the short-circuit skips the
                    // increment for "SourceFile", so this finds the table's layout_index-th layout
                    // column wherever its own SourceFile sits.
                    if (table.name(c) != SOURCE_COLUMN && seen++ == layout_index) {
                        index = c;
                        break;
                    }
                }
            }
            // Only the source column can be absent from a table; its rows are filled with missing
            // cells so every column keeps the same row count.
            if (!index) {
                for (std::size_t row = 0; row < table.row_count(); ++row) {
                    builder.append_missing();
                }
                continue;
            }
            const Column& column = *table.column(*index);
            if (&table == &tables.front()) {
                kind_if_empty = column.kind();
            }
            for (std::size_t row = 0; row < column.size(); ++row) {
                builder.append_from(column, row);
            }
        }
        columns.push_back(builder.finish(kind_if_empty));
    }
    // Every file had no columns at all; the table keeps the summed row count.
    if (names.empty()) {
        return Table(rows);
    }
    return Table(std::move(names), std::move(columns));
}

}  // namespace

Table combine_files(const std::vector<std::filesystem::path>& paths, bool add_source, bool remove_duplicates) {
    if (paths.empty()) {
        throw WorkflowError("Choose at least one file to combine.");
    }
    if (paths.size() > MAX_COMBINE_FILES) {
        throw WorkflowError("Choose at most " + std::to_string(MAX_COMBINE_FILES) + " files to combine at once.");
    }
    // The message gives the limit in whole megabytes, rounded down (bytes divided by 1,048,576).
    if (total_size(paths) > MAX_COMBINE_BYTES) {
        throw WorkflowError("The selected files exceed the combined safe limit of " +
                            std::to_string(MAX_COMBINE_BYTES / 1'048'576) + " MB.");
    }
    std::vector<Table> tables;
    tables.reserve(paths.size());
    for (const auto& path : paths) {
        Table table = read_table(path);
        tables.push_back(add_source ? with_source_column(table, path) : std::move(table));
    }
    // Checked after the source column is added; layout_of leaves that column out, so adding it
    // cannot fail this check.
    const std::vector<std::string> layout = layout_of(tables.front());
    for (const auto& table : tables) {
        if (layout_of(table) != layout) {
            throw WorkflowError("These files do not have the same columns in the same order.");
        }
    }
    Table combined = stack(tables);
    // Frees the files' tables before grouping, so they are not held alongside the stacked table
    // and the grouping.
    tables.clear();
    if (remove_duplicates) {
        const RowGroups groups = group_rows(combined, {});
        // Rows are gathered again only when some group holds more than one row; otherwise the
        // stacked table is kept as it is.
        if (groups.group_count() != combined.row_count()) {
            combined = combined.gather_rows(groups.first_row_of_group);
        }
    }
    ensure_output_size(combined);
    return combined;
}

}  // namespace loomtide
