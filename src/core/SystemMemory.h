#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

/// The memory the program could take now, in bytes: the least of what the system has free
/// without swapping (Linux's MemAvailable, which counts the caches it would drop for it), the
/// room left under the memory limits of the program's control groups (systemd's `MemoryMax`, a
/// container's limit), and the room left under the program's own address-space and data-size
/// limits (`ulimit -v`, `ulimit -d`). Past any of these the program is killed or its
/// allocations fail. Empty when none of them is known.
[[nodiscard]] std::optional<std::int64_t> AvailableMemory();

/// Tests put a figure of their own in the system's place; an empty function puts the
/// system's back.
void SetAvailableMemorySource(std::function<std::optional<std::int64_t>()> source);

/// The room left under the memory limits of the control groups of a process, read from the
/// process's folder ("/proc/self": its "cgroup" and "mountinfo" files) and the control-group
/// folders mounted where its "mountinfo" says: for each group from the process's own up to the
/// root of its hierarchy, the limit less what the group uses (less the file cache the kernel
/// would drop first). Both the unified hierarchy and the older memory hierarchy count. Empty
/// when no group of the process has a limit.
[[nodiscard]] std::optional<std::int64_t> ControlGroupMemoryHeadroom(const std::string& processFolder);

/// The room left under the process's address-space and data-size limits (`RLIMIT_AS`,
/// `RLIMIT_DATA`), from what it has mapped now; empty when neither is set.
[[nodiscard]] std::optional<std::int64_t> AddressSpaceHeadroom();
