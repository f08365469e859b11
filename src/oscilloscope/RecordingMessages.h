#pragma once

#include <optional>
#include <string>

/// The boxes through which the recording readers tell the user what went wrong. Nothing is
/// shown while the program has no dialog box.
namespace osc {

/// The text of the key in a box of the type (`TDialogBox::Warning`, `TDialogBox::Error`), its
/// "%s" replaced by the argument when there is one.
void ShowMessage(unsigned char type, const std::string& key, const std::optional<std::string>& argument = {});
/// An exception's own text in an error box, as it stands.
void ShowFailure(const std::string& text);

} // namespace osc
