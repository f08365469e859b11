// What the model and the recognition rely on of the firmware transfer: the update-available
// and update-only flags, the firmware port, and no transfer before one is started.

#include "KontrolerVark_v2TestRig.h"

#include <gtest/gtest.h>

namespace {

class FirmwareHooks : public ConnectedV2 {};

TEST_F(FirmwareHooks, ReadsMarkTheUpdateAvailableAndLendTheModelsPort) {
    // The fixture has read the settings image once already.
    Logic().SetFirmwarePort(nullptr);
    EXPECT_FALSE(Logic().IsFirmwareUpdateAvailable());
    EXPECT_EQ(Logic().GetFirmwarePort(), nullptr);
    ReadImage();
    EXPECT_EQ(Logic().GetFirmwarePort(), port);
    // A controller that answers the bootloader information can take an update.
    model->GetBootloaderInfoPacket()->OnSucceeded.Fire();
    EXPECT_TRUE(Logic().IsFirmwareUpdateAvailable());

    // The model clears the flag when it disconnects.
    EXPECT_FALSE(model->Disconnect());
    EXPECT_FALSE(Logic().IsFirmwareUpdateAvailable());
    Logic().SetFirmwarePort(nullptr);
    EXPECT_EQ(Logic().GetFirmwarePort(), nullptr);
}

TEST_F(FirmwareHooks, UpdateOnlyModeRefusesTheFactorySettingsWithoutTraffic) {
    Logic().AllowWriting();
    Logic().EnterUpdateOnlyMode();
    EXPECT_TRUE(Logic().IsUpdateOnlyMode());
    EXPECT_TRUE(Logic().IsFirmwareUpdateAvailable());
    EXPECT_FALSE(model->RestoreFactorySettings());
    EXPECT_TRUE(Wire().empty());
}

TEST_F(FirmwareHooks, BeforeAnyStartNothingRunsOrSucceeds) {
    Logic().SetBootloaderMode(true);
    EXPECT_TRUE(Logic().IsBootloaderMode());
    Ticks(10);
    EXPECT_FALSE(Logic().IsFirmwareUpdateRunning());
    EXPECT_TRUE(Logic().IsFirmwareUpdateIdle());
    EXPECT_FALSE(Logic().IsFirmwareUpdateSucceeded());
    EXPECT_EQ(Logic().GetFirmwareUpdateProgress(), 0.0);
    EXPECT_TRUE(Wire().empty());
}

} // namespace
