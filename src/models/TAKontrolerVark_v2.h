#pragma once

#include "Bytes.h"
#include "TFoundClasses.h"
#include "THardwareIdentityRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TInicjalizatorWersji;
class TSerializacjaDanych;
class TVark_v2;
class TVirtualVarkCommPort;

/// The controller logic of a generation-2 controller as the models and their link see it.
/// The logic itself lives in a higher layer and derives from this; the model creates it
/// through the creator hook below, owns it and deletes it through the virtual destructor.
class TAKontrolerVark_v2 {
public:
    TAKontrolerVark_v2() = default;
    TAKontrolerVark_v2(const TAKontrolerVark_v2&) = delete;
    TAKontrolerVark_v2& operator=(const TAKontrolerVark_v2&) = delete;
    virtual ~TAKontrolerVark_v2() = default;

    /// Keeps both pointers, builds the logic's own traffic on the model's main queue and
    /// subscribes to the model's events (among them the main queue's write-gate event).
    /// Raises "error! TKontrolerVark_v2" when the main queue is not a generation-2 queue.
    virtual void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) = 0;
    /// The periodic step, run at the end of every processing tick of the model.
    virtual void Process() = 0;
    /// The link is down and nothing is under way: further steps would change nothing until
    /// something happens, and what waits for the clock has its own timer.
    [[nodiscard]] virtual bool IsAtRest() = 0;
    /// The parameter's value is worked out by this logic from others at every processing
    /// step, not decoded from what the controller answered.
    [[nodiscard]] virtual bool DerivesAtProcessing(int /*number*/) const { return false; }
    virtual void ClearFirmwareUpdateAvailable() = 0;
    /// Only while the link is down: writes the identity into the identity parameters and
    /// announces it.
    virtual void ApplyIdentityRecord(const THardwareIdentityRecord& record) = 0;
    /// Both live-data flags are set; changes nothing.
    [[nodiscard]] virtual bool IsLiveDataUpdated() = 0;
    /// From the start of a firmware upload until it ends or is aborted.
    [[nodiscard]] virtual bool IsFirmwareUpdateRunning() = 0;
    /// The connected controller can only be updated.
    [[nodiscard]] virtual bool IsUpdateOnlyMode() = 0;
    /// Compares the controller's connection code with the one remembered at connection
    /// and ends the connection when they differ.
    virtual void CheckConnectionCode() = 0;
    /// Opens the write gate of the model's main queue for good.
    virtual void AllowWriting() = 0;
    /// Handler of the write-gate event: allows writing unless the controller was last
    /// changed from another PC.
    virtual void CheckForeignPcModification() = 0;
    /// Handler of the write-gate event: stamps the settings-modification record while
    /// writing is allowed.
    virtual void RecordSettingsModification() = 0;
    /// `Unlock` on every hard parameter of the model.
    virtual void ReleaseParameterWriteLocks() = 0;
    /// Handler of the main queue's packet-failed event.
    virtual void OnTransmissionFailed() = 0;
    /// With the link up, queues the write of all settings.
    virtual void SendSettings() = 0;
    virtual void SaveSettings(TSerializacjaDanych& out) = 0;
    /// 0 loaded, 1 error, 2 refused, 3 other hardware variant, 4 newer file version.
    [[nodiscard]] virtual std::int32_t LoadSettings(TSerializacjaDanych& in, std::int32_t& fileVersion,
                                                    THardwareIdentityRecord& record) = 0;
    /// Starts uploading a firmware image made for the given controller model; a refusal is
    /// silent.
    virtual void StartFirmwareUpdate(double modelNumber, TBytes image) = 0;
    /// Zeroes the error-flag parameters and queues the clear-errors request.
    virtual void ClearErrorFlags() = 0;
    /// Sets the factory values with the main queue acknowledging the writes locally.
    virtual void ApplyFactoryDefaults() = 0;
    /// Display name of the connected controller's hardware variant.
    [[nodiscard]] virtual std::string GetVariantName() = 0;

    // What the recognition asks of the logic of a model it has built.
    /// Runs once the model's settings or bootloader information have been read, and after
    /// the recognition has built the model.
    virtual void AfterConnect() = 0;
    /// The controller can only be updated: sets the update-only and update-available flags.
    virtual void EnterUpdateOnlyMode() = 0;
    /// Whether the controller was recognised through its bootloader.
    virtual void SetBootloaderMode(bool value) = 0;
    [[nodiscard]] virtual bool IsBootloaderMode() = 0;
    /// The port for a firmware transfer; an empty pointer removes it.
    virtual void SetFirmwarePort(std::shared_ptr<TVirtualVarkCommPort> port) = 0;

    /// This logic seen as one of its own classes, null when it is not one; cast once per class.
    template <class T> [[nodiscard]] T* As() const { return foundClasses_.Find<T>(this); }

private:
    TFoundClasses foundClasses_;
};

/// `logic->As<T>()` for a logic that may be missing.
template <class T> [[nodiscard]] T* LogicAs(const TAKontrolerVark_v2* logic) {
    return logic != nullptr ? logic->As<T>() : nullptr;
}

/// Creates the controller logic of a generation-2 model. The layer that owns the logic
/// sets it, so that the models never depend on that layer.
using TKontrolerVark_v2Creator = std::function<std::unique_ptr<TAKontrolerVark_v2>()>;

/// The creator that generation-2 models use; an empty one restores "none set".
void SetKontrolerVark_v2Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v2Creator();
