#include <QDragEnterEvent>
#include <QDropEvent>

#include "ui/main_window.h"

namespace loomtide::ui {

// Opening, tidying and saving need the reader, the runner and the export; until they are
// wired in, these handlers find no current table or result and do nothing.
void MainWindow::quick_clean() {}
void MainWindow::save_result() {}
void MainWindow::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void MainWindow::dropEvent(QDropEvent* event) { event->ignore(); }

}  // namespace loomtide::ui
