#pragma once

#include <string>
#include <vector>

/// The texts of a parameter's choices as combo boxes and labels see them: the values that
/// can be chosen, each with the text to show for it, already in the model's language.
class TAVirtualVarkParamWithString {
public:
    TAVirtualVarkParamWithString() = default;
    TAVirtualVarkParamWithString(const TAVirtualVarkParamWithString&) = delete;
    TAVirtualVarkParamWithString& operator=(const TAVirtualVarkParamWithString&) = delete;
    virtual ~TAVirtualVarkParamWithString() = default;

    /// Replaces both lists with the values that can be chosen and their texts, in the
    /// order the options were added (not sorted).
    virtual void GetOptions(std::vector<double>& values, std::vector<std::string>& texts) const = 0;
    /// The text shown for a value; "Error!" for a value that no option has.
    [[nodiscard]] virtual std::string GetTextForValue(double value) const = 0;
    /// The text of the parameter's current value. "Error!" when the object holds no value
    /// of its own (it is not also a scalar parameter).
    [[nodiscard]] virtual std::string GetValueText() const = 0;
};
