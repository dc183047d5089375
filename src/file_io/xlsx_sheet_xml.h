#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/table.h"
#include "file_io/xlsx_sheet_layout.h"
#include "file_io/xlsx_styles.h"

// The markup of one written sheet, made in pieces of whole rows that several threads may make at
// once: the first piece opens the sheet, the last one closes it.
namespace loomtide {

class SharedStrings;

/// Per text pool, the shared-string position of each of its entries.
using PoolPositions = std::unordered_map<const StringPool*, std::vector<std::uint32_t>>;

class SheetXml {
public:
    /// Everything given must outlive this. `positions` holds every text cell's pool; `strings`
    /// holds the column names and the text forms of the cells a workbook cannot hold as they are.
    SheetXml(const Table& table, const SheetLayout& layout, const WorkbookStyles& styles, const SharedStrings& strings,
             const PoolPositions& positions, bool first_sheet, bool with_drawing);

    std::size_t piece_count() const noexcept { return piece_count_; }
    /// Piece `index`, made in `room`.
    std::string_view piece(std::size_t index, std::string& room) const;

private:
    struct ColumnView {
        const Column* column;
        const CellKind* kinds;
        const std::uint64_t* payload;
        const std::vector<std::uint32_t>* positions;
        std::string letters;
        std::string date_open;  // a date cell's style and the opening of its value
    };
    char* write_row(char* out, std::size_t row, std::string_view row_number) const;
    char* write_shared(char* out, std::string_view text) const;

    const Table& table_;
    const SharedStrings& strings_;
    std::vector<ColumnView> views_;
    std::string opening_;
    std::string closing_;
    std::size_t rows_per_piece_ = 1;
    std::size_t piece_count_ = 1;
    std::size_t row_bound_ = 0;  // the most bytes one row's markup takes
};

}  // namespace loomtide
