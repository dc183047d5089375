#pragma once

#include <string>
#include <vector>

#include "file_io/xlsx_dates.h"
#include "file_io/zip_entry_stream.h"

namespace loomtide {

struct WorkbookSheet {
    std::string name;
    std::string part;  // archive entry of its XML, empty when the relationships do not name one
};

/// What xl/workbook.xml and its relationships say about the workbook.
struct WorkbookLayout {
    std::vector<WorkbookSheet> sheets;  // in stored order
    bool date1904 = false;
    std::string shared_strings_part;  // empty when the workbook has none
    std::string styles_part;
};

/// Reads xl/workbook.xml and xl/_rels/workbook.xml.rels (relative and absolute targets).
WorkbookLayout read_workbook_layout(const ZipArchive& archive);

/// The number format kind of every cell format (the `s` index of a cell), from the styles part.
std::vector<NumberFormatKind> read_cell_formats(const ZipArchive& archive, const std::string& styles_part);

/// A relationship target resolved against the folder of the part that names it, "." and ".."
/// folded away ("xl/" + "worksheets/sheet1.xml", "/xl/worksheets/sheet1.xml").
std::string resolve_part(const std::string& base_folder, const std::string& target);

}  // namespace loomtide
