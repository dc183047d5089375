/*
 * Builds the pieces a written workbook uses to name cells and to put text into markup: column
 * letters, quoted sheet prefixes and XML-escaped text.
 */
#include "file_io/xlsx_cell_refs.h"

namespace loomtide {

std::string column_letters(std::size_t index) {
    std::string letters;
    // Counting from 1 makes the letters a base-26 numbering with no zero digit. For example, 27
    // becomes 28; (28-1)%26=1 gives "B", leaving 1; then (1-1)%26=0 gives "A", so the result is
    // "AB".
    ++index;
    while (index > 0) {
        const std::size_t rest = (index - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rest));
        index = (index - 1) / 26;
    }
    return letters;
}

std::string sheet_reference_prefix(std::string_view sheet_name) {
    std::string out = "'";
    for (const char ch : sheet_name) {
        out += ch;
        // For example, O'Neil becomes "'O''Neil'!".
        if (ch == '\'') {
            out += '\'';
        }
    }
    out += "'!";
    return out;
}

void append_escaped_xml(std::string& out, std::string_view text) {
    for (const char ch : text) {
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
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += ch;
        }
    }
}

}  // namespace loomtide
