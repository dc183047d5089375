/*
 * Turns a group's cell value into a name that works both as a file name and as a worksheet name,
 * and tracks the names already given out. _safe_group_name replaces forbidden bytes, breaks up
 * double dots, trims, and avoids reserved device names. It cuts the name to the worksheet limit in
 * code points, then appends _2, _3 and so on until the case-folded name is new.
 */
#include "templates/safe_group_name.h"

#include <array>
#include <string_view>

#include "core/cell_ops.h"
#include "core/text.h"

namespace loomtide {

namespace {

constexpr std::size_t MAX_GROUP_NAME = 31;  // the longest worksheet name a workbook accepts

bool is_windows_reserved(const std::string& name) {
    const std::string upper = to_upper(name);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
        return true;
    }
    // Matches COM1 to COM9 and LPT1 to LPT9; COM0 and COM10 are not treated as reserved.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

bool is_forbidden(unsigned char byte) {
    // All forbidden characters are ASCII, and ASCII bytes never occur inside a longer UTF-8
    // sequence, so a byte-wise scan replaces exactly those code points.
    static constexpr std::string_view forbidden = "<>:\"/\\|?*";
    return byte < 0x20 || forbidden.find(static_cast<char>(byte)) != std::string_view::npos;
}

void drop_trailing_dots_and_spaces(std::string& name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.pop_back();
    }
}

// The first `count` code points.
std::string first_codepoints(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    // Stops at the text's end, so a shorter text comes back whole; each next_codepoint call moves
    // pos past one code point.
    for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
        next_codepoint(text, pos);
    }
    return text.substr(0, pos);
}

}  // namespace

std::string _safe_group_name(const CellRef& value, std::set<std::string>& used_names) {
    std::string name = value.is_missing() ? std::string("Empty") : text_form(value);
    for (char& ch : name) {
        if (is_forbidden(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    // Each pair of dots becomes one underscore, left to right; e.g. "..." becomes "_." and "...."
    // becomes "__".
    while (name.find("..") != std::string::npos) {
        std::string merged;
        merged.reserve(name.size());
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '.' && i + 1 < name.size() && name[i + 1] == '.') {
                merged += '_';
                ++i;
            } else {
                merged += name[i];
            }
        }
        name = std::move(merged);
    }
    name = std::string(trim_whitespace(name));
    drop_trailing_dots_and_spaces(name);
    if (name.empty()) {
        name = "Empty";
    }
    if (is_windows_reserved(name)) {
        name = "_" + name;
    }
    // The limit counts code points, so a multi-byte character is never split.
    name = first_codepoints(name, MAX_GROUP_NAME);
    // Cutting can leave a dot or a space at the new end, so these are dropped again.
    drop_trailing_dots_and_spaces(name);
    if (name.empty()) {
        name = "Empty";
    }

    const std::string base = name;
    for (int number = 2; used_names.count(case_fold(name)) != 0; ++number) {
        std::string suffix = "_";  // appended, not `"_" + ...`: GCC 12 at -O3 warns falsely about that form
        suffix += std::to_string(number);
        // The base is cut shorter to leave room for the suffix; e.g. with "_2", a 31-code-point
        // base keeps its first 29.
        name = first_codepoints(base, MAX_GROUP_NAME - suffix.size()) + suffix;
    }
    used_names.insert(case_fold(name));
    return name;
}

}  // namespace loomtide
