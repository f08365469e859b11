/*
 * Builds one request from an ordered list of constant and parameter entries and packs it into
 * payload bytes on demand. The assigning and adding calls append an entry and advance the byte and
 * bit counts; GetPayload sizes its output from those counts, lets the parameters encode, then
 * walks the same entries. Counting and packing must therefore group bits in the same way. Enqueue
 * offers the packet to its queue, and the failed and succeeded events set the outcome that
 * HasSucceeded reports.
 */
#include "TVVTransmissionCombinedPacket.h"

#include "Exception.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue.h"

#include <algorithm>

namespace {
// Stands in for whatever the parameter raised, so a caller sees one exception type that names the
// building call.
[[noreturn]] void ThrowBuildError(const char* operation) {
    throw Exception(std::string("Error! TVVTransmissionCombinedPacket@") + operation + "()");
}

// Index check of a parameter entry: the parameter raises for an index outside its row.
void CheckIndex(const TVirtualVarkHardParameter& parameter, std::int32_t index, bool bit) {
    // Tested before the cast, which would turn -1 into 4294967295.
    if (index < 0) {
        throw std::out_of_range("negative index");
    }
    const auto i = static_cast<unsigned>(index);
    (void)(bit ? parameter.GetBit(i) : parameter.GetByte(i));
}
} // namespace

TVVTransmissionCombinedPacket::TVVTransmissionCombinedPacket(TVirtualVarkTransmissionQueue* queue,
                                                             std::uint32_t priority)
    : priority_(priority), queue_(queue) {
    // First subscribers: the flag is right before any parameter hears of the outcome.
    OnFailed.Add(this, &TVVTransmissionCombinedPacket::MarkFailed);
    OnSucceeded.Add(this, &TVVTransmissionCombinedPacket::MarkSucceeded);
}

TVVTransmissionCombinedPacket::~TVVTransmissionCombinedPacket() = default;

void TVVTransmissionCombinedPacket::Enqueue() {
    if (queue_ == nullptr) {
        // Nothing can ever send it: its parameters must not wait for an outcome for ever.
        OnFailed.Fire();
        return;
    }
    (void)OfferTo(*queue_, priority_);
}

void TVVTransmissionCombinedPacket::Send(TVirtualVarkCommPortSocket* /*channel*/) {}

void TVVTransmissionCombinedPacket::Complete(TVirtualVarkCommPortSocket* /*channel*/) {}

bool TVVTransmissionCombinedPacket::HasSucceeded() const {
    return succeeded_;
}

void TVVTransmissionCombinedPacket::SetQueue(TVirtualVarkTransmissionQueue* queue) {
    queue_ = queue;
}

void TVVTransmissionCombinedPacket::Append(TEntryKind kind, std::uint8_t constant,
                                           TVirtualVarkHardParameter* parameter, std::int32_t index) {
    entries_.push_back(TEntry{kind, constant, parameter, index});
}

void TVVTransmissionCombinedPacket::AddDistinct(TVirtualVarkHardParameter* parameter) {
    // One parameter may fill many entries but is listed once; the linear search keeps the order of
    // first appearance.
    if (std::find(params_.begin(), params_.end(), parameter) == params_.end()) {
        params_.push_back(parameter);
    }
}

void TVVTransmissionCombinedPacket::AssignAllBytes(TVirtualVarkHardParameter* parameter) {
    if (parameter == nullptr) {
        return;
    }
    try {
        const unsigned count = parameter->GetByteCount();
        for (unsigned i = 0; i < count; ++i) {
            const auto index = static_cast<std::int32_t>(i);
            Append(TEntryKind::ParamByte, 0, parameter, index);
            CheckIndex(*parameter, index, false);
            CountEntry(true);
        }
    } catch (const std::exception&) {
        ThrowBuildError("AssignAllBytes");
    }
    AddDistinct(parameter);
}

void TVVTransmissionCombinedPacket::AssignByte(TVirtualVarkHardParameter* parameter, std::int32_t index) {
    if (parameter == nullptr) {
        return;
    }
    Append(TEntryKind::ParamByte, 0, parameter, index);
    try {
        CheckIndex(*parameter, index, false);
        CountEntry(true);
    } catch (const std::exception&) {
        ThrowBuildError("AssignByte");
    }
    AddDistinct(parameter);
}

void TVVTransmissionCombinedPacket::AssignBit(TVirtualVarkHardParameter* parameter, std::int32_t index) {
    if (parameter == nullptr) {
        return;
    }
    Append(TEntryKind::ParamBit, 0, parameter, index);
    try {
        CheckIndex(*parameter, index, true);
        CountEntry(false);
    } catch (const std::exception&) {
        ThrowBuildError("AssignBit");
    }
    AddDistinct(parameter);
}

