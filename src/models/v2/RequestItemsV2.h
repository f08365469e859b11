#pragma once

// Short spellings of request layout entries, for the tables of the later generations: each
// names one entry of a request as the controller's documentation lists it.

#include "CommandTableV2.h"

#include <cstdint>
#include <vector>

namespace v2request {

/// A constant byte.
inline TRequestItemV2 Const(std::uint8_t value) {
    return {TRequestItemKindV2::ConstByte, 0, 0, 1, value};
}
/// Own byte `index` of a parameter.
inline TRequestItemV2 P(int number, int index = 0) {
    return {TRequestItemKindV2::ParamByte, number, index, 1, 0};
}
/// Every byte of a parameter (`count` of them on the wire).
inline TRequestItemV2 All(int number, int count) {
    return {TRequestItemKindV2::ParamAllBytes, number, 0, count, 0};
}
/// A constant bit.
inline TRequestItemV2 ConstBit(std::uint8_t value) {
    return {TRequestItemKindV2::ConstBit, 0, 0, 1, value};
}
/// Bit entry 0 of a parameter.
inline TRequestItemV2 Bit(int number) {
    return {TRequestItemKindV2::ParamBit, number, 0, 1, 0};
}
/// Settings image byte `imageByte` as the controller sent it last: a byte no parameter owns.
inline TRequestItemV2 HeldByte(int imageByte) {
    return {TRequestItemKindV2::HeldByte, imageByte, 0, 1, 0};
}
/// Bit `bit` (mask 1 << bit) of settings image byte `imageByte` as the controller sent it last.
inline TRequestItemV2 HeldBit(int imageByte, int bit) {
    return {TRequestItemKindV2::HeldBit, imageByte, bit, 1, 0};
}
/// A one-bit write: seven zero bits, then the parameter's bit in 0x01.
inline std::vector<TRequestItemV2> Switch(int number) {
    std::vector<TRequestItemV2> items(7, ConstBit(0));
    items.push_back(Bit(number));
    return items;
}

} // namespace v2request
