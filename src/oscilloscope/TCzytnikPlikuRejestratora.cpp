/*
 * Recognises recorder files and keeps the one that is open. `Open` puts the file behind a new
 * shared stream, and `ParseFile` checks the magic and the version and has a layout read the header
 * from it. The stream stays open only while there is a layout to read further records through it.
 * The result says whether the file was dealt with, not whether it can be used, so callers must
 * also test `GetLayout` for null.
 */
#include "TCzytnikPlikuRejestratora.h"

#include "RecordingMessages.h"
#include "TDialogBox.h"

#include <exception>

TCzytnikPlikuRejestratora::TCzytnikPlikuRejestratora(TRecorderFileServices services)
    : services_(std::move(services)) {}

TCzytnikPlikuRejestratora::~TCzytnikPlikuRejestratora() = default;

bool TCzytnikPlikuRejestratora::Open(const std::string& fileName) {
    return Open(fileName, TRegularFile::Open(fileName, TSerializacjaDanychNaPliku().GetFileSizeLimit()));
}

bool TCzytnikPlikuRejestratora::Open(const std::string& fileName, const TRegularFile& file) {
    if (Stream) {
        // An earlier layout may still share this stream; closing it ends that layout's access to
        // the old file.
        Stream->Close();
    }
    Stream = std::make_shared<TSerializacjaDanychNaPliku>();
    // A file that is refused is left to the oscilloscope-file reader, which says why.
    if (!Stream->LoadFromOpenFile(file)) {
        return false;
    }
    try {
        // Shorter than the magic: not a recorder file, whatever it is.
        if (Stream->GetSize() < static_cast<int>(kMagicLength)) {
            Stream->Close();
            return false;
        }
        Stream->SetPosition(0);
        const bool recorderFile = ParseFile(fileName, Stream);
        // No layout means another magic, an unsupported version or a header that failed; nothing
        // will read on, so the file is let go.
        if (!Layout) {
            Stream->Close();
        }
        return recorderFile;
    } catch (const std::exception& failure) {
        // A damaged file leaves nothing half-read behind.
        Layout.reset();
        Stream->Close();
        osc::ShowFailure(failure.what());
        return false;
    }
}

void TCzytnikPlikuRejestratora::Close() {
    if (Stream) {
        Stream->Close();
    }
}

bool TCzytnikPlikuRejestratora::ParseFile(const std::string& fileName,
                                          const std::shared_ptr<TSerializacjaDanychNaPliku>& stream) {
    Layout.reset();
    std::string magic(kMagicLength, '\0');
    stream->ReadBuffer(magic.data(), static_cast<int>(magic.size()));
    if (magic != kMagic) {
        return false;
    }
    const std::uint8_t major = stream->ReadByte();
    const std::uint8_t minor = stream->ReadByte();
    // Version 0.9 gives "582", versions 1.1 and 2.0 give "581", and 1.0 goes on to the header. The
    // warnings return true so that the file is not offered to the other reader as well.
    if (major == 0) {
        osc::ShowMessage(TDialogBox::Warning, "582",
                         services_.brandMessageText ? services_.brandMessageText() : std::string());
        return true;
    }
    if (major != 1 || minor != 0) {
        osc::ShowMessage(TDialogBox::Warning, "581",
                         services_.webAddress ? services_.webAddress() : std::string());
        return true;
    }
    Layout = std::make_unique<TStrukturaPlikuRejestratora_v1_0>(services_);
    Layout->FileName = fileName;
    Layout->Description = Layout->Describe();
    Layout->ReadHeader(stream);
    // A header error is reported by a flag, not an exception. The file still counts as a recorder
    // file, hence true with a null layout.
    if (Layout->GetReadError()) {
        Layout.reset();
    }
    return true;
}
