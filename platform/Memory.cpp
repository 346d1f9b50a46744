/*
 * Gives glibc and Linux two memory hints that compile to nothing elsewhere and report no failure.
 */
#include "platform/Memory.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace platform {

void releaseFreeMemory() {
#if defined(__GLIBC__)
    // Zero keeps no slack at the heap's top.
    malloc_trim(0);
#endif
}

void adviseLargeBlock(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    if (bytes < 4 * Huge) return;
    // Rounds inwards to whole 2 MiB pages, so neighbouring memory is not advised: 9 MiB at address
    // 3 MiB gives 4 to 12 MiB.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Huge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace platform
