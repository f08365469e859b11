// The hardware variant of an identity and the texts that describe the controller: variant and
// device names, serial number, production date and the firmware information, each with the
// fallbacks for bytes that form no number or date. Identity bytes are set here explicitly.

#include "DatesOfTheProgramForTest.h"
#include "KontrolerVark_v2TestRig.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VariantOfIdentity, FollowsTypeModelAndBoard) {
    struct TCase {
        int type, controllerModel, board, variant;
    };
    const TCase cases[] = {
        {0, 1, 9, 2}, {0, 1, 12, 2}, {0, 1, 8, 1}, {0, 1, 13, 1}, {0, 2, 0, 1}, {0, 3, 0, 3},
        {0, 4, 7, 3}, {0, 5, 0, 4},  {0, 6, 0, 6}, {0, 7, 0, 6},  {0, 8, 0, 5}, {0, 0, 0, 0},
        {0, 9, 0, 0}, {1, 6, 0, 6},  {1, 7, 0, 6}, {1, 5, 0, 0},  {2, 7, 0, 0}, {3, 3, 0, 0},
    };
    TKontrolerVark_v2 logic;
    for (const TCase& c : cases) {
        THardwareIdentityRecord record;
        record.controllerType = c.type;
        record.controllerModel = c.controllerModel;
        record.boardVersion = c.board;
        EXPECT_EQ(logic.GetVariantOfIdentity(record), c.variant)
            << "type " << c.type << " model " << c.controllerModel << " board " << c.board;
    }
}

class Identity : public ConnectedV2 {
protected:
    void ShowBootloaderIdentity(int controllerModel, int type, int board, int capability) {
        sim.SetImageByte(image::kBootloaderModel, static_cast<std::uint8_t>(controllerModel));
        sim.SetImageByte(image::kBootloaderType, static_cast<std::uint8_t>(type));
        sim.SetImageByte(image::kBootloaderBoard, static_cast<std::uint8_t>(board));
        sim.SetImageByte(image::kCylinderCapability, static_cast<std::uint8_t>(capability));
        ReadImage();
    }
    void SetSerial(const TBytes& bytes) {
        TBytes serial = bytes;
        serial.resize(SimulatedVarkV2::kSerialNumberSize, 0xFF);
        sim.SetImageBytes(SimulatedVarkV2::kSerialNumberStart, serial);
        ReadImage();
    }
    // Firmware 5.3, firmware model 3, type 0, board 9, built on the given date at 14:05:09.
    void SetFirmware(int year, int month, int day, int hour = 14, int minute = 5, int second = 9) {
        sim.SetImageBytes(0, {5, 3, static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                              static_cast<std::uint8_t>(year >> 8), static_cast<std::uint8_t>(year & 0xFF),
                              static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                              static_cast<std::uint8_t>(second), 3, 0, 9});
        ReadImage();
    }
};

TEST_F(Identity, NamesFollowTheVariant) {
    struct TCase {
        int controllerModel, type, board, capability;
        std::string variantName, deviceName;
    };
    const TCase cases[] = {
        {1, 0, 10, 4, "Zemo", "Zemo-4"},
        {3, 0, 0, 6, "Zemo", "Zemo-6"},
        {7, 1, 0, 8, "Zemo premium", "Zemo premium-8"},
        {5, 0, 0, 4, "???", "???"},
        {8, 0, 0, 4, "???", "???"},
        {2, 0, 0, 4, "???", "???"},
        {9, 0, 0, 4, "???", "???"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.controllerModel);
        ShowBootloaderIdentity(c.controllerModel, c.type, c.board, c.capability);
        EXPECT_EQ(Logic().GetVariantName(), c.variantName);
        EXPECT_EQ(Logic().GetDeviceName(), c.deviceName);
    }
}

TEST_F(Identity, SerialNumberTextStopsAtTheFirstUnsetByte) {
    SetSerial({0x12, 0x34, 0xAB, 0xFF, 0x56});
    EXPECT_EQ(Logic().GetSerialNumberText(), "1234AB");
    SetSerial({0xFF, 0x12});
    EXPECT_EQ(Logic().GetSerialNumberText(), "");
    SetSerial(
        {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F});
    EXPECT_EQ(Logic().GetSerialNumberText(), "000102030405060708090A0B0C0D0E0F");
}

TEST_F(Identity, ProductionDateIsTheSerialNumbersBcdDate) {
    SetSerial({0x12, 0x34, 0x07, 0x12, 0x05});
    EXPECT_EQ(Logic().GetProductionDate(), QDate(2007, 12, 5));
    SetSerial({0x12, 0x34, 0x07, 0x13, 0x05}); // month 13
    EXPECT_EQ(Logic().GetProductionDate(), QDate(1900, 1, 1));
    SetSerial({0x12, 0x34, 0x07, 0x02, 0x30}); // 30 February
    EXPECT_EQ(Logic().GetProductionDate(), QDate(1900, 1, 1));
    SetSerial({}); // never set: all bytes 255
    EXPECT_EQ(Logic().GetProductionDate(), QDate(1900, 1, 1));
    EXPECT_EQ(Logic().BcdToInt(0x99), 99);
    EXPECT_EQ(Logic().BcdToInt(0x10), 10);
}

