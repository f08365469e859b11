#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two channels written back to back; A is cancelled while awaiting and sent again. The
// first request's answer then ends A's *new* exchange before its request was written,
// and that request goes out later while A is idle.
TEST(PortCancel, ResendAfterCancelWaitsForItsOwnAnswer) {
    FakeClock clock;
    InMemoryPort port;
    ASSERT_TRUE(port.Open());
    auto a = port.CreateSocket();
    auto b = port.CreateSocket();
    const TBytes reqA1{0xF0, 0x01, 0x01, 0xF2};
    const TBytes reqA2{0xF0, 0x01, 0x02, 0xF3};
    const TBytes reqB{0xF0, 0x02, 0xF2};
    port.SetResponder([](const TBytes& r) -> std::optional<TBytes> {
        if (r.at(1) == 0x01)
            return TBytes{0xF0, 0x00, 0x05, 0x01, 0xF6};
        return std::nullopt; // B gets no answer: it holds the line
    });
    port.SetAnswerDelay(5);
    for (auto* ch : {a.get(), b.get()}) {
        ch->SetExpectedAnswerLength(5);
    }
    a->SetRequest(reqA1);
    a->SetAnswerHeader({0xF0, 0x00, 0x05, 0x01});
    b->SetRequest(reqB);
    b->SetAnswerHeader({0xF0, 0x00, 0x05, 0x02});
    a->Send();
    b->Send();
    clock.Advance(1);
    port.OnTimer(); // both written, both awaiting; B is the current channel
    ASSERT_EQ(port.WrittenFrames().size(), 2U);

    a->Cancel();
    a->SetRequest(reqA2);
    a->SetAnswerHeader({0xF0, 0x00, 0x05, 0x01});
    a->Send(); // a new exchange: busy, request pending
    ASSERT_TRUE(a->IsBusy());

    clock.Advance(10);
    port.OnTimer(); // the answer to reqA1 arrives
    // The new exchange is over although its request was never written.
    EXPECT_TRUE(a->IsBusy()) << "A's second exchange ended before its request went out";
    EXPECT_EQ(port.WrittenFrames().size(), 2U);

    bool busyWhenWritten = true;
    port.OnWrite = [&] { busyWhenWritten = busyWhenWritten && a->IsBusy(); };
    for (int i = 0; i < 20000 && port.WrittenFrames().size() < 3; ++i) {
        clock.Advance(1);
        port.OnTimer();
    }
    ASSERT_EQ(port.WrittenFrames().size(), 3U);
    EXPECT_TRUE(busyWhenWritten) << "reqA2 was written after A had gone idle";
}

} // namespace
