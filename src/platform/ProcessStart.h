#pragma once

// What the process sets before anything else runs, QApplication included. Without Qt, so that the
// tests and benchmarks of the calculation start the same way as the program.

#include "platform/FileSizeSignal.h"
#include "platform/MemoryReuse.h"

namespace vesklar::platform {

inline void prepareProcess() {
    ignoreFileSizeSignal();
    keepFreedMemoryForReuse();
}

} // namespace vesklar::platform
