#include "TVirtualVarkBase.h"

#include "TAVirtualVark2DParam.h"
#include "TAVirtualVarkCommandHandler.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TSerializacjaDanych.h"
#include "TVirtVarkLangTranslator.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkTransmissionQueue.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace {
// A record of a number this model has, read ahead of loading it.
struct TRecordToLoad {
    TVirtualVarkInternalParam* object = nullptr;
    std::vector<std::uint8_t> body;
};

enum class TBodyCheck { Load, PassOver, Corrupt };

// A parameter body is int32 bit count, int32 byte count, then that many bytes. A record that
// is too short to hold the counts at all was written by another kind of object (a command's
// record is empty) and is passed over; a body with negative counts, or one that holds fewer
// bytes than its counts claim, cannot have been written by any parameter and is corrupt.
TBodyCheck CheckParameterBody(const std::vector<std::uint8_t>& body, std::int32_t declaredLength) {
    constexpr std::int64_t kCountsSize = 8;
    if (declaredLength < kCountsSize) {
        return TBodyCheck::PassOver;
    }
    if (static_cast<std::int64_t>(body.size()) < kCountsSize) {
        return TBodyCheck::Corrupt; // the stream ended inside the counts
    }
    TSerializacjaDanych counts;
    counts.WriteBuffer(body.data(), static_cast<int>(kCountsSize));
    counts.SetPosition(0);
    const std::int32_t bitCount = counts.ReadInt32();
    const std::int32_t byteCount = counts.ReadInt32();
    if (bitCount < 0 || byteCount < 0) {
        return TBodyCheck::Corrupt;
    }
    if (kCountsSize + bitCount + byteCount > static_cast<std::int64_t>(body.size())) {
        return TBodyCheck::Corrupt;
    }
    return TBodyCheck::Load;
}

// The object of a lookup as the asked interface: a cross-cast, since the registry stores the
// objects through their parameter base and the interfaces are other bases of them.
template <class TInterface> bool AsInterface(TVirtualVarkInternalParam* object, TInterface*& out) {
    out = dynamic_cast<TInterface*>(object);
    return out != nullptr;
}
} // namespace

TVirtualVarkBase::TVirtualVarkBase(std::shared_ptr<TVirtualVarkCommPort> port,
                                   const std::string& languageFile)
    : port_(std::move(port)) {
    if (port_) {
        channel_ = port_->CreateSocket();
        channel_->SetGapAfterError(kGapAfterErrorMs);
    }
    registry_ = std::make_unique<TVirtVarkParamBucket>(kRegistryCapacity);
    queue_ = std::make_unique<TVirtualVarkTransmissionQueue>();
    queue_->SetSocket(channel_.get());
    translator_ = std::make_unique<TVirtVarkLangTranslator>(languageFile);
}

void TVirtualVarkBase::ReplaceQueue(std::unique_ptr<TVirtualVarkTransmissionQueue> queue) {
    if (!queue) {
        throw std::invalid_argument("TVirtualVarkBase::ReplaceQueue: no queue");
    }
    queue_ = std::move(queue);
    queue_->SetSocket(channel_.get());
}

TVirtualVarkBase::~TVirtualVarkBase() {
    // The queue refers to the channel: it goes first. The channel then leaves the port while
    // our share still keeps the port alive.
    queue_.reset();
    channel_.reset();
}

TAVirtualVark::TFailed TVirtualVarkBase::Connect() {
    connected_ = port_ != nullptr;
    const TFailed failed = !connected_;
    return failed;
}

bool TVirtualVarkBase::IsConnected() {
    return port_ ? port_->IsOpen() : connected_;
}

TAVirtualVark::TFailed TVirtualVarkBase::Disconnect() {
    if (port_) {
        (void)port_->Close();
    }
    if (!connected_) {
        return true;
    }
    connected_ = false;
    // Emptied while the channel is still attached, so that the packet in flight is aborted
    // too: it fails, its parameters get their bytes back and unlock, a command ends. Only
    // then does the queue lose its channel (it would otherwise forget that packet unended).
    queue_->ClearAll();
    queue_->SetSocket(nullptr);
    if (!port_) {
        return false;
    }
    const bool closed = port_->Close();
    const TFailed failed = !closed;
    return failed;
}

void TVirtualVarkBase::ReleasePort() {
    queue_->ClearAll();
    queue_->SetSocket(nullptr);
    channel_.reset();
    port_.reset();
}

bool TVirtualVarkBase::IsBusy() {
    return queue_->IsBusy();
}

void TVirtualVarkBase::RefreshAllParams() {
    registry_->BeginCycleAll();
    registry_->AttachAll(this);
    registry_->ConvertAll();
}

void TVirtualVarkBase::Process() {
    registry_->BeginCycleAll();
    registry_->ConvertAll();
    queue_->Process();
}

TVirtualVarkInternalParam* TVirtualVarkBase::Find(int number) {
    TVirtualVarkInternalParam* object = nullptr;
    if (number < 0) {
        return nullptr;
    }
    (void)registry_->FindParam(static_cast<std::uint32_t>(number), object);
    return object;
}

bool TVirtualVarkBase::GetParamHandler(int number, TAVirtualVarkParamHandler*& handler) {
    return AsInterface(Find(number), handler);
}

bool TVirtualVarkBase::GetScalarParam(int number, TAVirtualVarkScalarParam*& param) {
    return AsInterface(Find(number), param);
}

