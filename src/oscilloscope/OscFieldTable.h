#pragma once

#include "TSerializacjaDanych.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

/// How a record field keeps its value in the file.
enum class TOscStorage : std::uint8_t {
    UInt,   ///< unsigned little-endian integer of the field's width, times the scale
    Int8,   ///< one signed byte, times the scale
    Double, ///< an IEEE 754 double, little-endian, as it is
    Byte,   ///< one byte kept as it is in a byte channel
    /// Never in a file: a column of a double field whose every value a float holds exactly,
    /// kept in memory as those floats. (A column of a double field whose values are whole
    /// numbers from -128 to 127 is kept as `Int8` of scale 1.)
    Float,
    /// Never in a file: a column of a double field whose every value is a whole number from
    /// -32768 to 32767 times the scale, exactly as that product gives it back (a value of tenths
    /// or hundredths, as a parameter of that resolution records them), kept as those numbers,
    /// two bytes each, little-endian.
    Int16,
};

/// How a channel value becomes the stored integer.
enum class TOscWriteRule : std::uint8_t {
    HalfUp,     ///< floor(value / scale + 0.5)
    TowardZero, ///< the value truncated toward zero
    AsIs,       ///< doubles and byte channels
};

/// Where and how one field of a sample record is stored.
struct TOscFieldFormat {
    std::uint16_t offset = 0; ///< from the start of the record
    std::uint8_t width = 1;
    TOscStorage storage = TOscStorage::UInt;
    double scale = 1.0;
    TOscWriteRule rule = TOscWriteRule::HalfUp;
};

/// One row of a version's field table: the format and the layout's channel that holds the field.
template <class TLayout> struct TOscField {
    TOscFieldFormat format;
    std::vector<double> TLayout::*values = nullptr;
    std::vector<std::uint8_t> TLayout::*bytes = nullptr;
};

/// The values of one channel as the file stores them: the field's bytes of every sample, one
/// after another, or a narrower form of them that gives every value back the same (a double
/// field's as signed bytes or floats, an unsigned field's numbers in fewer bytes; see
/// `NarrowestColumnFormat`). A sample's value is worked out when it is read, exactly as the
/// channel of doubles holds it, in at most the memory the file itself takes (a long
/// recording's doubles are twice the file).
struct TOscStoredColumn {
    TOscFieldFormat format;
    std::vector<std::uint8_t> stored;

    [[nodiscard]] std::size_t Count() const { return format.width == 0 ? 0 : stored.size() / format.width; }
    /// Keeps the first count samples (all when there are fewer).
    void Truncate(std::size_t count) { stored.resize(std::min(stored.size(), count * format.width)); }
    /// The value of sample index, as the channel of doubles would hold it.
    [[nodiscard]] double Value(std::size_t index) const;
};

/// One field of a record bound to the channel of one layout object that keeps it: a table row
/// with its member pointer resolved, so that a whole file decodes without a call per version.
/// A field with a stored column appends its bytes there, not to its channel of values.
struct TOscBoundField {
    TOscFieldFormat format;
    std::vector<double>* values = nullptr;
    std::vector<std::uint8_t>* bytes = nullptr;
    TOscStoredColumn* stored = nullptr;
};

