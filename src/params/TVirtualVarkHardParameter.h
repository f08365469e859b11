#pragma once

#include "TAVirtualVarkParamHandler.h"
#include "TVirtualVarkInternalParam.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVVTransmissionCombinedPacket;

/// The controller-side image of a parameter: a row of bytes and a row of single bits
/// (one entry each, 0 or 1) exactly as the controller keeps them. Answers come in through
/// `SetByte` and `SetBitFromByte`; a local write goes through `BeginWrite`, which keeps a
/// roll-back copy and locks the rows against answers, then `RequestTransfer`, which has the
/// parameter's combined packet queue itself. The packet's outcome confirms the write
/// (`ClearPending`) or returns the roll-back copy (`OnPacketFailed`).
///
/// The parameter holds a share of its packet and subscribes to its failed and succeeded
/// events; the packet only borrows the parameter, so there is no ownership cycle. The
/// subscriptions end with the parameter (or when it moves to another packet).
class TVirtualVarkHardParameter : public TVirtualVarkInternalParam {
public:
    /// The packet that carries this parameter's bytes, or none.
    explicit TVirtualVarkHardParameter(std::shared_ptr<TVVTransmissionCombinedPacket> packet = nullptr);
    /// Takes both closures off the packet's events.
    ~TVirtualVarkHardParameter() override;

    void BeginCycle() override;
    /// Remembers the model and marks the bytes for decoding.
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Body: int32 bit count, int32 byte count, the bit entries, then the bytes.
    void SaveToStream(TSerializacjaDanych& stream) const override;
    /// Reads a body written by `SaveToStream`. A body whose counts do not fit this
    /// parameter's rows is passed over (see `SkipInStream`) and changes nothing; the lock is
    /// not consulted. A loaded body ends a pending write: a later failure of that write
    /// keeps the loaded rows.
    void LoadFromStream(TSerializacjaDanych& stream) override;

    /// Moves the subscriptions from the old packet to the new one (may be none).
    virtual void SetPacket(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    [[nodiscard]] virtual TVVTransmissionCombinedPacket* GetPacket() const;
    /// Has the packet queue itself and marks the bytes changed. Without a packet the
    /// change is kept and the pending state ends at once.
    virtual void RequestTransfer();
    [[nodiscard]] virtual bool IsTransferPending() const;
    /// Takes effect at the next `BeginWrite`.
    virtual void SetLockDuringWrite(bool value);
    /// Lets answers in again; the write state is otherwise unchanged.
    virtual void Unlock();
    /// Reads the two counts of a record body and passes over both blocks. A negative count
    /// is taken as an empty block and no block reaches past the end of the stream, so the
    /// stream never moves backwards.
    virtual void SkipInStream(TSerializacjaDanych& stream);
    /// The path of controller answers: ignored while locked; raises std::out_of_range for
    /// an index outside the row.
    virtual void SetByte(unsigned index, std::uint8_t value);
    /// Stores `TestBit(source, mask)` as bit entry index; ignored while locked.
    virtual void SetBitFromByte(unsigned index, std::uint8_t source, std::uint8_t mask);
    /// Only the lowest bit of value counts.
    virtual void SetBit(unsigned index, std::uint8_t value);
    [[nodiscard]] virtual std::uint8_t GetByte(unsigned index) const;
    [[nodiscard]] virtual std::uint8_t GetBit(unsigned index) const;
    /// Sets or clears the mask's bit of target from bit entry index. A mask that is not a
    /// single bit leaves target alone.
    virtual void ApplyBitToByte(unsigned index, std::uint8_t& target, std::uint8_t mask) const;
    [[nodiscard]] virtual unsigned GetByteCount() const;
    [[nodiscard]] virtual unsigned GetBitCount() const;
    /// The raw value: byte 0 here; wider converters return their whole raw number.
    [[nodiscard]] virtual std::uint32_t GetFirstByte() const;

    /// Called by every value setter before it changes the rows: keeps the roll-back copy
    /// unless a write is already pending, arms re-encoding and locks when lock during write
    /// is set. Bytes from an answer or a loaded record never arm re-encoding.
    void BeginWrite();
    /// Handler of the packet's failed event: returns the roll-back copy when a write is
    /// pending, then ends the pending state.
    void OnPacketFailed();
    /// Handler of the packet's succeeded event: ends the pending state, keeping the bytes.
    void ClearPending();
    /// 1 when mask is a single bit that is set in source; 0 otherwise.
    [[nodiscard]] static std::uint8_t TestBit(std::uint8_t source, std::uint8_t mask);

    [[nodiscard]] bool IsWritePending() const { return writePending_; }
    [[nodiscard]] bool IsLocked() const { return locked_; }

protected:
    /// Sizes both rows; the constructor of a converter calls it once.
    void SetRowSizes(unsigned byteCount, unsigned bitCount);
    /// The current rows, for converters that write their raw bytes or bits themselves.
    [[nodiscard]] std::vector<std::uint8_t>& Bytes() { return bytes_; }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    [[nodiscard]] std::vector<std::uint8_t>& Bits() { return bits_; }
    [[nodiscard]] const std::vector<std::uint8_t>& Bits() const { return bits_; }
    /// The rows changed since the values were last decoded.
    [[nodiscard]] bool IsBytesChanged() const { return bytesChanged_; }
    void SetBytesChanged(bool value) {
        bytesChanged_ = value;
        if (value) {
            CountOwnChange();
        }
    }
    /// The values are to be written back into the rows.
    [[nodiscard]] bool IsReEncode() const { return reEncode_; }
    void SetReEncode(bool value) { reEncode_ = value; }
    [[nodiscard]] TAVirtualVark* GetController() const { return controller_; }

private:
    void Subscribe();
    void Unsubscribe();

    bool writePending_ = false;
    std::vector<std::uint8_t> savedBytes_;
    std::vector<std::uint8_t> savedBits_;
    TAVirtualVark* controller_ = nullptr;
    bool lockDuringWrite_ = true;
    bool locked_ = false;
    bool transferPending_ = false;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> bits_;
    bool bytesChanged_ = true;
    bool reEncode_ = false;
    std::shared_ptr<TVVTransmissionCombinedPacket> packet_;
};
