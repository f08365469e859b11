#pragma once

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <string>

// What the controller logic takes from the PC it runs on: the code that names this PC in the
// controller's connection register, and the local date and time. Both can be replaced, so
// that tests decide which PC they are and what time it is.

/// This PC's code: a 32-bit keyed hash of the machine's identity (/etc/machine-id), made for
/// this program alone, so that the raw identity never reaches a controller that other PCs
/// read. 0 when the identity cannot be read.
[[nodiscard]] std::uint32_t GetSystemVolumeCode();
/// The code of a machine identity as `GetSystemVolumeCode` makes it (surrounding white
/// space does not count); 0 for an empty identity.
[[nodiscard]] std::uint32_t PcCodeFromMachineId(const QByteArray& machineId);
/// The code of the identity kept in a file; 0 when the file cannot be read or is empty.
[[nodiscard]] std::uint32_t PcCodeFromMachineIdFile(const std::string& path);
/// Replaces the source of this PC's code; an empty function restores the machine identity.
void SetPcCodeSource(std::function<std::uint32_t()> source);

/// The current local date and time.
[[nodiscard]] QDateTime CurrentLocalDateTime();
/// Replaces the wall clock; an empty function restores the system's.
void SetLocalDateTimeSource(std::function<QDateTime()> source);
