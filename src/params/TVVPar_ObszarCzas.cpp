#include "TVVPar_ObszarCzas.h"

#include <utility>

TVVPar_ObszarCzas::TVVPar_ObszarCzas(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVVPar_DataCzas(std::move(packet)) {
    Values().assign(kAreaValueCount, 0.0);
    SetRowSizes(kAreaByteCount, 0);
}

TVVPar_ObszarCzas::~TVVPar_ObszarCzas() = default;

void TVVPar_ObszarCzas::EncodeTailBytes() {
    for (unsigned i = kDateValueCount; i < kAreaValueCount; ++i) {
        Bytes()[i + 1] = FieldByte(RoundField(Values()[i]));
    }
}

void TVVPar_ObszarCzas::SetValueAt(unsigned index, double value) {
    if (index < kDateValueCount || index >= kAreaValueCount) {
        TVVPar_DataCzas::SetValueAt(index, value);
        return;
    }
    Values()[index] = value;
    BeginWrite();
    EncodeTailBytes();
    RequestTransfer();
}

std::string TVVPar_ObszarCzas::GetClassName() const {
    return "TVVPar_ObszarCzas";
}

void TVVPar_ObszarCzas::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    for (unsigned i = kDateValueCount; i < kAreaValueCount; ++i) {
        Values()[i] = Bytes()[i + 1];
    }
    TVVPar_DataCzas::DecodeBytes();
}

void TVVPar_ObszarCzas::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    EncodeTailBytes();
}

void TVVPar_ObszarCzas::ClearAll() {
    // Value by value, as the controller logic writes an area; the packet is queued once and
    // carries the last state.
    for (unsigned i = 0; i <= kAreaValueCount; ++i) {
        SetValueAt(i, 0.0);
    }
}
