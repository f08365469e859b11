/*
 * Extends a generation-3 model at construction and then decodes the longer generation-4 answers.
 * The constructor first creates the write requests with only their start and command bytes, then
 * the parameters that refer to them, and only then fills and finishes the requests. Incoming
 * payloads are checked for length, passed to the older generation, and then read again by the
 * decoders built from the generation-4 table. The OBD values come last, because they depend on a
 * state byte within the same block. Separate adapter requests serve the OBD adapter, and one
 * sequencer runs the firmware-update exchange, polled from the model's own processing step.
 */
#include "TVark_v4.h"

#include "AnswerDecoderV2.h"
#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamNumbers.h"
#include "ParamTableV4.h"
#include "RequestLayoutsV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TOrganised1WireTransmission.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"
#include "TVVPar_templateMultiByteWithOffsetParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace {

// A function-local static is built at the first call, so a creator can be set even while other
// static objects are still being initialised. The setter and the getter share this one slot,
// without a lock.
TKontrolerVark_v2Creator& CreatorSlot() {
    static TKontrolerVark_v2Creator creator;
    return creator;
}

constexpr std::uint32_t kPriority = 10;
// The raw trim value that reads as 0 %. It is also the divisor in ResultantTrim, so a neutral trim
// leaves the other one unchanged.
constexpr std::uint8_t kRawZeroTrim = 128;

constexpr std::size_t kLevelSensorTypeAt = 347;

// Live block: the OBD state byte and the values that count only while OBD is active.
constexpr std::size_t kObdStateByte = 69;
constexpr std::uint8_t kObdActive = 0x01;
constexpr std::size_t kObdCodesByte = 70;

// The product of two trims relative to 128, kept inside the raw byte.
std::uint8_t ResultantTrim(std::uint8_t shortTerm, std::uint8_t longTerm) {
    // Dividing by 128 keeps the result on the same scale as its inputs: 128 and 128 give 128, 140
    // and 120 give 16800 / 128 = 131 (rounded down). Two trims of 255 would give 508, which the
    // cap turns into 255 instead of letting the cast wrap it.
    const unsigned product = (static_cast<unsigned>(shortTerm) * longTerm) / 128U;
    return static_cast<std::uint8_t>(std::min(product, 255U));
}

struct TCalendarDay {
    int day = 1;
    int month = 1;
    int year = 1970;
};

TCalendarDay Today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts months from 0 and years from 1900, hence the two additions.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

} // namespace

// Affects models initialised afterwards: a model that already owns its logic never looks at the
// slot again.
void SetKontrolerVark_v4Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

// Returns the slot itself and not a copy, so a reference kept by a caller sees a creator that is
// set later.
const TKontrolerVark_v2Creator& GetKontrolerVark_v4Creator() {
    return CreatorSlot();
}

