// The OBD-adapter package reader: which members become adapter images and how the list of
// every adapter image is kept.

#include "FakeHardwareModel.h"
#include "PackageTestSupport.h"
#include "TCzytnikAktualizacjiAdapteraOBD.h"

#include <gtest/gtest.h>

namespace {

using namespace packagetest;

// Every image built here keeps the default build time, 2015-03-12 10:20:30, unless a test changes
// it, so images of different versions share one date.
FirmwareObjectFields Adapter(std::uint8_t hardwareByte, std::uint8_t major = 2, std::uint8_t minor = 14) {
    FirmwareObjectFields fields;
    fields.tag = "IlxOBDFirmwareObraz";
    fields.hardware[0] = 0x99; // reserved for the adapter: never read
    fields.hardware[1] = 0x99;
    fields.hardware[2] = hardwareByte;
    fields.major = major;
    fields.minor = minor;
    return fields;
}

TEST(AdapterPackage, TheHardwareByteNamesTheDeviceAndBoard) {
    struct Case {
        std::uint8_t hardware;
        const char* text; // nullptr: not listed
    };
    // The low six bits are the board: 0x3F gives 63. The cases with either of the top two bits set
    // (0x45, 0xC5, 0x80) are not listed, although 0x45 and 0xC5 have the same low bits as the
    // valid 0x05.
    for (const Case c : {Case{0x05, "0.5"}, Case{0x3F, "0.63"}, Case{0x00, "0.0"}, Case{0x45, nullptr},
                         Case{0xC5, nullptr}, Case{0x80, nullptr}}) {
        PackageFolder folder;
        const std::string path = folder.Package("p.fpg", {FirmwareObject(Adapter(c.hardware))});
        FakeHardwareModel model;
        TCzytnikAktualizacjiAdapteraOBD reader;
        Refresh(reader, folder, &model);
        // An image that is not listed does not cost the package its place in the file set.
        EXPECT_EQ(reader.GetFiles().count(path), 1U);
        if (c.text == nullptr) {
            EXPECT_EQ(reader.GetCount(), 0U) << int{c.hardware};
            continue;
        }
        ASSERT_EQ(reader.GetCount(), 1U) << int{c.hardware};
        EXPECT_EQ(reader.GetHardwareText(0), c.text);
        EXPECT_EQ(reader.GetVersionText(0), "2.14");
        EXPECT_EQ(reader.GetModel(0), 0);
    }
}

TEST(AdapterPackage, KeepsEveryAdapterImageNewestFirst) {
    PackageFolder folder;
    // 31 April: each field is within its range but the day does not exist, so only this image is
    // dropped and the others in a.fpg are still read.
    FirmwareObjectFields impossibleDate = Adapter(0x05, 9, 9);
    impossibleDate.day = 31;
    impossibleDate.month = 4;
    // The controller image and the controller package are passed over without a fault.
    folder.Package("controller.fpg", {FirmwareObject({})});
    // Version 2.9 appears here and in b.fpg with the same date and bytes, and is expected once in
    // the list.
    folder.Package("a.fpg", {FirmwareObject(Adapter(0x05, 2, 9)), FirmwareObject(Adapter(0x05, 3, 0)),
                             FirmwareObject({}), FirmwareObject(impossibleDate)});
    // Same build date as 2.9 but another version: not a repeat.
    folder.Package("b.fpg", {FirmwareObject(Adapter(0x05, 2, 10)), FirmwareObject(Adapter(0x05, 2, 9))});
    FakeHardwareModel model;
    TCzytnikAktualizacjiAdapteraOBD reader;
    Refresh(reader, folder, &model);

    std::vector<std::string> listed;
    for (unsigned i = 0; i < reader.GetCount(); ++i) {
        listed.push_back(reader.GetVersionText(i));
    }
    // Versions are ordered as numbers: 2.10 comes before 2.9, which a comparison of the texts
    // would turn round.
    EXPECT_EQ(listed, (std::vector<std::string>{"3.0", "2.10", "2.9"}));
    EXPECT_EQ(reader.GetFiles().size(), 3U);
    // The one entry is for the impossible date.
    EXPECT_EQ(reader.GetLog().size(), 1U);
    // An index past the end gives model 0, whereas GetHardwareText throws; 3 is the first index
    // after the three images.
    EXPECT_EQ(reader.GetModel(99), 0);
    EXPECT_THROW((void)reader.GetHardwareText(3), std::out_of_range);
}

TEST(AdapterPackage, GivesUpLikeTheControllerReader) {
    FirmwareObjectFields tooLong = Adapter(0x05);
    // The smallest length with the top bit set, which would turn negative in a signed 32-bit
    // integer.
    tooLong.storedLength = 0x80000000LL;
    FirmwareObjectFields badYear = Adapter(0x05);
    badYear.year = 1990;
    // The good image comes before the bad one, so a count of 0 shows that images already read from
    // the archive are taken back as well.
    for (const FirmwareObjectFields& bad : {tooLong, badYear}) {
        PackageFolder folder;
        const std::string path =
            folder.Package("p.fpg", {FirmwareObject(Adapter(0x05)), FirmwareObject(bad)});
        FakeHardwareModel model;
        TCzytnikAktualizacjiAdapteraOBD reader;
        Refresh(reader, folder, &model);
        EXPECT_EQ(reader.GetCount(), 0U);
        EXPECT_EQ(reader.GetFiles().count(path), 0U);
    }
}

TEST(AdapterPackage, WithoutAModelNothingIsListed) {
    PackageFolder folder;
    folder.Package("p.fpg", {FirmwareObject(Adapter(0x05))});
    TCzytnikAktualizacjiAdapteraOBD reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));
    EXPECT_EQ(reader.GetCount(), 0U);
    // Having no model is not a fault of the package, so it stays in the file set.
    EXPECT_EQ(reader.GetFiles().size(), 1U);
}

} // namespace