namespace osc {

/// A table of fields; not deduced, so that a std::array of fields binds to it.
template <class TLayout> using TOscFields = std::type_identity_t<std::span<const TOscField<TLayout>>>;

/// The largest part of a record that one version adds.
inline constexpr std::size_t kMaxPartLength = 64;

/// The channel value of the stored bytes of a field (of a byte channel: the byte).
[[nodiscard]] double DecodeValue(const std::uint8_t* stored, const TOscFieldFormat& format);
/// The stored bytes of a value. Integers saturate to the field's range first (NaN stores 0),
/// so an out-of-range value never wraps round to an unrelated one.
void EncodeValue(double value, const TOscFieldFormat& format, std::uint8_t* stored);

/// Calls `use` with a decoder of the format's stored bytes (a callable from a field's first
/// byte to its channel value, as `DecodeValue` gives it) made for that format alone: a loop
/// over many samples then asks once, not at every sample, how they are stored. The one
/// decoding of stored fields: the bulk decoding into doubles, a column kept as stored and a
/// single value all go through it, so each gives the same value, bit for bit. Returns what
/// `use` returns.
template <class TUse> decltype(auto) WithStoredDecoder(const TOscFieldFormat& format, TUse&& use) {
    const double scale = format.scale;
    switch (format.storage) {
    case TOscStorage::Double:
        return use([](const std::uint8_t* p) {
            double value = 0.0;
            std::memcpy(&value, p, sizeof value);
            return value;
        });
    case TOscStorage::Float:
        return use([](const std::uint8_t* p) {
            float value = 0.0F;
            std::memcpy(&value, p, sizeof value);
            return static_cast<double>(value);
        });
    case TOscStorage::Int8:
        return use([scale](const std::uint8_t* p) {
            return static_cast<double>(static_cast<std::int8_t>(p[0])) * scale;
        });
    case TOscStorage::Int16:
        return use([scale](const std::uint8_t* p) {
            std::int16_t number = 0;
            std::memcpy(&number, p, sizeof number);
            return static_cast<double>(number) * scale;
        });
    case TOscStorage::UInt:
    case TOscStorage::Byte:
        break;
    }
    switch (format.width) {
    case 1:
        return use([scale](const std::uint8_t* p) { return static_cast<double>(p[0]) * scale; });
    case 2:
        return use([scale](const std::uint8_t* p) {
            return static_cast<double>(static_cast<std::uint32_t>(p[0]) |
                                       (static_cast<std::uint32_t>(p[1]) << 8U)) *
                   scale;
        });
    case 4:
        return use([scale](const std::uint8_t* p) {
            return static_cast<double>(static_cast<std::uint32_t>(p[0]) |
                                       (static_cast<std::uint32_t>(p[1]) << 8U) |
                                       (static_cast<std::uint32_t>(p[2]) << 16U) |
                                       (static_cast<std::uint32_t>(p[3]) << 24U)) *
                   scale;
        });
    default:
        return use([format](const std::uint8_t* p) { return DecodeValue(p, format); });
    }
}

/// The channel value of a field's stored bytes, through `WithStoredDecoder`.
[[nodiscard]] inline double StoredValue(const std::uint8_t* p, const TOscFieldFormat& format) {
    return WithStoredDecoder(format, [p](auto decode) { return decode(p); });
}

} // namespace osc

inline double TOscStoredColumn::Value(std::size_t index) const {
    return osc::StoredValue(stored.data() + index * format.width, format);
}

