#pragma once

#include <optional>
#include <string>
#include <vector>

/// The name of the key file that holds the byte values of the update packages' password.
/// It carries no program version, so a key survives upgrades; the program never writes it.
inline constexpr const char* kPackageKeyFileName = "PackageKey";

/// Where the key is looked for, in order: the user's data folder first, then the folder
/// that holds `Lang/` (where a distributor installs it). Both folders end with a separator.
[[nodiscard]] std::vector<std::string> PackageKeyFiles(const std::string& dataFolder,
                                                       const std::string& programFolder);

/// The password of the update packages: the 28 byte values of the first key file that
/// exists, each in decimal without leading zeros, joined without separators. The file holds
/// one line of 28 comma-separated values 0 to 255. Nothing, with the reason, when no key
/// file exists or the first one found is malformed, is no regular file (a FIFO or a device
/// is refused without waiting on it) or is larger than a key can be (a damaged key is never
/// passed over in favour of another).
[[nodiscard]] std::optional<std::string> BuildArchivePassword(const std::vector<std::string>& keyFiles,
                                                              std::string& reason);
