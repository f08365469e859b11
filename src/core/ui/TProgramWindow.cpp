#include "TProgramWindow.h"

#include <map>

namespace {

std::map<std::string, TProgramWindow*>& Windows() {
    static std::map<std::string, TProgramWindow*> windows;
    return windows;
}

std::uint64_t& Version() {
    static std::uint64_t version = 0;
    return version;
}

} // namespace

void RegisterProgramWindow(const std::string& name, TProgramWindow* window) {
    ++Version();
    if (window == nullptr) {
        Windows().erase(name);
        return;
    }
    Windows()[name] = window;
}

void UnregisterProgramWindow(const std::string& name, const TProgramWindow* window) {
    const auto it = Windows().find(name);
    if (it != Windows().end() && it->second == window) {
        Windows().erase(it);
        ++Version();
    }
}

TProgramWindow* FindProgramWindow(const std::string& name) {
    const auto it = Windows().find(name);
    return it == Windows().end() ? nullptr : it->second;
}

QWidget* FindProgramWidget(const std::string& name) {
    TProgramWindow* window = FindProgramWindow(name);
    return window != nullptr ? window->Widget() : nullptr;
}

std::uint64_t ProgramWindowsVersion() {
    return Version();
}
