#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace krestal::platform {

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
    // Large blocks come from the heap rather than from fresh mappings, and the
    // heap is not trimmed below a quarter of a gigabyte.
    constexpr int QUARTER_GIGABYTE = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, QUARTER_GIGABYTE);
    mallopt(M_TRIM_THRESHOLD, QUARTER_GIGABYTE);
#endif
}

}  // namespace krestal::platform
