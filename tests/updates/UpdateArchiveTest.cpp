// The package files as containers: finding them, opening them with the key, members that
// cannot be read, and files that come and go.

#include "FakeHardwareModel.h"
#include "PackageTestSupport.h"
#include "RecordingDialogPresenter.h"
#include "TCzytnikAktualizacjiAdapteraOBD.h"
#include "TCzytnikAktualizacjiRejestratora.h"
#include "TCzytnikAktualizacjiVark.h"
#include "TDialogBox.h"
#include "TSerializacjaDanych.h"
#include "TVirtVarkLangTranslator.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace packagetest;
namespace fs = std::filesystem;

// Each test gets its own package folder and a device of hardware 12.1.2. The dialog box and the
// translate hook are set through free functions outside the fixture, so TearDown must clear both
// or the next test would inherit them.
class UpdateArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        auto presenter = std::make_unique<RecordingDialogPresenter>();
        // The raw pointer is taken before the move. The dialog box owns the presenter from then
        // on, so `boxes` may be read only until TearDown drops that box.
        boxes = presenter.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(presenter)));
        // Each key comes back inside its own text, so a test can tell from a box which key was
        // asked for without loading a language file.
        SetTranslateHook([](const std::string& key) { return "text of " + key; });
    }
    void TearDown() override {
        SetDialogBox(nullptr);
        SetTranslateHook(nullptr);
    }

    /// The version texts of a controller reader after a refresh of the folder.
    std::vector<std::string> Listed(TCzytnikAktualizacjiVark& reader) {
        Refresh(reader, folder, &model);
        std::vector<std::string> listed;
        for (unsigned i = 0; i < reader.GetCount(); ++i) {
            listed.push_back(reader.GetVersionText(i));
        }
        return listed;
    }

    PackageFolder folder;
    // The three numbers are the hardware the readers match images against; the package of the
    // first test shows the same ones as "12.1.2".
    FakeHardwareModel model{12, 1, 2};
    RecordingDialogPresenter* boxes = nullptr;
};

TEST_F(UpdateArchiveTest, APackageMadeWithTheZipCommandIsReadByEveryReader) {
    // The fixture is copied because a refresh looks in the test's own folder. One package holds
    // both a controller image and a recorder image, and each reader takes its own kind from it.
    fs::copy_file(std::string(ZEMO_UPDATES_FIXTURES) + "/Pkg.FPG", folder.Firmware() + "Pkg.FPG");
    TCzytnikAktualizacjiVark controller(10);
    EXPECT_EQ(Listed(controller), std::vector<std::string>{"7.5"});
    EXPECT_EQ(controller.GetHardwareText(0), "12.1.2");
    EXPECT_EQ(controller.GetImage(0).size(), 544U);

    TCzytnikAktualizacjiRejestratora recorder;
    Refresh(recorder, folder, &model);
    ASSERT_EQ(recorder.GetCount(), 1);
    EXPECT_EQ(recorder.GetVersionText(0), "4.2.18");
    EXPECT_EQ(recorder.GetImageStream(0)->GetSize(), 101);
    // Readers keep canonical paths, so the expected path is made canonical too; a link in the path
    // of the temporary folder would otherwise make the two differ.
    EXPECT_EQ(*recorder.GetFiles().begin(), fs::canonical(folder.Firmware() + "Pkg.FPG").string());
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(UpdateArchiveTest, UnreadablePackagesLeaveTheSetWithoutABox) {
    folder.Package("good.fpg", {FirmwareObject({})});
    const std::string wrongPassword = folder.Package("wrong.fpg", {FirmwareObject({})}, "0123456789");
    // An empty password makes a package without encryption. It is read like an encrypted one and
    // stays in the set.
    const std::string plain = folder.Package("plain.fpg", {FirmwareObject({})}, "");
    const std::string notZip = folder.Firmware() + "text.fpg";
    PackageFolder::WriteText(notZip, "not an archive");
    // A flipped byte of the stored data fails its checksum.
    FirmwareObjectFields other;
    // Another major number than in the good package: if the damaged image were accepted, a second
    // version would stand in the list next to 7.5.
    other.major = 3;
    const std::string flipped = folder.Package("flipped.fpg", {FirmwareObject(other)});
    Bytes bytes = ReadFile(flipped);
    // A local header keeps the name's length in bytes 26 and 27 and the extra field's in 28 and
    // 29, low byte first. The offset used next holds only for a 2-byte name and no extra field.
    ASSERT_EQ(bytes[26] + bytes[27] * 256 + bytes[28] + bytes[29] * 256, 2) << "name m1, no extra field";
    // 30 + 2 + 12 puts the start of the data at byte 44, so byte 344 changes. The encryption
    // header and the directory stay whole, so the archive still opens and the password still fits;
    // only reading the member to its end shows the damage.
    bytes[30 + 2 + 12 + 300] ^= 0x01; // local header, name, encryption header, then the data
    WriteFile(flipped, bytes);
    // Its content is as good as that of good.fpg, so only its extension keeps it out.
    folder.Package("ignored.zip", {FirmwareObject({})});

    TCzytnikAktualizacjiVark reader(10);
    // good.fpg and plain.fpg hold the same image, and it is listed once; a second "7.5" here would
    // mean that equal images are no longer joined.
    EXPECT_EQ(Listed(reader), std::vector<std::string>{"7.5"});
    EXPECT_EQ(reader.GetFiles().size(), 2U) << "good.fpg and plain.fpg";
    EXPECT_EQ(reader.GetFiles().count(fs::canonical(plain).string()), 1U);
    for (const std::string& gone : {wrongPassword, notZip, flipped}) {
        EXPECT_EQ(reader.GetFiles().count(fs::canonical(gone).string()), 0U) << gone;
        const std::vector<std::string>& log = reader.GetLog();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [&](const std::string& line) {
                                    // A log line begins with a quotation mark and the path
                                    // follows, so a match at place 1 means the line is about this
                                    // file and not merely mentioning it.
                                    return line.find(fs::canonical(gone).string() + "\" is not read: ") == 1;
                                }),
                  1)
            << gone;
    }
    // One line for each of the three dropped files and none more: the readable packages and the
    // .zip leave no trace in the log.
    EXPECT_EQ(reader.GetLog().size(), 3U);
    EXPECT_TRUE(boxes->boxes.empty());

    // Read alone, outside a load, the damaged member is reported.
    ASSERT_TRUE(reader.OpenArchive(flipped));
    // Opening succeeds because the index is undamaged; the failure comes with the read of the
    // member. The same fault that a load only logs gives a box here.
    EXPECT_FALSE(reader.ReadArchive(&model));
    ASSERT_EQ(boxes->boxes.size(), 1U);
    EXPECT_EQ(boxes->boxes[0].text, "text of 1031_1");
}

