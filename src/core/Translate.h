#pragma once

#include <functional>
#include <string>

/// The function that turns a text key into the text of the current language. The brand
/// application controller installs it once its translator exists.
using TTranslateHook = std::function<std::string(const std::string& key)>;

/// Installs the translation function; an empty function removes it again.
void SetTranslateHook(TTranslateHook hook);

/// The text of the key in the current language. Before the application controller has
/// installed its translator the answer is "err", so a box shown during start-up still
/// carries a caption instead of failing.
[[nodiscard]] std::string Translate(const std::string& key);
