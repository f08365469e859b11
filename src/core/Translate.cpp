/*
 * Holds one translation function for the whole process, empty at first; SetTranslateHook replaces
 * it and Translate calls it.
 */
#include "Translate.h"

#include <utility>

namespace {

TTranslateHook& Hook() {
    static TTranslateHook hook;
    return hook;
}

} // namespace

void SetTranslateHook(TTranslateHook hook) {
    Hook() = std::move(hook);
}

std::string Translate(const std::string& key) {
    const TTranslateHook& hook = Hook();
    if (!hook) {
        return "err";
    }
    return hook(key);
}
