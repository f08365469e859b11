#pragma once

#include "RegularFile.h"
#include "TStrukturaPlikuOscyloskopu.h"

#include <memory>
#include <string>

/// Opens and saves recording files: recognises a file by its magic text and version, creates
/// the layout of that version and lets it read the file; saving lets a layout write itself.
/// Every failure has been shown to the user when an operation returns false.
class TCzytnikPlikuOscyloskopu {
public:
    TCzytnikPlikuOscyloskopu();
    TCzytnikPlikuOscyloskopu(const TCzytnikPlikuOscyloskopu&) = delete;
    TCzytnikPlikuOscyloskopu& operator=(const TCzytnikPlikuOscyloskopu&) = delete;
    virtual ~TCzytnikPlikuOscyloskopu();

    /// True: `GetLayout` holds the file's recording with its description and version. False:
    /// a box said why ("806" missing or unreadable, "1550_2" not a recording or damaged,
    /// "1550_1" a version this program does not know, "1550_3" more samples than the memory
    /// free can hold, found before any is decoded); no layout of that file is kept.
    [[nodiscard]] bool Load(const std::string& fileName);
    /// As `Load`, for the file `fileName` already opened as `file` (a file that is not open
    /// gives its refusal's box): it is read through that descriptor, never by its name.
    [[nodiscard]] bool Load(const std::string& fileName, const TRegularFile& file);
    /// Writes the layout's recording to the file. False, after the box "804", when the layout
    /// is not written, the target is read-only or the file cannot be written; the recording
    /// stays in the layout then.
    [[nodiscard]] bool Save(const std::string& fileName, TStrukturaPlikuOscyloskopu& layout);
    /// From the next `Load` on, a recording that is only to be shown: the layout keeps its
    /// channels of values as the file stores them (`TStrukturaPlikuOscyloskopu::KeepStoredColumns`).
    void SetKeepStoredColumns(bool keep) { keepStoredColumns_ = keep; }
    /// The layout of the last successful `Load`, owned by the reader; null before.
    [[nodiscard]] TStrukturaPlikuOscyloskopu* GetLayout() const { return Layout.get(); }
    /// The recognition step of `Load`, on a stream at its first byte.
    [[nodiscard]] bool ReadFromStream(TSerializacjaDanych& in);
    /// The description of a loaded recording: the file name without its folder, then its
    /// modification date and time in the form of the program's dates, in brackets.
    [[nodiscard]] static std::string DescribeFile(const std::string& fileName);
    /// As above, with the modification time of the opened file.
    [[nodiscard]] static std::string DescribeFile(const std::string& fileName, const TRegularFile& file);

private:
    std::unique_ptr<TStrukturaPlikuOscyloskopu> Layout;
    bool keepStoredColumns_ = false;
};