TEST_F(UpdateArchiveTest, MembersAreVisitedByPlaceNotByName) {
    FirmwareObjectFields first;
    first.major = 1;
    FirmwareObjectFields second;
    second.major = 2;
    UpdatePackageWriter writer(kPassword);
    // Both names are five characters long, so one can be patched into the other without moving any
    // offset in the archive.
    writer.Add("AAAA1", FirmwareObject(first)).Add("AAAA2", FirmwareObject(second));
    const std::string path = folder.Firmware() + "twins.fpg";
    std::string error;
    ASSERT_TRUE(writer.Write(path, error)) << error;
    // Give the second member the first one's name, in its local header and in the directory.
    Bytes bytes = ReadFile(path);
    int renamed = 0;
    for (std::size_t i = 0; i + 5 <= bytes.size(); ++i) {
        if (std::string(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i) + 5) ==
            "AAAA2") {
            bytes[i + 4] = '1';
            ++renamed;
        }
    }
    // A zip holds each name twice, once before the data and once in the directory. Exactly two
    // hits also prove that the pattern did not turn up by chance in the encrypted bytes.
    ASSERT_EQ(renamed, 2);
    WriteFile(path, bytes);

    TCzytnikAktualizacjiVark reader(10);
    // Looking members up by name could give the same member twice and lose a version. The higher
    // version stands first although it was added second.
    EXPECT_EQ(Listed(reader), (std::vector<std::string>{"2.5", "1.5"}));
}

TEST_F(UpdateArchiveTest, TheMaskMatchesInAnyCaseAndPathsStayAsFound) {
    folder.Package("Pkg.FPG", {FirmwareObject({})});
    folder.Package("notes.txt", {FirmwareObject({})});
    // A folder whose name fits the mask: the scan must take files only.
    fs::create_directory(folder.Firmware() + "folder.fpg");
    TCzytnikAktualizacjiVark reader(10);
    reader.SetPackageKeyFiles(folder.KeyFiles());
    reader.SetFileMask("*.fpg");
    reader.ScanDirectory(folder.Firmware());
    // Scanning a folder that does not exist adds nothing and leaves the earlier finds in place.
    reader.ScanDirectory(folder.Root() + "missing/");
    EXPECT_EQ(reader.GetFiles(),
              std::set<std::string>{fs::canonical(folder.Firmware() + "Pkg.FPG").string()});
    EXPECT_FALSE(reader.OpenArchive(folder.Firmware() + "pkg.fpg"))
        << "no such file on a case-sensitive disk";
    // The detour through ".." leads to the file already known. It is reduced to the same canonical
    // path, so the set does not grow.
    EXPECT_TRUE(reader.OpenArchive(folder.Firmware() + "../Firmware/Pkg.FPG"));
    EXPECT_EQ(reader.GetFiles().size(), 1U);
}

