#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/table.h"
#include "file_io/xlsx_chart.h"
#include "file_io/xlsx_sheet_layout.h"
#include "file_io/xlsx_sheet_xml.h"
#include "file_io/xlsx_styles.h"

namespace loomtide {

/// A value or name that a workbook cannot hold (a character XML 1.0 forbids, a sheet name Excel
/// refuses, two sheets of one name). Raised before anything is written.
class WorkbookRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The distinct texts of a workbook, each written once and referred to by its position. Memory
/// grows with the distinct texts of the tables written, never with their cell count.
class SharedStrings {
public:
    /// The position of a text, adding it when new. Raises WorkbookRefused for a text that is not
    /// well-formed UTF-8 or holds a character XML 1.0 forbids. `text` must outlive this table.
    std::uint32_t add(std::string_view text);
    /// A generated text the table keeps a copy of.
    std::uint32_t add_owned(std::string text);
    /// The position of a text added before.
    std::uint32_t find(std::string_view text) const;

    std::size_t unique_count() const noexcept { return texts_.size(); }
    std::uint64_t reference_count() const noexcept { return references_; }
    void count_reference() noexcept { ++references_; }
    void count_references(std::uint64_t count) noexcept { references_ += count; }
    const std::vector<std::string_view>& texts() const noexcept { return texts_; }

private:
    std::size_t slot_of(std::string_view text, std::uint64_t hash) const noexcept;
    void grow();

    std::vector<std::string_view> texts_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_;  // open addressing: 0 empty, else position + 1
    std::deque<std::string> owned_;
    std::uint64_t references_ = 0;
};

/// Writes tables as the sheets of an .xlsx workbook: a header row of column names, then one row
/// per table row; numbers, booleans and texts as cells of those kinds, date-times as date cells,
/// missing cells left empty. A date-time before 1900 and an infinite number, which a workbook
/// cannot hold, are written as their text form. Every sheet opens ready to use: the header bold
/// on a light fill above a border, frozen above the rows, with filter buttons over every row;
/// columns fitted to their contents; date-times shown as yyyy-mm-dd when all of a column's fall
/// at midnight, else as yyyy-mm-dd hh:mm:ss; numbers in the General format.
/// The constructor checks every name and text and gathers the shared strings, so a refusal
/// comes before any file is touched; `write` then streams the sheets into the archive.
class WorkbookWriter {
public:
    /// Sheet names must already be cut to 31 characters. The tables must outlive the writer.
    /// A `chart` is drawn on the first sheet, right of its table; over a table without rows it is
    /// left out, having no cells to refer to.
    explicit WorkbookWriter(std::vector<std::pair<std::string, const Table*>> sheets,
                            std::optional<SheetChart> chart = std::nullopt);

    /// Writes the workbook to an existing (empty) file. A part or the archive that passes the ZIP
    /// limit of 4 GiB gets ZIP64 records. Raises std::system_error.
    void write(const std::filesystem::path& path);
    /// The same with ZIP64 records from `zip64_from` bytes on, so tests need no 4 GiB file.
    void write(const std::filesystem::path& path, std::uint64_t zip64_from);

    /// Uncompressed size of every part of the last workbook written.
    std::uint64_t uncompressed_size() const noexcept { return uncompressed_size_; }

private:
    void write_archive(const std::filesystem::path& path, const std::set<std::string>& zip64_parts,
                       std::uint64_t zip64_from);
    /// What the cells of one column hold for the shared strings.
    struct ColumnTexts;
    /// Looks through a column's cells; safe on any thread.
    static ColumnTexts look_through(const Column& column);
    /// Adds the texts that `look_through` found to the shared strings.
    void share_texts(const Column& column, ColumnTexts texts);
    std::vector<std::uint32_t>& positions_of(const StringPool& pool);
    void write_shared_strings(class ZipWriter& zip) const;

    std::vector<std::pair<std::string, const Table*>> sheets_;
    std::optional<SheetChart> chart_;
    std::vector<SheetLayout> layouts_;
    WorkbookStyles styles_;
    SharedStrings strings_;
    // Per text pool, the shared-string position of each pool entry (UINT32_MAX while unseen).
    PoolPositions pool_positions_;
    std::uint64_t uncompressed_size_ = 0;
};

}  // namespace loomtide
