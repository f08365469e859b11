// The recorder package reader: which members become recorder images, what each record says,
// and the repeats and order of the list.

#include "PackageTestSupport.h"
#include "TCzytnikAktualizacjiRejestratora.h"
#include "TSerializacjaDanych.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

using namespace packagetest;

// One row of the member table. An empty version means that the list must stay empty, and the test
// then stops before it looks at the date. givesUp is checked for each row, as it concerns the
// package and not the image.
struct MemberCase {
    const char* what;
    Bytes member;
    /// Version text, empty when the member is passed over.
    std::string version;
    // Zero is also the date expected of an image whose day or hour is impossible, so those rows
    // leave it out, while rows with a real date must name it.
    double date = 0;
    /// The member is ours but cut short: its package is given up.
    bool givesUp = false;
};

// 2013-06-01 08:00 is day 41426 after 1899-12-30.
const double kDefaultDate = 41426.0 + 8.0 / 24.0;

// Most rows change one field of the default recorder object, so a failing row points at the rule
// it breaks. The cut rows take the first bytes of a whole member instead.
std::vector<MemberCase> Cases() {
    Bytes nameWithGarbage = RecorderObject({});
    // The name has 27 characters and starts at offset 1, so offset 28 is the first byte after it.
    // A zero there ends the name, and the two letters behind it must not count as part of it.
    nameWithGarbage[1 + 27] = 0;
    nameWithGarbage[1 + 28] = 'X';
    nameWithGarbage[1 + 29] = 'Y';
    const Bytes whole = RecorderObject({});
    const Bytes format2 = RecorderObject(With<RecorderObjectFields>([](auto& f) { f.format = 2; }));
    return {
        {"version byte 42, build 18", RecorderObject({}), "4.2.18", kDefaultDate},
        {"version byte 255, build 7", RecorderObject(With<RecorderObjectFields>([](auto& f) {
             // The version byte holds major and minor as tens and units: 255 gives 25 and 5, as 42
             // gives 4 and 2.
             f.version = 255;
             f.build = 7;
         })),
         "25.5.7", kDefaultDate},
        {"31 February gives date 0", RecorderObject(With<RecorderObjectFields>([](auto& f) {
             // An impossible date costs the image its date but not its place in the list: the
             // version is still read.
             f.day = 31;
             f.month = 2;
         })),
         "4.2.18"},
        {"hour 24 gives date 0", RecorderObject(With<RecorderObjectFields>([](auto& f) { f.hour = 24; })),
         "4.2.18"},
        {"format 1 reads like 0", RecorderObject(With<RecorderObjectFields>([](auto& f) { f.format = 1; })),
         "4.2.18", kDefaultDate},
        {"format 2 is passed over", RecorderObject(With<RecorderObjectFields>([](auto& f) { f.format = 2; })),
         ""},
        {"name, zero and other bytes", nameWithGarbage, "4.2.18", kDefaultDate},
        {"name padded with spaces", RecorderObject(With<RecorderObjectFields>([](auto& f) {
             // The three blanks fill the 30-character name field. They count as part of the name,
             // so it no longer matches.
             f.nameField = "IlxRejestratorFirmwareObraz   ";
         })),
         ""},
        {"name in another case", RecorderObject(With<RecorderObjectFields>([](auto& f) {
             f.nameField = "ilxrejestratorfirmwareobraz";
         })),
         ""},
        {"a controller image", FirmwareObject({}), ""},
        {"header without a body", RecorderObject(With<RecorderObjectFields>([](auto& f) { f.body.clear(); })),
         ""},
        {"one byte of body", RecorderObject(With<RecorderObjectFields>([](auto& f) { f.body = {1}; })),
         "4.2.18", kDefaultDate},
        {"cut before the format byte", Bytes(whole.begin(), whole.begin() + 31), "", 0, true},
        {"cut before the time bytes", Bytes(whole.begin(), whole.begin() + 38), "", 0, true},
        {"format 2 cut before the time bytes", Bytes(format2.begin(), format2.begin() + 38), ""},
        {"empty member", Bytes{}, ""},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MemberCase. Without it a failure would print the raw bytes of the structure.
void PrintTo(const MemberCase& c, std::ostream* out) {
    *out << c.what;
}

class RecorderMemberTest : public testing::TestWithParam<MemberCase> {};

TEST_P(RecorderMemberTest, ReadsOneMember) {
    const MemberCase& c = GetParam();
    PackageFolder folder;
    const std::string path = folder.Package("p.fpg", {c.member});
    TCzytnikAktualizacjiRejestratora reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));

    // A package that was read stays in the file list even when none of its members is a recorder
    // image. One that was given up is missing from it. "format 2 cut before the time bytes" is the
    // first kind: the format already rules the member out, so the missing bytes do not matter.
    EXPECT_EQ(reader.GetFiles().count(path), c.givesUp ? 0U : 1U);
    if (c.version.empty()) {
        EXPECT_EQ(reader.GetCount(), 0);
        return;
    }
    // This is fatal on failure because the lines below all read entry 0.
    ASSERT_EQ(reader.GetCount(), 1);
    EXPECT_EQ(reader.GetVersionText(0), c.version);
    EXPECT_DOUBLE_EQ(reader.GetDate(0), c.date);
    // The image is the whole member, header included.
    const std::shared_ptr<TSerializacjaDanych> image = reader.GetImageStream(0);
    // The size must agree before the read, since the buffer is made as long as the member.
    ASSERT_EQ(image->GetSize(), static_cast<int>(c.member.size()));
    Bytes bytes(c.member.size());
    image->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(bytes, c.member);
    EXPECT_TRUE(reader.IsSendable(0));
}

