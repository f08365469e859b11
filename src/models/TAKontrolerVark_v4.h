#pragma once

#include "Bytes.h"

#include <string>
#include <vector>

/// What the generation-4 model and the windows reach of a generation-4 controller logic
/// beyond the generation-2 face: the OBD trouble-code reading and the OBD adapter's search
/// and firmware update. The model keeps a typed pointer to its logic through this interface;
/// the logic object is owned by the model as its generation-2 logic.
class TAKontrolerVark_v4 {
public:
    virtual ~TAKontrolerVark_v4() = default;

    // OBD reading.
    /// Starts a read of the stored and pending trouble codes; false when it cannot start.
    [[nodiscard]] virtual bool ReadObdTroubleCodes() = 0;
    /// Starts a clear of the trouble codes followed by a read; false when it cannot start.
    [[nodiscard]] virtual bool ClearObdTroubleCodes() = 0;
    /// The codes of the last completed read; false when there are none to give.
    [[nodiscard]] virtual bool GetStoredObdCodes(std::vector<std::string>& codes) = 0;
    [[nodiscard]] virtual bool GetPendingObdCodes(std::vector<std::string>& codes) = 0;

    // The adapter's search and firmware update.
    /// Starts (true) or ends (false) a search; false when a search cannot start.
    [[nodiscard]] virtual bool SearchAdapter(bool on) = 0;
    [[nodiscard]] virtual bool IsAdapterFound() = 0;
    [[nodiscard]] virtual bool IsAdapterSessionOpen() = 0;
    /// Starts an update with this firmware image; false when it cannot start.
    [[nodiscard]] virtual bool StartAdapterUpdate(TBytes image) = 0;
    [[nodiscard]] virtual bool IsAdapterUpdateRunning() = 0;
    [[nodiscard]] virtual bool IsAdapterUpdateSucceeded() = 0;

protected:
    TAKontrolerVark_v4() = default;
    TAKontrolerVark_v4(const TAKontrolerVark_v4&) = default;
    TAKontrolerVark_v4& operator=(const TAKontrolerVark_v4&) = default;
};
