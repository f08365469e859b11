/*
 * Translates between one controller byte and a value through a code table instead of arithmetic. A
 * write looks up the value's code first and does nothing without one. A decode looks up the byte
 * and, for a code the table lacks, fires an event and then shows the unknown marker, shows the
 * default or keeps the value. A change of the table does not touch the value itself:
 * `TableChanged` asks for another decode, and only while unknown codes are to be shown.
 */
#include "TVVPar_template1ByteCustomParam.h"

#include <optional>
#include <utility>

TVVPar_template1ByteCustomParam::TVVPar_template1ByteCustomParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVirtualVarkScalarParam(std::move(packet)) {
    SetRowSizes(1, 0);
    Values().assign(1, 0.0);
}

TVVPar_template1ByteCustomParam::~TVVPar_template1ByteCustomParam() = default;

void TVVPar_template1ByteCustomParam::SetValueAt(unsigned index, double value) {
    const std::optional<std::int8_t> code = table_.CodeOf(value);
    if (!code) {
        return;
    }
    // A bad index throws here, before the write begins, so byte and transfer stay untouched.
    Values().at(index) = value;
    BeginWrite();
    // The cast keeps the bit pattern: code -56 is stored as byte 200.
    Bytes()[0] = static_cast<std::uint8_t>(*code);
    unknownCode_.reset();
    RequestTransfer();
}

std::string TVVPar_template1ByteCustomParam::GetClassName() const {
    return "TVVPar_template1ByteCustomParam";
}

void TVVPar_template1ByteCustomParam::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    // Cleared before the event fires, so a new decode that a subscriber causes by changing the
    // table is not lost.
    SetBytesChanged(false);
    unknownCode_.reset();
    if (const std::optional<double> known = table_.ValueOf(Bytes()[0])) {
        Values()[0] = *known;
        table_.ForgetDefaultWrite();
    } else {
        if (OnUnknownCode.GetCount() > 0) {
            OnUnknownCode.Fire();
        }
        // A code that a subscriber has just added keeps the value until the next decode.
        const bool added = table_.HasCode(Bytes()[0]);
        if (!added && table_.IsShowUnknownCode()) {
            Values()[0] = TVVParCodeTable::kUnknownValue;
            unknownCode_ = Bytes()[0];
        } else if (!added && !table_.IsKeepValueOnUnknownCode() && table_.IsDefaultSet()) {
            Values()[0] = table_.GetDefaultValue();
            if (table_.IsWriteDefault() && table_.TakeDefaultWrite(Bytes()[0])) {
                SetValue(table_.GetDefaultValue());
            }
        }
    }
    // Reached for unknown codes too, so the event does not prove that value 0 differs from before.
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVPar_template1ByteCustomParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    if (const std::optional<std::int8_t> code = table_.CodeToReEncode(Bytes()[0], Values()[0])) {
        Bytes()[0] = static_cast<std::uint8_t>(*code);
    }
}

void TVVPar_template1ByteCustomParam::AddCode(std::int8_t code, double value) {
    if (table_.AddCode(code, value)) {
        SetDefaultValue(value);
    }
    TableChanged();
}

void TVVPar_template1ByteCustomParam::RemoveValue(double value) {
    table_.RemoveValue(value, TVVParCodeTable::TRemovedDefault::Stays);
    TableChanged();
}

void TVVPar_template1ByteCustomParam::ClearCodes() {
    table_.ClearCodes();
    TableChanged();
}

void TVVPar_template1ByteCustomParam::CopySettingsFrom(const TVVPar_template1ByteCustomParam& source) {
    table_ = source.table_;
    TableChanged();
}

void TVVPar_template1ByteCustomParam::TableChanged() {
    // The first test catches a code shown as unknown that the table may know by now, the second a
    // code whose entry has just gone.
    if (table_.IsShowUnknownCode() && (unknownCode_ || !table_.HasCode(Bytes()[0]))) {
        SetBytesChanged(true);
    }
}

void TVVPar_template1ByteCustomParam::SetWriteDefault(bool on) {
    // Schedules no decode, like the default and keep-value setters below.
    table_.SetWriteDefault(on);
}

void TVVPar_template1ByteCustomParam::SetDefaultValue(double value) {
    table_.SetDefaultValue(value);
}

void TVVPar_template1ByteCustomParam::GetCodes(std::vector<std::int8_t>& codes,
                                               std::vector<double>& values) const {
    table_.GetCodes(codes, values);
}

void TVVPar_template1ByteCustomParam::SetKeepValueOnUnknownCode(bool on) {
    table_.SetKeepValueOnUnknownCode(on);
}

void TVVPar_template1ByteCustomParam::SetShowUnknownCode(bool on) {
    table_.SetShowUnknownCode(on);
    TableChanged();
}
