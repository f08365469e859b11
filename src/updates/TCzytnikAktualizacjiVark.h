#pragma once

#include "TCzytnikObrazowFirmware.h"

#include <array>
#include <cstdint>
#include <optional>

/// The reader of controller firmware: of every member tagged "IlxWtryskFirmwareObraz" it
/// keeps the images made for the connected controller, whose bootloader reports the
/// image's model, type and board (parameters 45, 46 and 47), and whose major version is a
/// generation the program serves. Without a model nothing is read.
class TCzytnikAktualizacjiVark : public TCzytnikObrazowFirmware {
public:
    static constexpr const char* kTag = "IlxWtryskFirmwareObraz";

    /// highestVersion: the newest controller generation the program serves.
    explicit TCzytnikAktualizacjiVark(std::uint32_t highestVersion);

protected:
    [[nodiscard]] bool ReadMembers(TAVirtualVark* model) override;
    [[nodiscard]] bool Accept(const TFirmwareObject& object, int& model, std::string& hardwareText) override;

private:
    std::uint32_t highestVersion_;
    /// Model, type and board of the connected controller during a read; nothing when the
    /// model lacks one of them, so that no image matches.
    std::optional<std::array<long, 3>> controller_;
};
