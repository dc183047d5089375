#include "file_io/csv_writer.h"

#include <string>
#include <string_view>

#include "core/cell_ops.h"
#include "file_io/output_file.h"

namespace loomtide {

namespace {

#ifdef _WIN32
constexpr std::string_view LINE_END = "\r\n";
#else
constexpr std::string_view LINE_END = "\n";
#endif

bool needs_quotes(std::string_view text) noexcept {
    for (const char ch : text) {
        if (ch == ',' || ch == '"' || ch == '\n' || ch == '\r') {
            return true;
        }
    }
    return false;
}

void append_field(std::string& out, std::string_view text) {
    if (!needs_quotes(text)) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
}

// A line that holds nothing reads back as a blank line and is skipped, so the lone empty field
// of a one-column table is written as "" and its row survives; other lines are left as they are.
void end_line(std::string& out, std::size_t line_start, std::size_t columns) {
    if (columns == 1 && out.size() == line_start) {
        out += "\"\"";
    }
    out += LINE_END;
}

}  // namespace

void write_csv(const Table& table, const std::filesystem::path& path) {
    OutputFile file(path);
    std::string& out = file.buffer();
    out += "\xEF\xBB\xBF";
    const std::size_t columns = table.column_count();
    std::size_t line_start = out.size();
    for (std::size_t c = 0; c < columns; ++c) {
        if (c) {
            out += ',';
        }
        append_field(out, table.name(c));
    }
    end_line(out, line_start, columns);
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        line_start = out.size();
        for (std::size_t c = 0; c < columns; ++c) {
            if (c) {
                out += ',';
            }
            const Column& column = *table.column(c);
            switch (column.cell_kind(row)) {
                case CellKind::missing:
                    break;
                case CellKind::text:
                    append_field(out, column.text_at(row));
                    break;
                // Text forms of numbers, booleans and date-times never hold a comma, quote or line break.
                default:
                    append_text_form(out, column.cell(row));
                    break;
            }
        }
        end_line(out, line_start, columns);
        file.maybe_flush();
    }
    file.close();
}

}  // namespace loomtide