INSTANTIATE_TEST_SUITE_P(Members, RecorderMemberTest, testing::ValuesIn(Cases()), CaseName<MemberCase>);

TEST(RecorderPackage, VersionFieldsAndYear) {
    PackageFolder folder;
    folder.Package("p.fpg", {RecorderObject(With<RecorderObjectFields>([](auto& f) {
                       f.version = 255;
                       f.build = 7;
                   }))});
    TCzytnikAktualizacjiRejestratora reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));
    ASSERT_EQ(reader.GetCount(), 1);
    EXPECT_EQ(reader.GetVersionMajor(0), 25);
    EXPECT_EQ(reader.GetVersionMinor(0), 5);
    EXPECT_EQ(reader.GetBuild(0), 7);
    // With one image listed, index 1 is the first one past the end. The cast to void drops the
    // result, as the exception alone matters here.
    EXPECT_THROW((void)reader.GetBuild(1), std::out_of_range);
}

TEST(RecorderPackage, RepeatsShareTheVersionAndTheFirstLoadedStays) {
    // Builds an object that differs from the default in version, build and day, so the day tells
    // which of two repeats was kept.
    const auto version = [](std::uint8_t v, std::uint8_t build, std::uint8_t day) {
        RecorderObjectFields fields;
        fields.version = v;
        fields.build = build;
        fields.day = day;
        return RecorderObject(fields);
    };
    PackageFolder folder;
    const std::string a = folder.Package("a.fpg", {version(42, 18, 1), version(43, 0, 1), version(42, 18, 2)});
    const std::string b = folder.Package("b.fpg", {version(50, 1, 3), version(43, 0, 4), FirmwareObject({})});
    TCzytnikAktualizacjiRejestratora reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));

    std::vector<std::string> listed;
    std::vector<double> days;
    for (unsigned i = 0; i < static_cast<unsigned>(reader.GetCount()); ++i) {
        listed.push_back(reader.GetVersionText(i));
        days.push_back(reader.GetDate(i));
    }
    // The list runs from the newest version to the oldest, whichever package an image came from:
    // version byte 50 comes from b.fpg and stands before 43 and 42.
    EXPECT_EQ(listed, (std::vector<std::string>{"5.0.1", "4.3.0", "4.2.18"}));
    // 4.3.0 and 4.2.18 as a.fpg holds them first: built on the 1st.
    EXPECT_DOUBLE_EQ(days[1], kDefaultDate);
    EXPECT_DOUBLE_EQ(days[2], kDefaultDate);
    // Repeats still count as what a package holds.
    EXPECT_EQ(reader.GetImagesFrom(a), 3U);
    // b.fpg has three members. The repeated 4.3.0 counts, the controller image does not.
    EXPECT_EQ(reader.GetImagesFrom(b), 2U);
}

