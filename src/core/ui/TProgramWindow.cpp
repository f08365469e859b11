/*
 * Keeps a process-wide table of windows by name, one waiting build function and a version counter.
 * FindProgramWindow runs the waiting build when a name is missing, then looks once more. The
 * counter tells callers that cache a lookup when to repeat it. The table holds plain pointers and
 * owns no window, so an entry must leave before its window is destroyed.
 */
#include "TProgramWindow.h"

#include <map>
#include <utility>

namespace {

std::map<std::string, TProgramWindow*>& Windows() {
    static std::map<std::string, TProgramWindow*> windows;
    return windows;
}

std::function<void()>& DeferredBuild() {
    static std::function<void()> build;
    return build;
}

std::uint64_t& Version() {
    static std::uint64_t version = 0;
    return version;
}

} // namespace

void RegisterProgramWindow(const std::string& name, TProgramWindow* window) {
    // Counts replacements too, since a cached pointer for that name would otherwise stay in use.
    ++Version();
    if (window == nullptr) {
        Windows().erase(name);
        return;
    }
    Windows()[name] = window;
}

void UnregisterProgramWindow(const std::string& name, const TProgramWindow* window) {
    const auto it = Windows().find(name);
    // Another window may have taken the name since; the old one leaving must not remove it.
    if (it != Windows().end() && it->second == window) {
        Windows().erase(it);
        ++Version();
    }
}

TProgramWindow* FindBuiltProgramWindow(const std::string& name) {
    const auto it = Windows().find(name);
    return it == Windows().end() ? nullptr : it->second;
}

QWidget* FindBuiltProgramWidget(const std::string& name) {
    TProgramWindow* window = FindBuiltProgramWindow(name);
    return window != nullptr ? window->Widget() : nullptr;
}

TProgramWindow* FindProgramWindow(const std::string& name) {
    if (TProgramWindow* window = FindBuiltProgramWindow(name)) {
        return window;
    }
    return BuildDeferredProgramWindows() ? FindBuiltProgramWindow(name) : nullptr;
}

QWidget* FindProgramWidget(const std::string& name) {
    TProgramWindow* window = FindProgramWindow(name);
    return window != nullptr ? window->Widget() : nullptr;
}

void DeferProgramWindows(std::function<void()> build) {
    DeferredBuild() = std::move(build);
}

bool BuildDeferredProgramWindows() {
    // Taken first: a window built now that asks for another finds what is built so far.
    const std::function<void()> build = std::exchange(DeferredBuild(), nullptr);
    // The slot is already empty here, so a nested call returns false instead of building again.
    if (!build) {
        return false;
    }
    build();
    return true;
}

bool ProgramWindowsDeferred() {
    return static_cast<bool>(DeferredBuild());
}

std::uint64_t ProgramWindowsVersion() {
    return Version();
}