namespace osc {

/// A little-endian unsigned 16-bit number of a header.
[[nodiscard]] std::uint16_t ReadUInt16(TSerializacjaDanych& in);
void WriteUInt16(TSerializacjaDanych& out, std::uint16_t value);
/// A double rounded to the nearest integer, halves to even, saturated to 0..255 (NaN gives 0).
[[nodiscard]] std::uint8_t RoundedByte(double value);

/// Bytes from the first field's offset to the end of the last field.
template <class TLayout> [[nodiscard]] std::size_t PartLength(TOscFields<TLayout> fields) {
    const TOscFieldFormat& first = fields.front().format;
    const TOscFieldFormat& last = fields.back().format;
    return static_cast<std::size_t>(last.offset + last.width - first.offset);
}

/// Where the table's part ends in the record: the record length of the version it belongs to.
template <class TLayout> [[nodiscard]] std::size_t PartEnd(TOscFields<TLayout> fields) {
    const TOscFieldFormat& last = fields.back().format;
    return static_cast<std::size_t>(last.offset + last.width);
}

template <class TLayout> void ClearChannels(TLayout& layout, TOscFields<TLayout> fields) {
    for (const TOscField<TLayout>& field : fields) {
        if (field.bytes != nullptr) {
            (layout.*field.bytes).clear();
        } else {
            (layout.*field.values).clear();
        }
    }
}

/// Reads the table's part of one record and appends one value to each of its channels; false,
/// reading nothing, when fewer bytes remain than the part needs.
template <class TLayout>
[[nodiscard]] bool ReadFields(TLayout& layout, TSerializacjaDanych& in, TOscFields<TLayout> fields) {
    const std::size_t length = PartLength<TLayout>(fields);
    if (in.GetRemaining() < static_cast<int>(length)) {
        return false;
    }
    std::uint8_t part[kMaxPartLength];
    if (length > sizeof part) {
        throw std::logic_error("a record part longer than the reading buffer");
    }
    in.ReadBuffer(part, static_cast<int>(length));
    const std::size_t first = fields.front().format.offset;
    for (const TOscField<TLayout>& field : fields) {
        const std::uint8_t* stored = part + (field.format.offset - first);
        if (field.bytes != nullptr) {
            (layout.*field.bytes).push_back(*stored);
        } else {
            (layout.*field.values).push_back(DecodeValue(stored, field.format));
        }
    }
    return true;
}

/// Writes element index of every channel of the table, in record order, then empties them.
/// A channel without that element raises std::out_of_range("vector") after the fields
/// before it were written.
template <class TLayout>
void WriteFields(TLayout& layout, TSerializacjaDanych& out, std::uint32_t index, TOscFields<TLayout> fields) {
    // The part is put together here and written at once: the live recording writes one
    // record with every live answer.
    std::uint8_t part[kMaxPartLength] = {};
    std::size_t used = 0;
    const auto flush = [&] {
        out.WriteBuffer(part, static_cast<int>(used));
        used = 0;
    };
    for (const TOscField<TLayout>& field : fields) {
        if (used + field.format.width > sizeof part) {
            flush();
        }
        std::uint8_t* stored = part + used;
        if (field.bytes != nullptr) {
            const std::vector<std::uint8_t>& channel = layout.*field.bytes;
            if (index >= channel.size()) {
                flush();
                throw std::out_of_range("vector");
            }
            stored[0] = channel[index];
        } else {
            const std::vector<double>& channel = layout.*field.values;
            if (index >= channel.size()) {
                flush();
                throw std::out_of_range("vector");
            }
            EncodeValue(channel[index], field.format, stored);
        }
        used += field.format.width;
    }
    flush();
    ClearChannels(layout, fields);
}

/// Appends the table's fields, bound to the layout's channels, to `bound`.
template <class TLayout>
void BindFields(TLayout& layout, TOscFields<TLayout> fields, std::vector<TOscBoundField>& bound) {
    for (const TOscField<TLayout>& field : fields) {
        bound.push_back({field.format, field.values != nullptr ? &(layout.*field.values) : nullptr,
                         field.bytes != nullptr ? &(layout.*field.bytes) : nullptr});
    }
}

/// The form a column of the field's values starts in, the narrowest one: a double field's as
/// signed bytes of whole numbers, an unsigned field's one byte wide. The column widens when a
/// value needs it (a double field to floats, then to doubles; an unsigned field to two bytes,
/// then to its own width), each form giving every value back as the field's own does.
[[nodiscard]] TOscFieldFormat NarrowestColumnFormat(const TOscFieldFormat& field);

/// Whether the fields fill a record of `length` bytes from its first byte to its last, one
/// after another in record order.
[[nodiscard]] bool CoversRecord(std::span<const TOscBoundField> fields, std::size_t length);

/// Appends one value per record to the field's channel (or stored column), the value
/// `ReadFields` would give, for `count` whole records of `length` bytes lying back to back at
/// `records`. Touches that field's channel alone: fields of other channels may be decoded at
/// the same time on other threads.
void DecodeField(const TOscBoundField& field, const std::uint8_t* records, std::size_t count,
                 std::size_t length);
/// Writes the field of each of `count` records of `length` bytes (`stored` at its bytes in the
/// first), from the first, as long as the form `form` holds it, from `out` on (room for `count`
/// samples of the form): the same bytes a stored column of that form is given, never widening
/// the form; how many.
[[nodiscard]] std::size_t StoreFitting(const TOscFieldFormat& field, const TOscFieldFormat& form,
                                       std::uint8_t* out, const std::uint8_t* stored, std::size_t count,
                                       std::size_t length);
/// `DecodeField` for every field, in record order.
void DecodeRecords(std::span<const TOscBoundField> fields, const std::uint8_t* records, std::size_t count,
                   std::size_t length);

/// The memory one sample takes in the table's channels: a double for each value, a byte for
/// each byte channel.
template <class TLayout> [[nodiscard]] std::size_t ChannelBytes(TOscFields<TLayout> fields) {
    std::size_t bytes = 0;
    for (const TOscField<TLayout>& field : fields) {
        bytes += field.bytes != nullptr ? sizeof(std::uint8_t) : sizeof(double);
    }
    return bytes;
}

template <class TLayout>
void ReserveChannels(TLayout& layout, TOscFields<TLayout> fields, std::size_t count) {
    for (const TOscField<TLayout>& field : fields) {
        if (field.bytes != nullptr) {
            (layout.*field.bytes).reserve(count);
        } else {
            (layout.*field.values).reserve(count);
        }
    }
}

} // namespace osc
