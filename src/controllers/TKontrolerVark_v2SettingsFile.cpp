// The settings file of the controller logic: the current layout (header, class tag, version
// and edition bytes, identity block, the generation-2 body), the old layout of fixed size that
// is only read, and the upload of loaded settings to the controller.
//
// A file is read and checked as a whole before anything changes: only a file that is complete
// and fits the model resets the settings and is applied, so a file cut short never leaves the
// controller at its factory settings or half loaded.

#include "TKontrolerVark_v2.h"

#include "ParamNumbers.h"
#include "TInicjalizatorWersji.h"

#include "Clock.h"
#include "Exception.h"
#include "TSerializacjaDanych.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr std::uint8_t kHeaderWidth = 10;
constexpr std::uint8_t kClassTagWidth = 50;
// The longest the logic runs the model while waiting for its queue to empty.
constexpr TMillis kQueueIdleBoundMs = 15000;

// Stands for the gas-level sensor type, which the body keeps as a fixed entry of its own.
constexpr int kLevelSensorEntry = -1;
constexpr int kRequiredProgramVersion = 58;

// The identity block: firmware version, build date and time, the firmware's model, type and
// board, the cylinder capability and the program version the bootloader asks for.
constexpr int kIdentityNumbers[] = {41, 42, 37, 36, 35, 38, 39, 40, 30, 31, 32, 48, kRequiredProgramVersion};

const std::vector<int>& BodyNumbers() {
    static const std::vector<int> numbers = {
        101,
        102,
        103,
        104,
        150,
        151,
        152,
        153,
        kLevelSensorEntry,
        161,
        162,
        163,
        164,
        222,
        171,
        172,
        173,
        174,
        175,
        176,
        177,
        105,
        106,
        180,
        181,
        182,
        107,
        108,
        115,
        110,
        111,
        112,
        450,
        451,
        452,
        453,
        454,
        455,
        456,
        457,
        458,
        459,
        405,
        220,
        221,
        170,
        224,
        116,
        109,
        300,
        301,
        302,
        303,
        304,
        305,
        306,
        307,
        117,
        118,
        119,
        120,
        121,
        Par_MapaKorekcjiOdObrotow,
        Par_MapaKorekcjiOdTemperatury,
        Par_MapaKorekcjiOdTemperatury_PunktyZaczepienia,
        223,
        226,
    };
    return numbers;
}

// One step of the old layout, in file order.
struct TOldStep {
    enum class TKind { Byte, Bits, Skip };
    TKind kind;
    int number = 0;                                      // Byte: the parameter; Skip: the count of bytes
    int index = 0;                                       // Byte: the controller byte
    std::vector<std::pair<int, std::uint8_t>> bits = {}; // Bits: parameter, mask (bit entry 0)
};

TOldStep B(int number, int index = 0) {
    return {TOldStep::TKind::Byte, number, index};
}
TOldStep Skip(int count) {
    return {TOldStep::TKind::Skip, count};
}
TOldStep Bits(std::vector<std::pair<int, std::uint8_t>> bits) {
    return {TOldStep::TKind::Bits, 0, 0, std::move(bits)};
}

// Everything after the type byte at offset 11; the level sensor at offset 21 is handled on
// its own (its bit entries 2 to 7 are cleared).
const std::vector<TOldStep>& OldLayout() {
    static const std::vector<TOldStep> steps = [] {
        std::vector<TOldStep> s = {B(101), B(102), B(103, 1), B(104, 1), Skip(1)};
        for (int n = 150; n <= 153; ++n) {
            s.push_back(B(n));
        }
        s.push_back({TOldStep::TKind::Byte, Par_CzujnikPoziomuGazu_Rodzaj, -1});
        for (int n = 161; n <= 164; ++n) {
            s.push_back(B(n));
        }
        s.push_back(
            Bits({{222, 1}, {171, 2}, {172, 4}, {173, 8}, {174, 16}, {175, 32}, {176, 64}, {177, 128}}));
        s.insert(s.end(),
                 {B(105), B(106), Skip(1), B(180), Skip(1), B(181), Skip(1), B(182), B(107), Skip(1)});
        s.insert(s.end(), {B(108), B(115), B(110), B(111), B(112)});
        for (int n = 450; n <= 459; ++n) {
            s.push_back(B(n));
        }
        for (int i = 0; i < 256; ++i) {
            s.push_back(B(405, i));
        }
        s.push_back(Bits({{220, 1}, {221, 2}, {170, 4}, {224, 8}}));
        s.insert(s.end(), {B(115), B(116), B(109, 0), B(109, 1)});
        for (int n = 300; n <= 307; ++n) {
            s.push_back(B(n));
        }
        s.insert(s.end(), {B(117, 1), B(118), B(119), B(120), B(121)});
        // Maps of the old program that this one keeps at their factory values.
        s.insert(s.end(), {Skip(338), Skip(26), Skip(5)});
        s.insert(s.end(), {B(103, 0), B(104, 0), B(117, 0), B(223), B(226)});
        return s;
    }();
    return steps;
}

} // namespace

