#pragma once

#include "TVirtualVarkCommandHandler.h"

#include <memory>
#include <string>

class TVVTransmissionCombinedPacket;

/// A command carried by one combined packet, which the model builds for it. The command
/// only starts the packet and turns its outcome into the busy state and its own events;
/// retries are the packet's business. It holds no controller bytes, so its settings record
/// has an empty body.
///
/// The command holds a share of its packet and takes its closures off the packet's events
/// when it is destroyed.
class TVVCmd_templateSimple : public TVirtualVarkCommandHandler {
public:
    explicit TVVCmd_templateSimple(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    ~TVVCmd_templateSimple() override;

    /// Its cycle does nothing.
    [[nodiscard]] bool IsSettled() const override { return true; }
    void BeginCycle() override;
    void AttachController(TAVirtualVark* controller) override;
    void DecodeBytes() override;
    void EncodeValues() override;
    [[nodiscard]] std::string GetClassName() const override;
    void SaveToStream(TSerializacjaDanych& stream) const override;
    void LoadFromStream(TSerializacjaDanych& stream) override;

    /// Busy, then the packet is offered to its queue. A refusal ends the command with
    /// `OnFailed` within this call; while busy it offers the packet once more. Without a
    /// packet the command fails at once.
    void Execute() override;
    [[nodiscard]] bool IsBusy() const override;

private:
    void OnPacketSucceeded();
    void OnPacketFailed();

    bool busy_ = false;
    std::shared_ptr<TVVTransmissionCombinedPacket> packet_;
};