bool TVirtualVarkBase::GetCommandHandler(int number, TAVirtualVarkCommandHandler*& command) {
    return AsInterface(Find(number), command);
}

bool TVirtualVarkBase::Get2DParam(int number, TAVirtualVark2DParam*& param) {
    return AsInterface(Find(number), param);
}

bool TVirtualVarkBase::GetParamWithString(int number, TAVirtualVarkParamWithString*& param) {
    return AsInterface(Find(number), param);
}

bool TVirtualVarkBase::HasParam(int number) {
    return Find(number) != nullptr;
}

bool TVirtualVarkBase::GetParamInfo(int number, TAVirtualVarkParamHandler*& handler, EParamBucketInfo& state,
                                    std::string& name, bool& requested) {
    TVirtualVarkInternalParam* object = nullptr;
    // A negative number lies beyond the capacity like any other unknown number.
    const std::uint32_t index = number < 0 ? kRegistryCapacity : static_cast<std::uint32_t>(number);
    registry_->GetEntry(index, object, state, name, requested);
    return AsInterface(object, handler);
}

bool TVirtualVarkBase::IsConnectionConsistent() {
    if (!port_) {
        return true;
    }
    return port_->IsOpen() == connected_;
}

std::string TVirtualVarkBase::Translate(const std::string& key) {
    return translator_->Translate(key);
}

void TVirtualVarkBase::Initialize(TInicjalizatorWersji* /*initialiser*/) {
    initialised_ = true;
    SetLanguageFile(GetLanguageFile());
}

void TVirtualVarkBase::SetLanguageFile(const std::string& fileName) {
    translator_->SetFile(fileName);
    for (TVirtualVarkInternalParam* object : registry_->GetAllParams()) {
        if (auto* texts = dynamic_cast<TVirtualVarkParamWithString*>(object)) {
            texts->Retranslate();
        }
    }
    // A window refreshed by the event must find every text of the new language.
    ApplyLanguageTexts();
    OnLanguageChanged.Fire();
}

void TVirtualVarkBase::ApplyLanguageTexts() {}

std::string TVirtualVarkBase::GetLanguageFile() {
    return translator_->GetFile();
}

bool TVirtualVarkBase::ReadSettings() {
    return false;
}

bool TVirtualVarkBase::RequestLiveData() {
    return false;
}

bool TVirtualVarkBase::RestoreFactorySettings() {
    return false;
}

void TVirtualVarkBase::WriteRecord(TSerializacjaDanych& out, const TVirtualVarkInternalParam& object) {
    TSerializacjaDanych body;
    object.SaveToStream(body);
    out.WriteInt32(object.GetNumber());
    out.WriteInt32(body.GetSize());
    out.Append(body);
}

void TVirtualVarkBase::SaveAllParams(TSerializacjaDanych& out) {
    const std::uint32_t highest = registry_->GetMaxNumber();
    for (std::uint32_t number = 0; number <= highest; ++number) {
        TVirtualVarkInternalParam* object = nullptr;
        if (registry_->FindParam(number, object)) {
            WriteRecord(out, *object);
        }
    }
}

void TVirtualVarkBase::SaveParamsByNumber(TSerializacjaDanych& out, const std::vector<int>& numbers) {
    for (const int number : numbers) {
        if (TVirtualVarkInternalParam* object = Find(number)) {
            WriteRecord(out, *object);
        }
    }
}

void TVirtualVarkBase::SaveParamList(TSerializacjaDanych& out,
                                     const std::vector<TVirtualVarkInternalParam*>& objects) {
    for (const TVirtualVarkInternalParam* object : objects) {
        if (object != nullptr) {
            WriteRecord(out, *object);
        }
    }
}

bool TVirtualVarkBase::LoadParams(TSerializacjaDanych& in) {
    // Every record is read and checked before the first is loaded, so a corrupt file leaves
    // the model's values as they were.
    const int start = in.GetPosition();
    std::vector<TRecordToLoad> records;
    while (in.GetRemaining() > 0) {
        const std::int32_t number = in.ReadInt32();
        const std::int32_t length = in.ReadInt32();
        if (length < 0) {
            // Going back by it could read the same records for ever.
            in.SetPosition(static_cast<std::uint32_t>(start));
            return false;
        }
        const std::int32_t present = std::min(length, in.GetRemaining());
        TVirtualVarkInternalParam* object = Find(number);
        if (object == nullptr) {
            in.Skip(present);
            continue;
        }
        TRecordToLoad record{object, std::vector<std::uint8_t>(static_cast<std::size_t>(present))};
        in.ReadBuffer(record.body.data(), present);
        if (dynamic_cast<TVirtualVarkHardParameter*>(object) != nullptr) {
            switch (CheckParameterBody(record.body, length)) {
            case TBodyCheck::Load:
                break;
            case TBodyCheck::PassOver:
                continue;
            case TBodyCheck::Corrupt:
                in.SetPosition(static_cast<std::uint32_t>(start));
                return false;
            }
        }
        records.push_back(std::move(record));
    }
    // Each object reads from its own body only: it can neither run into the next record nor
    // leave the stream in the middle of this one.
    for (const TRecordToLoad& record : records) {
        TSerializacjaDanych body;
        body.WriteBuffer(record.body.data(), static_cast<int>(record.body.size()));
        body.SetPosition(0);
        record.object->LoadFromStream(body);
    }
    return true;
}
