#include "file_io/csv_writer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell_ops.h"
#include "core/pooled_texts.h"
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

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
}

void append_field(std::string& out, std::string_view text) {
    if (!needs_quotes(text)) {
        out.append(text);
        return;
    }
    append_quoted(out, text);
}

// One column's storage, and for texts stored once for many rows whether each needs quotes.
struct ColumnToWrite {
    explicit ColumnToWrite(const Column& column)
        : kinds(column.kinds()),
          payload(column.payload()),
          pool(column.pool().get()),
          quoted(per_pooled_text<std::uint8_t>(column, needs_quotes)),
          source(column) {}
    std::span<const CellKind> kinds;
    std::span<const std::uint64_t> payload;
    const StringPool* pool;
    BigVector<std::uint8_t> quoted;
    const Column& source;
};

void append_cell(std::string& out, const ColumnToWrite& column, std::size_t row) {
    switch (column.kinds[row]) {
        case CellKind::missing:
            return;
        case CellKind::text: {
            const auto index = static_cast<std::uint32_t>(column.payload[row]);
            const std::string_view text = column.pool->get(index);
            if (column.quoted.empty()) {
                append_field(out, text);
            } else if (column.quoted[index] != 0) {
                append_quoted(out, text);
            } else {
                out.append(text);
            }
            return;
        }
        // Text forms of numbers, booleans and date-times never hold a comma, quote or line break.
        default:
            append_text_form(out, column.source.cell(row));
            return;
    }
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
    std::vector<ColumnToWrite> to_write;
    to_write.reserve(columns);
    for (const auto& column : table.columns()) {
        to_write.emplace_back(*column);
    }
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        line_start = out.size();
        for (std::size_t c = 0; c < columns; ++c) {
            if (c) {
                out += ',';
            }
            append_cell(out, to_write[c], row);
        }
        end_line(out, line_start, columns);
        file.maybe_flush();
    }
    file.close();
}

}  // namespace loomtide
