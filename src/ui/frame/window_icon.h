#pragma once

#include <QIcon>

namespace loomtide::ui {

/// The program's icon at every size it is drawn in: the header's logo mark, the same pixels the
/// desktop's menu shows.
QIcon window_icon();

}  // namespace loomtide::ui
