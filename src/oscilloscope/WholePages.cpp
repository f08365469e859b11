/*
 * Shrinks a memory range to the whole pages inside it before passing the advice on.
 */
#include "WholePages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace osc {

void AdviseWholePages(const void* data, std::size_t bytes, int advice) {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 10000 bytes at address 5000 give 8192 to 12288, a single page; a range
    // holding no whole page makes no call.
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (page > 0 && to > from) {
        (void)::madvise(reinterpret_cast<void*>(from), to - from, advice);
    }
}

} // namespace osc
