// The controller package reader: which members become images for the connected controller,
// what gives an archive up, and the order and repeats of the list.

#include "FakeHardwareModel.h"
#include "PackageTestSupport.h"
#include "TCzytnikAktualizacjiVark.h"
#include "TDateTimeValue.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using namespace packagetest;

// The hardware stays at the default 12.1.2, so these images fit the model used in the tests; the
// day is there to make a later or earlier build of one version.
FirmwareObjectFields Version(std::uint8_t major, std::uint8_t minor, std::uint8_t day = 12) {
    FirmwareObjectFields fields;
    fields.major = major;
    fields.minor = minor;
    fields.day = day;
    return fields;
}

// One archive and what the reader should make of it.
struct PackageCase {
    const char* what;
    std::vector<Bytes> members;
    /// The version texts listed, in order.
    std::vector<std::string> listed;
    /// Whether the package stays in the file set.
    bool kept = true;
};

// Version 7.5 for hardware 12.1.2, built 2015-03-12 10:20:30, with 544 image bytes.
const Bytes kValid = FirmwareObject({});

// The cases fall into three outcomes: an image is listed, a member is passed over while the
// package stays, or the whole archive is given up. A length or a year, month or day outside its
// range gives the archive up, and kValid in front of the bad member proves that its image goes
// too. Foreign hardware, another tag, a member too short for a header or a date missing from the
// calendar costs only that member. Limits are tested from both sides, such as 1,000,000 and
// 1,000,001 bytes.
std::vector<PackageCase> Cases() {
    return {
        {"the image for this controller", {kValid}, {"7.5"}},
        {"another type",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.hardware[1] = 2; }))},
         {}},
        {"another board",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.hardware[2] = 3; }))},
         {}},
        {"another model",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.hardware[0] = 7; }))},
         {}},
        {"image of 1,000,000 bytes",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.image.assign(1000000, 1); }))},
         {"7.5"}},
        {"image length 1,000,001 gives up",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.storedLength = 1000001; }))},
         {},
         false},
        {"image cut short gives up",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.storedLength = 545; }))},
         {},
         false},
        {"year 1990",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.year = 1990; }))},
         {},
         false},
        {"year 3000",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.year = 3000; }))},
         {},
         false},
        {"month 0",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.month = 0; }))},
         {},
         false},
        {"month 13",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.month = 13; }))},
         {},
         false},
        {"day 0",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.day = 0; }))},
         {},
         false},
        {"day 32",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.day = 32; }))},
         {},
         false},
        {"years 1991 and 2999 are fine",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.year = 1991; })),
          FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.year = 2999; }))},
         {"7.5", "7.5"}},
        {"major 10 listed, 11 not",
         {FirmwareObject(Version(10, 0)), FirmwareObject(Version(11, 0))},
         {"10.0"}},
        {"31 April is passed over, the rest read",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) {
              // Day 31 is within the range that day 32 breaks, so the archive is not given up; but
              // April has 30 days, and the member alone is dropped.
              f.day = 31;
              f.month = 4;
          })),
          FirmwareObject(Version(2, 1))},
         {"2.1"}},
        {"members of 30 bytes or fewer are skipped", {Bytes(30, 0x16), Bytes{}, kValid}, {"7.5"}},
        {"another tag is skipped",
         {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.tag = "IlxOBDFirmwareObraz"; }))},
         {}},
        {"a tag length above the field is no tag", {Bytes(200, 0xFF), kValid}, {"7.5"}},
        {"newest version first, then the later build",
         {FirmwareObject(Version(2, 9)), FirmwareObject(Version(2, 10, 1)), FirmwareObject(Version(3, 0)),
          FirmwareObject(Version(2, 10, 20))},
         {"3.0", "2.10", "2.10", "2.9"}},
        {"one build date, other versions: both stay",
         {FirmwareObject(Version(2, 1)), FirmwareObject(Version(2, 2))},
         {"2.2", "2.1"}},
        {"one build date, other image bytes: both stay",
         {kValid, FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.image[0] = 1; }))},
         {"7.5", "7.5"}},
        {"the same image twice: once", {kValid, kValid}, {"7.5"}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PackageCase; without it a failing case would be shown as raw bytes.
void PrintTo(const PackageCase& c, std::ostream* out) {
    *out << c.what;
}

class ControllerPackageTest : public testing::TestWithParam<PackageCase> {};

TEST_P(ControllerPackageTest, ListsTheImagesOfOnePackage) {
    const PackageCase& c = GetParam();
    PackageFolder folder;
    const std::string path = folder.Package("p.fpg", c.members);
    // The same hardware as the defaults of FirmwareObjectFields, so an image fits unless its case
    // changes the hardware.
    FakeHardwareModel model(12, 1, 2);
    // With 10 given here, the case of majors 10 and 11 expects the first to be listed and the
    // second to be left out.
    TCzytnikAktualizacjiVark reader(10);
    Refresh(reader, folder, &model);

    std::vector<std::string> listed;
    for (unsigned i = 0; i < reader.GetCount(); ++i) {
        listed.push_back(reader.GetVersionText(i));
    }
    // Comparing whole vectors checks the order and the number of repeats along with the versions.
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(reader.GetFiles().count(path), c.kept ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Members, ControllerPackageTest, testing::ValuesIn(Cases()), CaseName<PackageCase>);

TEST(ControllerPackage, ReadsTheImageFieldByField) {
    // The member spelled out byte by byte, independent of the test writer.
    Bytes member{0x16};
    const std::string tag = "IlxWtryskFirmwareObraz";
    member.insert(member.end(), tag.begin(), tag.end());
    member.insert(member.end(), 8, 0x00);
    // After a zero byte: version 7.5, day 12, month 3, year 0x07DF = 2015, 10:20:30, hardware
    // 12.1.2, another zero, and the length 0x0220 = 544 with its low byte first.
    const Bytes header{0x00, 0x07, 0x05, 0x0C, 0x03, 0x07, 0xDF, 0x0A, 0x14,
                       0x1E, 0x0C, 0x01, 0x02, 0x00, 0x20, 0x02, 0x00, 0x00};
    member.insert(member.end(), header.begin(), header.end());
    Bytes image(544);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // The cast wraps at 256, so byte 86 is 258 - 256 = 2. Neighbouring bytes always differ, so
        // an image read from a shifted offset would not compare equal.
        image[i] = static_cast<std::uint8_t>(i * 3);
    }
    member.insert(member.end(), image.begin(), image.end());
    member.insert(member.end(), {0xEE, 0xEE}); // bytes after the image are ignored

    PackageFolder folder;
    folder.Package("p.fpg", {member});
    FakeHardwareModel model(12, 1, 2);
    TCzytnikAktualizacjiVark reader(10);
    Refresh(reader, folder, &model);

    ASSERT_EQ(reader.GetCount(), 1U);
    EXPECT_EQ(reader.GetHardwareText(0), "12.1.2");
    EXPECT_EQ(reader.GetModel(0), 12);
    EXPECT_EQ(reader.GetVersionText(0), "7.5");
    EXPECT_EQ(reader.GetVersionMajor(0), 7);
    EXPECT_EQ(reader.GetVersionMinor(0), 5);
    // 2015-03-12 is day 42075 after 1899-12-30.
    EXPECT_DOUBLE_EQ(reader.GetDate(0), 42075.0 + (10 * 3600 + 20 * 60 + 30) / 86400.0);
    EXPECT_EQ(reader.GetImage(0), image);
    // 544 bytes are two whole segments of 272.
    EXPECT_TRUE(reader.IsSendable(0));
    EXPECT_THROW((void)reader.GetImage(1), std::out_of_range);
}

TEST(ControllerPackage, WithoutAModelNothingIsListedAndThePackageStays) {
    PackageFolder folder;
    const std::string path = folder.Package("p.fpg", {kValid});
    TCzytnikAktualizacjiVark reader(10);
    // The cast gives the bare null pointer the type of a model.
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));
    EXPECT_EQ(reader.GetCount(), 0U);
    EXPECT_EQ(reader.GetFiles().count(path), 1U);
}

