#pragma once

#include <string>
#include <vector>

#include "core/cell.h"

namespace loomtide {

/// Column names from header cells: each cell's text form, "Unnamed: {position}" for an empty
/// cell, ".1", ".2"... appended to a name seen further left. Names are not trimmed here.
std::vector<std::string> header_names(const std::vector<Cell>& header);

/// Every name with Unicode white space removed at both ends.
std::vector<std::string> trimmed_names(const std::vector<std::string>& names);

}  // namespace loomtide
