// The connection register in the controller's information area: the record once per
// connection, the modification stamps and their list, the foreign-PC check that decides the
// write permission, the connection code and the rebuilding of a corrupt area.

#include "DatesOfTheProgramForTest.h"
#include "RegisterTestRig.h"

#include "TVirtualVarkHardParameter.h"

#include <gtest/gtest.h>

namespace {

// The reducer temperature threshold in the settings image.
constexpr std::size_t kReducerThreshold = 339 + 14;

class ConnectionRegister : public RegisterRig {
protected:
    // A user's edit of the reducer temperature threshold, sent through the write gate.
    void Write() {
        Par(105).SetValue(Par(105).GetValue() == 40 ? 50 : 40);
        RunUntilIdle();
    }
    // Moves the wall clock and the program's clock together.
    void Wait(qint64 seconds) {
        wallNow = wallNow.addSecs(seconds);
        clock.Advance(std::min<qint64>(seconds, 11) * 1000);
    }
    [[nodiscard]] TBytes Area(int number) const { return sim.ImageBytes(AreaOffset(number), 11); }
    EventCount lost_;
};

TEST_F(ConnectionRegister, TheConnectionIsRecordedOnceWithThisPcAndTheMoment) {
    ReadImage();
    RecordConnection();
    EXPECT_EQ(Area(612), AreaBytes(wallNow, kOurPc));
    EXPECT_EQ(Area(613), AreaBytes(wallNow, kOurPc));
    EXPECT_EQ(FramesOfCommand(0x3B), 1);
    Ticks(100, 100);
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x3B), 1);
}

TEST_F(ConnectionRegister, NothingIsRecordedBeforeTheControllersAreaWasRead) {
    // The area goes back as a whole: unread, it would overwrite the counters with zeros.
    Ticks(35, 80); // the record delay is over, the link not yet quiet for too long
    EXPECT_EQ(FramesOfCommand(0x3B), 0);
    ReadImage();
    Tick();
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x3B), 1);
    EXPECT_EQ(sim.ImageBytes(42, 8), TBytes({0x10, 0x0E, 0, 0, 0x20, 0x1C, 0, 0})) << "the counters kept";
}

TEST_F(ConnectionRegister, AControllerThatCanOnlyBeUpdatedIsNotRecorded) {
    ReadImage();
    Logic().EnterUpdateOnlyMode();
    RecordConnection();
    EXPECT_EQ(FramesOfCommand(0x3B), 0);
}

TEST_F(ConnectionRegister, ARecordInTheSameSecondAsTheLastOneMovesOnBySecond) {
    SetArea(613, wallNow, kForeignPc);
    SetArea(612, wallNow.addDays(-30), kForeignPc);
    ReadImage();
    RecordConnection();
    EXPECT_EQ(Area(613), AreaBytes(wallNow.addSecs(1), kOurPc));
    EXPECT_EQ(Area(612), AreaBytes(wallNow.addDays(-30), kForeignPc)) << "the first connection stays";
}

// The PC's clock runs in milliseconds, the area keeps whole seconds: the same second is the
// same second whatever part of it has gone.
TEST_F(ConnectionRegister, ARecordPartWayThroughTheSecondOfTheLastOneMovesOnBySecond) {
    SetArea(613, wallNow, kForeignPc);
    wallNow = wallNow.addMSecs(600);
    ReadImage();
    RecordConnection();
    EXPECT_EQ(Area(613), AreaBytes(wallNow.addSecs(1), kOurPc));
}

TEST_F(ConnectionRegister, TheTimeSinceTheLastConnectionIsTakenBeforeTheRecord) {
    // Petrol 7384 s (2 h 3 min 4 s) more than at the last connection; the counters count
    // half seconds, least significant byte first.
    const std::uint32_t petrol = 2 * 20000;
    const std::uint32_t petrolLast = 2 * (20000 - 7384);
    sim.SetImageBytes(
        42, {static_cast<std::uint8_t>(petrol & 0xFF), static_cast<std::uint8_t>(petrol >> 8), 0, 0});
    sim.SetImageBytes(
        50, {static_cast<std::uint8_t>(petrolLast & 0xFF), static_cast<std::uint8_t>(petrolLast >> 8), 0, 0});
    ReadImage();
    RecordConnection();
    std::int32_t h = 0, m = 0, s = 0;
    Logic().GetPetrolTimeSinceLastConnection(h, m, s);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(sim.ImageBytes(50, 4), sim.ImageBytes(42, 4)) << "the last-connection counter moved on";
}

TEST_F(ConnectionRegister, StampsComeAtMostEveryTenSecondsAndRefreshTheNewestEntry) {
    SetArea(620, wallNow.addSecs(-3600), kOurPc);
    ReadImage();
    RecordConnection();
    const QDateTime first = wallNow;
    Write();
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(first));
    EXPECT_EQ(Area(614), AreaBytes(first, kOurPc)) << "the first modification";
    Wait(5);
    Write();
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(first)) << "no stamp 5 s later";
    Wait(6);
    Write();
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(first.addSecs(11))) << "rewritten in place";
    EXPECT_FALSE(Logic().IsTimeAreaSet(621));
    EXPECT_EQ(Area(620), AreaBytes(first.addSecs(11), kOurPc)) << "and sent";
}

