#include <QDragEnterEvent>
#include <QDropEvent>

#include "ui/main_window.h"

namespace loomtide::ui {

// Opening and tidying need the reader and the runner; until they are
// wired in, these handlers find no current table and do nothing.
void MainWindow::quick_clean() {}
void MainWindow::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void MainWindow::dropEvent(QDropEvent* event) { event->ignore(); }

}  // namespace loomtide::ui
