#include "ui/main_window.h"

namespace loomtide::ui {

// Tidying needs the step runner; until it is wired in, the button does nothing.
void MainWindow::quick_clean() {}

}  // namespace loomtide::ui
