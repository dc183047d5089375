#pragma once

#include <string_view>

// The character rules of XML 1.0 that the workbook reader and writer both follow.
namespace loomtide {

/// XML white space: space, tab, line feed and carriage return.
constexpr bool is_xml_space(char ch) noexcept {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

/// The text without XML white space at both ends.
std::string_view trim_xml_space(std::string_view text) noexcept;

/// Whether XML 1.0 allows a character: tab, line feed and carriage return below U+0020, and
/// nothing among the surrogates, U+FFFE and U+FFFF.
constexpr bool is_xml_char(char32_t cp) noexcept {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

/// Whether the bytes are well-formed UTF-8 made only of characters XML 1.0 allows, so that a
/// text can be stored in a workbook and read back from one.
bool is_xml_text(std::string_view text) noexcept;

}  // namespace loomtide
