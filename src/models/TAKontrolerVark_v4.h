#pragma once

#include "Bytes.h"

#include <memory>
#include <string>
#include <vector>

class TOBD_PID;

/// What the generation-4 model and the windows reach of a generation-4 controller logic
/// beyond the generation-2 face: the OBD trouble-code and freeze-frame reading and the OBD
/// adapter's search and firmware update. The model keeps a typed pointer to its logic
/// through this interface; the logic object is owned by the model as its generation-2 logic.
class TAKontrolerVark_v4 {
public:
    virtual ~TAKontrolerVark_v4() = default;

    // OBD reading.
    /// Starts a read of the stored and pending trouble codes; false, starting nothing, while
    /// a trouble-code run or an adapter update is going.
    [[nodiscard]] virtual bool ReadObdTroubleCodes() = 0;
    /// Starts a clear of the trouble codes followed by a read; false as for the read.
    [[nodiscard]] virtual bool ClearObdTroubleCodes() = 0;
    /// The codes of the last completed run; false when there are none to give.
    [[nodiscard]] virtual bool GetStoredObdCodes(std::vector<std::string>& codes) = 0;
    [[nodiscard]] virtual bool GetPendingObdCodes(std::vector<std::string>& codes) = 0;
    /// The source byte of the codes as two hex digits; "??" when the last run did not complete.
    [[nodiscard]] virtual std::string GetObdCodesSourceText() = 0;
    /// Starts a read of every freeze frame; false, starting nothing, while one is going or
    /// an adapter update runs.
    [[nodiscard]] virtual bool ReadObdFreezeFrames() = 0;
    /// A running freeze-frame read ends, as failed, at its next answer.
    virtual void CancelObdRequest() = 0;
    [[nodiscard]] virtual bool IsObdRequestRunning() = 0;
    [[nodiscard]] virtual bool IsObdFreezeFrameRead() = 0;
    /// Per freeze frame the PIDs found, in ascending order, with their values; valid after a
    /// successful read.
    [[nodiscard]] virtual const std::vector<std::vector<std::shared_ptr<TOBD_PID>>>&
    GetObdFreezeFrames() const = 0;

    // The adapter's search and firmware update.
    /// Starts (true) or ends (false) a search; true when a search request went out.
    [[nodiscard]] virtual bool SearchAdapter(bool on) = 0;
    [[nodiscard]] virtual bool IsAdapterFound() = 0;
    [[nodiscard]] virtual bool IsAdapterSessionOpen() = 0;
    /// Starts an update with this firmware image; false when it cannot start.
    [[nodiscard]] virtual bool StartAdapterUpdate(TBytes image) = 0;
    [[nodiscard]] virtual bool IsAdapterUpdateRunning() = 0;
    [[nodiscard]] virtual bool IsAdapterUpdateFinished() = 0;
    [[nodiscard]] virtual bool IsAdapterUpdateSucceeded() = 0;
    /// Percent: 1 at the start, 100 when every segment was acknowledged; 0 with nothing to send.
    [[nodiscard]] virtual double GetAdapterUpdateProgress() = 0;
    /// Cancel by the user: a running update ends as failed.
    virtual void AbortAdapterUpdate() = 0;

protected:
    TAKontrolerVark_v4() = default;
    TAKontrolerVark_v4(const TAKontrolerVark_v4&) = default;
    TAKontrolerVark_v4& operator=(const TAKontrolerVark_v4&) = default;
};
