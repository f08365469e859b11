// The memory the system has free: its own figure, or the one a test puts in its place.

#include "SystemMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SystemMemory, TheSystemsFigureLiesWithinItsMemoryAndATestsFigureTakesItsPlace) {
    const std::optional<std::int64_t> free = AvailableMemory();
    ASSERT_TRUE(free.has_value()) << "Linux says how much memory is available";
    const std::int64_t total = static_cast<std::int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    EXPECT_GT(*free, 0);
    EXPECT_LE(*free, total);

    SetAvailableMemorySource([] { return std::optional<std::int64_t>(1234); });
    EXPECT_EQ(AvailableMemory(), 1234);
    SetAvailableMemorySource({});
    EXPECT_EQ(AvailableMemory().has_value(), free.has_value());
}

} // namespace
