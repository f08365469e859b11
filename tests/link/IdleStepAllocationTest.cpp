// The scheduler step runs every millisecond for the whole life of the program: when there
// is nothing to do it must not touch the heap. Global allocation is counted here; the
// sanitizers bring their own allocator, so the check is skipped under them.
#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMO_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ZEMO_COUNT_ALLOCATIONS
#define ZEMO_COUNT_ALLOCATIONS 1
#endif

#if ZEMO_COUNT_ALLOCATIONS
namespace {
long allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif

namespace {

TEST(IdleStep, AllocatesNothing) {
#if !ZEMO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the sanitizers";
#else
    FakeClock clock;
    InMemoryPort port;
    ASSERT_TRUE(port.Open());
    std::vector<std::unique_ptr<TVirtualVarkCommPortSocket>> channels;
    for (int i = 0; i < 3; ++i) {
        channels.push_back(port.CreateSocket());
    }
    // One exchange first, so that nothing is allocated for the first time in the loop.
    port.AnswerAlways({0xF0, 0x00, 0x05, 0x01, 0xF6});
    channels[1]->SetRequest({0xF0, 0x01, 0x01, 0xF2});
    channels[1]->SetExpectedAnswerLength(5);
    channels[1]->Send();
    port.OnTimer();
    ASSERT_FALSE(channels[1]->HasError());

    const long before = allocations;
    for (int i = 0; i < 1000; ++i) {
        clock.Advance(1);
        port.OnTimer();
    }
    EXPECT_EQ(allocations - before, 0);
#endif
}

} // namespace
