#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The code table of the choice converters: controller codes mapped to values, in the
/// order they were added, with the default shown for a code the table lacks and the
/// settings for such a code. Where the current code comes from and how a code is written
/// are the converter's business; this class only looks up and edits.
///
/// Codes are compared as 8-bit patterns: a code given as -1 matches 0xFF.
class TVVParCodeTable {
public:
    /// The value of a converter that shows an unknown code; no table offers it.
    static constexpr double kUnknownValue = -1.0;

    /// What happens to the default when `RemoveValue` removes the default's value.
    enum class TRemovedDefault {
        Stays,       ///< the default keeps the removed value
        MovesToFirst ///< the default takes the value of the first remaining entry, if any
    };

    /// Appends the pair; a code already present is refused silently. True when the entry
    /// is the only one of a table without a default, so that the caller makes its value the
    /// default (through its own, overridable, default setter).
    [[nodiscard]] bool AddCode(std::int8_t code, double value);
    /// Removes the first entry with this value; nothing when there is none.
    void RemoveValue(double value, TRemovedDefault removedDefault);
    /// Empties the table and drops the default (its value is kept).
    void ClearCodes();
    /// Replaces both lists with copies of the table.
    void GetCodes(std::vector<std::int8_t>& codes, std::vector<double>& values) const;

    [[nodiscard]] bool HasCode(std::uint8_t code) const;
    /// The value of the entry with this code.
    [[nodiscard]] std::optional<double> ValueOf(std::uint8_t code) const;
    /// The code of the first entry with this value.
    [[nodiscard]] std::optional<std::int8_t> CodeOf(double value) const;
    /// The code that replaces an unknown current code when the converter re-encodes: that
    /// of the last entry with this value. None when the current code is known, with keep
    /// value or show unknown code on, or when no entry has the value.
    [[nodiscard]] std::optional<std::int8_t> CodeToReEncode(std::uint8_t current, double value) const;

    void SetDefaultValue(double value);
    [[nodiscard]] double GetDefaultValue() const { return defaultValue_; }
    [[nodiscard]] bool IsDefaultSet() const { return defaultSet_; }
    void SetWriteDefault(bool on) { writeDefault_ = on; }
    [[nodiscard]] bool IsWriteDefault() const { return writeDefault_; }
    void SetKeepValueOnUnknownCode(bool on) { keepValueOnUnknownCode_ = on; }
    [[nodiscard]] bool IsKeepValueOnUnknownCode() const { return keepValueOnUnknownCode_; }
    /// An unknown code shows as unknown: the converter's value becomes `kUnknownValue`, its
    /// text names the code, and nothing is written back, whatever the default and the other
    /// settings say.
    void SetShowUnknownCode(bool on) { showUnknownCode_ = on; }
    [[nodiscard]] bool IsShowUnknownCode() const { return showUnknownCode_; }
    /// Whether the default may be written back for this unknown code: once for each code
    /// the controller reports. A write the link refused or failed returns the same code,
    /// and issuing it again on every decode would never end.
    [[nodiscard]] bool TakeDefaultWrite(std::uint8_t code);
    /// A known code arrived: a later unknown one may have its default written again.
    void ForgetDefaultWrite() { defaultWrittenFor_.reset(); }

    /// How a code that no entry has is shown: its number and a question mark.
    [[nodiscard]] static std::string UnknownCodeText(std::uint8_t code);

private:
    [[nodiscard]] std::optional<std::size_t> FindCode(std::uint8_t code) const;
    [[nodiscard]] std::optional<std::size_t> FindValue(double value) const;

    std::vector<std::int8_t> codes_;
    std::vector<double> values_;
    bool writeDefault_ = false;
    bool defaultSet_ = false;
    double defaultValue_ = -1.0;
    bool keepValueOnUnknownCode_ = false;
    bool showUnknownCode_ = false;
    std::optional<std::uint8_t> defaultWrittenFor_;
};
