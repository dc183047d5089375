/*
 * Opens the workbook's zip container and reads its layout, either to list the sheet names or to
 * read one sheet. To read a sheet it picks the sheet by name, loads the cell formats and shared
 * strings that the layout points to, and parses the sheet's part with them.
 */
#include "file_io/xlsx_reader.h"

#include "file_io/read_failure.h"
#include "file_io/xlsx_shared_strings.h"
#include "file_io/xlsx_sheet_reader.h"
#include "file_io/xlsx_workbook.h"
#include "file_io/zip_entry_stream.h"

namespace loomtide {

std::vector<std::string> read_sheet_names(const std::filesystem::path& path) {
    const ZipArchive archive(path);
    std::vector<std::string> names;
    for (const auto& sheet : read_workbook_layout(archive).sheets) {
        names.push_back(sheet.name);
    }
    return names;
}

Table read_workbook_sheet(const std::filesystem::path& path, const std::optional<std::string>& sheet) {
    const ZipArchive archive(path);
    const WorkbookLayout layout = read_workbook_layout(archive);
    const WorkbookSheet* chosen = nullptr;
    for (const auto& candidate : layout.sheets) {
        // An absent or empty name takes the first sheet. Otherwise the first exact match wins, so
        // with duplicate names the earlier sheet is read.
        if (!sheet || sheet->empty() || candidate.name == *sheet) {
            chosen = &candidate;
            break;
        }
    }
    if (!chosen) {
        throw ReadFailure("the workbook has no such sheet");
    }
    // An empty part path counts as missing without looking in the archive, and both cases throw
    // below.
    const auto part = chosen->part.empty() ? std::nullopt : archive.find(chosen->part);
    if (!part) {
        throw ReadFailure("the sheet's part is missing");
    }
    const std::vector<NumberFormatKind> formats = read_cell_formats(archive, layout.styles_part);
    const WorkbookStrings strings = read_shared_strings(archive, layout.shared_strings_part);
    return read_sheet_part(archive, *part, SheetContext{strings, formats, layout.date1904});
}

}  // namespace loomtide
