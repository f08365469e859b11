#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File access of the recorder link and the recordings list. The recorder writes its files
// beneath the page cache, so what it wrote is read past the cache; nothing is written or
// deleted but regular files that really lie in the folder they are meant to lie in.

/// The folder path with exactly one trailing "/".
[[nodiscard]] std::string WithTrailingSlash(const std::string& folder);
/// True when `path` names a regular file whose canonical location lies directly in the
/// canonical `folder` (symbolic links leading elsewhere do not count).
[[nodiscard]] bool IsRegularFileInFolder(const std::string& path, const std::string& folder);
/// Reads exactly `size` bytes at `offset` past the page cache (direct I/O where the file
/// system offers it, else after dropping the cached pages); false when the file cannot be
/// opened, the range lies outside it or fewer bytes came.
[[nodiscard]] bool ReadUncached(const std::string& path, std::uint64_t offset, std::size_t size,
                                std::uint8_t* out);
/// The size of a file or block device, -1 when it cannot be opened.
[[nodiscard]] std::int64_t DeviceSize(const std::string& path);
/// Writes the bytes at offset 0 of an existing regular file and flushes them to the device;
/// the reason in `error` when that failed.
[[nodiscard]] bool WriteExistingFileSynced(const std::string& path, const std::uint8_t* bytes,
                                           std::size_t size, std::string& error);
/// Writes the bytes as the whole file `path` (an older file is replaced only once the new
/// one is complete and on the device), then reads it back past the cache and compares; the
/// reason in `error` when any of that failed.
[[nodiscard]] bool WriteFileVerified(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                     std::string& error);
