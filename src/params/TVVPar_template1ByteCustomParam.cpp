#include "TVVPar_template1ByteCustomParam.h"

#include <algorithm>
#include <utility>

TVVPar_template1ByteCustomParam::TVVPar_template1ByteCustomParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVirtualVarkScalarParam(std::move(packet)) {
    SetRowSizes(1, 0);
    Values().assign(1, 0.0);
}

TVVPar_template1ByteCustomParam::~TVVPar_template1ByteCustomParam() = default;

std::optional<std::size_t> TVVPar_template1ByteCustomParam::FindCode(std::uint8_t code) const {
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        if (static_cast<std::uint8_t>(codes_[i]) == code) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TVVPar_template1ByteCustomParam::FindValue(double value) const {
    const auto it = std::find(tableValues_.begin(), tableValues_.end(), value);
    if (it == tableValues_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - tableValues_.begin());
}

void TVVPar_template1ByteCustomParam::SetValueAt(unsigned index, double value) {
    const std::optional<std::size_t> entry = FindValue(value);
    if (!entry) {
        return;
    }
    Values().at(index) = value;
    BeginWrite();
    Bytes()[0] = static_cast<std::uint8_t>(codes_[*entry]);
    RequestTransfer();
}

std::string TVVPar_template1ByteCustomParam::GetClassName() const {
    return "TVVPar_template1ByteCustomParam";
}

void TVVPar_template1ByteCustomParam::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    SetBytesChanged(false);
    if (const std::optional<std::size_t> entry = FindCode(Bytes()[0])) {
        Values()[0] = tableValues_[*entry];
    } else {
        if (OnUnknownCode.GetCount() > 0) {
            OnUnknownCode.Fire();
        }
        // A code that a subscriber has just added keeps the value until the next decode.
        if (!FindCode(Bytes()[0]) && !keepValueOnUnknownCode_ && defaultSet_) {
            Values()[0] = defaultValue_;
            if (writeDefault_) {
                SetValue(defaultValue_);
            }
        }
    }
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVPar_template1ByteCustomParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    if (FindCode(Bytes()[0]) || keepValueOnUnknownCode_) {
        return;
    }
    for (std::size_t i = tableValues_.size(); i-- > 0;) {
        if (tableValues_[i] == Values()[0]) {
            Bytes()[0] = static_cast<std::uint8_t>(codes_[i]);
            return;
        }
    }
}

void TVVPar_template1ByteCustomParam::AddCode(std::int8_t code, double value) {
    if (FindCode(static_cast<std::uint8_t>(code))) {
        return;
    }
    codes_.push_back(code);
    tableValues_.push_back(value);
    if (codes_.size() == 1 && !defaultSet_) {
        SetDefaultValue(value);
    }
}

void TVVPar_template1ByteCustomParam::RemoveValue(double value) {
    const std::optional<std::size_t> entry = FindValue(value);
    if (!entry) {
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(*entry);
    codes_.erase(codes_.begin() + at);
    tableValues_.erase(tableValues_.begin() + at);
}

void TVVPar_template1ByteCustomParam::ClearCodes() {
    codes_.clear();
    tableValues_.clear();
    defaultSet_ = false;
}

void TVVPar_template1ByteCustomParam::CopySettingsFrom(const TVVPar_template1ByteCustomParam& source) {
    codes_ = source.codes_;
    tableValues_ = source.tableValues_;
    writeDefault_ = source.writeDefault_;
    defaultSet_ = source.defaultSet_;
    defaultValue_ = source.defaultValue_;
    keepValueOnUnknownCode_ = source.keepValueOnUnknownCode_;
}

void TVVPar_template1ByteCustomParam::SetWriteDefault(bool on) {
    writeDefault_ = on;
}

void TVVPar_template1ByteCustomParam::SetDefaultValue(double value) {
    defaultValue_ = value;
    defaultSet_ = true;
}

void TVVPar_template1ByteCustomParam::GetCodes(std::vector<std::int8_t>& codes,
                                               std::vector<double>& values) const {
    codes = codes_;
    values = tableValues_;
}

void TVVPar_template1ByteCustomParam::SetKeepValueOnUnknownCode(bool on) {
    keepValueOnUnknownCode_ = on;
}