// A copy damaged past its header is found out when it is listed, so the good copy of the
// same version in a package read later is the one listed and the one taken.
TEST(RecorderPackage, ADamagedCopyDoesNotHideAGoodOne) {
    RecorderObjectFields fields;
    // A long body of varied bytes keeps the package from shrinking to little more than its
    // headers, so that the byte changed in its middle lies past the header of the image.
    fields.body.resize(20000);
    for (std::size_t i = 0; i < fields.body.size(); ++i) {
        fields.body[i] = static_cast<std::uint8_t>((i * 7919U) >> 3);
    }
    const Bytes image = RecorderObject(fields);
    PackageFolder folder;
    const std::string damaged = folder.Package("a.fpg", {image});
    (void)folder.Package("b.fpg", {image});
    {
        // The inner block closes the file, and so writes the change out, before the reader opens
        // the package.
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(0, std::ios::end);
        const std::streamoff middle = file.tellg() / 2;
        file.seekg(middle);
        const char byte = static_cast<char>(file.get());
        // Reading the byte moved the position on by one, so it is set back to write over the same
        // byte. A file stream also needs a seek between a read and a write.
        file.seekp(middle);
        // XOR with a value other than zero changes the byte whatever it was, so the damage is
        // certain.
        file.put(static_cast<char>(byte ^ 0x55));
        ASSERT_TRUE(file.good());
    }
    TCzytnikAktualizacjiRejestratora reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));
    ASSERT_EQ(reader.GetCount(), 1);
    EXPECT_EQ(reader.GetVersionText(0), "4.2.18");
    const std::shared_ptr<TSerializacjaDanych> taken = reader.GetImageStream(0);
    ASSERT_NE(taken, nullptr) << "the good copy is listed";
    ASSERT_EQ(taken->GetSize(), static_cast<int>(image.size()));
    Bytes bytes(image.size());
    taken->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(bytes, image);
    // The damaged package gives no count at all, which is different from a count of 0.
    EXPECT_EQ(reader.GetImagesFrom(damaged), std::nullopt);
}

TEST(RecorderPackage, AMemberLargerThanAnyRecorderImageIsPassedOverUnread) {
    constexpr auto kLargest = static_cast<std::uint64_t>(TCzytnikAktualizacjiRejestratora::kLargestImage);
    PackageFolder folder;
    UpdatePackageWriter writer(kPassword);
    Bytes largest = RecorderObject(With<RecorderObjectFields>([](auto& f) { f.version = 43; }));
    // Padding with zeros to exactly the limit keeps the header valid. This member must still be
    // listed, and the one a byte longer must not, which fixes the limit as inclusive.
    largest.resize(kLargest);
    writer.Add("largest", largest);
    Bytes larger = RecorderObject(With<RecorderObjectFields>([](auto& f) { f.version = 44; }));
    larger.resize(kLargest + 1);
    writer.Add("larger", larger);
    writer.Add("small", RecorderObject({}));
    std::string error;
    ASSERT_TRUE(writer.Write(folder.Firmware() + "p.fpg", error)) << error;

    TCzytnikAktualizacjiRejestratora reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));
    ASSERT_EQ(reader.GetCount(), 2);
    EXPECT_EQ(reader.GetVersionText(0), "4.3.18");
    EXPECT_EQ(reader.GetImageStream(0)->GetSize(), static_cast<int>(kLargest));
    EXPECT_EQ(reader.GetVersionText(1), "4.2.18");
    ASSERT_EQ(reader.GetLog().size(), 1U);
    // The log counts members from 1, so "larger", added second, is member 2.
    EXPECT_NE(reader.GetLog()[0].find("member 2"), std::string::npos) << reader.GetLog()[0];
}

TEST(RecorderPackage, APackageOfHugeMembersIsReadInLittleMemory) {
    // Ten members of 60 MiB that compress to a small package.
    PackageFolder folder;
    UpdatePackageWriter writer(kPassword);
    for (int i = 0; i < 10; ++i) {
        writer.AddZeroFilled("m" + std::to_string(i),
                             RecorderObject(With<RecorderObjectFields>([](auto& f) { f.body.clear(); })),
                             60ULL * 1024 * 1024);
    }
    std::string error;
    ASSERT_TRUE(writer.Write(folder.Firmware() + "huge.fpg", error)) << error;
    // Writing the package may itself have raised the peak, so it is reset first and the difference
    // below belongs to the reader alone.
    ASSERT_TRUE(ResetPeakResident()) << "the peak memory of the process cannot be measured here";
    const std::optional<long long> before = PeakResident();
    ASSERT_TRUE(before);

    TCzytnikAktualizacjiRejestratora reader;
    Refresh(reader, folder, static_cast<TAVirtualVark*>(nullptr));
    EXPECT_EQ(reader.GetCount(), 0);
    // Each refused member leaves its own line in the log.
    EXPECT_EQ(reader.GetLog().size(), 10U);
    // One member is about 63 MB unpacked, so two held at once would come to about 126 MB and break
    // this bound.
    EXPECT_LT(PeakResident().value_or(0) - *before, 100LL * 1000 * 1000);
}

} // namespace
