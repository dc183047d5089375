#pragma once

#include <string>
#include <string_view>

// What every part of a written workbook opens with.
namespace loomtide {

inline constexpr std::string_view XML_HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/// A part's head and the opening of its root `element` in the main namespace with the
/// relationships' prefix bound, left open for more attributes.
inline std::string root_opening(std::string_view element) {
    std::string out(XML_HEAD);
    out += '<';
    out += element;
    out += " xmlns=\"";
    out += MAIN_NS;
    out += "\" xmlns:r=\"";
    out += REL_NS;
    out += '"';
    return out;
}

}  // namespace loomtide
