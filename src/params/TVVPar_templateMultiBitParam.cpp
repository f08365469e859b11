/*
 * Translates between a code held in bit entries and a value found through table_. A write looks up
 * the code and spreads it over the bits; a decode collects the code and looks up the value, and
 * for a code without an entry it lets the event's subscriber act before it chooses a fallback.
 * unknownCode_ is set only while a code is displayed as unknown, and TableChanged uses it to
 * request another decode once the table may give a different answer.
 */
#include "TVVPar_templateMultiBitParam.h"

#include <algorithm>
#include <optional>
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
    // Going from the highest entry down leaves entry 0 in the lowest bit: entries 1, 0, 1 give 5.
    // The mask lets entries above the eighth drop out, and an entry other than 1 counts as 0.
    for (std::size_t i = n; i-- > 0;) {
        code = ((code << 1) | (Bits()[i] == 1 ? 1u : 0u)) & 0xFFu;
    }
    return static_cast<std::uint8_t>(code);
}

void TVVPar_templateMultiBitParam::WriteCode(std::int8_t code) {
    const auto pattern = static_cast<std::uint8_t>(code);
    const std::size_t n = std::min<std::size_t>(bitCount_, Bits().size());
    for (std::size_t i = 0; i < n; ++i) {
        // The pattern has eight bits, so further entries are cleared rather than left with old
        // contents. Code -2 is the pattern 0xFE: entry 0 becomes 0 and entries 1 to 7 become 1.
        Bits()[i] = i < 8 ? static_cast<std::uint8_t>((pattern >> i) & 1u) : std::uint8_t{0};
    }
}

void TVVPar_templateMultiBitParam::SetValueAt(unsigned index, double value) {
    if (index != 0) {
        return;
    }
    // Without a code for the value, value 0, the bits and unknownCode_ all stay as they are.
    if (const std::optional<std::int8_t> code = table_.CodeOf(value)) {
        Values()[0] = value;
        BeginWrite();
        WriteCode(*code);
        unknownCode_.reset();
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
    // Cleared before the subscriber can run: a table change made there may set the flag again
    // through TableChanged, and clearing it later would lose that request.
    SetBytesChanged(false);
    // Value 0 is overwritten before the event fires, so the old value is set aside for the
    // keep-value case.
    const double previous = Values()[0];
    Values()[0] = 0.0;
    unknownCode_.reset();
    if (const std::optional<double> known = table_.ValueOf(CurrentCode())) {
        Values()[0] = *known;
        table_.ForgetDefaultWrite();
    } else {
        if (OnUnknownCode.GetCount() > 0) {
            OnUnknownCode.Fire();
        }
        // Unlike the byte table, the default shows whether or not one was set, and a code
        // that a subscriber has just added shows its value at once when keeping the value.
        const std::optional<double> added = table_.ValueOf(CurrentCode());
        // Showing as unknown outranks keeping the value, and that outranks the default. If code 5
        // stays without an entry and value 0 was 3, the result is kUnknownValue, 3 or the default
        // value in turn.
        if (!added && table_.IsShowUnknownCode()) {
            Values()[0] = TVVParCodeTable::kUnknownValue;
            unknownCode_ = CurrentCode();
        } else if (table_.IsKeepValueOnUnknownCode() || table_.IsShowUnknownCode()) {
            Values()[0] = added ? *added : previous;
        } else if (!added) {
            Values()[0] = table_.GetDefaultValue();
            // The table is asked with the reported code first and can withhold the write.
            if (table_.IsWriteDefault() && table_.TakeDefaultWrite(CurrentCode())) {
                SetValue(table_.GetDefaultValue());
            }
        }
    }
    // There is no comparison with the previous value, so a decode of flagged bits announces an
    // equal value too.
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVPar_templateMultiBitParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    // An empty result leaves the bits alone, and since the request is already cleared it is not
    // tried again.
    if (const std::optional<std::int8_t> code = table_.CodeToReEncode(CurrentCode(), Values()[0])) {
        WriteCode(*code);
    }
}

void TVVPar_templateMultiBitParam::SetBitCount(std::uint8_t bitCount) {
    bitCount_ = bitCount;
    Bits().resize(bitCount, 0);
}

void TVVPar_templateMultiBitParam::AddCode(std::int8_t code, double value) {
    // When the table returns true the value becomes the default through the virtual setter, so an
    // override takes part.
    if (table_.AddCode(code, value)) {
        SetDefaultValue(value);
    }
    TableChanged();
}

void TVVPar_templateMultiBitParam::RemoveValue(double value) {
    table_.RemoveValue(value, TVVParCodeTable::TRemovedDefault::MovesToFirst);
    TableChanged();
}

void TVVPar_templateMultiBitParam::ClearCodes() {
    table_.ClearCodes();
    TableChanged();
}

void TVVPar_templateMultiBitParam::CopySettingsFrom(const TVVPar_templateMultiBitParam& source) {
    bitCount_ = source.bitCount_;
    table_ = source.table_;
    TableChanged();
}

void TVVPar_templateMultiBitParam::TableChanged() {
    // Two cases need a new decode: a code shown as unknown may have gained an entry, and a code
    // shown by its value may have lost its own.
    if (table_.IsShowUnknownCode() && (unknownCode_ || !table_.HasCode(CurrentCode()))) {
        SetBytesChanged(true);
    }
}

// No decode is requested, so a default already on display stays until the bits are next decoded.
void TVVPar_templateMultiBitParam::SetDefaultValue(double value) {
    table_.SetDefaultValue(value);
}

void TVVPar_templateMultiBitParam::SetWriteDefault(bool on) {
    table_.SetWriteDefault(on);
}

void TVVPar_templateMultiBitParam::GetCodes(std::vector<std::int8_t>& codes, std::vector<double>& values) const {
    table_.GetCodes(codes, values);
}

void TVVPar_templateMultiBitParam::SetKeepValueOnUnknownCode(bool on) {
    table_.SetKeepValueOnUnknownCode(on);
}

void TVVPar_templateMultiBitParam::SetShowUnknownCode(bool on) {
    table_.SetShowUnknownCode(on);
    TableChanged();
}
