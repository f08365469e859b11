#pragma once

#include <cstddef>

namespace osc {

/// Gives the system `advice` (an `madvise` advice) on the whole pages that lie within the
/// `bytes` at `data`; the parts of pages at either end are left alone, as they may hold other
/// data. Only a help: nothing fails without it.
void AdviseWholePages(const void* data, std::size_t bytes, int advice);

} // namespace osc
