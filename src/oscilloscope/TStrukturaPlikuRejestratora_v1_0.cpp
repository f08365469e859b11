/*
 * Opens a recorder file and plays its records back through a model of the recorded controller.
 * ReadHeader must run first: it identifies the controller, builds the model and takes the record
 * size from the first record. After that ReadRecord decodes one record into the shared model,
 * while ReadRecordBytes only copies raw bytes, which a model from CreateDecodingModel can decode
 * apart from it. Both readers move the position of the same stream, so each checks it before
 * reading. A file that is refused has no model, and both readers then return false.
 */
#include "TStrukturaPlikuRejestratora_v1_0.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "RecordingMessages.h"
#include "TAKontrolerVark_v2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TInicjalizatorWersji.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace {

// These bytes lie at offset 19, so the identification block follows at 19 + 6 = 25.
constexpr std::size_t kIdentificationBytes = 6;
/// The lowest protocol version that has a model.
constexpr std::int32_t kLowestProtocol = 2;

/// The oscilloscope shows the recording's adaptation signals.
void SwitchAdaptationOn(TVark_v2& model) {
    // A parameter that the model does not have is passed over.
    for (const int number : {Par_Sterownik_StanAdaptacji_Wlaczony, Par_Mapa_Adaptacja3dWlaczona}) {
        TAVirtualVarkScalarParam* parameter = nullptr;
        if (model.GetScalarParam(number, parameter) && parameter != nullptr) {
            parameter->SetValue(1.0);
        }
    }
}

} // namespace

TStrukturaPlikuRejestratora_v1_0::TStrukturaPlikuRejestratora_v1_0(TRecorderFileServices services)
    : services_(std::move(services)) {}

TStrukturaPlikuRejestratora_v1_0::~TStrukturaPlikuRejestratora_v1_0() = default;

void TStrukturaPlikuRejestratora_v1_0::Read(TSerializacjaDanych& /*in*/) {
    throw Exception("error! TStrukturaPlikuRejestratora_v1_0::Read");
}

bool TStrukturaPlikuRejestratora_v1_0::SaveToFile(const std::string& /*fileName*/) {
    return false;
}

void TStrukturaPlikuRejestratora_v1_0::ResetBuffer() {
    throw Exception("error! TStrukturaPlikuRejestratora_v1_0::ResetBuffer");
}

// The stream must already stand at offset 19, as nothing here seeks to it.
void TStrukturaPlikuRejestratora_v1_0::ReadHeader(std::shared_ptr<TSerializacjaDanychNaPliku> stream) {
    Stream = std::move(stream);
    IdentificationBytes.assign(kIdentificationBytes, 0);
    Stream->ReadBuffer(IdentificationBytes.data(), static_cast<int>(IdentificationBytes.size()));
    TBytes block(kIdentificationLength, 0);
    Stream->ReadBuffer(block.data(), static_cast<int>(block.size()));

    std::string version;
    Model = BuildModel(block, version);
    if (!Model) {
        Refuse();
        return;
    }
    // The size is taken once, so the record count stays fixed while the file is open; a file that
    // shrinks later shows up as a failed read.
    fileSize_ = Stream->GetSize();
    // A file that ends with the identification block is accepted: the model exists, but the header
    // size stays 0 and there are no records.
    if (Stream->GetRemaining() > 0) {
        HeaderSize = static_cast<std::uint32_t>(Stream->GetPosition());
        // The first record's length, big-endian in its bytes 1 and 2, is the record size.
        Stream->Skip(1);
        const std::uint8_t high = Stream->ReadByte();
        const std::uint8_t low = Stream->ReadByte();
        // Goes back over the three bytes just read, because they belong to the first record and
        // the position must match HeaderSize again.
        Stream->Skip(-3);
        // For example, bytes 1 and 4 give 1 x 256 + 4 = 260.
        const std::size_t recordSize = static_cast<std::size_t>(high) * 256U + low;
        // A record shorter than the generation's live answer would decode nothing and show
        // the model's start values as if recorded: such a file is a layout this program
        // does not know.
        const auto liveAnswer = static_cast<std::size_t>(std::max(0, Model->GetLiveDataPacket()->GetAnswerLength()));
        if (recordSize < std::max(kSmallestRecord, liveAnswer)) {
            Refuse();
            return;
        }
        RecordBuffer.assign(recordSize, 0);
    }

    // The variant stays empty when the model has no controller logic.
    variant_.clear();
    if (TAKontrolerVark_v2* logic = Model->GetControllerLogic()) {
        variant_ = logic->GetVariantName();
    }
    version_ = version;
    controllerNamed_ = true;
    Description = Describe();
    SwitchAdaptationOn(*Model);
}

std::string TStrukturaPlikuRejestratora_v1_0::Describe() const {
    std::string text = Translate("580") + "  \"" + std::filesystem::path(FileName).filename().string() + "\"";
    if (controllerNamed_) {
        text += "  " + variant_ + " " + Translate("1010_4") + " " + version_;
    }
    return text;
}

