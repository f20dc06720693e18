#pragma once

// The calculation of a large network decodes every section record into blocks of tens of
// megabytes. glibc maps such blocks afresh and hands them back to the system when they are freed,
// so every run pays a page fault per page again; on a large network that was half of the run.
// Kept in the heap instead, the next run reuses memory that is already mapped.

#include <malloc.h>

namespace vesklar::platform {

// Freed memory at the top of the heap up to this size stays with the program (a run on 100 000
// sections peaks at about 130 MB).
inline constexpr int KeptFreeHeapBytes = 256 << 20;

// Called once at start, before the first large allocation.
inline void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, KeptFreeHeapBytes);
#endif
}

} // namespace vesklar::platform
