/*
 * Maps controller code bytes to values and back through two parallel vectors, in which one index
 * is one entry. AddCode keeps codes unique, but several codes may share a value, so the direction
 * of a search by value decides which code wins. The table also holds the default value and the
 * last code for which a default write was granted.
 */
#include "TVVParCodeTable.h"

#include <algorithm>

std::optional<std::size_t> TVVParCodeTable::FindCode(std::uint8_t code) const {
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        // Codes are stored signed: without the cast, a stored -1 would never equal byte 255.
        if (static_cast<std::uint8_t>(codes_[i]) == code) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TVVParCodeTable::FindValue(double value) const {
    const auto it = std::find(values_.begin(), values_.end(), value);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - values_.begin());
}

bool TVVParCodeTable::AddCode(std::int8_t code, double value) {
    if (FindCode(static_cast<std::uint8_t>(code))) {
        return false;
    }
    codes_.push_back(code);
    values_.push_back(value);
    // True only for the first entry of a table with no default set; the default itself is left
    // alone here.
    return codes_.size() == 1 && !defaultSet_;
}

// Removes only the first entry with this value; a later duplicate stays.
void TVVParCodeTable::RemoveValue(double value, TRemovedDefault removedDefault) {
    const std::optional<std::size_t> entry = FindValue(value);
    if (!entry) {
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(*entry);
    codes_.erase(codes_.begin() + at);
    values_.erase(values_.begin() + at);
    // Only the value moves: whether a default is set stays as it was.
    if (removedDefault == TRemovedDefault::MovesToFirst && defaultValue_ == value && !values_.empty()) {
        defaultValue_ = values_.front();
    }
}

void TVVParCodeTable::ClearCodes() {
    codes_.clear();
    values_.clear();
    defaultSet_ = false;
}

void TVVParCodeTable::GetCodes(std::vector<std::int8_t>& codes, std::vector<double>& values) const {
    codes = codes_;
    values = values_;
}

bool TVVParCodeTable::HasCode(std::uint8_t code) const {
    return FindCode(code).has_value();
}

std::optional<double> TVVParCodeTable::ValueOf(std::uint8_t code) const {
    if (const std::optional<std::size_t> entry = FindCode(code)) {
        return values_[*entry];
    }
    return std::nullopt;
}

std::optional<std::int8_t> TVVParCodeTable::CodeOf(double value) const {
    if (const std::optional<std::size_t> entry = FindValue(value)) {
        return codes_[*entry];
    }
    return std::nullopt;
}

std::optional<std::int8_t> TVVParCodeTable::CodeToReEncode(std::uint8_t current, double value) const {
    if (HasCode(current) || keepValueOnUnknownCode_ || showUnknownCode_) {
        return std::nullopt;
    }
    // Searched from the end, unlike CodeOf: if codes 1 and 2 were added in that order for value 5,
    // this gives 2 and CodeOf gives 1.
    for (std::size_t i = values_.size(); i-- > 0;) {
        if (values_[i] == value) {
            return codes_[i];
        }
    }
    return std::nullopt;
}

void TVVParCodeTable::SetDefaultValue(double value) {
    defaultValue_ = value;
    defaultSet_ = true;
}

// Grants one write per run of equal codes: after another code, 7, 7, 9 gives true, false, true.
bool TVVParCodeTable::TakeDefaultWrite(std::uint8_t code) {
    if (defaultWrittenFor_ == code) {
        return false;
    }
    defaultWrittenFor_ = code;
    return true;
}

std::string TVVParCodeTable::UnknownCodeText(std::uint8_t code) {
    return std::to_string(code) + " ?";
}
