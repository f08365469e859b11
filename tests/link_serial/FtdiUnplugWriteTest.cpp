#include "FakeFtdiDriver.h"
#include "QuietPorts.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The converter goes away between Send and the step that writes: the serial port stops
// writing at once (its device closes); the FTDI port spins in the write loop until the
// write deadline, on the GUI thread.
TEST(FtdiDriverProblem, WriteToAnUnpluggedConverterStopsAtOnce) {
    auto driver = std::make_unique<FakeFtdiDriver>();
    FakeFtdiDriver* fake = driver.get();
    fake->converters = {{"FT1", "FT232R"}};
    QuietFtdiPort port(std::move(driver));
    port.SetErrorHandler([](const std::string&) {});
    port.SetDeviceIdentifier("FT1");
    ASSERT_TRUE(port.Open());
    auto channel = port.CreateSocket();
    channel->SetRequest(TBytes(20, 0x55));
    channel->SetExpectedAnswerLength(5);
    channel->Send();
    ASSERT_TRUE(channel->IsBusy());
    fake->Unplug();
    const auto start = std::chrono::steady_clock::now();
    port.OnTimer();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_LT(ms, 250) << "the GUI thread spun " << ms << " ms writing to a converter that is gone";
    std::size_t writes = 0;
    for (const auto& call : fake->calls) {
        if (call.rfind("Write", 0) == 0) {
            ++writes;
        }
    }
    EXPECT_LT(writes, 5U) << writes << " write calls";
}

} // namespace
