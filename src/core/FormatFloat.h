#pragma once

#include <string>

/// A number as text by a pattern of up to three sections separated by semicolons: for
/// positive values, negative values and zero ("0.00;-0.00;0.00"). In a section, "0" is a
/// digit that is always shown, "#" one shown only when it is needed, "." the place of the
/// decimal separator; quoted text and any other character stand as they are. The value is
/// rounded half away from zero to the section's decimals. A negative value without a
/// section of its own gets a minus sign in front of the positive section; a value that
/// rounds to zero takes the zero section when there is one.
///
/// The decimal separator is always the comma, whatever the process locale says.
[[nodiscard]] std::string FormatFloat(const std::string& format, double value);
