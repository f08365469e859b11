#pragma once

#include "RegularFile.h"
#include "TRecorderFileServices.h"
#include "TSerializacjaDanychNaPliku.h"
#include "TStrukturaPlikuRejestratora_v1_0.h"

#include <memory>
#include <string>

/// Opens recorder files (magic "Plik rejestratora"). The oscilloscope tries it before the
/// recording-file reader: a file it does not take is left to that one.
class TCzytnikPlikuRejestratora {
public:
    static constexpr const char* kMagic = "Plik rejestratora";
    static constexpr std::size_t kMagicLength = 17;

    explicit TCzytnikPlikuRejestratora(TRecorderFileServices services);
    TCzytnikPlikuRejestratora(const TCzytnikPlikuRejestratora&) = delete;
    TCzytnikPlikuRejestratora& operator=(const TCzytnikPlikuRejestratora&) = delete;
    virtual ~TCzytnikPlikuRejestratora();

    /// True: a recorder file, dealt with; `GetLayout` then holds its layout, or null when a
    /// warning has told why it cannot be read ("582" an older recorder, "581" a version or a
    /// controller this program does not read). False: not a recorder file (missing, shorter
    /// than the magic, another magic: nothing shown), or the file is damaged (its read error
    /// shown); no layout of it is kept and the file is closed.
    [[nodiscard]] bool Open(const std::string& fileName);
    /// As `Open`, for the file `fileName` already opened as `file`: the reader keeps its own
    /// duplicate of the descriptor and never opens the file by its name.
    [[nodiscard]] bool Open(const std::string& fileName, const TRegularFile& file);
    /// The layout of the last accepted file, owned by the reader, or null.
    [[nodiscard]] TStrukturaPlikuOscyloskopu* GetLayout() const { return Layout.get(); }
    /// Closes the open file; the layout stays but reads no more records.
    void Close();
    /// The recognition step of `Open`, on the stream at its first byte.
    [[nodiscard]] bool ParseFile(const std::string& fileName,
                                 const std::shared_ptr<TSerializacjaDanychNaPliku>& stream);

private:
    TRecorderFileServices services_;
    std::unique_ptr<TStrukturaPlikuRejestratora_v1_0> Layout;
    std::shared_ptr<TSerializacjaDanychNaPliku> Stream;
};
