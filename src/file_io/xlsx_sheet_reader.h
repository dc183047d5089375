#pragma once

#include <cstdint>
#include <vector>

#include "core/table.h"
#include "file_io/byte_source.h"
#include "file_io/xlsx_dates.h"
#include "file_io/xlsx_shared_strings.h"
#include "file_io/zip_entry_stream.h"

namespace loomtide {

/// What a sheet's cells need from the rest of the workbook.
struct SheetContext {
    const WorkbookStrings& strings;
    const std::vector<NumberFormatKind>& formats;  // by cell format index
    bool date1904 = false;
};

/// Streams one worksheet part into a table: the first row holding a written value (a marker
/// word such as NA included, which stays the column's name) is the header, every later row a
/// data row (rows and cells without `r` follow the previous one, gaps are missing cells, rows
/// after the last written value are dropped, cells beyond the header get generated names). An
/// error cell reads as its text (#DIV/0!); a cell reads as missing when it has no value, an
/// empty one, or a missing-value marker (#N/A among them), but a row holding a marker is kept.
/// White space around a number or a shared-string index is ignored.
/// Formula cells give their stored value. A sheet without any value gives a table without
/// columns. More than MAX_ROWS + 1 data rows or MAX_COLUMNS columns is refused as soon as it
/// shows, before memory is spent on it. Names are not trimmed here.
Table read_sheet_part(const ZipArchive& archive, std::uint64_t index, const SheetContext& context);

/// The same from worksheet XML of any source. The cells are scanned on a second thread while
/// the table is built: the source is read from that thread during the call.
Table read_sheet_xml(ByteSource& source, const SheetContext& context);

}  // namespace loomtide
