/*
 * Writes tables as an xlsx package in two phases. The constructor checks sheet names and the
 * chart, gathers every text the sheets need into SharedStrings (column names, the pool texts the
 * cells use, and the text forms of cells a workbook cannot hold) while a helper thread looks
 * through the columns ahead of it, and then lays out each sheet, registering the styles it needs.
 * `write` streams the parts through ZipWriter, with the sheets and shared strings produced piece
 * by piece, and rewrites the whole archive when a part needs ZIP64 sizes. SharedStrings is an
 * open-addressing hash table over string views whose positions are the shared-string indices the
 * sheets write.
 */
#include "file_io/xlsx_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <set>
#include <stop_token>
#include <thread>

#include "core/cell_ops.h"
#include "core/text.h"
#include "file_io/xlsx_cell_refs.h"
#include "file_io/xlsx_markup.h"
#include "file_io/xlsx_serials.h"
#include "file_io/xlsx_sheet_xml.h"
#include "file_io/xml_text.h"
#include "file_io/zip_writer.h"

namespace loomtide {

using namespace std::string_view_literals;

namespace {

// Marks pool entries not yet given a position; `add` stops before positions reach it, so a stored
// position + 1 never wraps and no real position equals it.
constexpr std::uint32_t UNSEEN = std::numeric_limits<std::uint32_t>::max();
// Counted in code points, through `codepoint_count`.
constexpr std::size_t MAX_SHEET_NAME = 31;
// Speed over size: the sheets are large and repetitive, and a lower compression ratio keeps
// the workbook well inside the ratio limits that readers (ours included) apply.
constexpr int COMPRESSION_LEVEL = 1;

// The shared strings go into pieces of about this many bytes of markup.
constexpr std::size_t SHARED_STRINGS_PIECE = 1 << 20;

bool is_hex(char ch) noexcept {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Element text: markup characters escaped, a carriage return kept as a reference (parsers turn
// a literal one into a line feed), and a literal _xHHHH_ protected from being read as an escape.
// The runs between them are copied whole.
void append_xml_text(std::string& out, std::string_view text) {
    // End of the input already written out: for "a<b", reaching '<' appends "a" and "&lt;" and
    // moves `copied` to 2, and the final append adds "b".
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        switch (text[i]) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '\r':
                replacement = "&#13;";
                break;
            case '_':
                // Needs the seven characters "_xHHHH_" from `i` on; only the leading underscore is
                // replaced, so "_x0041_" is written as "_x005F_x0041_" and reads back unchanged.
                if (i + 6 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) && is_hex(text[i + 3]) &&
                    is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_') {
                    replacement = "_x005F_";
                    break;
                }
                // `continue` applies to the for loop, skipping the append for characters kept as
                // they are.
                continue;
            default:
                continue;
        }
        out.append(text.data() + copied, i - copied);
        out += replacement;
        copied = i + 1;
    }
    out.append(text.data() + copied, text.size() - copied);
}

bool needs_space_preserve(std::string_view text) noexcept {
    if (text.empty()) {
        return false;
    }
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    // A text starting or ending with a blank gets xml:space="preserve" so that those edge blanks
    // are kept.
    return blank(text.front()) || blank(text.back());
}

template <typename Number>
void append_number(std::string& out, Number value) {
    // 32 bytes hold any 64-bit integer in decimal, so `to_chars` cannot run out of room here.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A cell a workbook cannot hold as it is, written as its text form: a date-time before 1900, an
// infinite real.
bool needs_text_form(const Column& column, std::size_t row) noexcept {
    const std::uint64_t payload = column.payload()[row];
    switch (column.kinds()[row]) {
        case CellKind::datetime:
            return !datetime_to_serial(DateTime{static_cast<std::int64_t>(payload)});
        case CellKind::real:
            // A NaN also fails `isfinite`, so it too takes the text form.
            return !std::isfinite(std::bit_cast<double>(payload));
        default:
            return false;
    }
}

// Refuses empty names, a leading or trailing apostrophe, text that is not valid XML text and the
// characters []:*?/\; length and repeats are checked by the constructor.
void check_sheet_name(std::string_view name) {
    if (name.empty() || name.front() == '\'' || name.back() == '\'' || !is_xml_text(name) ||
        name.find_first_of("[]:*?/\\") != std::string_view::npos) {
        throw WorkbookRefused("sheet name");
    }
}

}  // namespace

// ---- shared strings ---------------------------------------------------------------------------

std::size_t SharedStrings::slot_of(std::string_view text, std::uint64_t hash) const noexcept {
    // The table size is a power of two, so the mask wraps probes; linear probing returns either
    // the slot holding an equal text or the first empty one. Comparing hashes first saves most
    // string comparisons, and `add` keeps the table at most half full, so an empty slot always
    // ends the probe.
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
    // Starts at 1024 slots and doubles, keeping the size a power of two.
    const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    // Reinserts every position from the stored hashes, so no text is hashed again.
    for (std::uint32_t position = 0; position < texts_.size(); ++position) {
        std::size_t slot = hashes_[position] & mask;
        while (slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = position + 1;
    }
}

std::uint32_t SharedStrings::add(std::string_view text) {
    // Grows before a text would make the table more than half full: 1024 slots hold 512 texts, and
    // the 513th doubles the table first.
    if ((texts_.size() + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const std::size_t slot = slot_of(text, hash);
    // A text already present returns its position without being checked again; the checks below
    // run once per distinct text.
    if (slots_[slot] != 0) {
        return slots_[slot] - 1;
    }
    if (!is_xml_text(text)) {
        throw WorkbookRefused("text");
    }
    // The largest position allowed is UNSEEN - 2.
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
    // Looks up first so that a repeated text is not copied into `owned_`; skipped while the table
    // has no slots, since `slot_of` needs one.
    if (!slots_.empty()) {
        const std::uint64_t hash = std::hash<std::string_view>{}(text);
        const std::size_t slot = slot_of(text, hash);
        if (slots_[slot] != 0) {
            return slots_[slot] - 1;
        }
    }
    // A deque keeps its strings in place as it grows, so the views that `texts_` holds into them
    // stay valid.
    owned_.push_back(std::move(text));
    return add(owned_.back());
}

std::uint32_t SharedStrings::find(std::string_view text) const {
    const std::size_t slot = slot_of(text, std::hash<std::string_view>{}(text));
    // The position of a text must have been added before; for one never added the empty slot gives
    // 0 - 1, that is UINT32_MAX.
    return slots_[slot] - 1;
}

// ---- workbook ---------------------------------------------------------------------------------

// Which entries of the column's text pool its cells hold, the text forms of the cells a workbook
// cannot hold as they are (in row order), and how many cells refer to a shared string.
struct WorkbookWriter::ColumnTexts {
    // Indexed by pool entry and sized only at a column's first text cell, so a column without
    // texts allocates nothing.
    std::vector<bool> used;
    std::vector<std::string> text_forms;
    std::uint64_t references = 0;
};

// Reads only the column, which is why it can run on the helper thread while the constructor shares
// earlier columns.
WorkbookWriter::ColumnTexts WorkbookWriter::look_through(const Column& column) {
    ColumnTexts texts;
    const auto kinds = column.kinds();
    const auto payload = column.payload();
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        switch (kinds[row]) {
            case CellKind::text:
                if (texts.used.empty()) {
                    texts.used.resize(column.pool()->size());
                }
                // A text cell's payload is its index in the column's pool.
                texts.used[static_cast<std::uint32_t>(payload[row])] = true;
                ++texts.references;
                break;
            case CellKind::datetime:
            case CellKind::real:
                if (needs_text_form(column, row)) {
                    texts.text_forms.push_back(text_form(column.cell(row)));
                    ++texts.references;
                }
                break;
            default:
                break;
        }
    }
    return texts;
}

WorkbookWriter::WorkbookWriter(std::vector<std::pair<std::string, const Table*>> sheets,
                               std::optional<SheetChart> chart)
    : sheets_(std::move(sheets)), chart_(std::move(chart)) {
    if (sheets_.empty()) {
        throw WorkbookRefused("no sheets");
    }
    if (chart_) {
        // The chart's columns are checked against the first sheet, where it is drawn, and its
        // title must be valid XML text.
        const Table& first = *sheets_.front().second;
        if (chart_->category_column >= first.column_count() || chart_->value_column >= first.column_count() ||
            !is_xml_text(chart_->title)) {
            throw WorkbookRefused("chart");
        }
        if (first.row_count() == 0) {
            // A table without rows drops the chart without refusing the workbook.
            chart_.reset();
        }
    }
    // Each column is looked through on a helper thread, ahead of the sharing of its texts here.
    std::vector<const Column*> columns;
    // Columns are flattened sheet by sheet, the same order in which `next_column` walks them
    // below, so `looked[i]` belongs to `columns[i]`.
    for (const auto& sheet : sheets_) {
        for (const auto& column : sheet.second->columns()) {
            columns.push_back(column.get());
        }
    }
    std::vector<std::promise<ColumnTexts>> looked(columns.size());
    // Declared after `columns` and `looked`, so it is joined before they are destroyed. When the
    // constructor throws, the jthread asks the helper to stop and joins it; the helper finishes at
    // most the column it is on. An exception from `look_through` is stored in that column's
    // promise and rethrown by `get` here.
    const std::jthread helper([&](const std::stop_token& stop) {
        for (std::size_t i = 0; i < columns.size() && !stop.stop_requested(); ++i) {
            try {
                looked[i].set_value(look_through(*columns[i]));
            } catch (...) {
                looked[i].set_exception(std::current_exception());
            }
        }
    });
    std::size_t next_column = 0;
    std::vector<std::string> folded_names;
    for (const auto& [name, table] : sheets_) {
        check_sheet_name(name);
        // Each name must pass these checks before any of its columns are shared.
        if (codepoint_count(name) > MAX_SHEET_NAME) {
            throw WorkbookRefused("sheet name");
        }
        // Spreadsheet programs compare sheet names without regard to case.
        std::string folded = case_fold(name);
        // Each name is compared with every earlier one, so two names differing only in case are
        // refused.
        for (const auto& seen : folded_names) {
            if (seen == folded) {
                throw WorkbookRefused("repeated sheet name");
            }
        }
        folded_names.push_back(std::move(folded));

        // The column names become the header row's cells, one reference each.
        for (const auto& column_name : table->names()) {
            strings_.add(column_name);
            strings_.count_reference();
        }
        for (std::size_t c = 0; c < table->column_count(); ++c, ++next_column) {
            // Waits until the helper has looked through this column, so the texts are still shared
            // in column order.
            share_texts(*columns[next_column], looked[next_column].get_future().get());
        }
    }
    // Sheets are laid out only after every text is shared, when no refusal can come any more.
    layouts_.reserve(sheets_.size());
    for (const auto& [name, table] : sheets_) {
        layouts_.push_back(lay_out_sheet(*table));
        if (table->column_count() > 0) {
            // The header style is registered only when some sheet has columns, and thus a header
            // row.
            styles_.use_header();
        }
        for (const DateShown shown : layouts_.back().dates) {
            styles_.use(shown);
        }
    }
}

void WorkbookWriter::share_texts(const Column& column, ColumnTexts texts) {
    for (std::string& text_form : texts.text_forms) {
        // Text forms are added first, in row order; `add_owned` keeps copies since these strings
        // exist only here.
        strings_.add_owned(std::move(text_form));
    }
    // Counts both text cells and text forms, which gives the count attribute of the shared strings
    // part.
    strings_.count_references(texts.references);
    if (texts.used.empty()) {
        return;
    }
    // The texts are shared in the pool's order, the order they lie in memory, not in the rows'
    // order, which a sort or a filter has shuffled: one pass through memory instead of a jump
    // for every text, and the shared strings' order is free.
    const StringPool& pool = *column.pool();
    // Positions are kept per pool, so a pool shared by several columns adds each entry once; the
    // UNSEEN check skips entries an earlier column already placed.
    std::vector<std::uint32_t>& positions = positions_of(pool);
    for (std::uint32_t index = 0; index < texts.used.size(); ++index) {
        if (texts.used[index] && positions[index] == UNSEEN) {
            positions[index] = strings_.add(pool.get(index));
        }
    }
}

std::vector<std::uint32_t>& WorkbookWriter::positions_of(const StringPool& pool) {
    auto& positions = pool_positions_[&pool];
    // `resize` fills only new entries with UNSEEN and keeps positions given before.
    positions.resize(pool.size(), UNSEEN);
    return positions;
}

void WorkbookWriter::write_shared_strings(ZipWriter& zip) const {
    // Pieces of whole texts: where each begins.
    std::vector<std::size_t> starts{0};
    std::size_t gathered = 0;
    const auto& texts = strings_.texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        gathered += texts[i].size() + "<si><t></t></si>"sv.size();
        if (gathered >= SHARED_STRINGS_PIECE && i + 1 < texts.size()) {
            starts.push_back(i + 1);
            gathered = 0;
        }
    }
    const auto piece = [&](std::size_t index, std::string& room) -> std::string_view {
        room.clear();
        // Only the first piece opens the root, with count set to all references and uniqueCount to
        // the distinct texts.
        if (index == 0) {
            room += XML_HEAD;
            room += "<sst xmlns=\"";
            room += MAIN_NS;
            room += "\" count=\"";
            append_number(room, strings_.reference_count());
            room += "\" uniqueCount=\"";
            append_number(room, strings_.unique_count());
            room += "\">";
        }
        const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : texts.size();
        for (std::size_t i = starts[index]; i < end; ++i) {
            room += needs_space_preserve(texts[i]) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            append_xml_text(room, texts[i]);
            room += "</t></si>";
        }
        // Only the last piece closes the root.
        if (index + 1 == starts.size()) {
            room += "</sst>";
        }
        return room;
    };
    zip.add_entry("xl/sharedStrings.xml", starts.size(), piece);
}

void WorkbookWriter::write(const std::filesystem::path& path) {
    // Uses ZipWriter's usual threshold for ZIP64 records.
    write(path, ZipWriter::ZIP64_FROM);
}

void WorkbookWriter::write(const std::filesystem::path& path, std::uint64_t zip64_from) {
    std::set<std::string> zip64_parts;
    // Each ZipEntryTooLarge adds that part to `zip64_parts` and rewrites the whole archive. When
    // the same part fails again it is already in the set, so the exception is rethrown, and the
    // loop retries at most once per part.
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
    const auto part = [&](std::string_view name, std::string_view content) { zip.add_entry(name, content); };
    const std::size_t count = sheets_.size();

    std::string text(XML_HEAD);
    text +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // Sheets are numbered from 1, the same numbers as their file names below and as their
    // relationship ids.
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

    text = root_opening("workbook");
    text += "><bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t i = 0; i < count; ++i) {
        text += "<sheet name=\"";
        append_escaped_xml(text, sheets_[i].first);
        // Sheet i gets sheetId and relationship id i + 1, matching xl/_rels/workbook.xml.rels.
        text += "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    }
    text += "</sheets>";
    // Spreadsheet programs keep each sheet's filtered range under this hidden name.
    bool named = false;
    // Only sheets with columns get a filter range. The range spans the header and every row, so a
    // table of 10 rows ends at row 11. `named` opens definedNames once and closes it only when it
    // was opened.
    for (std::size_t i = 0; i < count; ++i) {
        const Table& table = *sheets_[i].second;
        if (table.column_count() == 0) {
            continue;
        }
        text += named ? "" : "<definedNames>";
        named = true;
        // localSheetId counts sheets from 0, unlike sheetId.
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
    // After the sheets' rId1 to rIdN, styles take N + 1 and shared strings N + 2: with three
    // sheets, rId4 and rId5.
    text += "<Relationship Id=\"rId" + std::to_string(count + 1) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
    text += "<Relationship Id=\"rId" + std::to_string(count + 2) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/></Relationships>";
    part("xl/_rels/workbook.xml.rels", text);

    // The styles and shared strings parts are always written, matching their fixed entries in the
    // content types and relationships.
    part("xl/styles.xml", styles_.xml());

    for (std::size_t i = 0; i < count; ++i) {
        // Only the first sheet is flagged as first and only it carries the chart. `sheet` reads
        // the positions gathered in the constructor and must live until `add_entry` has drawn all
        // its pieces, which this call finishes.
        const SheetXml sheet(*sheets_[i].second, layouts_[i], styles_, strings_, pool_positions_, i == 0,
                             i == 0 && chart_);
        zip.add_entry("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheet.piece_count(),
                      [&sheet](std::size_t index, std::string& room) { return sheet.piece(index, room); });
    }

    if (chart_) {
        // The chart's parts hang from sheet 1: its relationships point at the drawing, and the
        // drawing's point at the chart.
        part(sheet_relationships_part(1), sheet_relationships_xml());
        part(DRAWING_PART, drawing_xml(sheets_.front().second->column_count()));
        part(DRAWING_RELATIONSHIPS_PART, drawing_relationships_xml());
        part(CHART_PART, chart_xml(*chart_, *sheets_.front().second, sheets_.front().first));
    }

    write_shared_strings(zip);

    zip.finish();
    // Set only after `finish` succeeds, so a failed write leaves the previous size.
    uncompressed_size_ = zip.uncompressed_total();
}

}  // namespace loomtide