TEST_F(UpdateArchiveTest, APackageDeletedAfterAScanIsDroppedAndComesBackWithTheNextScan) {
    const std::string path = folder.Package("p.fpg", {FirmwareObject({})});
    const Bytes saved = ReadFile(path);
    TCzytnikAktualizacjiVark reader(10);
    // The steps are taken one by one here, because the file has to vanish between the scan that
    // finds it and the load that reads it.
    reader.SetPackageKeyFiles(folder.KeyFiles());
    reader.SetFileMask("*.fpg");
    reader.ScanDirectory(folder.Firmware());
    fs::remove(path);
    reader.LoadAll(&model);
    EXPECT_TRUE(reader.GetFiles().empty());
    EXPECT_EQ(reader.GetCount(), 0U);

    WriteFile(path, saved);
    EXPECT_EQ(Listed(reader), std::vector<std::string>{"7.5"});
}

TEST_F(UpdateArchiveTest, WithoutAValidKeyNothingOpensAndEveryFileStays) {
    const std::string inFolder = folder.Package("p.fpg", {FirmwareObject({})});
    fs::create_directory(folder.Root() + "elsewhere");
    // This file lies outside the scanned folder, so it can enter the set only by being opened by
    // hand.
    const std::string picked = folder.Root() + "elsewhere/picked.fpg";
    fs::copy_file(inFolder, picked);

    // The empty text stands for a missing key file, the other for a file whose content is no valid
    // key. Both must end alike.
    for (const char* key : {"", "1,2,3"}) {
        TCzytnikAktualizacjiVark reader(10);
        if (*key == '\0') {
            fs::remove(folder.KeyFiles()[0]);
        } else {
            PackageFolder::WriteText(folder.KeyFiles()[0], key);
        }
        reader.SetPackageKeyFiles(folder.KeyFiles());
        EXPECT_FALSE(reader.OpenArchive(picked)) << key;
        EXPECT_EQ(Listed(reader), std::vector<std::string>{}) << key;
        EXPECT_FALSE(reader.HasPackageKey()) << key;
        EXPECT_FALSE(reader.GetPackageKeyProblem().empty()) << key;
        // Refused for lack of a key, both files still stay in the set, the scanned one and the
        // picked one. That is what lets the same reader list them once the key is there.
        EXPECT_EQ(reader.GetFiles().size(), 2U) << key;
        // No value means the package was never read, which differs from 0, read without finding an
        // image for this device.
        EXPECT_EQ(reader.GetImagesFrom(picked), std::nullopt) << key;

        // Once the key is there, the same reader lists both files.
        PackageFolder::WriteText(folder.KeyFiles()[0], kKeyLine);
        // Both files carry the same image, so the list shows one version, while the counts below
        // still credit each file with its own.
        EXPECT_EQ(Listed(reader), (std::vector<std::string>{"7.5"})) << key;
        EXPECT_TRUE(reader.HasPackageKey()) << key;
        EXPECT_EQ(reader.GetImagesFrom(picked), 1U) << key;
        EXPECT_EQ(reader.GetImagesFrom(inFolder), 1U) << key;
    }
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(UpdateArchiveTest, APickedPackageTellsWhatItHeldForThisDevice) {
    fs::create_directory(folder.Root() + "elsewhere");
    const std::string picked = folder.Root() + "elsewhere/recorder.fpg";
    UpdatePackageWriter writer(kPassword);
    writer.Add("r", RecorderObject({}));
    std::string error;
    ASSERT_TRUE(writer.Write(picked, error)) << error;

    TCzytnikAktualizacjiVark reader(10);
    reader.SetPackageKeyFiles(folder.KeyFiles());
    ASSERT_TRUE(reader.OpenArchive(picked));
    EXPECT_EQ(Listed(reader), std::vector<std::string>{});
    EXPECT_EQ(reader.GetImagesFrom(picked), 0U) << "read, but nothing for this controller";
    EXPECT_EQ(reader.GetImagesFrom(folder.Root() + "elsewhere/none.fpg"), std::nullopt);
}

// A package made with another key opens (zip lists members without a password), but no
// member can be read: the reader says the key is what does not open it.
TEST_F(UpdateArchiveTest, APackageMadeWithAnotherKeyIsToldApart) {
    const std::string locked = folder.Package("locked.fpg", {FirmwareObject({})}, "another password");
    // Ten bytes that form no image, encrypted with the right password: the member can be read, so
    // the key is not to blame.
    const std::string other = folder.Package("other.fpg", {Bytes(10, 1)});
    TCzytnikAktualizacjiVark reader(10);
    EXPECT_EQ(Listed(reader), std::vector<std::string>{});
    EXPECT_TRUE(reader.IsLockedOut(locked));
    EXPECT_EQ(reader.GetImagesFrom(locked), std::nullopt);
    EXPECT_FALSE(reader.IsLockedOut(other)) << "read with the key, only no image in it";
    ASSERT_FALSE(reader.GetLog().empty());
    EXPECT_NE(reader.GetLog()[0].find("locked.fpg"), std::string::npos) << reader.GetLog()[0];
    EXPECT_TRUE(boxes->boxes.empty());
}

// Ten members of 60 MiB each, one kind after another, compress to a package of about
// 0.6 MB. Every reader takes the sizes from the archive's index and unpacks none of them.
TEST(UpdatePackages, APackageUnder1MBIsListedByEveryReaderInUnder1sAnd100MB) {
    PackageFolder folder;
    UpdatePackageWriter writer(kPassword);
    const Bytes heads[] = {
        FirmwareObject({}),
        FirmwareObject(With<FirmwareObjectFields>([](auto& f) { f.tag = "IlxOBDFirmwareObraz"; })),
        RecorderObject(With<RecorderObjectFields>([](auto& f) { f.body.clear(); })),
    };
    for (int i = 0; i < 10; ++i) {
        // The kinds take turns by i % 3: the controller's head goes to members 0, 3, 6 and 9, the
        // adapter's to 1, 4 and 7, the recorder's to 2, 5 and 8. Each reader thus meets members of
        // its own kind as well as foreign ones.
        writer.AddZeroFilled("m" + std::to_string(i), heads[i % 3], 60ULL * 1024 * 1024);
    }
    std::string error;
    const std::string path = folder.Firmware() + "huge.fpg";
    ASSERT_TRUE(writer.Write(path, error)) << error;
    ASSERT_LT(fs::file_size(path), 1000U * 1000U);

    FakeHardwareModel model(12, 1, 2);
    TCzytnikAktualizacjiVark controller(10);
    TCzytnikAktualizacjiAdapteraOBD adapter;
    TCzytnikAktualizacjiRejestratora recorder;
    // The readers share a base class for loading, but their counts are asked for through each
    // one's own type, hence the function beside the reference.
    const struct {
        const char* what;
        TCzytnikAktualizacjiZDysku& reader;
        std::function<unsigned()> count;
    } readers[] = {
        {"controller", controller, [&] { return controller.GetCount(); }},
        {"adapter", adapter, [&] { return adapter.GetCount(); }},
        {"recorder", recorder, [&] { return static_cast<unsigned>(recorder.GetCount()); }},
    };
    for (const auto& r : readers) {
        // The peak only ever rises, so it is reset for each reader; otherwise the use of an
        // earlier one would hide the growth caused by the next.
        ASSERT_TRUE(ResetPeakResident()) << "the peak memory of the process cannot be measured here";
        const std::optional<long long> before = PeakResident();
        ASSERT_TRUE(before);
        const auto start = std::chrono::steady_clock::now();
        Refresh(r.reader, folder, &model);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(1)) << r.what;
        // One unpacked member takes 62,914,560 bytes, so two held at once would already break this
        // limit.
        EXPECT_LT(PeakResident().value_or(0) - *before, 100LL * 1000 * 1000) << r.what;
        EXPECT_EQ(r.count(), 0U) << r.what;
        EXPECT_EQ(r.reader.GetFiles().size(), 1U) << r.what << ": the package stays known";
        EXPECT_EQ(r.reader.GetLog().size(), 10U) << r.what << ": every member is passed over";
    }
}

} // namespace