TEST_F(ConnectionRegister, AWriteElevenHoursLaterOpensANewEntryAndTheOldestIsDropped) {
    SetArea(620, wallNow, kOurPc);
    ReadImage();
    RecordConnection();
    std::vector<QDateTime> stamps{wallNow};
    for (int i = 0; i < 6; ++i) {
        Wait(11 * 3600);
        Write();
        stamps.push_back(wallNow);
    }
    // The newest five, newest first; the two oldest are gone.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Logic().TimeAreaToDateTime(620 + k),
                  Reading(stamps[stamps.size() - 1 - static_cast<std::size_t>(k)]))
            << "entry " << 620 + k;
        EXPECT_EQ(Logic().TimeAreaPcCode(620 + k), kOurPc);
    }
}

TEST_F(ConnectionRegister, ANewestEntryInTheFutureIsNotedOnceAndLeftAlone) {
    const QDateTime future = wallNow.addSecs(3 * 3600);
    SetArea(620, future, kOurPc);
    ReadImage();
    RecordConnection();
    const QDateTime first = wallNow;
    Write();
    EXPECT_EQ(Logic().TimeAreaToDateTime(615), Reading(first));
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(future));
    EXPECT_FALSE(Logic().IsTimeAreaSet(621));
    Wait(11);
    Write();
    EXPECT_EQ(Logic().TimeAreaToDateTime(615), Reading(first)) << "stamped once";
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(future));
}

// The register's moments are readings of the PC's clock, compared as they read: a reading
// in the hour the clocks go through twice, or in the hour they skip (left by this PC while
// it kept another zone), is still the newest entry of this PC, refreshed in place.
struct ClockReadingCase {
    const char* what;
    /// The newest entry's reading.
    QDateTime newest;
    /// The moment of the write, in UTC.
    QDateTime now;
};

void PrintTo(const ClockReadingCase& c, std::ostream* os) {
    *os << c.what;
}

class RegisterInWarsaw : public ConnectionRegister, public testing::WithParamInterface<ClockReadingCase> {
protected:
    void SetUp() override {
        dates.UseZone("Europe/Warsaw");
        ConnectionRegister::SetUp();
    }
    DatesOfTheProgramForTest dates;
};

TEST_P(RegisterInWarsaw, TheNewestEntryIsComparedAsTheClockReadIt) {
    const ClockReadingCase& c = GetParam();
    wallNow = c.now.toLocalTime();
    SetArea(620, c.newest, kOurPc);
    ReadImage();
    RecordConnection();
    Write();
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(wallNow));
    EXPECT_EQ(Area(620), AreaBytes(wallNow, kOurPc));
    EXPECT_FALSE(Logic().IsTimeAreaSet(621)) << "no new entry pushed the newest down";
}

// 02:30 read at the hour's first pass, the write at 02:50 of that pass; 02:30 of the hour
// skipped, the write at 03:10.
INSTANTIATE_TEST_SUITE_P(
    ConnectionRegister, RegisterInWarsaw,
    testing::Values(ClockReadingCase{"the hour gone through twice",
                                     QDateTime(QDate(2024, 10, 27), QTime(2, 30), Qt::UTC),
                                     QDateTime(QDate(2024, 10, 27), QTime(0, 50), Qt::UTC)},
                    ClockReadingCase{"the hour skipped", QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC),
                                     QDateTime(QDate(2024, 3, 31), QTime(1, 10), Qt::UTC)}));

class ForeignPc : public ConnectionRegister {
protected:
    void SetUp() override {
        ConnectionRegister::SetUp();
        SetArea(620, wallNow.addSecs(-3600), kForeignPc);
        Logic().OnForeignPcModification.Add(this, &ForeignPc::Answer);
        lost.Attach(Logic().OnLinkLost);
    }
    void Connect() {
        ReadImage();
        RecordConnection();
    }
    void Answer() {
        ++asked;
        if (allow) {
            Logic().AllowWriting();
        }
    }
    bool allow = false;
    int asked = 0;
    EventCount lost;
};

TEST_F(ForeignPc, AllowedTheWriteGoesOutAndThisPcTakesTheTop) {
    allow = true;
    Connect();
    Write();
    EXPECT_EQ(asked, 1) << "asked once, at the first write";
    EXPECT_EQ(FramesOfCommand(0x0F), 1) << "the edit went out";
    EXPECT_EQ(sim.ImageByte(kReducerThreshold), model->GetHardParam(105)->GetByte(0));
    EXPECT_EQ(Logic().TimeAreaPcCode(621), kForeignPc);
    EXPECT_EQ(Logic().TimeAreaToDateTime(620), Reading(wallNow));
    EXPECT_EQ(Logic().TimeAreaPcCode(620), kOurPc);
}

