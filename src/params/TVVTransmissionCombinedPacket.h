#pragma once

#include "Bytes.h"
#include "TVirtualVarkTransmissionPacket.h"

#include <cstdint>
#include <vector>

class TVirtualVarkHardParameter;
class TVirtualVarkTransmissionQueue;

/// One controller request described as a list of entries: constant bytes and bits, bytes
/// and bits of parameters, and an end marker. Each time the request is built the entries
/// are turned into payload bytes from the parameters' current bytes and bits, so one packet
/// carries the latest state of many parameters, and a write of any of them queues it.
///
/// This class sends nothing itself: the protocol's frame packet derives from it, frames
/// the payload, sends it and judges the answer. The parameters it carries subscribe to its
/// failed and succeeded events themselves.
///
/// Parameters named by the entries are borrowed: the model owns packets and parameters and
/// drops them together.
class TVVTransmissionCombinedPacket : public TVirtualVarkTransmissionPacket {
public:
    enum class TEntryKind : std::int32_t {
        ConstByte = 1,
        ConstBit = 2,
        ParamByte = 3,
        ParamBit = 4,
        End = 5,
    };

    /// The queue is borrowed; priority is the one the packet offers itself with.
    TVVTransmissionCombinedPacket(TVirtualVarkTransmissionQueue* queue, std::uint32_t priority);
    ~TVVTransmissionCombinedPacket() override;

    /// Offers the packet to its queue; a refusal (or having no queue) ends in exactly one
    /// failed event.
    void Enqueue() override;
    void Send(TVirtualVarkCommPortSocket* channel) override;
    void Complete(TVirtualVarkCommPortSocket* channel) override;
    /// The outcome of the last exchange.
    [[nodiscard]] bool HasSucceeded() const override;

    /// One entry per byte of the parameter, in index order. None: nothing happens.
    virtual void AssignAllBytes(TVirtualVarkHardParameter* parameter);
    /// Byte index of the parameter. An index outside the parameter raises
    /// "Error! TVVTransmissionCombinedPacket@AssignByte()". None: nothing happens.
    virtual void AssignByte(TVirtualVarkHardParameter* parameter, std::int32_t index);
    virtual void AddConstByte(std::uint8_t value);
    /// Bit index of the parameter; bits are packed eight to a byte, the first in bit 7.
    virtual void AssignBit(TVirtualVarkHardParameter* parameter, std::int32_t index);
    virtual void AddConstBit(bool value);
    /// Appends the end marker; called after the last entry of a request.
    virtual void FinishRequest();
    /// Takes off the last entry (normally the end marker) so that more can follow. The
    /// byte counts and the parameter list are left as they are.
    virtual void RemoveLastEntry();
    virtual void ClearEntries();
    /// Every parameter that an entry names, once, in order of first appearance.
    [[nodiscard]] virtual std::vector<TVirtualVarkHardParameter*> GetParams() const;
    /// Payload bytes the entries make: whole bytes, plus one for bits left open.
    [[nodiscard]] virtual std::int32_t GetByteCount() const;
    /// Appends the payload to out (never clears it). Parameters first write values that
    /// changed into their bytes (`EncodeValues`).
    virtual void GetPayload(TBytes& out);
    virtual void SetQueue(TVirtualVarkTransmissionQueue* queue);

    [[nodiscard]] bool IsFinished() const { return finished_; }

protected:
    void CountEntry(bool wholeByte);
    [[nodiscard]] TVirtualVarkTransmissionQueue* GetQueue() const { return queue_; }
    [[nodiscard]] std::uint32_t GetPriority() const { return priority_; }

private:
    struct TEntry {
        TEntryKind kind = TEntryKind::End;
        std::uint8_t constant = 0;
        TVirtualVarkHardParameter* parameter = nullptr;
        std::int32_t index = 0;
    };

    void Append(TEntryKind kind, std::uint8_t constant, TVirtualVarkHardParameter* parameter,
                std::int32_t index);
    void AddDistinct(TVirtualVarkHardParameter* parameter);
    void MarkSucceeded() { succeeded_ = true; }
    void MarkFailed() { succeeded_ = false; }

    std::uint32_t priority_;
    TVirtualVarkTransmissionQueue* queue_;
    std::vector<TEntry> entries_;
    std::vector<TVirtualVarkHardParameter*> params_;
    bool finished_ = false;
    std::int32_t wholeBytes_ = 0;
    std::int32_t openBits_ = 0;
    bool succeeded_ = false;
};
