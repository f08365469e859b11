#include "TVirtualVarkHardParameter.h"

#include "TSerializacjaDanych.h"
#include "TVVTransmissionCombinedPacket.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
bool IsSingleBit(std::uint8_t mask) {
    return mask != 0 && (mask & (mask - 1)) == 0;
}

void CheckIndex(unsigned index, std::size_t size, const char* operation) {
    if (index >= size) {
        throw std::out_of_range(std::string("TVirtualVarkHardParameter::") + operation + ": index " +
                                std::to_string(index) + " outside a row of " + std::to_string(size));
    }
}

// Moves forward over one block of a record body. A negative count stands for a corrupt
// body: it is taken as empty, since going back could make a reader loop for ever. A block
// that claims more than is left ends at the end of the stream.
void SkipBlock(TSerializacjaDanych& stream, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    const int left = std::max(0, stream.GetSize() - stream.GetPosition());
    stream.Skip(std::min(count, left));
}
} // namespace

TVirtualVarkHardParameter::TVirtualVarkHardParameter(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : packet_(std::move(packet)) {
    Subscribe();
}

TVirtualVarkHardParameter::~TVirtualVarkHardParameter() {
    // The packet may live on (other parameters and the queue share it): no event of it may
    // reach this object afterwards.
    Unsubscribe();
}

void TVirtualVarkHardParameter::Subscribe() {
    if (packet_) {
        packet_->OnFailed.Add(this, &TVirtualVarkHardParameter::OnPacketFailed);
        packet_->OnSucceeded.Add(this, &TVirtualVarkHardParameter::ClearPending);
    }
}

void TVirtualVarkHardParameter::Unsubscribe() {
    if (packet_) {
        packet_->OnFailed.Remove(this, &TVirtualVarkHardParameter::OnPacketFailed);
        packet_->OnSucceeded.Remove(this, &TVirtualVarkHardParameter::ClearPending);
    }
}

void TVirtualVarkHardParameter::BeginCycle() {}

void TVirtualVarkHardParameter::AttachController(TAVirtualVark* controller) {
    controller_ = controller;
    SetBytesChanged(true);
}

std::string TVirtualVarkHardParameter::GetClassName() const {
    return "TVirtualVarkHardParameter";
}

void TVirtualVarkHardParameter::SetPacket(std::shared_ptr<TVVTransmissionCombinedPacket> packet) {
    Unsubscribe();
    packet_ = std::move(packet);
    Subscribe();
}

TVVTransmissionCombinedPacket* TVirtualVarkHardParameter::GetPacket() const {
    return packet_.get();
}

void TVirtualVarkHardParameter::RequestTransfer() {
    if (packet_) {
        transferPending_ = true;
        // A refusal or an acknowledging queue ends the pending state inside this call.
        packet_->Enqueue();
    } else {
        ClearPending();
    }
    SetBytesChanged(true);
}

bool TVirtualVarkHardParameter::IsTransferPending() const {
    return transferPending_;
}

void TVirtualVarkHardParameter::SetLockDuringWrite(bool value) {
    lockDuringWrite_ = value;
}

void TVirtualVarkHardParameter::Unlock() {
    locked_ = false;
}

void TVirtualVarkHardParameter::BeginWrite() {
    if (!writePending_) {
        savedBytes_ = bytes_;
        savedBits_ = bits_;
    }
    writePending_ = true;
    // Only a local write has values of ours to put into the rows.
    reEncode_ = true;
    if (lockDuringWrite_) {
        locked_ = true;
    }
}

void TVirtualVarkHardParameter::ClearPending() {
    writePending_ = false;
    locked_ = false;
    transferPending_ = false;
}

void TVirtualVarkHardParameter::OnPacketFailed() {
    if (writePending_) {
        // The rows never change size, so the copy fits them exactly.
        bytes_ = savedBytes_;
        bits_ = savedBits_;
        SetBytesChanged(true);
    }
    ClearPending();
}

void TVirtualVarkHardParameter::SetByte(unsigned index, std::uint8_t value) {
    if (locked_) {
        return;
    }
    CheckIndex(index, bytes_.size(), "SetByte");
    if (bytes_[index] == value) {
        return;
    }
    // The controller's byte goes back exactly as it came: no re-encoding is armed.
    bytes_[index] = value;
    SetBytesChanged(true);
}

std::uint8_t TVirtualVarkHardParameter::TestBit(std::uint8_t source, std::uint8_t mask) {
    return IsSingleBit(mask) && (source & mask) != 0 ? 1 : 0;
}

void TVirtualVarkHardParameter::SetBitFromByte(unsigned index, std::uint8_t source, std::uint8_t mask) {
    if (locked_) {
        return;
    }
    CheckIndex(index, bits_.size(), "SetBitFromByte");
    const std::uint8_t bit = TestBit(source, mask);
    if (bits_[index] == bit) {
        return;
    }
    bits_[index] = bit;
    SetBytesChanged(true);
}

void TVirtualVarkHardParameter::SetBit(unsigned index, std::uint8_t value) {
    SetBitFromByte(index, value, 1);
}

std::uint8_t TVirtualVarkHardParameter::GetByte(unsigned index) const {
    CheckIndex(index, bytes_.size(), "GetByte");
    return bytes_[index];
}

std::uint8_t TVirtualVarkHardParameter::GetBit(unsigned index) const {
    CheckIndex(index, bits_.size(), "GetBit");
    return bits_[index];
}

void TVirtualVarkHardParameter::ApplyBitToByte(unsigned index, std::uint8_t& target,
                                               std::uint8_t mask) const {
    if (!IsSingleBit(mask)) {
        return;
    }
    CheckIndex(index, bits_.size(), "ApplyBitToByte");
    if (bits_[index] == 1) {
        target = static_cast<std::uint8_t>(target | mask);
    } else {
        target = static_cast<std::uint8_t>(target & ~mask);
    }
}

unsigned TVirtualVarkHardParameter::GetByteCount() const {
    return static_cast<unsigned>(bytes_.size());
}

unsigned TVirtualVarkHardParameter::GetBitCount() const {
    return static_cast<unsigned>(bits_.size());
}

std::uint32_t TVirtualVarkHardParameter::GetFirstByte() const {
    CheckIndex(0, bytes_.size(), "GetFirstByte");
    return bytes_[0];
}

void TVirtualVarkHardParameter::SetRowSizes(unsigned byteCount, unsigned bitCount) {
    bytes_.assign(byteCount, 0);
    bits_.assign(bitCount, 0);
}

void TVirtualVarkHardParameter::SaveToStream(TSerializacjaDanych& stream) const {
    stream.WriteInt32(static_cast<std::int32_t>(bits_.size()));
    stream.WriteInt32(static_cast<std::int32_t>(bytes_.size()));
    stream.WriteBuffer(bits_.data(), static_cast<int>(bits_.size()));
    stream.WriteBuffer(bytes_.data(), static_cast<int>(bytes_.size()));
}

void TVirtualVarkHardParameter::LoadFromStream(TSerializacjaDanych& stream) {
    const std::int32_t bitCount = stream.ReadInt32();
    const std::int32_t byteCount = stream.ReadInt32();
    if (bitCount != static_cast<std::int32_t>(bits_.size()) ||
        byteCount != static_cast<std::int32_t>(bytes_.size())) {
        SkipBlock(stream, bitCount);
        SkipBlock(stream, byteCount);
        return;
    }
    // Read aside first: a body cut short raises the stream's read error and leaves the
    // rows as they were.
    std::vector<std::uint8_t> bits(bits_.size());
    std::vector<std::uint8_t> bytes(bytes_.size());
    stream.ReadBuffer(bits.data(), bitCount);
    stream.ReadBuffer(bytes.data(), byteCount);
    // A bit entry is 0 or 1 everywhere else; a file may hold anything.
    for (std::uint8_t& bit : bits) {
        bit = bit != 0 ? 1 : 0;
    }
    bits_ = std::move(bits);
    bytes_ = std::move(bytes);
    SetBytesChanged(true);
    // The loaded rows replace any write still pending: its failure must not bring back the
    // rows from before the load, and its values must not be encoded over the loaded bytes.
    if (writePending_) {
        writePending_ = false;
        savedBytes_ = bytes_;
        savedBits_ = bits_;
    }
    reEncode_ = false;
}

void TVirtualVarkHardParameter::SkipInStream(TSerializacjaDanych& stream) {
    const std::int32_t bitCount = stream.ReadInt32();
    const std::int32_t byteCount = stream.ReadInt32();
    SkipBlock(stream, bitCount);
    SkipBlock(stream, byteCount);
}