void TVVTransmissionCombinedPacket::AddConstByte(std::uint8_t value) {
    Append(TEntryKind::ConstByte, value, nullptr, 0);
    CountEntry(true);
}

void TVVTransmissionCombinedPacket::AddConstBit(bool value) {
    Append(TEntryKind::ConstBit, value ? 1 : 0, nullptr, 0);
    CountEntry(false);
}

void TVVTransmissionCombinedPacket::FinishRequest() {
    // The marker is not counted, because it produces no payload byte.
    Append(TEntryKind::End, 0, nullptr, 0);
    finished_ = true;
}

void TVVTransmissionCombinedPacket::RemoveLastEntry() {
    if (!entries_.empty()) {
        entries_.pop_back();
    }
    // Cleared even when the list was already empty, so the request needs FinishRequest again.
    finished_ = false;
}

void TVVTransmissionCombinedPacket::ClearEntries() {
    // Entries, parameter list and counts have to go together, since GetPayload reserves its room
    // from the counts. Queue, priority and last outcome stay.
    entries_.clear();
    params_.clear();
    wholeBytes_ = 0;
    openBits_ = 0;
    finished_ = false;
}

std::vector<TVirtualVarkHardParameter*> TVVTransmissionCombinedPacket::GetParams() const {
    return params_;
}

std::int32_t TVVTransmissionCombinedPacket::GetByteCount() const {
    return wholeBytes_ + (openBits_ > 0 ? 1 : 0);
}

// Mirrors the packing in GetPayload. Three bits, a byte and nine bits count as follows: the byte
// closes the three bits (1) and adds itself (2), eight of the nine bits make another (3) and one
// stays open, so GetByteCount gives 4.
void TVVTransmissionCombinedPacket::CountEntry(bool wholeByte) {
    if (wholeByte) {
        if (openBits_ > 0) {
            ++wholeBytes_;
            openBits_ = 0;
        }
        ++wholeBytes_;
        return;
    }
    if (++openBits_ == 8) {
        ++wholeBytes_;
        openBits_ = 0;
    }
}

void TVVTransmissionCombinedPacket::GetPayload(TBytes& out) {
    const std::size_t start = out.size();
    // Only the entries' own bytes: a subclass that counts bytes of its own writes them itself.
    out.resize(start + static_cast<std::size_t>(TVVTransmissionCombinedPacket::GetByteCount()), 0);

    // A separate pass before any byte is read, so that the walk below sees every named parameter
    // already encoded. A parameter with several entries is asked once per entry.
    for (const TEntry& entry : entries_) {
        if (entry.kind == TEntryKind::ParamByte || entry.kind == TEntryKind::ParamBit) {
            entry.parameter->EncodeValues();
        }
    }

    unsigned accumulator = 0;
    int bits = 0;
    std::size_t position = start;
    const auto put = [&](unsigned value) {
        // The counts reserve a byte for every byte the walk can produce; the guard only
        // matters after RemoveLastEntry took off something other than the end marker.
        if (position < out.size()) {
            out[position] = static_cast<std::uint8_t>(value);
        }
        // Advances even when nothing was stored, so surplus bytes are dropped and never overwrite
        // earlier ones.
        ++position;
        accumulator = 0;
        bits = 0;
    };
    // A run of bits shorter than eight fills the byte that the counts reserved for it,
    // first bit in bit 7, just as a full run would have placed it.
    const auto flushOpenBits = [&] {
        if (bits > 0) {
            // Open bits 1, 0, 1 have gathered as 5; shifted left by 5 they become 160, with the
            // first bit in bit 7 and zeros below.
            put(accumulator << (8 - bits));
        }
    };

    for (const TEntry& entry : entries_) {
        switch (entry.kind) {
        case TEntryKind::ConstByte:
            // A whole byte starts on a byte boundary, so bits still open are written out first, as
            // CountEntry assumed.
            flushOpenBits();
            put(entry.constant);
            break;
        case TEntryKind::ParamByte:
            flushOpenBits();
            put(entry.parameter->GetByte(static_cast<unsigned>(entry.index)));
            break;
        case TEntryKind::ConstBit:
        case TEntryKind::ParamBit: {
            const unsigned bit = entry.kind == TEntryKind::ConstBit
                                     ? entry.constant
                                     : entry.parameter->GetBit(static_cast<unsigned>(entry.index));
            // Each new bit pushes the earlier ones up, so after eight the first sits in bit 7. Any
            // nonzero bit value counts as 1.
            accumulator = ((accumulator << 1) | (bit >= 1 ? 1U : 0U)) & 0xFFU;
            if (++bits == 8) {
                put(accumulator);
            }
            break;
        }
        // Writes nothing and leaves only the switch, not the loop: entries after a marker would
        // still be packed.
        case TEntryKind::End:
            break;
        }
    }
    // Bits at the very end have no following byte entry to flush them.
    flushOpenBits();
}
