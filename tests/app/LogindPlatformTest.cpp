// The login manager's power events and idle inhibitor without a system bus to reach it: the
// program runs on, hearing nothing and holding nothing; a power event that arrives reaches the
// handler, and a handler's failure never leaves the slot.

#include "TLogindKeepAwake.h"
#include "TLogindPowerEvents.h"

#include <QMetaObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class WithoutSystemBus : public testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zemo-no-bus"); }
};

TEST_F(WithoutSystemBus, PowerEventsHearNothingAndKeepAwakeHoldsNothing) {
    TLogindPowerEvents events;
    EXPECT_FALSE(events.IsListening());
    TLogindKeepAwake keepAwake;
    keepAwake.KeepSystemAwake();
    keepAwake.KeepSystemAwake();
    EXPECT_FALSE(keepAwake.IsHeld());
}

TEST_F(WithoutSystemBus, APowerEventReachesTheHandlerAndItsFailureStaysInside) {
    TLogindPowerEvents events;
    std::vector<bool> heard;
    events.SetHandler([&heard](bool suspending) {
        heard.push_back(suspending);
        if (!suspending) {
            throw std::runtime_error("no window");
        }
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(&events, "OnPrepareForSleep", Q_ARG(bool, true)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&events, "OnPrepareForSleep", Q_ARG(bool, false)));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

} // namespace
