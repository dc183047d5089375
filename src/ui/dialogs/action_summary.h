#pragma once

#include <QString>

#include "core/models.h"

namespace loomtide::ui {

/// The one line that describes a step in the editor's step list, such as
/// "Keep rows · 2 condition(s), OR" or "Calculate Total = Quantity * UnitPrice".
QString action_summary(const Action& action);

}  // namespace loomtide::ui