// The order of these steps matters. BuildParamsV4 looks up requests in writeRequests_, so
// CreateWriteRequests must come first, while the request layouts are applied only once the new
// parameters are registered. The sequencer needs ownWakeUp_ and firmwareUpdate_, which
// CreateAdapterRequests makes. An exception from any step means that no model comes into being.
TVark_v4::TVark_v4(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TVark_v3(std::move(port), languageFile) {
    ExtendInheritedParams();
    CreateWriteRequests();
    CreateAdapterRequests();
    ownSequencer_ = std::make_unique<TOrganised1WireTransmission>(this);
    ownSequencer_->SetCloseAtEnd(false);
    ownSequencer_->SetWakeUpPacket(ownWakeUp_);
    (void)ownSequencer_->AddPacket(firmwareUpdate_);
    (void)ownSequencer_->WrapInSession();
    BuildParamsV4();
    LengthenAnswers();
    RebuildAllSettingsWrite();
    FillWriteRequests();

    const auto numbered = [this](int number) { return GetHardParam(number); };
    // The list of counter rows is empty, so there is no counter to resolve and every index gives
    // null.
    const auto noCounter = [](std::size_t) -> TVirtualVarkHardParameter* { return nullptr; };
    settingsDecoderV4_ = std::make_unique<TAnswerDecoderV2>(
        TAnswerV2::Settings, ParamTableV4(), std::vector<TCounterRowV2>{}, numbered, noCounter);
    liveDecoderV4_ = std::make_unique<TAnswerDecoderV2>(TAnswerV2::Live, ParamTableV4(),
                                                        std::vector<TCounterRowV2>{}, numbered, noCounter);
    // Checked once here, so that the length tests in DecodeSettingsImage and DecodeLiveData are
    // enough to cover every byte the table reads. Enlarging the table without enlarging the answer
    // length stops construction.
    if (settingsDecoderV4_->GetExtent() > kSettingsImageLengthV4 ||
        liveDecoderV4_->GetExtent() > kLiveBlockLengthV4) {
        throw Exception("Error! TVark_v4: the table reads past the answer its request expects");
    }
    AddLiveDecoder(*liveDecoderV4_);
}

TVark_v4::~TVark_v4() = default;

void TVark_v4::Process() {
    TVark_v3::Process();
    ownSequencer_->Poll();
}

bool TVark_v4::IsAtRest() {
    // The model's own run counts as activity too: without the second test the model would report
    // rest between two steps of the firmware-update exchange.
    return TVark_v3::IsAtRest() && !ownSequencer_->IsRunning();
}

void TVark_v4::ExtendInheritedParams() {
    // The cast gives null both when parameter 1 does not exist and when it is of another type;
    // either way the generation cannot be set, so construction stops.
    auto* version = dynamic_cast<TAVirtualVarkScalarParam*>(GetParamObject(1));
    if (version == nullptr) {
        throw Exception("Error! TVark_v4: no model version parameter");
    }
    version->SetValue(kModelVersionV4);
    // Changes parameters that the older generations have already created; it adds no new numbers.
    // A row for an unknown number is an error in the table and is not skipped.
    for (const TParamAdditionRow& row : ParamAdditionsV4()) {
        TVirtualVarkInternalParam* object = GetParamObject(row.number);
        if (object == nullptr) {
            throw Exception("Error! TVark_v4: no parameter " + std::to_string(row.number) + " to extend");
        }
        ApplyAdditionV2(row, *object);
    }
}

// Makes only the head of each request. FillWriteRequests adds the data and finishes them later,
// since the parameters do not exist yet.
void TVark_v4::CreateWriteRequests() {
    for (const TWriteRequestV4& spec : WriteRequestsV4()) {
        auto packet =
            std::make_shared<TVVTransmissionCombinedPacket_v2>(&GetMainQueue(), kPriority, spec.paramCheck);
        packet->SetLengthInHeader(spec.lengthInHeader);
        packet->AddConstByte(GetStartByte());
        packet->AddConstByte(spec.command);
        writeRequests_.emplace(spec.command, std::move(packet));
    }
    // The member is virtual, so an override in a derived model receives the event. If the table
    // had no command 79, at() would throw here.
    writeRequests_.at(79)->OnSucceeded.Add(this, &TVark_v4::OnCommand79Answer);
}

void TVark_v4::CreateAdapterRequests() {
    TVirtualVarkTransmissionQueue* queue = &GetMainQueue();
    const auto plain = [queue](std::uint8_t command) {
        auto packet = std::make_shared<TVVAdapterOBDPacket>(queue, kPriority, false);
        packet->SetAdapterCommand(command);
        return packet;
    };
    // Unlike `plain`, this makes the trouble-code packet type and always sets the length in the
    // header. The session requests use it as well.
    const auto codes = [queue](std::uint8_t command) {
        auto packet = std::make_shared<TVVAdapterOBDPacketPobierzUsterki>(queue, kPriority, false);
        packet->SetLengthInHeader(true);
        packet->SetAdapterCommand(command);
        return packet;
    };
    using A = TVVAdapterOBDPacket;
    clearCodes_ = plain(A::kCmdClearTroubleCodes);
    storedCodes_ = codes(A::kCmdStoredTroubleCodes);
    storedCodes_->SetMaxRetries(3);
    pendingCodes_ = codes(A::kCmdPendingTroubleCodes);
    pendingCodes_->SetMaxRetries(3);
    freezeFrameTemplate_ = plain(A::kCmdFreezeFramePid);
    freezeFrameTemplate_->SetLengthInHeader(true);
    freezeFrameTemplate_->SetMaxRetries(3);
    // Each opening and closing of the session goes out, even right behind another one.
    sessionOpen_ = codes(A::kCmdSession);
    sessionOpen_->SetKeepSeparate(true);
    sessionOpen_->SetAdapterFlag(true);
    sessionClose_ = codes(A::kCmdSession);
    sessionClose_->SetKeepSeparate(true);
    sessionClose_->SetAdapterFlag(false);
    identity_ = plain(A::kCmdIdentity);
    // Must agree with OnObdAdapterIdentityAnswer, which takes three bytes and treats a shorter
    // answer as unknown.
    identity_->SetAnswerPayloadLength(3);
    identity_->SetMaxRetries(3);
    // Success and failure share one handler, which asks the packet how it ended. Without the
    // second subscription a failed request would leave the previous adapter's versions in place.
    identity_->OnSucceeded.Add(this, &TVark_v4::OnObdAdapterIdentityAnswer);
    identity_->OnFailed.Add(this, &TVark_v4::OnObdAdapterIdentityAnswer);
    // Sends the same command as identity_ but with more retries, its own answer time and no
    // subscription, so its answer does not touch the stored versions.
    wakeUp_ = plain(A::kCmdIdentity);
    wakeUp_->SetAnswerPayloadLength(3);
    wakeUp_->SetMaxRetries(12);
    wakeUp_->SetAnswerTime(250);
    search_ = plain(A::kCmdSearch);
    search_->SetLengthInHeader(true);
    search_->SetMaxRetries(1);
    // The search command again, but as the wake-up of ownSequencer_, with twelve retries where
    // search_ has one.
    ownWakeUp_ = plain(A::kCmdSearch);
    ownWakeUp_->SetLengthInHeader(true);
    ownWakeUp_->SetMaxRetries(12);
    ownWakeUp_->SetAnswerTime(250);
    firmwareUpdate_ = plain(A::kCmdFirmwareUpdate);
    firmwareUpdate_->SetAnswerPayloadLength(1);
    firmwareUpdate_->SetMaxRetries(1);
    firmwareUpdate_->SetAnswerTime(30000);
    // The request carries the PC's date of the day the model was made.
    const TCalendarDay today = Today();
    firmwareUpdate_->AddConstByte(4);
    firmwareUpdate_->AddConstByte(static_cast<std::uint8_t>(today.day));
    firmwareUpdate_->AddConstByte(static_cast<std::uint8_t>(today.month));
    // The year goes out as two bytes, high byte first: 2024 is 0x07E8, sent as 7 and then 232.
    firmwareUpdate_->AddConstByte(static_cast<std::uint8_t>((today.year >> 8) & 0xFF));
    firmwareUpdate_->AddConstByte(static_cast<std::uint8_t>(today.year & 0xFF));
    // Finishing comes after all settings and constant bytes have been given. The casts bring the
    // trouble-code packets to the base type, because a braced list needs a single element type.
    for (const auto& packet : {clearCodes_, std::shared_ptr<TVVAdapterOBDPacket>(storedCodes_),
                               std::shared_ptr<TVVAdapterOBDPacket>(pendingCodes_), freezeFrameTemplate_,
                               std::shared_ptr<TVVAdapterOBDPacket>(sessionOpen_),
                               std::shared_ptr<TVVAdapterOBDPacket>(sessionClose_), identity_, wakeUp_,
                               search_, ownWakeUp_, firmwareUpdate_}) {
        packet->FinishRequest();
    }
}

void TVark_v4::BuildParamsV4() {
    TParamBuildContextV2 context;
    context.translator = &GetTranslator();
    context.requestFor =
        [this](const TOwnRequestV2& request) -> std::shared_ptr<TVVTransmissionCombinedPacket> {
        // A sub-request, or a command without a generation-4 write request, yields null, and the
        // parameter is created without a request.
        return request.sub ? nullptr : GetWriteRequestV4(request.command);
    };
    for (const TParamRowV2& row : ParamTableV4()) {
        std::shared_ptr<TVirtualVarkInternalParam> object = CreateParamV2(row, context);
        // The registry receives a plain pointer, so the object must stay alive. AddOwnedParam
        // hands over the shared pointer, and comes last because the move empties `object`.
        GetRegistry().RegisterParam(object.get(), static_cast<std::uint32_t>(row.number), row.name);
        ApplySetupV2(row, *object, GetRegistry());
        AddOwnedParam(row.number, std::move(object));
    }
}

// Adjusts the request objects inherited from older generations. Both live-data requests have to
// change together, as do the three that return a settings image; one left at the old length would
// bring an answer that the decoders here reject as too short.
void TVark_v4::LengthenAnswers() {
    GetLiveDataPacket()->SetAnswerPayloadLength(static_cast<std::int32_t>(kLiveBlockLengthV4));
    GetQueuedLiveDataPacket()->SetAnswerPayloadLength(static_cast<std::int32_t>(kLiveBlockLengthV4));
    for (const auto& packet :
         {GetCalibrationAbortPacket(), GetFactorySettingsPacket(), GetSettingsReadPacket()}) {
        packet->SetAnswerPayloadLength(static_cast<std::int32_t>(kSettingsImageLengthV4));
    }
}

void TVark_v4::RebuildAllSettingsWrite() {
    TVVTransmissionCombinedPacket_v2& packet = *GetAllSettingsWritePacket();
    // Clearing comes first, or the new start byte, command and data would be appended behind the
    // older generation's entries. The packet object stays the same, so pointers to it held
    // elsewhere remain valid.
    packet.ClearEntries();
    packet.AddConstByte(GetStartByte());
    packet.AddConstByte(0x1A);
    ApplyRequestLayoutV2(*this, packet, AllSettingsLayoutV4());
    packet.FinishRequest();
}

void TVark_v4::FillWriteRequests() {
    for (const TWriteRequestV4& spec : WriteRequestsV4()) {
        TVVTransmissionCombinedPacket_v2& packet = *writeRequests_.at(spec.command);
        ApplyRequestLayoutV2(*this, packet, spec.layout);
        packet.FinishRequest();
    }
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v4::GetWriteRequestV4(std::uint8_t command) const {
    const auto found = writeRequests_.find(command);
    return found == writeRequests_.end() ? nullptr : found->second;
}

void TVark_v4::Initialize(TInicjalizatorWersji* initialiser) {
    // This must run before the base call: the generation-3 hook creates its own logic whenever it
    // finds none. An empty creator tests false and leaves the choice to that hook.
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v4Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TVark_v3::Initialize(initialiser);
    // Taken after the base call, since the logic may only be created there. It is null when the
    // logic belongs to an older generation.
    logicV4_ = dynamic_cast<TAKontrolerVark_v4*>(GetControllerLogic());
}

bool TVark_v4::DecodeSettingsImage(const TBytes& payload) {
    // Half an image would mix two states of the controller: a short one is not taken at all.
    if (payload.size() < kSettingsImageLengthV4) {
        return false;
    }
    if (!TVark_v3::DecodeSettingsImage(payload)) {
        return false;
    }
    // Generation 2 knows sensor codes 0 to 3 only and clears the six high bits of the code;
    // generation 4 reads all eight.
    if (TVirtualVarkHardParameter* sensor = GetHardParam(Par_CzujnikPoziomuGazu_Rodzaj)) {
        // Runs after the base decode, which would otherwise clear these bits again. Bits 0 and 1
        // stay as generation 2 stored them; each further bit is taken with its own mask. For code
        // 5 (binary 101) generation 2 leaves 1, and the pass for entry 2 with mask 4 restores 5.
        for (unsigned entry = 2; entry < 8; ++entry) {
            sensor->SetBitFromByte(entry, payload[kLevelSensorTypeAt],
                                   static_cast<std::uint8_t>(1U << entry));
        }
    }
    return settingsDecoderV4_->Store(payload);
}

void TVark_v4::DecodeLiveData(const TBytes& payload) {
    // Tested before the base call, so a short block changes nothing in any generation. It also
    // makes the fixed indices used below valid: the highest is 76, in a block of 81 bytes.
    if (payload.size() < kLiveBlockLengthV4) {
        return;
    }
    TVark_v3::DecodeLiveData(payload);
    (void)liveDecoderV4_->Store(payload);
    DecodeObdLiveValues(payload);
}

void TVark_v4::DecodeObdLiveValues(const TBytes& payload) {
    // Only the lowest bit of the state byte decides: 0x03 counts as active, 0x02 does not. When
    // inactive, the helper has already set 665 and 666 to neutral, so they are computed only on
    // true.
    if (StoreObdLiveValues(payload, kObdCodesByte, (payload[kObdStateByte] & kObdActive) != 0)) {
        RequiredParam(665).SetByte(0, ResultantTrim(payload[71], payload[72]));
        RequiredParam(666).SetByte(0, ResultantTrim(payload[73], payload[74]));
    }
}

TVirtualVarkHardParameter& TVark_v4::RequiredParam(int number) const {
    TVirtualVarkHardParameter* parameter = GetHardParam(number);
    if (parameter == nullptr) {
        throw Exception("Error! TVark_v4: no parameter " + std::to_string(number));
    }
    return *parameter;
}

// The position is a parameter so that a block with another layout can use the same code. The
// caller must make sure that the payload reaches at least codesByte + 6; nothing is checked here.
bool TVark_v4::StoreObdLiveValues(const TBytes& payload, std::size_t codesByte, bool active) {
    constexpr int kCodeBits = 7;
    if (active) {
        const std::uint8_t codes = payload[codesByte];
        // One byte holds two values: the top bit is the MIL status, the low seven bits the number
        // of codes. 0x83 means MIL on and 3 codes.
        RequiredParam(650).SetBitFromByte(0, codes, 0x80);
        for (int entry = kCodeBits - 1; entry >= 0; --entry) {
            RequiredParam(651).SetBitFromByte(static_cast<unsigned>(entry), codes,
                                              static_cast<std::uint8_t>(1U << entry));
        }
        RequiredParam(653).SetByte(0, payload[codesByte + 1]);
        RequiredParam(654).SetByte(0, payload[codesByte + 2]);
        RequiredParam(660).SetByte(0, payload[codesByte + 3]);
        RequiredParam(661).SetByte(0, payload[codesByte + 4]);
        RequiredParam(655).SetByte(0, payload[codesByte + 5]);
        RequiredParam(655).SetByte(1, payload[codesByte + 6]);
        return true;
    }
    // No OBD link: nothing the car said counts; the MIL status keeps its last value.
    for (int entry = kCodeBits - 1; entry >= 0; --entry) {
        // The source byte is 0, so the mask always picks a clear bit and every bit of the count
        // becomes 0.
        RequiredParam(651).SetBitFromByte(static_cast<unsigned>(entry), 0, 0x01);
    }
    for (const int number : {653, 654, 660, 661, 665, 666}) {
        RequiredParam(number).SetByte(0, kRawZeroTrim);
    }
    RequiredParam(655).SetByte(0, 0);
    RequiredParam(655).SetByte(1, 0);
    return false;
}

void TVark_v4::ReservedHandler() {}

void TVark_v4::OnCommand79Answer() {}

// All checks come before the first write, which is what keeps a rejected frame from leaving half a
// map behind.
bool TVark_v4::DecodeObdCorrectionMap(const TBytes& frame) {
    constexpr std::size_t kAxisBytes = 6;
    if (frame.size() < kAxisBytes) {
        return false;
    }
    // The number of points on one axis, both ends included: 10 to 50 in steps of 20 gives 40 / 20
    // + 1 = 3. A range that the step does not divide evenly is rounded down, so 10 to 55 also
    // gives 3. The 0 for a bad axis makes the product 0, which rejects the frame.
    const auto points = [](std::uint8_t lowest, std::uint8_t highest, std::uint8_t step) -> std::size_t {
        if (step == 0 || highest < lowest) {
            return 0;
        }
        return static_cast<std::size_t>((highest - lowest) / step) + 1;
    };
    const std::size_t cells = points(frame[0], frame[1], frame[2]) * points(frame[3], frame[4], frame[5]);
    // Each cell needs one byte per bank, so a full map of 240 cells takes 6 + 480 = 486 bytes.
    // Bytes beyond that are ignored.
    if (cells == 0 || cells > kObdMapCells || frame.size() < kAxisBytes + 2 * cells) {
        return false;
    }
    auto* bank1 = dynamic_cast<TVVPar_templateMultiByteWithOffsetParam*>(GetParamObject(750));
    auto* bank2 = dynamic_cast<TVVPar_templateMultiByteWithOffsetParam*>(GetParamObject(751));
    if (bank1 == nullptr || bank2 == nullptr) {
        throw Exception("Error! TVark_v4: no correction-map banks");
    }
    // In the order of the frame: three numbers for the rpm axis, then three for pressure.
    // Reordering them would mix up the axes.
    const int axes[] = {740, 741, 742, 745, 746, 747};
    for (std::size_t i = 0; i < kAxisBytes; ++i) {
        GetHardParam(axes[i])->SetByte(0, frame[i]);
    }
    bank1->SetCount(static_cast<unsigned>(cells));
    bank2->SetCount(static_cast<unsigned>(cells));
    // Bank 2 follows directly after bank 1. With 12 cells, bank 1 is in bytes 6 to 17 and bank 2
    // in bytes 18 to 29.
    for (std::size_t i = 0; i < cells; ++i) {
        bank1->SetByte(static_cast<unsigned>(i), frame[kAxisBytes + i]);
        bank2->SetByte(static_cast<unsigned>(i), frame[kAxisBytes + cells + i]);
    }
    return true;
}

void TVark_v4::OnObdAdapterIdentityAnswer() {
    // The request's own outcome counts, however it ended: a request that the queue refused
    // or threw out is never the queue's current packet, and must not leave old versions.
    const TBytes answer = identity_->GetAnswerPayload();
    // The size test protects the indexing below: `answer[i]` is read only when `known` is true,
    // otherwise 0 is stored.
    const bool known = identity_->HasSucceeded() && answer.size() >= 3;
    const int numbers[] = {2110, 2111, 2112};
    for (std::size_t i = 0; i < 3; ++i) {
        GetHardParam(numbers[i])->SetByte(0, known ? answer[i] : 0);
    }
}
