#include "FakeFtdiDriver.h"
#include "QuietPorts.h"

#include <gtest/gtest.h>

namespace {

// The FTDI port shows its driver problem from inside the scheduler step (in the middle of
// writing a channel's request). The real error box runs a nested event loop in which the
// application may drop the model, and with it the model's channel; the step then goes on
// with a reference to that channel.
TEST(FtdiDriverProblem, ChannelDestroyedWhileTheProblemIsShown) {
    auto driver = std::make_unique<FakeFtdiDriver>();
    FakeFtdiDriver* fake = driver.get();
    fake->converters = {{"FT1", "FT232R"}};
    QuietFtdiPort port(std::move(driver));
    port.SetDeviceIdentifier("FT1");
    ASSERT_TRUE(port.Open());
    auto channel = port.CreateSocket();
    port.SetErrorHandler([&](const std::string&) { channel.reset(); }); // the model goes
    channel->SetRequest({0xF0, 0x01, 0x01, 0xF2});
    channel->SetExpectedAnswerLength(5);
    channel->Send();
    fake->RaiseOn("Write", std::string("libusb gone"));
    port.OnTimer(); // ASan: heap-use-after-free in WriteRequests/EndExchange
    SUCCEED();
}

} // namespace
