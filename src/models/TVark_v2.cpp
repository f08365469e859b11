/*
 * Ties the requests, parameters, decoders and controller logic of a generation-2 controller into
 * one model. Tables drive the construction: each row of the command table becomes a packet on one
 * of two queues, and the handler named in the row receives its answer. A handler passes the
 * payload to a decoder, which stores the bytes in the parameters; the registry's cycle in Process
 * follows, and then the logic runs. Blocking reads use the same path, but step the queues
 * themselves until the packet reports its end or a deadline passes. Without a port the model works
 * offline with a fixed identity.
 */
#include "TVark_v2.h"

#include "AnswerDecoderV2.h"
#include "AnswerLayoutV2.h"
#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamTableV2.h"
#include "RequestLayoutsV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TSerializacjaDanych.h"
#include "TVVInstrukcjaIOS.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <utility>

namespace {

// The identity an offline model shows: controller model 3 with the capability for four
// cylinders, everything else unknown.
THardwareIdentityRecord OfflineIdentity() {
    THardwareIdentityRecord record;
    record.controllerModel = 3;
    record.cylinderCapability = 4;
    return record;
}

// A later generation lengthens the answers: the wait takes the length the request expects now.
std::size_t ExpectedPayload(const TVVTransmissionCombinedPacket_v2& packet) {
    // A negative length counts as 0, since the cast would turn it into a huge size.
    return static_cast<std::size_t>(std::max(0, packet.GetAnswerPayloadLength()));
}

} // namespace