namespace {

TEST(UpdateTexts, EveryLanguageHasTheReadersTexts) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TVirtVarkLangTranslator translator(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        // A key without a translation comes back with the error mark in its text, so the absence
        // of that mark shows that the language file has the key.
        for (const char* key :
             {"1031_1", "1030_3", "Upd_NoImageForDevice", "Upd_KeyDoesNotOpen", "Upd_PackageDamaged"}) {
            EXPECT_EQ(translator.Translate(key).find(" -Err in transl."), std::string::npos)
                << file << " " << key;
        }
        // The placeholders are checked in each language, because a translation that lost one would
        // leave the user without the path or name it stands for.
        EXPECT_NE(translator.Translate("1030_3").find("%DATAKEY%"), std::string::npos) << file;
        EXPECT_NE(translator.Translate("1030_3").find("%PROGRAMKEY%"), std::string::npos) << file;
        EXPECT_NE(translator.Translate("Upd_NoImageForDevice").find("%FILE%"), std::string::npos) << file;
        EXPECT_NE(translator.Translate("Upd_KeyDoesNotOpen").find("%FILE%"), std::string::npos) << file;
        EXPECT_NE(translator.Translate("Upd_PackageDamaged").find("%FILE%"), std::string::npos) << file;
    }
}

} // namespace