TEST(ControllerPackage, AModelWithoutBootloaderInformationMatchesNothing) {
    PackageFolder folder;
    const std::string path = folder.Package("p.fpg", {kValid});
    // Built without hardware numbers, unlike the models of the other tests, so even the valid
    // image finds no match.
    FakeHardwareModel model;
    TCzytnikAktualizacjiVark reader(10);
    Refresh(reader, folder, &model);
    EXPECT_EQ(reader.GetCount(), 0U);
    // Zero, not an empty optional: the package was read to the end and merely had nothing for this
    // model.
    EXPECT_EQ(reader.GetImagesFrom(path), 0U);
}

TEST(ControllerPackage, AnImpossibleDateIsLoggedWithoutABox) {
    PackageFolder folder;
    // Hour 24 does not give the archive up as month 13 does; the member is left out and leaves one
    // log entry.
    folder.Package("p.fpg", {FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.hour = 24; }))});
    FakeHardwareModel model(12, 1, 2);
    TCzytnikAktualizacjiVark reader(10);
    Refresh(reader, folder, &model);
    EXPECT_EQ(reader.GetCount(), 0U);
    ASSERT_EQ(reader.GetLog().size(), 1U);
    // Members are counted from 1 in the log, so the only member of the package is number 1.
    EXPECT_NE(reader.GetLog()[0].find("member 1"), std::string::npos) << reader.GetLog()[0];
}

