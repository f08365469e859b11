/*
 * Turns a recording file into the layout object that matches its format, and lets a layout write
 * itself back. `Load` hands the opened file to a stream, and `ReadFromStream` picks a factory from
 * one of two tables by magic text and version; the new layout then reads the same stream again
 * from its start. Refusals and exceptions met while reading end in `Load` as message boxes and a
 * false result. `Layout` is replaced by a later load, so a pointer taken from `GetLayout` must not
 * be kept across one.
 */
#include "TCzytnikPlikuOscyloskopu.h"

#include "Exception.h"
#include "FileWriteTime.h"
#include "MessageBoxFlags.h"
#include "ProgramLocale.h"
#include "RecordingMessages.h"
#include "RegularFile.h"
#include "TDialogBox.h"
#include "TRecordingTooLarge.h"
#include "TSerializacjaDanychNaPliku.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TStrukturaPlikuOscyloskopu_v1_15.h"
#include "Translate.h"

#include <QDateTime>
#include <QFileInfo>

#include <sys/stat.h>

#include <exception>
#include <functional>
#include <map>

namespace {

using TLayoutMaker = std::function<std::unique_ptr<TStrukturaPlikuOscyloskopu>()>;

// Gives a factory, not an object: the tables hold no layouts, and one is built when its version is
// met in a file.
template <class TLayout> TLayoutMaker Maker() {
    return [] { return std::make_unique<TLayout>(); };
}

// Keyed by the number that follows the magic "K710Osc". A number without an entry, such as 12,
// ends in the "1550_1" warning, so a new layout class can be loaded once it is entered here.
const std::map<std::uint16_t, TLayoutMaker>& FirstGeneration() {
    static const std::map<std::uint16_t, TLayoutMaker> versions = {
        {10, Maker<TStrukturaPlikuOscyloskopu_v1_10>()}, {11, Maker<TStrukturaPlikuOscyloskopu_v1_11>()},
        {13, Maker<TStrukturaPlikuOscyloskopu_v1_13>()}, {14, Maker<TStrukturaPlikuOscyloskopu_v1_14>()},
        {15, Maker<TStrukturaPlikuOscyloskopu_v1_15>()},
    };
    return versions;
}

// Kept apart from the first table because the numbers overlap: version 10 stands in both and means
// a different layout in each, so the magic has to choose the table before the version is looked
// up.
const std::map<std::uint16_t, TLayoutMaker>& SecondGeneration() {
    static const std::map<std::uint16_t, TLayoutMaker> versions = {
        {2, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v2>()},
        {4, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v4>()},
        {5, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v5>()},
        {6, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v6>()},
        {7, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v7>()},
        {8, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v8>()},
        {9, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v9>()},
        {10, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v10>()},
        {11, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v11>()},
        {12, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v12>()},
        {13, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v13>()},
        {14, Maker<TStrukturaPlikuOscyloskopu_VarkOscV2_v14>()},
    };
    return versions;
}

// The longest magic text accepted: "VarkOscV2" takes 9 of these characters, "K710Osc" 7.
constexpr std::uint8_t kMagicWidth = 10;

/// The memory the recording needs and the memory free, in the units of the file size bounds.
void ShowTooLarge(const std::string& fileName, const TRecordingTooLarge& tooLarge) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box) {
        return;
    }
    box->AddTextArg("%s", fileName);
    box->AddTextArg("%NEED%", FormatFileSizeBound(tooLarge.Needed()));
    box->AddTextArg("%FREE%", FormatFileSizeBound(tooLarge.Available()));
    (void)box->Show(TDialogBox::Error, Translate("1550_3"), MB_OK);
}

} // namespace

namespace {

// For "/data/run.osc" the result is "run.osc", two spaces, then the formatted date in brackets.
std::string Description(const std::string& fileName, const QDateTime& modified) {
    const QString date = DateForm().DateTime(modified);
    return QFileInfo(QString::fromStdString(fileName)).fileName().toStdString() + "  (" + date.toStdString() +
           ")";
}

} // namespace

std::string TCzytnikPlikuOscyloskopu::DescribeFile(const std::string& fileName) {
    return Description(fileName, LastWriteAsWritten(fileName));
}

std::string TCzytnikPlikuOscyloskopu::DescribeFile(const std::string& fileName, const TRegularFile& file) {
    // A recording on the recorder's stick keeps the recorder's clock reading.
    const QDateTime modified = file.IsOpen() ? LastWriteAsWritten(file.Descriptor()) : QDateTime();
    // A file that is not open, or a descriptor that yields no time, leaves the date invalid; the
    // time is then looked up by name.
    return Description(fileName, modified.isValid() ? modified : LastWriteAsWritten(fileName));
}

TCzytnikPlikuOscyloskopu::TCzytnikPlikuOscyloskopu() = default;

