#pragma once

#include "TVVPar_template1BitParamWithRemoteSetValue.h"

#include <memory>
#include <string>

class TAVirtualVarkScalarParam;
class TVark_v2;

/// Whether one gas injector is active: a remotely set bit that follows and changes the
/// controller only while the LPG valve is open or the controller is not connected.
///
/// While the valve is closed and the controller connected, answers still update the
/// received copy but are not shown, and a local write changes the shown state without
/// being sent. When the valve opens, the next cycle shows the controller's state again.
/// The first bit received after construction is always shown.
class TVVPar_AktywnoscWtrGazowego : public TVVPar_template1BitParamWithRemoteSetValue {
public:
    TVVPar_AktywnoscWtrGazowego(std::shared_ptr<TVVTransmissionCombinedPacket> packet, bool inverted);
    ~TVVPar_AktywnoscWtrGazowego() override;

    /// Attaches as the remotely set bit does and, in a generation-2 model that has the
    /// valve parameter, follows the valve. Otherwise behaves exactly as its base.
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Valve closed and controller connected: the write is kept and shown but not sent
    /// (no transfer-requested state, no `OnTransferRequested`). Otherwise an ordinary
    /// transfer.
    void RequestTransfer() override;
    /// Decodes only while the valve is open, the controller is not connected, or a first
    /// bit waits to be shown; announces a withheld write in any case.
    void DecodeBytes() override;
    void SetBitFromByte(unsigned index, std::uint8_t source, std::uint8_t mask) override;
    void SetBit(unsigned index, std::uint8_t value) override;

    /// Handler of the valve's value change: the next decode takes the controller's state.
    void OnValveChanged();

    [[nodiscard]] bool IsSettled() const override {
        return TVVPar_template1BitParamWithRemoteSetValue::IsSettled() && !forceDecode_ && !announce_;
    }

private:
    [[nodiscard]] bool IsValveOpen() const;
    [[nodiscard]] bool IsModelConnected() const;
    /// Has the next decode take the received copy over.
    void MarkReceivedChanged();

    TVark_v2* model_ = nullptr;
    TAVirtualVarkScalarParam* valve_ = nullptr;
    bool firstBitPending_ = true;
    bool forceDecode_ = false;
    bool announce_ = false;
};
