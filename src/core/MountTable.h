#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One mount of the system's table of mounts ("/proc/self/mountinfo").
struct TMountEntry {
    /// The device number of every file on it (`st_dev`).
    std::uint64_t device = 0;
    /// The folder of its file system that is mounted ("/" unless a part of it is bound).
    std::string root;
    std::string mountPoint;
    std::string fileSystem;
    std::string source;
    /// The file system's own options ("rw,uid=1000,tz=UTC").
    std::string superOptions;
};

/// The mounts of a table in the form of "/proc/self/mountinfo"; lines of another form are
/// passed over.
[[nodiscard]] std::vector<TMountEntry> ParseMountInfo(std::string_view text);

/// The mounts of the table at the path; none when it cannot be read.
[[nodiscard]] std::vector<TMountEntry> ReadMountTable(const std::string& table = "/proc/self/mountinfo");

/// The mount that the open file or folder lies on, by its device and, where one device is
/// mounted at several places, by the place its path is reached at; nothing when the table
/// cannot be read or does not list the device.
[[nodiscard]] std::optional<TMountEntry> MountOf(int fd, const std::string& table = "/proc/self/mountinfo");

/// The path of the open file or folder as the system names it now ("" when it has none).
[[nodiscard]] std::string PathOfOpenFile(int fd);

/// The value of `name` among comma-separated options ("tz" in "rw,tz=UTC" gives "UTC"); an
/// option given without a value gives ""; nothing when it is not there.
[[nodiscard]] std::optional<std::string> MountOption(const std::string& options, const std::string& name);