bool TKontrolerVark_v2::IsVersionSupported(unsigned version) {
    return version <= TInicjalizatorWersji::kHighestVersion;
}

TVirtualVarkHardParameter& TKontrolerVark_v2::HardParam(int number) const {
    TVirtualVarkHardParameter* hard = model_ != nullptr ? model_->GetHardParam(number) : nullptr;
    if (hard == nullptr) {
        throw Exception("error! in TKontrolerVark_v2: no parameter " + std::to_string(number) +
                        " for the settings file");
    }
    return *hard;
}

bool TKontrolerVark_v2::WaitForMainQueueIdle() {
    if (model_ == nullptr) {
        return true;
    }
    const TMillis deadline = NowMs() + kQueueIdleBoundMs;
    while (mainQueue_->IsBusy()) {
        if (NowMs() > deadline) {
            return false;
        }
        // This loop holds the thread that runs the port's own timer.
        if (TVirtualVarkCommPortSocket* channel = model_->GetChannel()) {
            (void)channel->Poll();
        }
        model_->Process();
        // Sleep only while an answer is awaited and nothing else is due, so that the loop
        // does not spin a core.
        const TVirtualVarkCommPortSocket* channel = model_->GetChannel();
        if (channel != nullptr && channel->IsBusy() && !mainQueue_->CanDispatch() && model_->GetPort()) {
            model_->GetPort()->WaitForActivity(deadline + 1);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saving

void TKontrolerVark_v2::SaveSettings(TSerializacjaDanych& out) {
    std::string reasonKey;
    if (!TrySaveSettings(out, reasonKey)) {
        throw Exception(model_ != nullptr ? model_->Translate(reasonKey) : reasonKey);
    }
}

bool TKontrolerVark_v2::TrySaveSettings(TSerializacjaDanych& out, std::string& reasonKey) {
    reasonKey.clear();
    if (model_ == nullptr) {
        throw Exception("error! TKontrolerVark_v2");
    }
    // The file holds what the controller holds, or nothing at all.
    if (model_->IsConnected() && !model_->ReadSettings()) {
        reasonKey = kSaveReadFailedKey;
        return false;
    }
    TSerializacjaDanych file;
    file.WriteShortString(kSettingsHeader, kHeaderWidth);
    file.WriteShortString(kSettingsClassTag, kClassTagWidth);
    auto version = static_cast<int>(std::trunc(ValueOf(1)));
    if (version == 3) {
        version = 2;
    }
    file.WriteByte(static_cast<std::uint8_t>(version));
    file.WriteByte(kEditionCode);
    for (const int number : kIdentityNumbers) {
        HardParam(number).SaveToStream(file);
    }
    WriteSettingsBody(file);
    out.Append(file);
    return true;
}

void TKontrolerVark_v2::WriteSettingsBody(TSerializacjaDanych& out) {
    for (const int number : BodyNumbers()) {
        if (number == kLevelSensorEntry) {
            const TVirtualVarkHardParameter& sensor = HardParam(Par_CzujnikPoziomuGazu_Rodzaj);
            out.WriteInt32(2);
            out.WriteByte(sensor.GetBit(0));
            out.WriteByte(sensor.GetBit(1));
            out.WriteInt32(0);
        } else {
            HardParam(number).SaveToStream(out);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

bool TKontrolerVark_v2::ReadBody(TSerializacjaDanych& in, int number, bool apply) {
    TVirtualVarkHardParameter& hard = HardParam(number);
    if (apply) {
        hard.LoadFromStream(in);
        return true;
    }
    const std::int32_t bitCount = in.ReadInt32();
    const std::int32_t byteCount = in.ReadInt32();
    if (bitCount != static_cast<std::int32_t>(hard.GetBitCount()) ||
        byteCount != static_cast<std::int32_t>(hard.GetByteCount())) {
        return false;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(bitCount) + static_cast<std::size_t>(byteCount));
    in.ReadBuffer(data.data(), static_cast<int>(data.size()));
    return true;
}

bool TKontrolerVark_v2::ReadLevelSensorEntry(TSerializacjaDanych& in, bool apply) {
    (void)in.ReadInt32();
    const std::uint8_t bit0 = in.ReadByte();
    const std::uint8_t bit1 = in.ReadByte();
    (void)in.ReadInt32();
    if (apply) {
        TVirtualVarkHardParameter& sensor = HardParam(Par_CzujnikPoziomuGazu_Rodzaj);
        sensor.SetBit(0, bit0 != 0 ? 1 : 0);
        sensor.SetBit(1, bit1 != 0 ? 1 : 0);
        for (unsigned i = 2; i < sensor.GetBitCount(); ++i) {
            sensor.SetBit(i, 0);
        }
    }
    return true;
}

bool TKontrolerVark_v2::CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t /*version*/) {
    for (const int number : BodyNumbers()) {
        const bool fits =
            number == kLevelSensorEntry ? ReadLevelSensorEntry(in, false) : ReadBody(in, number, false);
        if (!fits) {
            return false;
        }
    }
    return true;
}

void TKontrolerVark_v2::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    loadedFileVersion_ = version;
    const bool sameVariant = GetVariantOfIdentity(record) == GetHardwareVariant();
    const bool readRpm = HasRpmCorrection() || sameVariant;
    const bool readTemperature = HasTemperatureCorrection() || sameVariant;
    for (const int number : BodyNumbers()) {
        if (number == kLevelSensorEntry) {
            (void)ReadLevelSensorEntry(in, true);
        } else if ((number == Par_MapaKorekcjiOdObrotow && !readRpm) ||
                   ((number == Par_MapaKorekcjiOdTemperatury ||
                     number == Par_MapaKorekcjiOdTemperatury_PunktyZaczepienia) &&
                    !readTemperature)) {
            HardParam(number).SkipInStream(in);
        } else {
            (void)ReadBody(in, number, true);
        }
    }
}

bool TKontrolerVark_v2::ReadIdentityBlock(TSerializacjaDanych& in, THardwareIdentityRecord& record) {
    using R = THardwareIdentityRecord;
    // Where each body of the block goes; the program version the bootloader asks for is kept
    // in no field.
    std::int32_t R::*const fields[std::size(kIdentityNumbers)] = {&R::firmwareMajorVersion,
                                                                  &R::firmwareMinorVersion,
                                                                  &R::buildDay,
                                                                  &R::buildMonth,
                                                                  &R::buildYear,
                                                                  &R::buildHour,
                                                                  &R::buildMinute,
                                                                  &R::buildSecond,
                                                                  &R::controllerModel,
                                                                  &R::controllerType,
                                                                  &R::boardVersion,
                                                                  &R::cylinderCapability,
                                                                  nullptr};
    THardwareIdentityRecord read = record;
    for (std::size_t i = 0; i < std::size(kIdentityNumbers); ++i) {
        const TVirtualVarkHardParameter& hard = HardParam(kIdentityNumbers[i]);
        const std::int32_t bitCount = in.ReadInt32();
        const std::int32_t byteCount = in.ReadInt32();
        if (bitCount != 0 || byteCount != static_cast<std::int32_t>(hard.GetByteCount()) || byteCount < 1 ||
            byteCount > 2) {
            return false;
        }
        std::uint8_t bytes[2] = {0, 0};
        in.ReadBuffer(bytes, byteCount);
        // One-byte bodies are whole numbers; the build year keeps its low byte first.
        if (fields[i] != nullptr) {
            read.*fields[i] = bytes[0] + 256 * bytes[1];
        }
    }
    record = read;
    return true;
}

bool TKontrolerVark_v2::IdentityMatches(const THardwareIdentityRecord& record) {
    if (static_cast<int>(DecodedValue(Par_InfoOBootloader_ModelSterownika)) == record.controllerModel &&
        static_cast<int>(DecodedValue(Par_InfoOBootloader_TypSterownika)) == record.controllerType &&
        static_cast<int>(DecodedValue(Par_InfoOBootloader_WersjaPlytki)) == record.boardVersion &&
        static_cast<int>(DecodedValue(Par_InfoOBootloader_WykonanieIloscCylindrow)) ==
            record.cylinderCapability) {
        return true;
    }
    const std::uint8_t fileVariant = GetVariantOfIdentity(record);
    const std::uint8_t current = GetHardwareVariant();
    return fileVariant == current || (fileVariant == 2 && current == 3) || (fileVariant == 3 && current == 2);
}

bool TKontrolerVark_v2::ResetToFactorySettings() {
    if (model_->IsConnected()) {
        if (!model_->RestoreFactorySettings()) {
            return false;
        }
        return WaitForMainQueueIdle();
    }
    ApplyFactoryDefaults();
    return true;
}

std::int32_t TKontrolerVark_v2::LoadSettings(TSerializacjaDanych& in, std::int32_t& editionCode,
                                             THardwareIdentityRecord& record) {
    loadedFileVersion_ = 0;
    fileProblemKey_.clear();
    editionCode = 0;
    record.controllerModel = 0;
    record.controllerType = 0;
    record.boardVersion = 0;
    if (model_ == nullptr) {
        return kUnreadable;
    }
    const bool connected = model_->IsConnected();
    // No earlier transfer may still be under way.
    if (connected && !WaitForMainQueueIdle()) {
        SetSettingsFileProblemKey(kControllerDidNotAnswerKey);
        return kUnreadable;
    }
    try {
        const int start = in.GetPosition();
        const std::string header = in.ReadShortString(kHeaderWidth);
        if (header == kOldSettingsHeader) {
            return LoadOldSettingsLayout(in, start, record);
        }
        if (header != kSettingsHeader || in.ReadShortString(kClassTagWidth) != kSettingsClassTag) {
            return kUnreadable;
        }
        const std::uint8_t version = in.ReadByte();
        if (!IsVersionSupported(version)) {
            return kNewerVersion;
        }
        editionCode = in.ReadByte();
        if (!ReadIdentityBlock(in, record)) {
            return kUnreadable;
        }
        // The whole body must be there and fit before anything changes.
        const int bodyStart = in.GetPosition();
        if (!CheckSettingsBody(in, version)) {
            return kUnreadable;
        }
        in.SetPosition(static_cast<std::uint32_t>(bodyStart));

        if (!connected) {
            // The offline model takes the file's hardware.
            ApplyIdentityRecord(record);
        }
        if (!IdentityMatches(record) && !variantMismatchAllowed_) {
            return kOtherHardware;
        }
        variantMismatchAllowed_ = false;
        if (!ResetToFactorySettings()) {
            SetSettingsFileProblemKey(kControllerDidNotAnswerKey);
            return kUnreadable;
        }
        if (!connected) {
            ApplyIdentityRecord(record);
        }
        // A parameter locked by a write in progress would ignore the file's bytes.
        ReleaseParameterWriteLocks();
        ReadSettingsBody(in, version, record);
        // The model shows the file now, on its way to the controller when there is one.
        settingsNotRead_ = false;
        if (connected) {
            settingsUploadPending_ = true;
            SendSettings();
        }
        ClearErrorFlags();
        model_->RefreshAllParams();
        OnSettingsLoaded.Fire();
        return kLoaded;
    } catch (const std::exception&) {
        return kUnreadable;
    }
}

std::int32_t TKontrolerVark_v2::LoadOldSettingsLayout(TSerializacjaDanych& in, int start,
                                                      THardwareIdentityRecord& record) {
    // The size is the whole check of this layout: every byte below is then there.
    if (in.GetSize() - start != kOldSettingsSize) {
        return kUnreadable;
    }
    if (in.ReadByte() != 2) {
        return kUnreadable;
    }
    record.controllerModel = 1;
    record.controllerType = 0;
    record.boardVersion = 11;
    if (!IsLegacyVariant()) {
        if (!variantMismatchAllowed_) {
            return kOtherHardware;
        }
        variantMismatchAllowed_ = false;
    }
    const bool connected = model_->IsConnected();
    if (!ResetToFactorySettings()) {
        SetSettingsFileProblemKey(kControllerDidNotAnswerKey);
        return kUnreadable;
    }
    ReleaseParameterWriteLocks();
    for (const TOldStep& step : OldLayout()) {
        switch (step.kind) {
        case TOldStep::TKind::Skip:
            in.Skip(step.number);
            break;
        case TOldStep::TKind::Byte: {
            const std::uint8_t value = in.ReadByte();
            TVirtualVarkHardParameter& hard = HardParam(step.number);
            if (step.index < 0) {
                // The level-sensor type: two bits of the byte, the rest cleared.
                hard.SetBitFromByte(0, value, 1);
                hard.SetBitFromByte(1, value, 2);
                for (unsigned i = 2; i < hard.GetBitCount(); ++i) {
                    hard.SetBit(i, 0);
                }
            } else {
                hard.SetByte(static_cast<unsigned>(step.index), value);
            }
            break;
        }
        case TOldStep::TKind::Bits: {
            const std::uint8_t value = in.ReadByte();
            for (const auto& [number, mask] : step.bits) {
                HardParam(number).SetBitFromByte(0, value, mask);
            }
            break;
        }
        }
    }
    settingsNotRead_ = false;
    if (connected) {
        // The event follows the upload's success, as for the current layout.
        settingsUploadPending_ = true;
        SendSettings();
    }
    ClearErrorFlags();
    if (!connected) {
        OnSettingsUploaded.Fire();
    }
    model_->RefreshAllParams();
    OnSettingsLoaded.Fire();
    return kLoaded;
}

std::int32_t TKontrolerVark_v2::GetLoadedFileVersion() {
    return loadedFileVersion_;
}

void TKontrolerVark_v2::AllowVariantMismatchOnce() {
    variantMismatchAllowed_ = true;
}

// ---------------------------------------------------------------------------------------------
// Upload

bool TKontrolerVark_v2::IsSettingsUploadPending() {
    return settingsUploadPending_;
}

void TKontrolerVark_v2::SendSettings() {
    if (model_ == nullptr || !model_->IsConnected()) {
        return;
    }
    const auto& packet = model_->GetAllSettingsWritePacket();
    if (settingsUploadPending_) {
        Subscribe(packet->OnSucceeded, &TKontrolerVark_v2::OnSettingsSent);
        Subscribe(packet->OnFailed, &TKontrolerVark_v2::OnSettingsSendFailed);
    }
    packet->Enqueue();
}

void TKontrolerVark_v2::ForgetUploadHandlers() {
    if (model_ != nullptr) {
        const auto& packet = model_->GetAllSettingsWritePacket();
        packet->OnSucceeded.Remove(this, &TKontrolerVark_v2::OnSettingsSent);
        packet->OnFailed.Remove(this, &TKontrolerVark_v2::OnSettingsSendFailed);
    }
}

void TKontrolerVark_v2::EndSettingsUpload(TVirtualVarkEvent& report) {
    if (!settingsUploadPending_) {
        return;
    }
    ForgetUploadHandlers();
    settingsUploadPending_ = false;
    report.Fire();
}

void TKontrolerVark_v2::OnSettingsSent() {
    EndSettingsUpload(OnSettingsUploaded);
}

void TKontrolerVark_v2::OnSettingsSendFailed() {
    if (!settingsUploadPending_) {
        return;
    }
    ForgetUploadHandlers();
    settingsUploadPending_ = false;
    // The controller went to its factory settings before the upload: the model shows the
    // file, which the controller does not hold. What it holds is read in the next step,
    // outside the queue's own handling of this failure.
    uploadFailed_ = true;
}

void TKontrolerVark_v2::CheckAfterFailedUpload() {
    bool read = false;
    if (model_->IsConnected() && !takingLinkDown_) {
        read = model_->ReadSettings();
        if (!read) {
            // Neither the upload nor the read that followed it was answered.
            HandleLinkLost();
        }
    }
    settingsNotRead_ = !read;
    model_->RefreshAllParams();
    OnSettingsUploadFailed.Fire();
}

void TKontrolerVark_v2::ReleaseParameterWriteLocks() {
    if (model_ == nullptr) {
        return;
    }
    for (TVirtualVarkInternalParam* object : model_->GetRegistry().GetAllParams()) {
        if (auto* hard = dynamic_cast<TVirtualVarkHardParameter*>(object)) {
            hard->Unlock();
        }
    }
}
