#include "SystemMemory.h"

#include "RegularFile.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

std::function<std::optional<std::int64_t>()>& Source() {
    static std::function<std::optional<std::int64_t>()> source;
    return source;
}

// Far more than any status file of the kernel holds, however many mounts or groups it lists.
constexpr std::int64_t kMaxStatusFileSize = 16 * 1024 * 1024;

/// A status file of the kernel, read whole: nothing but a regular file, opened without waiting
/// and read no further than the bound; empty when it cannot be.
std::istringstream StatusFile(const std::string& path) {
    std::string content; // left empty where the file cannot be read
    (void)ReadRegularFile(path, kMaxStatusFileSize, content);
    return std::istringstream(std::move(content));
}

/// The figure of a "Name: 1234 kB" line of a Linux status file, in bytes.
std::optional<std::int64_t> KibibyteField(const std::string& path, const std::string& field) {
    std::istringstream file = StatusFile(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name;
        std::int64_t kibibytes = 0;
        std::string unit;
        if (fields >> name >> kibibytes >> unit && name == field && unit == "kB") {
            return kibibytes * 1024;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> SystemAvailableMemory() {
    return KibibyteField("/proc/meminfo", "MemAvailable:");
}

std::optional<std::int64_t> Least(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

/// A whole number that fills a file of the control-group folder, as "536870912\n".
std::optional<std::int64_t> NumberFile(const std::string& path) {
    std::istringstream file = StatusFile(path);
    std::string text;
    if (!(file >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 18) {
        return std::nullopt; // "max", no file, or a figure beyond any memory
    }
    return std::stoll(text);
}

/// The value of a "name value" line of a memory.stat file.
std::int64_t StatField(const std::string& path, const std::string& field) {
    std::istringstream file = StatusFile(path);
    std::string name;
    std::int64_t value = 0;
    while (file >> name >> value) {
        if (name == field) {
            return value;
        }
    }
    return 0;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

/// A mounted control-group hierarchy: where it is mounted and which group is its root.
struct THierarchy {
    std::string mountPoint;
    std::string root;
};

/// The unified hierarchy and the older memory hierarchy, where mounted.
void FindHierarchies(const std::string& processFolder, std::optional<THierarchy>& unified,
                     std::optional<THierarchy>& memory) {
    std::istringstream mountinfo = StatusFile(processFolder + "/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        const std::string::size_type dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        const std::vector<std::string> before = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> after = Split(line.substr(dash + 3), ' ');
        if (before.size() < 5 || after.size() < 3) {
            continue;
        }
        const THierarchy hierarchy{before[4], before[3]};
        if (after[0] == "cgroup2" && !unified) {
            unified = hierarchy;
        } else if (after[0] == "cgroup" && !memory) {
            for (const std::string& option : Split(after[2], ',')) {
                if (option == "memory") {
                    memory = hierarchy;
                }
            }
        }
    }
}

/// The least room under the limits of a group and of every group above it.
std::optional<std::int64_t> HeadroomUpFrom(const THierarchy& hierarchy, const std::string& group,
                                           bool unified) {
    // The group as the process sees it, within the part of the hierarchy mounted there.
    std::string relative = group;
    if (hierarchy.root != "/") {
        if (relative.compare(0, hierarchy.root.size(), hierarchy.root) != 0 ||
            (relative.size() > hierarchy.root.size() && relative[hierarchy.root.size()] != '/')) {
            return std::nullopt;
        }
        relative.erase(0, hierarchy.root.size());
    }
    std::vector<std::string> steps;
    for (const std::string& step : Split(relative, '/')) {
        if (step == "..") {
            return std::nullopt;
        }
        if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
    }
    const char* const limitName = unified ? "/memory.max" : "/memory.limit_in_bytes";
    const char* const usageName = unified ? "/memory.current" : "/memory.usage_in_bytes";
    const char* const cacheName = unified ? "inactive_file" : "total_inactive_file";
    // A limit this large stands for none (the older hierarchy's "unlimited" is about 2^63).
    constexpr std::int64_t kNoLimit = std::int64_t{1} << 60;
    std::optional<std::int64_t> least;
    for (std::size_t depth = steps.size() + 1; depth-- > 0;) {
        std::string folder = hierarchy.mountPoint;
        for (std::size_t i = 0; i < depth; ++i) {
            folder += "/" + steps[i];
        }
        const std::optional<std::int64_t> limit = NumberFile(folder + limitName);
        if (!limit || *limit >= kNoLimit) {
            continue;
        }
        const std::int64_t usage = NumberFile(folder + usageName).value_or(0);
        const std::int64_t cache = StatField(folder + "/memory.stat", cacheName);
        const std::int64_t used = std::max<std::int64_t>(0, usage - std::min(cache, usage));
        least = Least(least, std::max<std::int64_t>(0, *limit - used));
    }
    return least;
}

} // namespace

std::optional<std::int64_t> ControlGroupMemoryHeadroom(const std::string& processFolder) {
    std::optional<THierarchy> unified;
    std::optional<THierarchy> memory;
    FindHierarchies(processFolder, unified, memory);
    std::optional<std::int64_t> least;
    std::istringstream groups = StatusFile(processFolder + "/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        // "hierarchy:controllers:group"; the unified hierarchy is "0::group".
        const std::string::size_type first = line.find(':');
        const std::string::size_type second = line.find(':', first == std::string::npos ? 0 : first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            if (unified) {
                least = Least(least, HeadroomUpFrom(*unified, group, true));
            }
            continue;
        }
        const std::vector<std::string> names = Split(controllers, ',');
        if (memory && std::find(names.begin(), names.end(), "memory") != names.end()) {
            least = Least(least, HeadroomUpFrom(*memory, group, false));
        }
    }
    return least;
}

std::optional<std::int64_t> AddressSpaceHeadroom() {
    std::optional<std::int64_t> least;
    const struct {
        int resource;
        const char* field;
    } limits[] = {{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}};
    for (const auto& limit : limits) {
        struct rlimit bound {};
        if (::getrlimit(limit.resource, &bound) != 0 || bound.rlim_cur == RLIM_INFINITY) {
            continue;
        }
        const auto cap = static_cast<std::int64_t>(
            std::min<rlim_t>(bound.rlim_cur, static_cast<rlim_t>(std::numeric_limits<std::int64_t>::max())));
        const std::int64_t used = KibibyteField("/proc/self/status", limit.field).value_or(0);
        least = Least(least, std::max<std::int64_t>(0, cap - used));
    }
    return least;
}

std::optional<std::int64_t> AvailableMemory() {
    if (Source()) {
        return Source()();
    }
    return Least(Least(SystemAvailableMemory(), ControlGroupMemoryHeadroom("/proc/self")),
                 AddressSpaceHeadroom());
}

void SetAvailableMemorySource(std::function<std::optional<std::int64_t>()> source) {
    Source() = std::move(source);
}
