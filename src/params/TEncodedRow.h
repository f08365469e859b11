#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

/// What a map's values were last encoded from, and the bytes and flags that encoding gave. A
/// write of one value of a map re-encodes the whole map; where neither its bytes, its flags
/// nor any other value changed since the map was last encoded, everything else already holds
/// its value's encoding, so only the written value needs encoding. Setting a whole map point
/// by point (the factory setting does it for several maps) then costs one encoding per point
/// instead of one per point and map.
class TEncodedRow {
public:
    using TRow = std::vector<std::uint8_t>;

    /// True when the bytes and flags are those last encoded and every value but the one at
    /// `index` is the one they were encoded from.
    [[nodiscard]] bool OnlyChangedAt(const std::vector<double>& values, const TRow& bytes, const TRow& bits,
                                     unsigned index) const {
        if (index >= values.size() || values.size() != values_.size() || bytes != bytes_ || bits != bits_) {
            return false;
        }
        // Compared as stored: a value whose bits are those it was encoded from encodes as it
        // did, and the bytes compare far faster than the numbers.
        const std::size_t after = values.size() - index - 1;
        return std::memcmp(values.data(), values_.data(), index * sizeof(double)) == 0 &&
               std::memcmp(values.data() + index + 1, values_.data() + index + 1, after * sizeof(double)) == 0;
    }
    /// Encodes the byte of the value at `index` alone when that is all that changed since the
    /// map was last encoded (`encodeByte(index)` gives it); otherwise `encodeAll()` encodes the
    /// whole map and remembers it.
    template <class EncodeByte, class EncodeAll>
    void EncodeByteAt(const std::vector<double>& values, TRow& bytes, const TRow& bits, unsigned index,
                      EncodeByte&& encodeByte, EncodeAll&& encodeAll) {
        if (!OnlyChangedAt(values, bytes, bits, index)) {
            encodeAll();
            return;
        }
        bytes[index] = encodeByte(index);
        RememberValue(index, values[index]);
        RememberByte(index, bytes[index]);
    }
    /// After the whole map was encoded.
    void Remember(const std::vector<double>& values, const TRow& bytes, const TRow& bits) {
        values_ = values;
        bytes_ = bytes;
        bits_ = bits;
    }
    /// After the value at `index` alone was encoded: the value, then each byte or flag it set.
    void RememberValue(unsigned index, double value) { values_[index] = value; }
    void RememberByte(unsigned index, std::uint8_t byte) { bytes_[index] = byte; }
    void RememberBit(unsigned index, std::uint8_t bit) { bits_[index] = bit; }

private:
    std::vector<double> values_;
    TRow bytes_;
    TRow bits_;
};
