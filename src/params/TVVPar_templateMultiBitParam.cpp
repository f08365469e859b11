#include "TVVPar_templateMultiBitParam.h"

#include <algorithm>
#include <utility>

TVVPar_templateMultiBitParam::TVVPar_templateMultiBitParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount)
    : TVirtualVarkScalarParam(std::move(packet)), bitCount_(bitCount) {
    SetRowSizes(0, bitCount);
    Values().assign(1, 0.0);
}

TVVPar_templateMultiBitParam::~TVVPar_templateMultiBitParam() = default;

// The bit count may have been copied from another table without resizing the entries:
// only the entries that exist take part.
std::uint8_t TVVPar_templateMultiBitParam::CurrentCode() const {
    const std::size_t n = std::min<std::size_t>(bitCount_, Bits().size());
    unsigned code = 0;
    for (std::size_t i = n; i-- > 0;) {
        code = ((code << 1) | (Bits()[i] == 1 ? 1u : 0u)) & 0xFFu;
    }
    return static_cast<std::uint8_t>(code);
}

void TVVPar_templateMultiBitParam::WriteCode(std::int8_t code) {
    const auto pattern = static_cast<std::uint8_t>(code);
    const std::size_t n = std::min<std::size_t>(bitCount_, Bits().size());
    for (std::size_t i = 0; i < n; ++i) {
        Bits()[i] = i < 8 ? static_cast<std::uint8_t>((pattern >> i) & 1u) : std::uint8_t{0};
    }
}

std::optional<std::size_t> TVVPar_templateMultiBitParam::FindCode(std::uint8_t code) const {
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        if (static_cast<std::uint8_t>(codes_[i]) == code) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TVVPar_templateMultiBitParam::FindValue(double value) const {
    const auto it = std::find(tableValues_.begin(), tableValues_.end(), value);
    if (it == tableValues_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - tableValues_.begin());
}

void TVVPar_templateMultiBitParam::SetValueAt(unsigned index, double value) {
    if (index != 0) {
        return;
    }
    if (const std::optional<std::size_t> entry = FindValue(value)) {
        Values()[0] = value;
        BeginWrite();
        WriteCode(codes_[*entry]);
    }
    RequestTransfer();
}

std::string TVVPar_templateMultiBitParam::GetClassName() const {
    return "TVVPar_templateMultiBitParam";
}

void TVVPar_templateMultiBitParam::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    SetBytesChanged(false);
    const double previous = Values()[0];
    Values()[0] = 0.0;
    if (const std::optional<std::size_t> entry = FindCode(CurrentCode())) {
        Values()[0] = tableValues_[*entry];
    } else {
        if (OnUnknownCode.GetCount() > 0) {
            OnUnknownCode.Fire();
        }
        const std::optional<std::size_t> added = FindCode(CurrentCode());
        if (keepValueOnUnknownCode_) {
            Values()[0] = added ? tableValues_[*added] : previous;
        } else if (!added) {
            Values()[0] = defaultValue_;
            if (writeDefault_) {
                SetValue(defaultValue_);
            }
        }
    }
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVPar_templateMultiBitParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    if (FindCode(CurrentCode()) || keepValueOnUnknownCode_) {
        return;
    }
    for (std::size_t i = tableValues_.size(); i-- > 0;) {
        if (tableValues_[i] == Values()[0]) {
            WriteCode(codes_[i]);
            return;
        }
    }
}

void TVVPar_templateMultiBitParam::SetBitCount(std::uint8_t bitCount) {
    bitCount_ = bitCount;
    Bits().resize(bitCount, 0);
}

void TVVPar_templateMultiBitParam::AddCode(std::int8_t code, double value) {
    if (FindCode(static_cast<std::uint8_t>(code))) {
        return;
    }
    codes_.push_back(code);
    tableValues_.push_back(value);
    if (codes_.size() == 1 && !defaultSet_) {
        SetDefaultValue(value);
    }
}

void TVVPar_templateMultiBitParam::RemoveValue(double value) {
    const std::optional<std::size_t> entry = FindValue(value);
    if (!entry) {
        return;
    }
    const auto at = static_cast<std::ptrdiff_t>(*entry);
    codes_.erase(codes_.begin() + at);
    tableValues_.erase(tableValues_.begin() + at);
    if (defaultValue_ == value && !tableValues_.empty()) {
        defaultValue_ = tableValues_.front();
    }
}

void TVVPar_templateMultiBitParam::ClearCodes() {
    codes_.clear();
    tableValues_.clear();
    defaultSet_ = false;
}

void TVVPar_templateMultiBitParam::CopySettingsFrom(const TVVPar_templateMultiBitParam& source) {
    bitCount_ = source.bitCount_;
    codes_ = source.codes_;
    tableValues_ = source.tableValues_;
    writeDefault_ = source.writeDefault_;
    defaultSet_ = source.defaultSet_;
    defaultValue_ = source.defaultValue_;
    keepValueOnUnknownCode_ = source.keepValueOnUnknownCode_;
}

void TVVPar_templateMultiBitParam::SetDefaultValue(double value) {
    defaultValue_ = value;
    defaultSet_ = true;
}

void TVVPar_templateMultiBitParam::SetWriteDefault(bool on) {
    writeDefault_ = on;
}

void TVVPar_templateMultiBitParam::SetKeepValueOnUnknownCode(bool on) {
    keepValueOnUnknownCode_ = on;
}