TCzytnikPlikuOscyloskopu::~TCzytnikPlikuOscyloskopu() = default;

bool TCzytnikPlikuOscyloskopu::Load(const std::string& fileName) {
    // The limit comes from a temporary stream of the same class that does the loading, so opening
    // and loading keep to one bound.
    return Load(fileName, TRegularFile::Open(fileName, TSerializacjaDanychNaPliku().GetFileSizeLimit()));
}

bool TCzytnikPlikuOscyloskopu::Load(const std::string& fileName, const TRegularFile& file) {
    // Read from the file as the layout asks, never held whole: the records pass through a
    // small slice on their way into the channels.
    // Recordings are bound only by the stream's 32-bit positions: the live oscilloscope
    // writes them that long.
    TSerializacjaDanychNaPliku in;
    if (!in.LoadFromOpenFile(file)) {
        // Returns before `ReadFromStream` is reached, so the layout of an earlier load is still
        // held after a refusal.
        ShowFileRefusal(in.GetLoadRefusal(), fileName, in.GetFileSizeLimit());
        return false;
    }
    try {
        if (!ReadFromStream(in)) {
            return false;
        }
    } catch (const TRecordingTooLarge& tooLarge) {
        // `ReadFromStream` stores the layout before it reads, so a failed read leaves an
        // incomplete one here that has to be dropped. This handler comes before the general one to
        // give the sizes instead of the damaged-file box.
        Layout.reset();
        ShowTooLarge(fileName, tooLarge);
        return false;
    } catch (const std::exception& failure) {
        // A damaged file gives no half-read recording.
        Layout.reset();
        // Two boxes follow one another: the exception's own text, then the general message for a
        // file that cannot be used.
        osc::ShowFailure(failure.what());
        osc::ShowMessage(TDialogBox::Error, "1550_2");
        return false;
    }
    // Set last, when the layout is known to exist and its reading can no longer change the
    // description.
    Layout->Description = DescribeFile(fileName, file);
    return true;
}

// Shows its own box for a file it does not recognise, but lets exceptions from the reading pass. A
// caller other than `Load` must catch them and must not use the layout, which is then half-read.
bool TCzytnikPlikuOscyloskopu::ReadFromStream(TSerializacjaDanych& in) {
    // The first byte is the length of the magic text. A value above 10 cannot belong to either
    // format and is refused before the text is read; otherwise the step back by one lets
    // `ReadShortString` read the length again.
    if (in.ReadByte() > kMagicWidth) {
        osc::ShowMessage(TDialogBox::Error, "1550_2");
        return false;
    }
    in.Skip(-1);
    const std::string magic = in.ReadShortString(kMagicWidth);
    Layout.reset();

    const std::map<std::uint16_t, TLayoutMaker>* versions = nullptr;
    std::uint16_t version = 0;
    std::uint16_t second = 0;
    if (magic == "K710Osc") {
        versions = &FirstGeneration();
        version = osc::ReadUInt16(in);
        // Version 10 has no second number: its first record follows.
        if (version != 10) {
            second = osc::ReadUInt16(in);
        }
    } else if (magic == "VarkOscV2") {
        versions = &SecondGeneration();
        version = osc::ReadUInt16(in);
        second = osc::ReadUInt16(in);
    } else {
        osc::ShowMessage(TDialogBox::Error, "1550_2");
        return false;
    }
    const auto found = versions->find(version);
    if (found == versions->end()) {
        // The box names the second number, while the lookup went by the first: a "VarkOscV2" file
        // with the numbers 15 and 3 is refused for 15 and shows 3.
        osc::ShowMessage(TDialogBox::Warning, "1550_1", std::to_string(second));
        return false;
    }
    Layout = found->second();
    // Must be set before `Read`, which fills the channels.
    Layout->KeepStoredColumns = keepStoredColumns_;
    // The layout reads the whole file itself, magic and version included, so the bytes consumed
    // for the recognition are given back.
    in.SetPosition(0);
    Layout->Read(in);
    Layout->VersionInFile = version;
    return true;
}

bool TCzytnikPlikuOscyloskopu::Save(const std::string& fileName, TStrukturaPlikuOscyloskopu& layout) {
    // Takes the name as passed, folder included, and keeps it even when the write fails.
    layout.Description = fileName;
    bool saved = false;
    try {
        saved = layout.SaveToFile(fileName);
    } catch (const std::exception& failure) {
        // The file could not be written: its reason, then the same box as a refused file; the
        // recording stays.
        osc::ShowFailure(failure.what());
        saved = false;
    }
    if (!saved) {
        // The reason, when there is one, has had its own box.
        osc::ShowMessage(TDialogBox::Error, "804", std::string());
    }
    return saved;
}
