#pragma once

#include <QApplication>
#include <QCursor>

namespace vesklar::platform {

// The hourglass while a long operation blocks the window; it goes when the scope ends, also
// when the operation fails.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace vesklar::platform