std::shared_ptr<TVark_v2> TStrukturaPlikuRejestratora_v1_0::BuildModel(const TBytes& block,
                                                                       std::string& version) {
    if (services_.initialiser == nullptr) {
        return nullptr;
    }
    TVersionIdentityRecord record;
    try {
        if (!services_.initialiser->IdentifyFromData(block, record)) {
            return nullptr;
        }
    } catch (const std::exception&) {
        // A block that does not decode is a controller this program cannot read.
        return nullptr;
    }
    if (record.majorFirmwareVersion < kLowestProtocol) {
        return nullptr;
    }
    version = std::to_string(record.majorFirmwareVersion) + "." + std::to_string(record.minorFirmwareVersion);
    // Kept so that CreateDecodingModel can build further models without reading the header again.
    identity_ = record;
    return services_.initialiser->CreateModel(record, nullptr);
}

std::shared_ptr<TVark_v2> TStrukturaPlikuRejestratora_v1_0::CreateDecodingModel() const {
    if (!Model || services_.initialiser == nullptr) {
        return nullptr;
    }
    // Built anew from the identity rather than copied from Model, which may already hold the
    // values of a decoded record.
    std::shared_ptr<TVark_v2> model = services_.initialiser->CreateModel(identity_, nullptr);
    if (model) {
        SwitchAdaptationOn(*model);
    }
    return model;
}

void TStrukturaPlikuRejestratora_v1_0::Refuse() {
    // The flag and the missing model go together: callers see the flag, and the record readers
    // stop at the missing model.
    ReadError = true;
    Model.reset();
    osc::ShowMessage(TDialogBox::Warning, "581",
                     services_.webAddress ? services_.webAddress() : std::string());
}

std::uint32_t TStrukturaPlikuRejestratora_v1_0::GetRecordCount() const {
    // An empty record buffer also guards the division below against a zero divisor.
    if (HeaderSize == 0 || RecordBuffer.empty() || fileSize_ <= HeaderSize) {
        return 0;
    }
    // A cut last record is not counted: 1060 bytes with a 41-byte header and 100-byte records give
    // 1019 / 100 = 10.
    return static_cast<std::uint32_t>(static_cast<std::size_t>(fileSize_ - HeaderSize) / RecordBuffer.size());
}

bool TStrukturaPlikuRejestratora_v1_0::ReadRecord(std::uint32_t index) {
    if (!Model || index >= GetRecordCount()) {
        return false;
    }
    // Record 3 of 100 bytes behind a 41-byte header starts at 341.
    const std::int64_t offset =
        static_cast<std::int64_t>(RecordBuffer.size()) * index + static_cast<std::int64_t>(HeaderSize);
    try {
        // Reading records in sequence needs no seek, as each read ends where the next record
        // begins.
        if (Stream->GetPosition() != offset) {
            Stream->SetPosition(static_cast<std::uint32_t>(offset));
        }
        Stream->ReadBuffer(RecordBuffer.data(), static_cast<int>(RecordBuffer.size()));
    } catch (const std::exception&) {
        // The file was closed or shrank meanwhile.
        return false;
    }
    // The answer must be in the packet before Process runs on it. Both come after the read has
    // succeeded, so a failed read leaves the model untouched, though the record buffer may have
    // changed.
    Model->GetLiveDataPacket()->SetAnswer(RecordBuffer);
    Model->Process();
    return true;
}

bool TStrukturaPlikuRejestratora_v1_0::ReadRecordBytes(std::uint32_t first, std::uint32_t count,
                                                       TBytes& out) {
    out.clear();
    // Added in 64 bits so that a large sum cannot wrap: 4294967295 + 2 stays above the record
    // count instead of becoming 1.
    const std::uint64_t end = static_cast<std::uint64_t>(first) + count;
    if (!Model || !Stream || end > GetRecordCount()) {
        return false;
    }
    const std::size_t size = RecordBuffer.size();
    const std::int64_t offset =
        static_cast<std::int64_t>(size) * first + static_cast<std::int64_t>(HeaderSize);
    try {
        // Inside the try block, so that a failed allocation also returns false with an empty
        // result.
        out.resize(size * count);
        if (Stream->GetPosition() != offset) {
            Stream->SetPosition(static_cast<std::uint32_t>(offset));
        }
        Stream->ReadBuffer(out.data(), static_cast<int>(out.size()));
    } catch (const std::exception&) {
        // The file was closed or shrank meanwhile.
        out.clear();
        return false;
    }
    return true;
}

bool TStrukturaPlikuRejestratora_v1_0::SaveCopyToFile(const std::string& fileName) {
    // Returns false when no header read has supplied a stream yet.
    return Stream && Stream->SaveToFile(fileName);
}
