// The settings upload of a generation-7 controller and the generation-7 section of the
// settings file.

#include "TKontrolerVark_v7.h"

#include "ParamNumbers.h"
#include "TSerializacjaDanych.h"
#include "TVVPar_template1ByteZnakWithDisable.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v7.h"
#include "TVirtualVarkHardParameter.h"

namespace {

// A file of a lower version ends without this section, so the check accepts it as it is and the
// read takes no further bytes from it.
constexpr std::uint8_t kFirstVersionWithSection = 7;
constexpr unsigned kLockMapBytes = 43;
constexpr unsigned kMapImageBytes = 257;
constexpr unsigned kPressureBoundBytes = 12;

const TOwnRequestV2 kPetrolMapWriteRequest{91, std::nullopt};
const TOwnRequestV2 kGasMapWriteRequest{92, std::nullopt};

using TEntry = TKontrolerVark_v7::TSettingsFileEntry;

// The section without the assistant LED's byte, which a file may lack.
const std::vector<TEntry>& Section() {
    using K = TEntry::TKind;
    // Writing and reading both walk this table, so its order is the file format: an entry moved,
    // added or resized shifts the bytes after it. The entries make 598 bytes (43 + 257 + 257 + 12
    // + 12, and 17 single bytes), which must stay equal to kSectionBytes - 1, because the check
    // counts bytes and not entries.
    static const std::vector<TEntry> entries = {
        {K::Bytes, Par_Mapa_BlokadyAutoAdaptacji, 0, kLockMapBytes},
        {K::Bit, 1232},
        {K::ControllerByte, 1320},
        {K::Bytes, 1220, 0, kMapImageBytes},
        {K::Bytes, 1221, 0, kMapImageBytes},
        {K::Empty},
        {K::Bytes, 1324},
        {K::Bit, 1326},
        {K::Bytes, 1328},
        {K::Bytes, 1330},
        {K::Bit, 1333},
        {K::Bytes, 1334},
        {K::Bit, 1336},
        {K::Bytes, 1350},
        {K::Bytes, 1351},
        {K::Bytes, 1352},
        {K::Bytes, 1353},
        {K::ControllerByte, 1355},
        {K::Bit, 1357},
        {K::Bytes, 1380, 0, kPressureBoundBytes},
        {K::Bytes, 1381, 0, kPressureBoundBytes},
        {K::Bit, 813},
    };
    return entries;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Upload

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TKontrolerVark_v7::UploadPacket(std::size_t part) const {
    // The petrol map write is the default case, so a further upload part needs a case here besides
    // its rows in the handler and name tables.
    switch (part) {
    case kSettingsWrite:
        return modelV7_->GetAllSettingsWritePacket();
    case kGasMapWrite:
        return modelV7_->GetRequestV7(kGasMapWriteRequest);
    default:
        return modelV7_->GetRequestV7(kPetrolMapWriteRequest);
    }
}

void TKontrolerVark_v7::WatchUpload(bool on) {
    using THandler = void (TKontrolerVark_v7::*)();
    // Indexed by TUploadPart, so the rows must keep the order of that enum; a swapped row would
    // book one packet's result under another part.
    static constexpr std::array<std::pair<THandler, THandler>, kUploadParts> handlers = {{
        {&TKontrolerVark_v7::OnSettingsWriteSucceeded, &TKontrolerVark_v7::OnSettingsWriteFailed},
        {&TKontrolerVark_v7::OnGasMapWriteSucceeded, &TKontrolerVark_v7::OnGasMapWriteFailed},
        {&TKontrolerVark_v7::OnPetrolMapWriteSucceeded, &TKontrolerVark_v7::OnPetrolMapWriteFailed},
    }};
    uploadWatched_ = on;
    for (std::size_t part = 0; part < kUploadParts; ++part) {
        const auto packet = UploadPacket(part);
        if (on) {
            packet->OnSucceeded.Add(this, handlers[part].first);
            packet->OnFailed.Add(this, handlers[part].second);
            watched_.push_back(&packet->OnSucceeded);
            watched_.push_back(&packet->OnFailed);
        } else {
            packet->OnSucceeded.Remove(this, handlers[part].first);
            packet->OnFailed.Remove(this, handlers[part].second);
        }
    }
}

// Queues the map clears, if needed, and then the three writes. Completion is tracked only while a
// settings upload is pending; otherwise the packets are sent without a new watch on their results.
void TKontrolerVark_v7::SendSettings() {
    if (modelV7_ == nullptr) {
        TBase::SendSettings();
        return;
    }
    if (!modelV7_->IsConnected()) {
        return;
    }
    // A file just read that changes the turbo flag clears the learned maps first, so that the
    // maps uploaded below are the ones left after the clear.
    if (turboCheckPending_) {
        // Reset before the comparison, so one file leads to one check and a later upload does not
        // repeat it.
        turboCheckPending_ = false;
        // The file's bytes are not converted yet.
        QueueMapClearsIfTurboDiffers(DecodedValue(Par_Silnik_SilnikTurbo));
    }
    // A watch left from an upload that did not complete is removed first; otherwise the handlers
    // would be attached twice and old results would count for the new upload. The watch starts
    // before the packets are queued, so no completion is missed.
    if (IsSettingsUploadPending()) {
        if (uploadWatched_) {
            WatchUpload(false);
        }
        uploadDone_ = {};
        uploadFailures_.clear();
        WatchUpload(true);
    }
    // The upload is told done or failed here, once its three packets have completed.
    for (std::size_t part = 0; part < kUploadParts; ++part) {
        UploadPacket(part)->Enqueue();
    }
}

// Collects the results of the three packets in whatever order they come. For example, settings and
// petrol map succeed and the gas map fails: the first two calls return at the loop, or wherever a
// part is still open, and the last one reports failure with one name in the list.
void TKontrolerVark_v7::OnUploadPartDone(std::size_t part, bool succeeded) {
    // A second result for the same part is ignored, so a packet sent again cannot change the
    // outcome already recorded.
    if (!uploadWatched_ || uploadDone_.at(part)) {
        return;
    }
    uploadDone_[part] = true;
    if (!succeeded) {
        static constexpr std::array<const char*, kUploadParts> names = {"settings write", "gas 3-D map write",
                                                                        "petrol 3-D map write"};
        uploadFailures_.emplace_back(names[part]);
    }
    for (const bool done : uploadDone_) {
        if (!done) {
            return;
        }
    }
    // The handlers go before the outcome is told, so whatever that call starts meets no old watch.
    WatchUpload(false);
    if (uploadFailures_.empty()) {
        OnSettingsSent();
    } else {
        OnSettingsSendFailed();
    }
}

// ---------------------------------------------------------------------------------------------
// Settings file

std::int32_t TKontrolerVark_v7::LoadSettings(TSerializacjaDanych& in, std::int32_t& editionCode,
                                             THardwareIdentityRecord& record) {
    // Reading the body sets this flag again, and an upload started within the inherited load
    // consumes it in SendSettings.
    turboCheckPending_ = false;
    const std::int32_t result = TBase::LoadSettings(in, editionCode, record);
    // Taken by the upload when there was one; a load that failed acts on nothing.
    turboCheckPending_ = false;
    return result;
}

void TKontrolerVark_v7::WriteSettingsFileEntry(TSerializacjaDanych& out, const TSettingsFileEntry& entry) {
    switch (entry.kind) {
    case TSettingsFileEntry::TKind::Empty:
        out.WriteByte(0);
        break;
    case TSettingsFileEntry::TKind::Bit:
        out.WriteByte(HardParam(entry.number).GetBit(0));
        break;
    case TSettingsFileEntry::TKind::Bytes:
    case TSettingsFileEntry::TKind::ControllerByte:
        for (unsigned i = 0; i < entry.count; ++i) {
            out.WriteByte(HardParam(entry.number).GetByte(entry.first + i));
        }
        break;
    }
}

// Mirrors WriteSettingsFileEntry and consumes exactly as many bytes as that wrote for the same
// entry, also for an empty place; otherwise the rest of the section would be read shifted.
void TKontrolerVark_v7::ReadSettingsFileEntry(TSerializacjaDanych& in, const TSettingsFileEntry& entry) {
    switch (entry.kind) {
    case TSettingsFileEntry::TKind::Empty:
        (void)in.ReadByte();
        break;
    case TSettingsFileEntry::TKind::Bit:
        // Only the lowest bit counts: a byte of 3 gives 1 and a byte of 2 gives 0.
        HardParam(entry.number).SetBit(0, static_cast<std::uint8_t>(in.ReadByte() & 0x01U));
        break;
    case TSettingsFileEntry::TKind::Bytes:
        for (unsigned i = 0; i < entry.count; ++i) {
            HardParam(entry.number).SetByte(entry.first + i, in.ReadByte());
        }
        break;
    case TSettingsFileEntry::TKind::ControllerByte: {
        const std::uint8_t raw = in.ReadByte();
        // The two types with a disable code take the byte through SetControllerByte, so that the
        // code is recognised; another type gets the plain byte.
        if (auto* limit = Param<TVVPar_template1OffsetByteWithDisable>(entry.number)) {
            limit->SetControllerByte(0, raw);
        } else if (auto* temperature = Param<TVVPar_template1ByteZnakWithDisable>(entry.number)) {
            temperature->SetControllerByte(0, raw);
        } else {
            HardParam(entry.number).SetByte(0, raw);
        }
        break;
    }
    }
}

void TKontrolerVark_v7::WriteSettingsBody(TSerializacjaDanych& out) {
    TBase::WriteSettingsBody(out);
    for (const TEntry& entry : Section()) {
        WriteSettingsFileEntry(out, entry);
    }
    // Written last, outside the table, because a reader tells by the end of the file whether this
    // byte is there.
    out.WriteByte(HardParam(Par_UVO2_LEDAsystentaAdaptacji_Off).GetBit(0));
}

// Walks the stream without touching the model, so a short file is refused before its values are
// taken. With 597 bytes left the section is refused, with 598 it passes without the LED byte, and
// with 599 that byte is skipped too.
bool TKontrolerVark_v7::CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) {
    if (!TBase::CheckSettingsBody(in, version)) {
        return false;
    }
    if (version < kFirstVersionWithSection) {
        return true;
    }
    if (in.GetRemaining() < kSectionBytes - 1) {
        SetSettingsFileProblemKey(kShortSectionKey);
        return false;
    }
    in.Skip(kSectionBytes - 1);
    // Moves past the optional byte as well, so the stream stands behind the complete section
    // afterwards.
    if (in.GetRemaining() > 0) {
        in.Skip(1);
    }
    return true;
}

void TKontrolerVark_v7::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    TBase::ReadSettingsBody(in, version, record);
    if (version >= kFirstVersionWithSection) {
        for (const TEntry& entry : Section()) {
            ReadSettingsFileEntry(in, entry);
        }
        // Files written before the assistant LED existed end here.
        if (in.GetRemaining() > 0) {
            HardParam(Par_UVO2_LEDAsystentaAdaptacji_Off)
                .SetBit(0, static_cast<std::uint8_t>(in.ReadByte() & 0x01U));
        }
    }
    // The clears a changed turbo flag asks for wait for the upload: see `SendSettings`.
    turboCheckPending_ = true;
}
