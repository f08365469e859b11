#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reading what the recorder wrote. The recorder writes beneath the page cache, so its files
// and its raw volume are read past the cache. Its folders and files are reached through
// TRecorderFolder.

/// The folder path with exactly one trailing "/".
[[nodiscard]] std::string WithTrailingSlash(const std::string& folder);
/// Reads exactly `size` bytes at `offset` past the page cache (direct I/O where the file
/// system offers it, else after dropping the cached pages); false when the file cannot be
/// opened, the range lies outside it or fewer bytes came.
[[nodiscard]] bool ReadUncached(const std::string& path, std::uint64_t offset, std::size_t size,
                                std::uint8_t* out);
/// As ReadUncached, for `name` relative to the open folder `folder`, opened with `flags`
/// added; with `regularOnly` anything but a regular file is not read.
[[nodiscard]] bool ReadUncachedAt(int folder, const std::string& name, int flags, bool regularOnly,
                                  std::uint64_t offset, std::size_t size, std::uint8_t* out);
/// The size of a file or block device, -1 when it cannot be opened.
[[nodiscard]] std::int64_t DeviceSize(const std::string& path);
