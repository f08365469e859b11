#pragma once

#include "TCzytnikObrazowFirmware.h"

/// The reader of OBD-adapter firmware: keeps every member tagged "IlxOBDFirmwareObraz"
/// whose hardware byte names the adapter (device type 0 in its top two bits); the choice
/// among them is the user's. Without a model nothing is read.
class TCzytnikAktualizacjiAdapteraOBD : public TCzytnikObrazowFirmware {
public:
    static constexpr const char* kTag = "IlxOBDFirmwareObraz";

    /// The device type of the OBD adapter, whatever the index.
    [[nodiscard]] int GetModel(unsigned index) const override;

protected:
    [[nodiscard]] bool ReadMembers(TAVirtualVark* model) override;
    [[nodiscard]] bool Accept(const TFirmwareObject& object, int& model, std::string& hardwareText) override;
};
