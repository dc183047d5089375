#pragma once

#include <QApplication>
#include <QCursor>

namespace loomtide::ui {

/// The wait cursor while a file is read or an automation runs; restored on every path out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace loomtide::ui
