#pragma once

#include "Translate.h"

#include <string>

/// While alive, every text key translates to "#" and the key, so a test sees which key a
/// text came from.
class KeysShown {
public:
    KeysShown() {
        SetTranslateHook([](const std::string& key) { return "#" + key; });
    }
    ~KeysShown() { SetTranslateHook({}); }
    KeysShown(const KeysShown&) = delete;
    KeysShown& operator=(const KeysShown&) = delete;
};