TEST_F(Identity, FirmwareInformationNamesDeviceVersionHardwareAndBuildMoment) {
    ShowBootloaderIdentity(3, 0, 0, 6);
    SetFirmware(2011, 4, 7);
    // In the program's own language, as long as none other was chosen.
    const std::string moment = "07.04.2011 14:05:09";
    const std::string firmware = model->Translate("710");
    EXPECT_EQ(Logic().GetFirmwareInfoText(), "Zemo-6   " + firmware + " 5.3  3.0.9    " + moment);
    // The controller's clock keeps no zone: the PC's is not claimed for it.
    const QString zone = QDateTime(QDate(2011, 4, 7), QTime(14, 5, 9)).timeZoneAbbreviation();
    ASSERT_FALSE(zone.isEmpty());
    EXPECT_EQ(Logic().GetFirmwareInfoText().find(zone.toStdString()), std::string::npos)
        << Logic().GetFirmwareInfoText();

    // A build date that is no date shows the earliest build possible.
    SetFirmware(2011, 2, 30);
    const std::string fallback = "01.01.1990 00:00:00";
    EXPECT_EQ(Logic().GetFirmwareInfoText(), "Zemo-6   " + firmware + " 5.3  3.0.9    " + fallback);

    // A controller that never reported its build year.
    SetFirmware(0, 1, 1);
    EXPECT_EQ(Logic().GetFirmwareInfoText(), firmware);
}

// The controller's clock keeps no zone: a build moment in the hour the PC's clocks skip, or in
// the hour they go through twice, is shown as the controller gives it.
TEST_F(Identity, ABuildMomentIsShownAsTheControllerGivesItWhateverThePcsZoneMakesOfIt) {
    DatesOfTheProgramForTest dates;
    dates.UseZone("Europe/Warsaw");
    dates.Use({"en_US", "/p/Lang/Polish.lng", ""});
    ShowBootloaderIdentity(3, 0, 0, 6);
    const std::string firmware = model->Translate("710");
    const struct {
        int year, month, day, hour, minute, second;
        const char* shown;
    } cases[] = {
        {2010, 3, 28, 2, 30, 15, "28.03.2010 02:30:15"},  // skipped in Warsaw
        {2010, 10, 31, 2, 30, 15, "31.10.2010 02:30:15"}, // gone through twice
        {2010, 3, 28, 3, 0, 0, "28.03.2010 03:00:00"},
        {2011, 4, 7, 14, 5, 9, "07.04.2011 14:05:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        SetFirmware(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(Logic().GetFirmwareInfoText(), "Zemo-6   " + firmware + " 5.3  3.0.9    " + c.shown);
    }
    // In English, on a Polish system.
    dates.Use({"pl_PL", "/p/Lang/English.lng", ""});
    SetFirmware(2011, 4, 7, 14, 5, 9);
    EXPECT_EQ(Logic().GetFirmwareInfoText(), "Zemo-6   " + firmware + " 5.3  3.0.9    07/04/2011 14:05:09");
}

TEST_F(Identity, AConnectedModelKeepsItsIdentity) {
    ShowBootloaderIdentity(3, 0, 0, 6);
    EventCount changed;
    changed.Attach(Logic().OnIdentityChanged);
    THardwareIdentityRecord record;
    record.controllerModel = 7;
    record.controllerType = 1;
    record.cylinderCapability = 8;
    Logic().ApplyIdentityRecord(record);
    Logic().ForceOfflineVariant();
    Tick();
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(Logic().GetHardwareVariant(), 3);
    EXPECT_DOUBLE_EQ(Par(48).GetValue(), 6);
}

TEST(OfflineIdentity, ARecordAppliesOfflineAndTheForcedVariantStays) {
    RealLogicCreator creator;
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    TKontrolerVark_v2& logic = LogicOf(model);
    // The offline model shows controller model 3 with four cylinders.
    EXPECT_EQ(logic.GetHardwareVariant(), 3);
    EXPECT_EQ(logic.GetDeviceName(), "Zemo-4");

    EventCount changed;
    changed.Attach(logic.OnIdentityChanged);
    THardwareIdentityRecord record;
    record.controllerModel = 7;
    record.controllerType = 1;
    record.boardVersion = 2;
    record.cylinderCapability = 8;
    logic.ApplyIdentityRecord(record);
    EXPECT_GE(changed.count, 1);
    for (const auto& [number, value] :
         {std::pair{30, 7}, {45, 7}, {31, 1}, {46, 1}, {32, 2}, {47, 2}, {48, 8}}) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, number).GetValue(), value) << number;
    }
    EXPECT_EQ(logic.GetVariantName(), "Zemo premium");

    logic.ForceOfflineVariant();
    EXPECT_EQ(logic.GetHardwareVariant(), 7);
    record.controllerModel = 3;
    record.controllerType = 0;
    logic.ApplyIdentityRecord(record);
    model.Process();
    EXPECT_EQ(logic.GetHardwareVariant(), 7);
    EXPECT_EQ(logic.GetVariantName(), "???");
    EXPECT_FALSE(logic.RefreshBrandCode());
}

} // namespace
