/*
 * Unpacks a block of error bytes into a list of numbers and serves that list through the value
 * getters. A decode rebuilds errors_ from scratch when the bytes are flagged as changed, and the
 * getters read nothing else, so a new block becomes visible only after a decode.
 */
#include "TVVPar_templateListaBledow.h"

#include <cstdint>

namespace {
constexpr std::uint8_t kEndOfList = 255;
constexpr std::uint8_t kGroup = 0;
constexpr std::uint8_t kLastPlainCode = 12;
constexpr double kGroupCode = 100.0;
constexpr double kFirstMemberCode = 101.0;
} // namespace

TVVPar_templateListaBledow::TVVPar_templateListaBledow(unsigned byteCount)
    : TVirtualVarkScalarParam(nullptr) {
    SetRowSizes(byteCount, 0);
}

TVVPar_templateListaBledow::~TVVPar_templateListaBledow() = default;

double TVVPar_templateListaBledow::GetValueAt(unsigned index) const {
    // While errors_ is empty, as it is until the first decode or clearing, every index reads 0.0,
    // the count included.
    return index < errors_.size() ? errors_[index] : 0.0;
}

double TVVPar_templateListaBledow::GetValue() const {
    return GetValueAt(0);
}

void TVVPar_templateListaBledow::SetValueAt(unsigned index, double value) {
    if (index != 0 || value != 0.0) {
        return;
    }
    // A decode of a block filled with end marks leaves this same single 0.0, so clearing and a
    // later decode agree.
    errors_.assign(1, 0.0);
    for (std::uint8_t& byte : Bytes()) {
        byte = kEndOfList;
    }
}

void TVVPar_templateListaBledow::SetValue(double value) {
    SetValueAt(0, value);
}

std::string TVVPar_templateListaBledow::GetClassName() const {
    return "TVVPar_templateListaBledow";
}

void TVVPar_templateListaBledow::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    SetBytesChanged(false);
    const std::vector<std::uint8_t>& block = Bytes();
    errors_.assign(1, 0.0); // the place of the count
    std::size_t i = 0;
    // A group moves i on by three and can carry it past the end, so the test must be "less than",
    // not "unequal".
    while (i < block.size()) {
        const std::uint8_t byte = block[i];
        if (byte == kEndOfList) {
            // The closing entry is counted too: the bytes 5, 255 give the list 2, 5, 0.
            if (i > 0) {
                errors_.push_back(0.0);
            }
            break;
        }
        if (byte == kGroup) {
            errors_.push_back(kGroupCode);
            if (i + 1 < block.size()) {
                const std::uint8_t members = block[i + 1];
                for (unsigned k = 0; k < 8; ++k) {
                    // A flags byte of 0xFA has bits 0 and 2 cleared and adds 101 and 103.
                    if ((members & (1u << k)) == 0) {
                        errors_.push_back(kFirstMemberCode + k);
                    }
                }
            }
            // The byte after the members' flags belongs to the group and is not examined.
            i += 3;
            continue;
        }
        if (byte <= kLastPlainCode) {
            errors_.push_back(byte);
        }
        ++i;
    }
    errors_[0] = static_cast<double>(errors_.size() - 1);
}

void TVVPar_templateListaBledow::EncodeValues() {}
