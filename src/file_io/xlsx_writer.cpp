#include "file_io/xlsx_writer.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "core/cell_ops.h"
#include "core/text.h"
#include "file_io/xlsx_cell_refs.h"
#include "file_io/xlsx_serials.h"
#include "file_io/xml_text.h"
#include "file_io/zip_writer.h"

namespace loomtide {

using namespace std::string_view_literals;

namespace {

constexpr std::uint32_t UNSEEN = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t MAX_SHEET_NAME = 31;
// Speed over size: the sheets are large and repetitive, and a lower compression ratio keeps
// the workbook well inside the ratio limits that readers (ours included) apply.
constexpr int COMPRESSION_LEVEL = 1;

constexpr std::string_view XML_HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

bool is_hex(char ch) noexcept {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Element text: markup characters escaped, a carriage return kept as a reference (parsers turn
// a literal one into a line feed), and a literal _xHHHH_ protected from being read as an escape.
void append_xml_text(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '_':
                if (i + 6 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) && is_hex(text[i + 3]) &&
                    is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_') {
                    out += "_x005F_";
                } else {
                    out += ch;
                }
                break;
            default:
                out += ch;
        }
    }
}

bool needs_space_preserve(std::string_view text) noexcept {
    if (text.empty()) {
        return false;
    }
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    return blank(text.front()) || blank(text.back());
}

template <typename Number>
void append_number(std::string& out, Number value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Most reals in a sheet are amounts with at most two decimals. Such a value is written here as
// the shortest form would write it, without the general search: below 1e12 its two-decimal form
// is the only one that short which reads back as the value. Whole values are left to the general
// form, which may choose an exponent.
bool append_cents(std::string& out, double value) {
    if (!(std::fabs(value) < 1e12)) {
        return false;
    }
    const auto cents = static_cast<std::int64_t>(std::nearbyint(value * 100.0));
    if (static_cast<double>(cents) / 100.0 != value || cents % 100 == 0) {
        return false;
    }
    const std::uint64_t magnitude = cents < 0 ? static_cast<std::uint64_t>(-cents) : static_cast<std::uint64_t>(cents);
    if (cents < 0) {
        out += '-';
    }
    append_number(out, magnitude / 100);
    const auto fraction = static_cast<unsigned>(magnitude % 100);
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) {
        out += static_cast<char>('0' + fraction % 10);
    }
    return true;
}

void append_real(std::string& out, double value) {
    if (!append_cents(out, value)) {
        append_number(out, value);
    }
}

void check_sheet_name(std::string_view name) {
    if (name.empty() || name.front() == '\'' || name.back() == '\'' || !is_xml_text(name) ||
        name.find_first_of("[]:*?/\\") != std::string_view::npos) {
        throw WorkbookRefused("sheet name");
    }
}

}  // namespace

// ---- shared strings ---------------------------------------------------------------------------

