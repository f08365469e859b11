#pragma once

/// What the windows reach of a generation-10 controller logic beyond the generation-9 face:
/// the controller's firmware version as whole numbers.
class TAKontrolerVark_v10 {
public:
    virtual ~TAKontrolerVark_v10() = default;

    /// The major firmware version (parameter 41), decoded anew.
    [[nodiscard]] virtual int GetFirmwareMajorVersion() = 0;
    /// The minor firmware version (parameter 42), decoded anew.
    [[nodiscard]] virtual int GetFirmwareMinorVersion() = 0;

protected:
    TAKontrolerVark_v10() = default;
    TAKontrolerVark_v10(const TAKontrolerVark_v10&) = delete;
    TAKontrolerVark_v10& operator=(const TAKontrolerVark_v10&) = delete;
};
