// The package password from its key file.

#include "PackageTestSupport.h"
#include "TPackageKey.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace packagetest;

struct KeyCase {
    const char* what;
    std::string text;
    std::optional<std::string> password;
};

// One value short of a key, so what a case appends decides the outcome: ",007" completes it, while
// ",1,2" makes it one too long.
const std::string kZeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

TEST(PackageKey, OneLineOf28Values) {
    // The password is the values in decimal, joined without separators. " , 255 " after 27 zeros
    // gives 27 zeros and "255", 30 characters; "007" counts as 7 and gives 28. "0001" is refused
    // although its value would fit, because it has four digits.
    const KeyCase cases[] = {
        {"the key", kKeyLine, kPassword},
        {"with a line end", kKeyLine + "\r\n", kPassword},
        {"with blanks", " " + kZeros + " , 255 \n", std::string(27, '0') + "255"},
        {"leading zeros are dropped", kZeros + ",007", std::string(27, '0') + "7"},
        {"27 values", kZeros, std::nullopt},
        {"29 values", kZeros + ",1,2", std::nullopt},
        {"256", kZeros + ",256", std::nullopt},
        {"negative", kZeros + ",-1", std::nullopt},
        {"four digits", kZeros + ",0001", std::nullopt},
        {"empty value", kZeros + ",,1", std::nullopt},
        {"trailing comma", kZeros + ",1,", std::nullopt},
        {"leading comma", "," + kZeros + ",1", std::nullopt},
        {"two lines", kZeros + "\n,1", std::nullopt},
        {"a letter", kZeros + ",1a", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const KeyCase& c : cases) {
        PackageFolder folder;
        // Replaces the valid key the folder's constructor wrote there. The second key place stays
        // empty, so a password can only come from this text.
        PackageFolder::WriteText(folder.KeyFiles()[0], c.text);
        std::string reason;
        EXPECT_EQ(BuildArchivePassword(folder.KeyFiles(), reason), c.password) << c.what;
        // A reason is given exactly when there is no password; a success must leave the string
        // empty.
        EXPECT_EQ(reason.empty(), c.password.has_value()) << c.what << ": " << reason;
    }
}

TEST(PackageKey, TheDataFolderComesFirstAndADamagedKeyIsNotPassedOver) {
    PackageFolder folder;
    const std::vector<std::string> files = PackageKeyFiles(folder.DataFolder(), folder.Root());
    EXPECT_EQ(files, folder.KeyFiles());
    std::string reason;

    // This key ends in 9 and so gives another password than the first one, which lets each result
    // below show which file was read.
    PackageFolder::WriteText(files[1], kZeros + ",9");
    EXPECT_EQ(BuildArchivePassword(files, reason), kPassword);

    // The key behind it is still valid, so getting no password proves that a damaged first file
    // ends the search. The reason must hold that file's path.
    PackageFolder::WriteText(files[0], "broken");
    EXPECT_EQ(BuildArchivePassword(files, reason), std::nullopt);
    EXPECT_NE(reason.find(files[0]), std::string::npos) << reason;

    // Absence, unlike damage, lets the search go on to the second place.
    std::filesystem::remove(files[0]);
    EXPECT_EQ(BuildArchivePassword(files, reason), std::string(27, '0') + "9");

    std::filesystem::remove(files[1]);
    EXPECT_EQ(BuildArchivePassword(files, reason), std::nullopt);
    EXPECT_FALSE(reason.empty());
}

// In the place of the first key: a FIFO nobody writes to, a device without end, a folder, a
// file far larger than a key. Each is refused at once, with its path, and never passed over
// for the key behind it.
TEST(PackageKey, OnlyARegularFileOfKeySizeIsRead) {
    namespace fs = std::filesystem;
    // The makers return void because ASSERT_EQ needs that, and capture nothing so that they
    // convert to plain function pointers. The oversized file begins with the valid key and goes on
    // with 4096 blanks, so it is its size that sets it apart from a good key.
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to a device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"an oversized file",
         [](const std::string& path) { PackageFolder::WriteText(path, kKeyLine + std::string(4096, ' ')); }},
    };
    for (const auto& c : cases) {
        PackageFolder folder;
        const std::vector<std::string> files = folder.KeyFiles();
        // The constructor already put a key here; mkfifo, create_symlink and create_directory need
        // the path to be free.
        fs::remove(files[0]);
        // With a good key in second place, a reader that skipped the odd entry would return a
        // password and fail the check below.
        PackageFolder::WriteText(files[1], kKeyLine);
        c.make(files[0]);
        std::string reason;
        EXPECT_EQ(BuildArchivePassword(files, reason), std::nullopt) << c.what;
        EXPECT_NE(reason.find(files[0]), std::string::npos) << c.what << ": " << reason;
    }
}

} // namespace
