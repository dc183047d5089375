#pragma once

#include <set>
#include <string>

#include "core/cell.h"

namespace loomtide {

/// A name for one split group that is safe as a Windows file name and as a worksheet name: at
/// most 31 characters, no forbidden characters, no reserved device name, unique without regard
/// to case among `used_names` (which holds case-folded names and receives this one).
std::string _safe_group_name(const CellRef& value, std::set<std::string>& used_names);

}  // namespace loomtide