TVark_v2::TVark_v2(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TVirtualVarkBase(std::move(port), languageFile) {
    auto mainQueue = std::make_unique<TVirtualVarkTransmissionQueue_v2>(this);
    // The plain pointer is taken before ReplaceQueue receives the ownership; the queue is used
    // through it from then on.
    mainQueue_ = mainQueue.get();
    ReplaceQueue(std::move(mainQueue));

    secondQueue_ = std::make_unique<TVirtualVarkTransmissionQueue_v2>(this);
    if (GetPort()) {
        std::vector<TVirtualVarkCommPortSocket*> channels;
        for (int i = 0; i < kSecondQueueChannels; ++i) {
            secondChannels_.push_back(GetPort()->CreateSocket());
            // The queue gets pointers to the channels themselves, which stay valid when the vector
            // that owns them grows.
            channels.push_back(secondChannels_.back().get());
        }
        secondQueue_->SetSockets(channels);
    } else {
        secondQueue_->SetSocket(nullptr);
    }

    // The order matters: the parameters look up their requests while they are built, the layouts
    // join the two, the handlers need the packets, and the decoders need the parameters, the
    // counters and the expected answer lengths.
    CreateRequests();
    BuildParameters();
    FillRequestLayoutsV2(*this);
    SubscribeAnswerHandlers();
    BuildDecoders();
}

TVark_v2::~TVark_v2() {
    // The logic has subscribed to the queues, packets and parameters: it goes before them.
    ReleaseControllerLogic();
    // The second queue refers to its channels; it goes before them.
    secondQueue_.reset();
    secondChannels_.clear();
}

// The destructors of later generations call this too, while their own members still exist. A
// further call finds the pointer empty and does nothing.
void TVark_v2::ReleaseControllerLogic() {
    logic_.reset();
}

void TVark_v2::CreateRequests() {
    // Turns each table row into a packet with its queue, timing and try limit, and writes the two
    // bytes each request begins with. The parameters do not exist yet at this point.
    for (const TRequestV2& spec : CommandTableV2()) {
        TVirtualVarkTransmissionQueue* queue =
            spec.queue == TQueueV2::Second ? static_cast<TVirtualVarkTransmissionQueue*>(secondQueue_.get())
                                           : mainQueue_;
        std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet;
        if (spec.kind == TPacketKindV2::Instruction) {
            // The model keeps a single pointer for the instruction, so a second row of this kind
            // would silently replace the first.
            if (infoAreaInstruction_) {
                throw Exception("Error! TVark_v2: a second information-area instruction");
            }
            infoAreaInstruction_ = std::make_shared<TVVInstrukcjaIOS>(queue);
            infoAreaInstruction_->SetModel(this);
            packet = infoAreaInstruction_;
        } else {
            packet =
                std::make_shared<TVVTransmissionCombinedPacket_v2>(queue, spec.priority, spec.paramCheck);
        }
        packet->SetAnswerPayloadLength(spec.answerPayloadLength);
        packet->SetAnswerTime(spec.answerTimeMs);
        packet->SetMaxRetries(spec.maxTries);
        packet->SetGapAfterError(spec.gapAfterErrorMs);
        packet->SetGapAfterSuccess(spec.gapAfterSuccessMs);
        // The data of each request follows once the parameters it carries exist.
        packet->AddConstByte(startByte_);
        // BuildFrame insists on these two bytes, and an answer is recognised by them: its byte 0
        // must repeat the start byte and its byte 3 the command.
        packet->AddConstByte(spec.id.command);
        if (std::shared_ptr<TVVTransmissionCombinedPacket_v2>* member = NamedMember(spec.packet)) {
            *member = packet;
        }
        // The slot keeps the address of the table row, not a copy, so the command table has to
        // outlive the model.
        requests_.push_back({&spec, packet});
    }
    // Checked once here, because the other methods use these pointers without testing them.
    if (!liveDataPacket_ || !queuedLiveDataPacket_ || !settingsReadPacket_ || !factorySettingsPacket_ ||
        !bootloaderInfoPacket_ || !calibrationAbortPacket_ || !allSettingsWritePacket_ ||
        !infoAreaInstruction_) {
        throw Exception("Error! TVark_v2: the command table lacks a request the model names");
    }
}

// Gives the place where CreateRequests puts a packet with this name. For a name outside the list
// the result is null, and the packet is then reached through the request list alone.
std::shared_ptr<TVVTransmissionCombinedPacket_v2>* TVark_v2::NamedMember(const std::string& name) {
    const std::pair<const char*, std::shared_ptr<TVVTransmissionCombinedPacket_v2>*> members[] = {
        {"LiveDataPacket", &liveDataPacket_},
        {"QueuedLiveDataPacket", &queuedLiveDataPacket_},
        {"SettingsReadPacket", &settingsReadPacket_},
        {"FactorySettingsPacket", &factorySettingsPacket_},
        {"BootloaderInfoPacket", &bootloaderInfoPacket_},
        {"CalibrationAbortPacket", &calibrationAbortPacket_},
        {"AllSettingsWritePacket", &allSettingsWritePacket_},
    };
    for (const auto& [memberName, member] : members) {
        if (name == memberName) {
            return member;
        }
    }
    return nullptr;
}

void TVark_v2::BuildParameters() {
    TParamBuildContextV2 context;
    context.translator = &GetTranslator();
    // Lets the table builder find the request a parameter belongs to. GetRequest searches the main
    // queue's requests, so one from the second queue is not offered here.
    context.requestFor =
        [this](const TOwnRequestV2& request) -> std::shared_ptr<TVVTransmissionCombinedPacket> {
        return GetRequest(request);
    };
    TBuiltTableV2 built = BuildParamTableV2(GetRegistry(), context);
    for (TBuiltParamV2& entry : built.params) {
        // Taken before the move below, which leaves the entry's own pointer empty.
        TVirtualVarkInternalParam* object = entry.object.get();
        // The first object of a number wins: emplace does not replace it, and a later one with the
        // same number is neither kept nor indexed.
        if (params_.emplace(entry.number, std::move(entry.object)).second) {
            IndexParam(entry.number, object);
        }
    }
    counters_ = std::move(built.counters);
}

// The packets only hold their answer bytes; these subscriptions bring them into the parameters.
// The table row decides which handler a request gets, and a row with None gets none from here.
void TVark_v2::SubscribeAnswerHandlers() {
    using H = TAnswerHandlerV2;
    for (const TRequestSlot& slot : requests_) {
        TVirtualVarkEvent& succeeded = slot.packet->OnSucceeded;
        switch (slot.spec->handler) {
        case H::None:
            break;
        case H::OnLiveDataAnswer:
            succeeded.Add(this, &TVark_v2::OnLiveDataAnswer);
            break;
        case H::OnLiveDataQueuedAnswer:
            succeeded.Add(this, &TVark_v2::OnLiveDataQueuedAnswer);
            break;
        case H::OnCalibrationAbortAnswer:
            succeeded.Add(this, &TVark_v2::OnCalibrationAbortAnswer);
            break;
        case H::OnBootloaderInfoAnswer:
            succeeded.Add(this, &TVark_v2::OnBootloaderInfoAnswer);
            break;
        case H::OnSettingsAnswer:
            succeeded.Add(this, &TVark_v2::OnSettingsAnswer);
            break;
        case H::OnFactorySettingsAnswer:
            succeeded.Add(this, &TVark_v2::OnFactorySettingsAnswer);
            break;
        }
    }
}

// Both decoders read the same parameter and counter tables, one for the settings image and one for
// the live block. They find their targets through the two lookups, which return null for a number
// or index the model lacks.
void TVark_v2::BuildDecoders() {
    const auto numbered = [this](int number) { return GetHardParam(number); };
    const auto counter = [this](std::size_t index) -> TVirtualVarkHardParameter* {
        return index < counters_.size() ? counters_[index].get() : nullptr;
    };
    settingsDecoder_ = std::make_unique<TAnswerDecoderV2>(TAnswerV2::Settings, ParamTableV2(),
                                                          ParamCountersV2(), numbered, counter);
    liveDecoder_ = std::make_unique<TAnswerDecoderV2>(TAnswerV2::Live, ParamTableV2(), ParamCountersV2(),
                                                      numbered, counter);
    liveDecoders_.push_back(liveDecoder_.get());
    // An answer of the expected length must reach every byte the table reads.
    const auto fits = [](const TAnswerDecoderV2& decoder, const TVVTransmissionCombinedPacket_v2& packet) {
        return decoder.GetExtent() <= static_cast<std::size_t>(std::max(0, packet.GetAnswerPayloadLength()));
    };
    // Fails the construction instead of a later decode: with a table that reads 65 bytes, a
    // request that expects 64 is refused here.
    if (!fits(*settingsDecoder_, *settingsReadPacket_) || !fits(*liveDecoder_, *liveDataPacket_)) {
        throw Exception("Error! TVark_v2: the table reads past the answer its request expects");
    }
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v2::GetRequest(const TOwnRequestV2& request) const {
    for (const TRequestSlot& slot : requests_) {
        // The queue is part of the match, so a request of the second queue with the same id is
        // passed over.
        if (slot.spec->queue == TQueueV2::Main && slot.spec->id == request) {
            return slot.packet;
        }
    }
    return nullptr;
}

// Returns null both for a number outside the index and for a gap inside it, so callers have to
// test the result.
TVirtualVarkInternalParam* TVark_v2::GetParamObject(int number) const {
    if (number >= 0 && static_cast<std::size_t>(number) < paramsByNumber_.size()) {
        return paramsByNumber_[static_cast<std::size_t>(number)];
    }
    return nullptr;
}

TAVirtualVarkScalarParam* TVark_v2::GetScalarObject(int number) const {
    if (number >= 0 && static_cast<std::size_t>(number) < scalarsByNumber_.size()) {
        return scalarsByNumber_[static_cast<std::size_t>(number)];
    }
    return nullptr;
}

void TVark_v2::IndexParam(int number, TVirtualVarkInternalParam* object) {
    if (number < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(number);
    // The three lists always grow together, which is why one size check serves them all. Number
    // 161 on lists of 100 entries extends them to 162, with null in the gaps.
    if (index >= paramsByNumber_.size()) {
        paramsByNumber_.resize(index + 1, nullptr);
        scalarsByNumber_.resize(index + 1, nullptr);
        hardByNumber_.resize(index + 1, nullptr);
    }
    paramsByNumber_[index] = object;
    // The casts are done once here, so the lookups by number stay plain index reads. An object of
    // another type leaves null, and GetHardParam then answers as it does for an unknown number.
    scalarsByNumber_[index] = dynamic_cast<TAVirtualVarkScalarParam*>(object);
    hardByNumber_[index] = dynamic_cast<TVirtualVarkHardParameter*>(object);
}

TVirtualVarkHardParameter* TVark_v2::GetHardParam(int number) const {
    if (number >= 0 && static_cast<std::size_t>(number) < hardByNumber_.size()) {
        return hardByNumber_[static_cast<std::size_t>(number)];
    }
    return nullptr;
}

TVVPar_template4ByteParam* TVark_v2::GetCounter(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= counters_.size()) {
        return nullptr;
    }
    return counters_[static_cast<std::size_t>(index)].get();
}

TAKontrolerVark_v2* TVark_v2::GetControllerLogic() const {
    return logic_.get();
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v2::GetQueuedLiveDataPacket() const {
    return queuedLiveDataPacket_;
}

bool TVark_v2::IsConnected() {
    return TVirtualVarkBase::IsConnected();
}

void TVark_v2::AddOwnedParam(int number, std::shared_ptr<TVirtualVarkInternalParam> object) {
    // Read before the move, as IndexParam still needs the pointer afterwards. The null test below
    // comes before emplace, so an empty object never takes up a number.
    TVirtualVarkInternalParam* added = object.get();
    if (!object || !params_.emplace(number, std::move(object)).second) {
        throw Exception("Error! TVark_v2: parameter " + std::to_string(number) +
                        " is missing or exists already");
    }
    IndexParam(number, added);
}

void TVark_v2::AdoptControllerLogic(std::unique_ptr<TAKontrolerVark_v2> logic) {
    // The first logic stays. When one is already there, the one passed in is destroyed on return.
    if (!logic_) {
        logic_ = std::move(logic);
    }
}

void TVark_v2::Initialize(TInicjalizatorWersji* initialiser) {
    TVirtualVarkBase::Initialize(initialiser);
    // A later generation may have adopted its own logic before calling this. When no creator is
    // set either, the model runs without logic, which is why the other methods test the pointer.
    if (!logic_) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v2Creator()) {
            logic_ = create();
        }
    }
    GetRegistry().AttachAll(this);
    if (logic_) {
        logic_->AttachModel(this, initialiser);
        if (!IsConnected()) {
            logic_->ApplyIdentityRecord(OfflineIdentity());
        }
    }
}

void TVark_v2::ProcessQueues() {
    mainQueue_->Process();
    secondQueue_->Process();
}

void TVark_v2::Process() {
    // The queues go first, so that bytes stored by an answer in this pass are already there for
    // the parameter cycle, and the logic then runs on the result.
    ProcessQueues();
    GetRegistry().CycleAll(IsConnected());
    if (logic_) {
        logic_->Process();
    }
}

bool TVark_v2::IsAtRest() {
    // A connected model is never at rest, however quiet its queues are.
    return !IsConnected() && IsConnectionConsistent() && !mainQueue_->HasPendingPackets() &&
           !secondQueue_->HasPendingPackets() && GetRegistry().IsSettledFor(false) &&
           (!logic_ || logic_->IsAtRest());
}

void TVark_v2::RefreshAllParams() {
    TVirtualVarkBase::RefreshAllParams();
    if (logic_) {
        logic_->Process();
    }
}

TAVirtualVark::TFailed TVark_v2::Disconnect() {
    // Each queue is emptied while it still has its channel, so that the packet in flight
    // is aborted too: it fails and its parameters get their bytes back and unlock.
    secondQueue_->ClearAll();
    secondQueue_->SetSocket(nullptr);
    mainQueue_->ClearAll();
    mainQueue_->SetSocket(nullptr);
    if (logic_) {
        logic_->ClearFirmwareUpdateAvailable();
    }
    return TVirtualVarkBase::Disconnect();
}

bool TVark_v2::RequestLiveData() {
    // The live read gives way to anything on the main queue. A true result means only that the
    // read was offered to its queue; the values come later through OnLiveDataAnswer.
    if (mainQueue_->IsBusy() || (logic_ && logic_->IsFirmwareUpdateRunning()) || !IsConnected()) {
        return false;
    }
    // While the line is held, reads due every 100 ms would pile up on the channels and then
    // go out back to back, each answer older than the next: one waiting read is enough.
    if (secondQueue_->IsWaitingToGo(liveDataPacket_.get())) {
        return false;
    }
    liveDataPacket_->Enqueue();
    return true;
}

bool TVark_v2::PollLiveDataSync() {
    if (!logic_) {
        return false;
    }
    // Outside a firmware update nothing is sent and the call only reports the logic's flag. During
    // one, the wait steps the second queue alone, so neither the main queue nor the logic is run
    // from inside it.
    if (logic_->IsFirmwareUpdateRunning()) {
        // The queue keeps a packet that is already its last entry only once.
        for (int i = 0; i < 2; ++i) {
            liveDataPacket_->Enqueue();
        }
        (void)RunBlockingRequest(liveDataPacket_, ExpectedPayload(*liveDataPacket_), *secondQueue_, false);
    }
    return logic_->IsLiveDataUpdated();
}

void TVark_v2::OnBlockingRequestSucceeded() {
    // Any success ends the wait, but only a payload of the expected size counts as an answer. When
    // 64 bytes are expected and a success arrives with an empty payload, the wait ends as failed.
    waitEnded_ = true;
    if (waitingFor_ != nullptr && waitingFor_->GetAnswerPayload().size() == waitPayload_) {
        waitAnswered_ = true;
    }
}

void TVark_v2::OnBlockingRequestFailed() {
    // The answered mark keeps the false it got at the start of the wait. Retries do not come here,
    // since a packet fires this event only when it gives up or is refused or aborted.
    waitEnded_ = true;
}

void TVark_v2::OnBlockingRequestSent() {
    // Packets queued ahead of the request after the wait began went first: the request
    // still gets its own full bound from its first send.
    const std::shared_ptr<TVirtualVarkCommPort>& port = GetPort();
    if (port && waitingFor_ != nullptr && waitingFor_->GetTries() <= 1) {
        // The maximum means a send can only move the deadline later. With a deadline of 9000, a
        // send at 8000 and a bound with margin of 2500 move it to 10500, while a bound with margin
        // of 500 leaves it at 9000.
        waitDeadline_ =
            std::max(waitDeadline_, NowMs() + waitingFor_->GetLongestDuration(*port) + kWaitMargin);
    }
}

void TVark_v2::StepWhileWaiting(TVirtualVarkTransmissionQueue_v2& queue, bool wholeModel) {
    // The queues move bytes only while nothing waits in their list; this loop holds the GUI
    // thread and so the port's own timer, so it runs the port's step itself.
    if (TVirtualVarkCommPortSocket* channel = GetChannel()) {
        (void)channel->Poll();
    }
    // The whole step also runs the other queue, the parameter cycle and the logic; the narrow one
    // moves nothing but the queue being waited on.
    if (wholeModel) {
        Process();
    } else {
        queue.Process();
    }
}

// Sends the packet and stays in a loop until one of its events ends the wait or the deadline
// passes; the last outcome records which it was. The state of the wait sits in members that the
// event handlers write, so there is room for one wait at a time.
bool TVark_v2::RunBlockingRequest(const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& packet,
                                  std::size_t expectedPayload, TVirtualVarkTransmissionQueue_v2& queue,
                                  bool wholeModel) {
    // A read that sends nothing reports nothing: the packet's last answer is an old one.
    const std::shared_ptr<TVirtualVarkCommPort>& port = GetPort();
    if (!IsConnected() || !port || GetChannel() == nullptr) {
        lastWaitOutcome_ = TWaitOutcome::NoLink;
        return false;
    }
    if (queue.IsBlocked()) {
        lastWaitOutcome_ = TWaitOutcome::QueueBlocked;
        return false;
    }
    // Only an answer that this wait brought counts: a refusal, a failure after every try,
    // or the unsent success of a queue without a link all leave the parameters untouched.
    waitingFor_ = packet.get();
    waitPayload_ = expectedPayload;
    waitAnswered_ = false;
    waitEnded_ = false;
    // Subscribed before Enqueue, because a refusal fires the failed event during that call. The
    // loop below then finds the wait already over and is not entered.
    packet->OnSucceeded.Add(this, &TVark_v2::OnBlockingRequestSucceeded);
    packet->OnFailed.Add(this, &TVark_v2::OnBlockingRequestFailed);
    packet->OnSent.Add(this, &TVark_v2::OnBlockingRequestSent);
    // Takes the handlers off on every way out, exceptions included, so that later exchanges of the
    // same packet do not write into a finished wait.
    const TScopeGuard stopWaiting([this, &request = *packet] {
        request.OnSucceeded.Remove(this, &TVark_v2::OnBlockingRequestSucceeded);
        request.OnFailed.Remove(this, &TVark_v2::OnBlockingRequestFailed);
        request.OnSent.Remove(this, &TVark_v2::OnBlockingRequestSent);
        waitingFor_ = nullptr;
    });

    packet->Enqueue();
    // What waits or is in flight now, the request included, goes before the request ends.
    waitDeadline_ = NowMs() + queue.GetLongestWait(*port) + kWaitMargin;
    while (!waitEnded_) {
        // Giving up does not withdraw the packet. An answer that still arrives reaches the
        // decoding handlers as usual, though this call has returned false.
        if (NowMs() > waitDeadline_) {
            lastWaitOutcome_ = TWaitOutcome::TimedOut;
            return false;
        }
        StepWhileWaiting(queue, wholeModel);
        // Sleep only while nothing is due: a retry that waits in the list goes out at the
        // next step.
        if (!waitEnded_ && !queue.CanDispatch()) {
            // One past the deadline, because the test above needs a time greater than it: with a
            // deadline of 5000, waking at 5001 ends the wait, while waking at 5000 would go round
            // once more.
            port->WaitForActivity(waitDeadline_ + 1);
        }
    }
    lastWaitOutcome_ = waitAnswered_ ? TWaitOutcome::Answered : TWaitOutcome::Failed;
    return waitAnswered_;
}

bool TVark_v2::ReadSettings() {
    const bool answered =
        RunBlockingRequest(settingsReadPacket_, ExpectedPayload(*settingsReadPacket_), *mainQueue_, true);
    // Converts what the answer stored.
    Process();
    return answered;
}

bool TVark_v2::RestoreFactorySettings() {
    // In update-only mode the request is not sent at all, and the last wait outcome keeps its
    // earlier value.
    if (logic_ && logic_->IsUpdateOnlyMode()) {
        return false;
    }
    return RunBlockingRequest(factorySettingsPacket_, ExpectedPayload(*factorySettingsPacket_), *mainQueue_,
                              true);
}

bool TVark_v2::LoadParams(TSerializacjaDanych& in) {
    const bool loaded = TVirtualVarkBase::LoadParams(in);
    // A load that failed changed nothing, so there is nothing to send.
    if (loaded && logic_ && IsConnected()) {
        logic_->SendSettings();
    }
    return loaded;
}

// The factory reset and the calibration abort are answered with a settings image as well, so both
// take the same way into the parameters as a settings read.
void TVark_v2::OnFactorySettingsAnswer() {
    (void)DecodeSettingsImage(factorySettingsPacket_->GetAnswerPayload());
}

void TVark_v2::OnSettingsAnswer() {
    (void)DecodeSettingsImage(settingsReadPacket_->GetAnswerPayload());
}

void TVark_v2::OnCalibrationAbortAnswer() {
    (void)DecodeSettingsImage(calibrationAbortPacket_->GetAnswerPayload());
}

void TVark_v2::OnLiveDataAnswer() {
    DecodeLiveData(liveDataPacket_->GetAnswerPayload());
}

void TVark_v2::OnLiveDataQueuedAnswer() {
    DecodeLiveData(queuedLiveDataPacket_->GetAnswerPayload());
}

bool TVark_v2::DecodeSettingsImage(const TBytes& payload) {
    // A short image is not taken at all: half an image would mix two states of the controller.
    const auto expected =
        static_cast<std::size_t>(std::max(0, settingsReadPacket_->GetAnswerPayloadLength()));
    // The length of the settings read is the measure for all three requests. If it is 200, a
    // payload of 199 bytes changes nothing and one of 210 is taken.
    if (payload.size() < expected) {
        return false;
    }
    for (const TImageSectionV2& section : SettingsImageSectionsV2()) {
        const auto index = static_cast<std::size_t>(section.id);
        // A section whose id lies beyond the offset list is skipped.
        if (index < sectionOffsets_.size()) {
            sectionOffsets_[index] = section.start;
        }
    }
    // The raw image is kept beside the decoded values; both come from the same payload, after the
    // length check.
    heldImage_->Store(payload);
    return settingsDecoder_->Store(payload);
}

void TVark_v2::DecodeLiveData(const TBytes& payload) {
    const auto expected = static_cast<std::size_t>(std::max(0, liveDataPacket_->GetAnswerPayloadLength()));
    // Both live requests are measured against the length of the direct one. A shorter block is
    // dropped whole, and the parameters keep their previous bytes.
    if (payload.size() < expected) {
        return;
    }
    (void)liveDecoder_->Store(payload);
}

void TVark_v2::NarrowLiveDecoding(const std::vector<int>& numbers) {
    // A model with a port talks to a controller: every live value it holds must stay what the
    // controller last said, so it always decodes the whole block.
    if (GetPort() != nullptr) {
        return;
    }
    std::vector<const TVirtualVarkHardParameter*> targets;
    for (const int number : numbers) {
        // Numbers without a hard parameter are left out of the list.
        if (const TVirtualVarkHardParameter* target = GetHardParam(number)) {
            targets.push_back(target);
        }
    }
    for (TAnswerDecoderV2* decoder : liveDecoders_) {
        decoder->Narrow(targets);
    }
}

void TVark_v2::OnBootloaderInfoAnswer() {
    const TBytes payload = bootloaderInfoPacket_->GetAnswerPayload();
    // The length must match exactly here, unlike the two decoders above, which also accept a
    // longer payload.
    if (payload.size() != kBootloaderInfoLength) {
        return;
    }
    for (const TBootloaderInfoByteV2& byte : BootloaderInfoLayoutV2()) {
        if (TVirtualVarkHardParameter* parameter = GetHardParam(byte.number)) {
            // The layout names both positions, so a parameter's bytes may lie in the payload in
            // another order than its own. A layout position past the payload raises
            // std::out_of_range through at().
            parameter->SetByte(static_cast<unsigned>(byte.ownByte),
                               payload.at(static_cast<std::size_t>(byte.payloadByte)));
        }
    }
}

void TVark_v2::SetLanguageFile(const std::string& fileName) {
    TVirtualVarkBase::SetLanguageFile(fileName);
}

void TVark_v2::ApplyLanguageTexts() {
    const std::string word = Translate("ParCustom1");
    // A missing parameter or one of another type gives null and is left alone. With the translated
    // word "Own", option 1 reads "KUV-F Own".
    if (auto* reducer = dynamic_cast<TVirtualVarkParamWithString*>(GetParamObject(161))) {
        reducer->SetOptionText(1, "KUV-F " + word);
    }
    if (auto* gas = dynamic_cast<TVirtualVarkParamWithString*>(GetParamObject(162))) {
        gas->SetOptionText(1, "KUV-G " + word);
    }
}

void TVark_v2::SaveSettings(TSerializacjaDanych& out) {
    // Saving without logic raises an exception, whereas LoadSettings just returns false in the
    // same state.
    if (!logic_) {
        throw Exception("error! TVark_v2@SaveSettings(): no controller logic");
    }
    logic_->SaveSettings(out);
}

bool TVark_v2::LoadSettings(TSerializacjaDanych& in) {
    if (!logic_) {
        return false;
    }
    std::int32_t fileVersion = 0;
    THardwareIdentityRecord identity;
    // The logic reports success as 0. The file version and identity it fills in are dropped when
    // this call returns.
    return logic_->LoadSettings(in, fileVersion, identity) == 0;
}

void TVark_v2::SaveDemoData(TSerializacjaDanych& out) {
    out.WriteShortString(kDemoHeader, kDemoHeaderWidth);
    std::vector<TVirtualVarkInternalParam*> carried;
    // The parameters carried by the live data request decide what a demo file contains.
    for (TVirtualVarkHardParameter* parameter : liveDataPacket_->GetParams()) {
        carried.push_back(parameter);
    }
    SaveParamList(out, carried);
}

bool TVark_v2::LoadDemoData(TSerializacjaDanych& in) {
    // Has to read with the same width as SaveDemoData writes, or the parameter list would start at
    // the wrong place.
    if (in.ReadShortString(kDemoHeaderWidth) != kDemoHeader) {
        return false;
    }
    // Goes through LoadParams, so a connected model with logic also sends its settings after a
    // successful load.
    return LoadParams(in);
}