std::size_t SharedStrings::slot_of(std::string_view text, std::uint64_t hash) const noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != 0) {
        const std::uint32_t position = slots_[slot] - 1;
        if (hashes_[position] == hash && texts_[position] == text) {
            return slot;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

void SharedStrings::grow() {
    const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::uint32_t position = 0; position < texts_.size(); ++position) {
        std::size_t slot = hashes_[position] & mask;
        while (slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = position + 1;
    }
}

std::uint32_t SharedStrings::add(std::string_view text) {
    if ((texts_.size() + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const std::size_t slot = slot_of(text, hash);
    if (slots_[slot] != 0) {
        return slots_[slot] - 1;
    }
    if (!is_xml_text(text)) {
        throw WorkbookRefused("text");
    }
    if (texts_.size() >= UNSEEN - 1) {
        throw WorkbookRefused("too many texts");
    }
    const auto position = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(text);
    hashes_.push_back(hash);
    slots_[slot] = position + 1;
    return position;
}

std::uint32_t SharedStrings::add_owned(std::string text) {
    if (!slots_.empty()) {
        const std::uint64_t hash = std::hash<std::string_view>{}(text);
        const std::size_t slot = slot_of(text, hash);
        if (slots_[slot] != 0) {
            return slots_[slot] - 1;
        }
    }
    owned_.push_back(std::move(text));
    return add(owned_.back());
}

std::uint32_t SharedStrings::find(std::string_view text) const {
    const std::size_t slot = slot_of(text, std::hash<std::string_view>{}(text));
    return slots_[slot] - 1;
}

// ---- workbook ---------------------------------------------------------------------------------

WorkbookWriter::WorkbookWriter(std::vector<std::pair<std::string, const Table*>> sheets,
                               std::optional<SheetChart> chart)
    : sheets_(std::move(sheets)), chart_(std::move(chart)) {
    if (sheets_.empty()) {
        throw WorkbookRefused("no sheets");
    }
    if (chart_) {
        const Table& first = *sheets_.front().second;
        if (chart_->category_column >= first.column_count() || chart_->value_column >= first.column_count() ||
            !is_xml_text(chart_->title)) {
            throw WorkbookRefused("chart");
        }
        if (first.row_count() == 0) {
            chart_.reset();
        }
    }
    std::vector<std::string> folded_names;
    for (const auto& [name, table] : sheets_) {
        check_sheet_name(name);
        if (codepoint_count(name) > MAX_SHEET_NAME) {
            throw WorkbookRefused("sheet name");
        }
        // Spreadsheet programs compare sheet names without regard to case.
        std::string folded = case_fold(name);
        for (const auto& seen : folded_names) {
            if (seen == folded) {
                throw WorkbookRefused("repeated sheet name");
            }
        }
        folded_names.push_back(std::move(folded));

        for (const auto& column_name : table->names()) {
            strings_.add(column_name);
            strings_.count_reference();
        }
        for (const auto& column : table->columns()) {
            const auto kinds = column->kinds();
            std::vector<std::uint32_t>* positions = nullptr;
            for (std::size_t row = 0; row < kinds.size(); ++row) {
                switch (kinds[row]) {
                    case CellKind::text: {
                        if (!positions) {
                            auto& slot = pool_positions_[column->pool().get()];
                            slot.resize(column->pool()->size(), UNSEEN);
                            positions = &slot;
                        }
                        const auto index = static_cast<std::uint32_t>(column->payload()[row]);
                        if ((*positions)[index] == UNSEEN) {
                            (*positions)[index] = strings_.add(column->text_at(row));
                        }
                        strings_.count_reference();
                        break;
                    }
                    case CellKind::datetime:
                        if (!datetime_to_serial(DateTime{static_cast<std::int64_t>(column->payload()[row])})) {
                            strings_.add_owned(text_form(column->cell(row)));
                            strings_.count_reference();
                        }
                        break;
                    case CellKind::real:
                        if (!std::isfinite(column->real_at(row))) {
                            strings_.add_owned(text_form(column->cell(row)));
                            strings_.count_reference();
                        }
                        break;
                    default:
                        break;
                }
            }
        }
    }
    layouts_.reserve(sheets_.size());
    for (const auto& [name, table] : sheets_) {
        layouts_.push_back(lay_out_sheet(*table));
        if (table->column_count() > 0) {
            styles_.use_header();
        }
        for (const DateShown shown : layouts_.back().dates) {
            styles_.use(shown);
        }
    }
}

void WorkbookWriter::write_sheet(ZipWriter& zip, std::size_t index) const {
    const Table& table = *sheets_[index].second;
    const SheetLayout& layout = layouts_[index];
    const std::size_t columns = table.column_count();
    std::vector<std::string> letters;
    letters.reserve(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        letters.push_back(column_letters(c));
    }
    struct ColumnView {
        const Column* column;
        const CellKind* kinds;
        const std::uint64_t* payload;
        const std::vector<std::uint32_t>* positions;
        std::string_view date_open;  // a date cell's style and the opening of its value
    };
    std::vector<std::string> date_opens;
    date_opens.reserve(columns);
    std::vector<ColumnView> views;
    for (std::size_t c = 0; c < columns; ++c) {
        const Column* column = table.column(c).get();
        const auto found = pool_positions_.find(column->pool().get());
        date_opens.push_back(" s=\"" + std::to_string(styles_.of(layout.dates[c])) + "\"><v>");
        views.push_back({column, column->kinds().data(), column->payload().data(),
                         found == pool_positions_.end() ? nullptr : &found->second, date_opens.back()});
    }

    std::string out;
    out.reserve(1 << 20);
    const auto drain = [&] {
        zip.write(out);
        out.clear();
    };
    out += XML_HEAD;
    out += "<worksheet xmlns=\"";
    out += MAIN_NS;
    out += "\" xmlns:r=\"";
    out += REL_NS;
    out += "\"><dimension ref=\"A1";
    if (columns > 0) {
        out += ':';
        out += letters.back();
        append_number(out, table.row_count() + 1);
    }
    out += "\"/>";
    append_layout_before_cells(out, layout, index == 0);
    out += "<sheetData>";
    if (columns > 0) {
        const std::string header_open = "<c t=\"s\" s=\"" + std::to_string(styles_.header()) + "\"><v>";
        out += "<row r=\"1\">";
        for (const auto& name : table.names()) {
            out += header_open;
            append_number(out, strings_.find(name));
            out += "</v></c>";
        }
        out += "</row>";
    }
    const auto append_shared = [&](std::string_view text) {
        out += " t=\"s\"><v>"sv;
        append_number(out, strings_.find(text));
        out += "</v></c>";
    };
    std::string scratch;
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const std::size_t row_number = row + 2;
        out += "<row r=\""sv;
        append_number(out, row_number);
        out += "\">"sv;
        // A cell after an empty one names its place; the others follow on from the previous cell.
        bool after_gap = false;
        for (std::size_t c = 0; c < columns; ++c) {
            const ColumnView& view = views[c];
            const CellKind kind = view.kinds[row];
            if (kind == CellKind::missing) {
                after_gap = true;
                continue;
            }
            out += "<c"sv;
            if (after_gap) {
                out += " r=\""sv;
                out += letters[c];
                append_number(out, row_number);
                out += '"';
                after_gap = false;
            }
            const std::uint64_t payload = view.payload[row];
            switch (kind) {
                case CellKind::integer:
                    out += "><v>"sv;
                    append_number(out, static_cast<std::int64_t>(payload));
                    out += "</v></c>"sv;
                    break;
                case CellKind::real: {
                    const double value = view.column->real_at(row);
                    if (std::isfinite(value)) {
                        out += "><v>"sv;
                        append_real(out, value);
                        out += "</v></c>"sv;
                    } else {
                        scratch = text_form(CellRef::real(value));
                        append_shared(scratch);
                    }
                    break;
                }
                case CellKind::boolean:
                    out += payload ? " t=\"b\"><v>1</v></c>"sv : " t=\"b\"><v>0</v></c>"sv;
                    break;
                case CellKind::text:
                    out += " t=\"s\"><v>"sv;
                    append_number(out, (*view.positions)[static_cast<std::uint32_t>(payload)]);
                    out += "</v></c>"sv;
                    break;
                case CellKind::datetime: {
                    const DateTime value{static_cast<std::int64_t>(payload)};
                    if (const auto serial = datetime_to_serial(value)) {
                        out += view.date_open;
                        append_number(out, *serial);
                        out += "</v></c>"sv;
                    } else {
                        scratch = format_datetime(value);
                        append_shared(scratch);
                    }
                    break;
                }
                case CellKind::missing:
                    break;
            }
        }
        out += "</row>"sv;
        if (out.size() >= (1 << 20)) {
            drain();
        }
    }
    out += "</sheetData>";
    append_layout_after_cells(out, table);
    if (index == 0 && chart_) {
        out += "<drawing r:id=\"rId1\"/>";
    }
    out += "</worksheet>";
    drain();
}

void WorkbookWriter::write(const std::filesystem::path& path) {
    write(path, ZipWriter::ZIP64_FROM);
}

void WorkbookWriter::write(const std::filesystem::path& path, std::uint64_t zip64_from) {
    std::set<std::string> zip64_parts;
    for (;;) {
        try {
            write_archive(path, zip64_parts, zip64_from);
            return;
        } catch (const ZipEntryTooLarge& large) {
            // A part's size is known only once it is written: one that passes the ZIP limit has
            // the workbook written again with room for its ZIP64 sizes, so that a workbook of
            // ordinary size carries no ZIP64 records, which some readers flag.
            if (!zip64_parts.insert(large.entry()).second) {
                throw;
            }
        }
    }
}

void WorkbookWriter::write_archive(const std::filesystem::path& path, const std::set<std::string>& zip64_parts,
                                   std::uint64_t zip64_from) {
    ZipWriter zip(path, COMPRESSION_LEVEL, zip64_parts, zip64_from);
    const auto part = [&](std::string_view name, const std::string& content) {
        zip.begin_entry(name);
        zip.write(content);
        zip.end_entry();
    };
    const std::size_t count = sheets_.size();

    std::string text(XML_HEAD);
    text +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (std::size_t i = 1; i <= count; ++i) {
        text += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
                ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    if (chart_) {
        text +=
            "<Override PartName=\"/xl/drawings/drawing1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"
            "<Override PartName=\"/xl/charts/chart1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>";
    }
    text +=
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    part("[Content_Types].xml", text);

    text = XML_HEAD;
    text +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    part("_rels/.rels", text);

    text = XML_HEAD;
    text += "<workbook xmlns=\"";
    text += MAIN_NS;
    text += "\" xmlns:r=\"";
    text += REL_NS;
    text += "\"><bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t i = 0; i < count; ++i) {
        text += "<sheet name=\"";
        append_escaped_xml(text, sheets_[i].first);
        text += "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    }
    text += "</sheets>";
    // Spreadsheet programs keep each sheet's filtered range under this hidden name.
    bool named = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Table& table = *sheets_[i].second;
        if (table.column_count() == 0) {
            continue;
        }
        text += named ? "" : "<definedNames>";
        named = true;
        text += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(i) + "\" hidden=\"1\">";
        append_escaped_xml(text, sheet_reference_prefix(sheets_[i].first) + "$A$1:$" +
                                     column_letters(table.column_count() - 1) + "$" +
                                     std::to_string(table.row_count() + 1));
        text += "</definedName>";
    }
    text += named ? "</definedNames></workbook>" : "</workbook>";
    part("xl/workbook.xml", text);

    text = XML_HEAD;
    text += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 1; i <= count; ++i) {
        text += "<Relationship Id=\"rId" + std::to_string(i) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                std::to_string(i) + ".xml\"/>";
    }
    text += "<Relationship Id=\"rId" + std::to_string(count + 1) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
    text += "<Relationship Id=\"rId" + std::to_string(count + 2) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/></Relationships>";
    part("xl/_rels/workbook.xml.rels", text);

    part("xl/styles.xml", styles_.xml());

    for (std::size_t i = 0; i < count; ++i) {
        zip.begin_entry("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
        write_sheet(zip, i);
        zip.end_entry();
    }

    if (chart_) {
        part(sheet_relationships_part(1), sheet_relationships_xml());
        part(DRAWING_PART, drawing_xml(sheets_.front().second->column_count()));
        part(DRAWING_RELATIONSHIPS_PART, drawing_relationships_xml());
        part(CHART_PART, chart_xml(*chart_, *sheets_.front().second, sheets_.front().first));
    }

    zip.begin_entry("xl/sharedStrings.xml");
    text = XML_HEAD;
    text += "<sst xmlns=\"";
    text += MAIN_NS;
    text += "\" count=\"";
    append_number(text, strings_.reference_count());
    text += "\" uniqueCount=\"";
    append_number(text, strings_.unique_count());
    text += "\">";
    for (const std::string_view shared : strings_.texts()) {
        text += needs_space_preserve(shared) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        append_xml_text(text, shared);
        text += "</t></si>";
        if (text.size() >= (1 << 20)) {
            zip.write(text);
            text.clear();
        }
    }
    text += "</sst>";
    zip.write(text);
    zip.end_entry();

    zip.finish();
    uncompressed_size_ = zip.uncompressed_total();
}

}  // namespace loomtide
