#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the parts of a written workbook name cells and write text into markup.
namespace loomtide {

/// The letters of a column counted from 0: A, B, ..., Z, AA, AB, ...
std::string column_letters(std::size_t index);

/// "'name'!", the sheet part of a reference to its cells, with any apostrophe of the name
/// doubled.
std::string sheet_reference_prefix(std::string_view sheet_name);

/// Appends text with the five markup characters escaped, fit for an attribute or an element.
void append_escaped_xml(std::string& out, std::string_view text);

}  // namespace loomtide