TEST(ControllerPackage, SendableImagesAreWholeSegments) {
    struct Case {
        std::size_t length;
        bool sendable;
    };
    // 545 leaves one byte over and 271 falls one short. Zero is a multiple of 272 as well, yet an
    // empty image must not be sendable.
    for (const Case c :
         {Case{272, true}, Case{544, true}, Case{545, false}, Case{271, false}, Case{0, false}}) {
        PackageFolder folder;
        FirmwareObjectFields fields;
        // storedLength stays negative, so the stored length follows the new image size.
        fields.image.assign(c.length, 7);
        folder.Package("p.fpg", {FirmwareObject(fields)});
        FakeHardwareModel model(12, 1, 2);
        TCzytnikAktualizacjiVark reader(10);
        Refresh(reader, folder, &model);
        // An image that cannot be sent is still listed; only IsSendable tells the two apart.
        ASSERT_EQ(reader.GetCount(), 1U) << c.length;
        EXPECT_EQ(reader.IsSendable(0), c.sendable) << c.length;
    }
}

TEST(ControllerPackage, RepeatsAcrossPackagesComeFromTheFirstFileAndGivenUpFilesTakeTheirImagesBack) {
    PackageFolder folder;
    const std::string first = folder.Package("a.fpg", {FirmwareObject(Version(2, 1))});
    const std::string second =
        folder.Package("b.fpg", {FirmwareObject(Version(2, 1)), FirmwareObject(Version(2, 2))});
    // Version 5.0 is valid and would head the list, but the year 3000 in the second member gives
    // the whole file up.
    const std::string broken =
        folder.Package("c.fpg", {FirmwareObject(Version(5, 0)),
                                 FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.year = 3000; }))});
    FakeHardwareModel model(12, 1, 2);
    TCzytnikAktualizacjiVark reader(10);
    Refresh(reader, folder, &model);

    ASSERT_EQ(reader.GetCount(), 2U);
    EXPECT_EQ(reader.GetVersionText(0), "2.2");
    EXPECT_EQ(reader.GetVersionText(1), "2.1");
    EXPECT_EQ(reader.GetImagesFrom(first), 1U);
    // The repeated 2.1 counts for this package too, although the list shows it once: 1 + 2 images
    // come from the two files and 2 are listed.
    EXPECT_EQ(reader.GetImagesFrom(second), 2U);
    // An empty optional marks a file that was given up, as opposed to 0 for one without a fitting
    // image.
    EXPECT_EQ(reader.GetImagesFrom(broken), std::nullopt);
    EXPECT_EQ(reader.GetFiles().count(broken), 0U);
}

// Whole days count from 1899-12-30 and the time is the fraction, so noon adds 0.5 and 1900-01-01
// is day 2.
TEST(DateTimeValue, DaysSinceTheEndOf1899) {
    struct Case {
        int year;
        unsigned month, day, hour, minute, second;
        // Empty when the date or time does not exist.
        std::optional<double> value;
    };
    // 29 February is accepted in the leap year 2016 and refused in 2015. Hour 24, minute 60 and
    // second 60 do not roll over into the next unit, and the years 0 and 10000 are refused.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},         {1900, 1, 1, 0, 0, 0, 2.0},
        {2015, 3, 12, 12, 0, 0, 42075.5},     {2016, 2, 29, 0, 0, 0, 42429},
        {2015, 2, 29, 0, 0, 0, std::nullopt}, {2015, 4, 31, 0, 0, 0, std::nullopt},
        {2015, 1, 1, 24, 0, 0, std::nullopt}, {2015, 1, 1, 0, 60, 0, std::nullopt},
        {2015, 1, 1, 0, 0, 60, std::nullopt}, {0, 1, 1, 0, 0, 0, std::nullopt},
        {10000, 1, 1, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // Exact comparison works because the expected values are whole or half days, which a
        // double holds without rounding.
        EXPECT_EQ(TryEncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.value)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second;
    }
}

} // namespace