TEST_F(ForeignPc, RefusedNothingIsWrittenAndTheLinkEnds) {
    Connect();
    const double before = Par(105).GetValue();
    const std::uint8_t inController = sim.ImageByte(kReducerThreshold);
    Par(105).SetValue(before == 40 ? 50 : 40);
    Tick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Par(105).GetValue(), before) << "the edit rolled back";
    EXPECT_EQ(sim.ImageByte(kReducerThreshold), inController);
    EXPECT_EQ(FramesOfCommand(0x0F), 0);
    EXPECT_EQ(Logic().TimeAreaPcCode(620), kForeignPc) << "no stamp";
    EXPECT_TRUE(model->GetMainQueue().IsBlocked());
    EXPECT_EQ(lost.count, 1) << "declared at once";
    EXPECT_FALSE(model->IsConnected());
    // The live reads the program keeps asking for neither go out nor bring the link back.
    port->ClearLog();
    for (int i = 0; i < 60; ++i) {
        (void)model->RequestLiveData();
        Tick(100);
    }
    EXPECT_EQ(lost.count, 1);
    EXPECT_TRUE(port->WrittenFrames().empty());
}

TEST(WritePermission, WithoutAControllerWritingIsAllowedWithoutAQuestion) {
    RealLogicCreator creator;
    TVark_v2 offline(nullptr, "");
    offline.Initialize(nullptr);
    EventCount asked;
    asked.Attach(LogicOf(offline).OnForeignPcModification);
    EXPECT_TRUE(LogicOf(offline).IsWritingAllowed());
    EXPECT_EQ(asked.count, 0);
}

TEST_F(ConnectionRegister, ANewConnectionCodeEndsTheConnection) {
    lost_.Attach(Logic().OnLinkLost);
    sim.SetImageByte(SimulatedVarkV2::kConnectionCodeAt, 7);
    sim.SetLiveByte(0, 7);
    ReadImage();
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_EQ(lost_.count, 0);
    sim.SetLiveByte(0, 8);
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_EQ(lost_.count, 1);
    EXPECT_FALSE(model->IsConnected());
}

TEST_F(ConnectionRegister, ACorruptInformationAreaIsRebuiltWithoutAnError) {
    // The last test on the 13th month.
    sim.SetImageBytes(AreaOffset(611), {0xE4, 0x07, 13, 1, 10, 0, 0, 1, 2, 3, 4});
    SetArea(620, wallNow, kForeignPc);
    sim.SetImageBytes(58, {100, 0, 0, 0}); // service counter
    ReadImage();
    for (const int number : TKontrolerVark_v2::kTimeAreas) {
        EXPECT_FALSE(Logic().IsTimeAreaSet(number)) << number;
    }
    EXPECT_EQ(Par(631).GetValue(), 1);
    EXPECT_EQ(Par(630).GetValue(), 0);
    RecordConnection();
    Write(); // the gate opens: no foreign entry is left
    RunUntilIdle();
    EXPECT_EQ(sim.ImageByte(183) & 0x02, 0x02) << "the controller learns the area was rebuilt";
    EXPECT_EQ(sim.ImageBytes(58, 4), TBytes(4, 0));
}

TEST(TimeArea, AnInvalidDateGivesTheZeroOfTheDateCount) {
    RealLogicCreator creator;
    TVark_v2 offline(nullptr, "");
    offline.Initialize(nullptr);
    TVirtualVarkHardParameter& area = *offline.GetHardParam(611);
    const TBytes bytes = {0xE4, 0x07, 2, 30, 25, 61, 0};
    for (unsigned i = 0; i < bytes.size(); ++i) {
        area.SetByte(i, bytes[i]);
    }
    TKontrolerVark_v2& logic = LogicOf(offline);
    EXPECT_TRUE(logic.IsTimeAreaSet(611));
    EXPECT_FALSE(logic.IsTimeAreaValid(611));
    EXPECT_EQ(logic.TimeAreaToDateTime(611), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));
}

TEST(PcCode, IsAKeyedHashOfTheMachineIdentityNeverTheIdentityItself) {
    const QByteArray id = "0123456789abcdef0123456789abcdef\n";
    const std::uint32_t code = PcCodeFromMachineId(id);
    EXPECT_NE(code, 0U);
    EXPECT_EQ(code, PcCodeFromMachineId(id.trimmed())) << "the line end does not count";
    EXPECT_NE(code, 0x67452301U) << "not the identity's own bytes";
    EXPECT_NE(code, PcCodeFromMachineId("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(PcCodeFromMachineId(""), 0U);
    EXPECT_EQ(PcCodeFromMachineIdFile("/nonexistent/machine-id"), 0U);
}

} // namespace
