// A package picked by hand in any of the update windows, opened with the key, but whose
// firmware does not read whole: it is told damaged, by its name, and never as one without
// firmware for the device, which would send the technician looking for another package.

#include "FakeHardwareModel.h"
#include "PackageTestSupport.h"
#include "RecordingDialogPresenter.h"
#include "TCzytnikAktualizacjiAdapteraOBD.h"
#include "TCzytnikAktualizacjiRejestratora.h"
#include "TCzytnikAktualizacjiVark.h"
#include "TDialogBox.h"
#include "TPackageFolders.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using namespace packagetest;

std::uint32_t Field32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The one member's entry in the archive's directory.
std::size_t DirectoryEntry(const Bytes& bytes) {
    for (std::size_t at = bytes.size() - 4; at > 0; --at) {
        if (Field32(bytes, at) == 0x02014b50) {
            return at;
        }
    }
    ADD_FAILURE() << "no directory entry";
    return 0;
}

// The last stored byte of the member flipped: its checksum fails, while everything before it,
// the header the recorder reader looks at first included, decrypts as it was.
void FlipLastStoredByte(const std::string& path) {
    Bytes bytes = ReadFile(path);
    const std::size_t entry = DirectoryEntry(bytes);
    const std::uint32_t stored = Field32(bytes, entry + 20);
    const std::size_t header = Field32(bytes, entry + 42);
    const std::size_t data = header + 30 + (bytes[header + 26] | bytes[header + 27] << 8) +
                             (bytes[header + 28] | bytes[header + 29] << 8);
    bytes[data + stored - 1] ^= 0x01;
    WriteFile(path, bytes);
}

// The directory gives the member 100 bytes more than it holds.
void ClaimALargerMember(const std::string& path) {
    Bytes bytes = ReadFile(path);
    const std::size_t entry = DirectoryEntry(bytes);
    const std::uint32_t size = Field32(bytes, entry + 24) + 100;
    for (int i = 0; i < 4; ++i) {
        bytes[entry + 24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    WriteFile(path, bytes);
}

FirmwareObjectFields AdapterFields() {
    FirmwareObjectFields fields;
    fields.tag = "IlxOBDFirmwareObraz";
    fields.hardware[0] = 0;
    fields.hardware[1] = 0;
    fields.hardware[2] = 5;
    return fields;
}

// The same package again, but its object gives the image one segment more than it carries.
std::function<void(const std::string&)> Overlong(FirmwareObjectFields fields) {
    fields.storedLength = static_cast<long long>(fields.image.size()) + 272;
    return [fields](const std::string& path) {
        std::string error;
        EXPECT_TRUE(UpdatePackageWriter::WriteSingle(kPassword, FirmwareObject(fields), path, error))
            << error;
    };
}

// The same package again, its one member cut after count bytes: inside the header, before
// the build date and time.
std::function<void(const std::string&)> CutAt(Bytes member, std::size_t count) {
    member.resize(count);
    return [member](const std::string& path) {
        std::string error;
        EXPECT_TRUE(UpdatePackageWriter::WriteSingle(kPassword, member, path, error)) << error;
    };
}

class PickedPackage : public testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        SetTranslateHook([](const std::string& key) { return "[" + key + "] %FILE%"; });
    }
    void TearDown() override {
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }

    /// The texts shown when the package is picked in a window of the reader's kind.
    std::vector<std::string> Pick(TCzytnikAktualizacjiZDysku& reader, TAVirtualVark* model,
                                  const std::string& path) {
        presenter->boxes.clear();
        reader.SetPackageKeyFiles(folder.KeyFiles());
        EXPECT_TRUE(OpenPickedPackage(reader, path, "1030_2", [&] {
            LoadPackageFolders(reader, folder.DataFolder(), folder.Root(), model);
        }));
        std::vector<std::string> texts;
        for (const RecordingDialogPresenter::Box& box : presenter->boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

    PackageFolder folder;
    FakeHardwareModel controller{12, 1, 2};
    RecordingDialogPresenter* presenter = nullptr;
};

TEST_F(PickedPackage, WhoseFirmwareDoesNotReadWholeIsToldDamaged) {
    const struct {
        const char* what;
        const char* window;
        Bytes member;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"checksum", "controller", FirmwareObject({}), FlipLastStoredByte},
        {"checksum", "adapter", FirmwareObject(AdapterFields()), FlipLastStoredByte},
        {"checksum", "recorder", RecorderObject({}), FlipLastStoredByte},
        {"member larger in the directory", "controller", FirmwareObject({}), ClaimALargerMember},
        {"member larger in the directory", "adapter", FirmwareObject(AdapterFields()), ClaimALargerMember},
        {"member larger in the directory", "recorder", RecorderObject({}), ClaimALargerMember},
        {"image longer than the member", "controller", FirmwareObject({}), Overlong({})},
        {"image longer than the member", "adapter", FirmwareObject(AdapterFields()),
         Overlong(AdapterFields())},
        {"cut inside its header", "controller", FirmwareObject({}), CutAt(FirmwareObject({}), 38)},
        {"cut inside its header", "adapter", FirmwareObject(AdapterFields()),
         CutAt(FirmwareObject(AdapterFields()), 38)},
        {"cut inside its header", "recorder", RecorderObject({}), CutAt(RecorderObject({}), 38)},
        {"cut before its format byte", "recorder", RecorderObject({}), CutAt(RecorderObject({}), 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + ", " + c.what);
        const std::string path = folder.Root() + "picked.fpg";
        std::string error;
        ASSERT_TRUE(UpdatePackageWriter::WriteSingle(kPassword, c.member, path, error)) << error;
        TCzytnikAktualizacjiVark controllerReader(10);
        TCzytnikAktualizacjiAdapteraOBD adapterReader;
        TCzytnikAktualizacjiRejestratora recorderReader;
        const std::string window = c.window;
        TCzytnikAktualizacjiZDysku& reader =
            window == "controller" ? static_cast<TCzytnikAktualizacjiZDysku&>(controllerReader)
            : window == "adapter"  ? static_cast<TCzytnikAktualizacjiZDysku&>(adapterReader)
                                   : recorderReader;
        TAVirtualVark* model = window == "recorder" ? nullptr : &controller;
        // Whole, it is listed without a word.
        EXPECT_EQ(Pick(reader, model, path), std::vector<std::string>{});
        c.damage(path);
        EXPECT_EQ(Pick(reader, model, path), std::vector<std::string>{"[Upd_PackageDamaged] " + path});
    }
}

} // namespace
