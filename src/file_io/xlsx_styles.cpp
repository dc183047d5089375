/*
 * Writes the workbook's style sheet and gives each cell the style index it refers to. use()
 * records which date forms the sheets need, header() and of() turn that into indices, and xml()
 * writes the cellXfs list those indices point into. That list is the default style, then the
 * header style when header_ is set, then the date style, then the date-time style, each present
 * only when its flag is on. of() counts positions in the same order. Every use() call must come
 * before of() or xml() is read, or the indices and the written list disagree.
 */
#include "file_io/xlsx_styles.h"

namespace loomtide {

namespace {

// Custom number formats are numbered from 164; the lower numbers are the built-in ones.
constexpr unsigned FIRST_CUSTOM_FORMAT = 164;

}  // namespace

// Only date and date_time set a flag; none changes nothing, and a repeated call changes nothing
// either.
void WorkbookStyles::use(DateShown shown) noexcept {
    if (shown == DateShown::date) {
        date_ = true;
    } else if (shown == DateShown::date_time) {
        date_time_ = true;
    }
}

unsigned WorkbookStyles::header() const noexcept {
    return header_ ? 1 : 0;
}

// Example: with header_ and both date flags set, date gives 2 and date_time gives 3. Without
// header_ and without date_, date_time gives 1. A form never recorded falls back to 0, the default
// style.
unsigned WorkbookStyles::of(DateShown shown) const noexcept {
    const unsigned after_header = header_ ? 2 : 1;
    switch (shown) {
        case DateShown::date:
            return date_ ? after_header : 0;
        case DateShown::date_time:
            return date_time_ ? after_header + (date_ ? 1 : 0) : 0;
        case DateShown::none:
            break;
    }
    return 0;
}

std::string WorkbookStyles::xml() const {
    const unsigned date_format = FIRST_CUSTOM_FORMAT;
    // The date-time format takes 165 only when the date format has taken 164, matching the numFmt
    // entries written below.
    const unsigned date_time_format = FIRST_CUSTOM_FORMAT + (date_ ? 1 : 0);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (date_ || date_time_) {
        out += "<numFmts count=\"" + std::to_string((date_ ? 1 : 0) + (date_time_ ? 1 : 0)) + "\">";
        if (date_) {
            out += "<numFmt numFmtId=\"" + std::to_string(date_format) + "\" formatCode=\"yyyy-mm-dd\"/>";
        }
        if (date_time_) {
            out += "<numFmt numFmtId=\"" + std::to_string(date_time_format) + "\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>";
        }
        out += "</numFmts>";
    }
    out += header_ ? "<fonts count=\"2\">" : "<fonts count=\"1\">";
    out += "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
    if (header_) {
        out += "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
    }
    out += "</fonts>";
    // The first two fills are reserved: spreadsheet programs take fill 0 and 1 as these two
    // whatever is written there, so the header's fill can only be the third.
    out += header_ ? "<fills count=\"3\">" : "<fills count=\"2\">";
    out += "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
    if (header_) {
        out +=
            "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDDEBF7\"/><bgColor indexed=\"64\"/>"
            "</patternFill></fill>";
    }
    out += "</fills>";
    out += header_ ? "<borders count=\"2\">" : "<borders count=\"1\">";
    out += "<border><left/><right/><top/><bottom/><diagonal/></border>";
    if (header_) {
        out += "<border><left/><right/><top/><bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border>";
    }
    out +=
        "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "</cellStyleXfs>";
    // This count must equal the xf entries written below, and they must stay in the order of()
    // assumes.
    const unsigned count = 1 + (header_ ? 1 : 0) + (date_ ? 1 : 0) + (date_time_ ? 1 : 0);
    out += "<cellXfs count=\"" + std::to_string(count) + "\">";
    out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    if (header_) {
        out +=
            "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
            "applyBorder=\"1\"/>";
    }
    if (date_) {
        out += "<xf numFmtId=\"" + std::to_string(date_format) +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    if (date_time_) {
        out += "<xf numFmtId=\"" + std::to_string(date_time_format) +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    out +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    return out;
}

}  // namespace loomtide
