#include "SystemMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::function<std::optional<std::int64_t>()>& Source() {
    static std::function<std::optional<std::int64_t>()> source;
    return source;
}

std::optional<std::int64_t> SystemAvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string name;
        std::int64_t kibibytes = 0;
        std::string unit;
        if (fields >> name >> kibibytes >> unit && name == "MemAvailable:" && unit == "kB") {
            return kibibytes * 1024;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> AvailableMemory() {
    return Source() ? Source()() : SystemAvailableMemory();
}

void SetAvailableMemorySource(std::function<std::optional<std::int64_t>()> source) {
    Source() = std::move(source);
}
