#include "OscFieldTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "recordings are little-endian like the host");

namespace osc {
namespace {

/// The value as an integer within lo..hi; NaN gives 0.
std::int64_t Saturated(double value, double lo, double hi) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::clamp(value, lo, hi));
}

} // namespace

double DecodeValue(const std::uint8_t* stored, const TOscFieldFormat& format) {
    switch (format.storage) {
    case TOscStorage::Double: {
        double value = 0.0;
        std::memcpy(&value, stored, sizeof value);
        return value;
    }
    case TOscStorage::Float: {
        float value = 0.0F;
        std::memcpy(&value, stored, sizeof value);
        return static_cast<double>(value);
    }
    case TOscStorage::Int8:
        return static_cast<double>(static_cast<std::int8_t>(stored[0])) * format.scale;
    case TOscStorage::UInt:
    case TOscStorage::Byte:
        break;
    }
    std::uint64_t number = 0;
    for (std::size_t i = format.width; i-- > 0;) {
        number = (number << 8U) | stored[i];
    }
    return static_cast<double>(number) * format.scale;
}

void EncodeValue(double value, const TOscFieldFormat& format, std::uint8_t* stored) {
    if (format.storage == TOscStorage::Double) {
        std::memcpy(stored, &value, sizeof value);
        return;
    }
    if (format.storage == TOscStorage::Float) {
        // Floats are only how a column of doubles is kept while each fits one: a value is
        // never written narrowed.
        throw std::logic_error("a recording field written as a float");
    }
    const double scaled = format.rule == TOscWriteRule::TowardZero ? std::trunc(value / format.scale)
                                                                   : std::floor(value / format.scale + 0.5);
    double lo = 0.0;
    double hi = std::ldexp(1.0, 8 * format.width) - 1.0;
    if (format.storage == TOscStorage::Int8) {
        lo = -128.0;
        hi = 127.0;
    }
    const auto number = static_cast<std::uint64_t>(Saturated(scaled, lo, hi));
    for (std::size_t i = 0; i < format.width; ++i) {
        stored[i] = static_cast<std::uint8_t>(number >> (8U * i));
    }
}

bool CoversRecord(std::span<const TOscBoundField> fields, std::size_t length) {
    std::size_t next = 0;
    for (const TOscBoundField& field : fields) {
        if ((field.bytes == nullptr && field.values == nullptr) || field.format.offset != next) {
            return false;
        }
        next += field.format.width;
    }
    return !fields.empty() && next == length;
}

namespace {

/// Appends decode(stored bytes of the field) for each record: the field's column, walked down.
template <class TValue, class TDecode>
void DecodeColumn(std::vector<TValue>& channel, const std::uint8_t* stored, std::size_t count,
                  std::size_t length, TDecode decode) {
    const std::size_t first = channel.size();
    channel.resize(first + count);
    TValue* out = channel.data() + first;
    for (std::size_t i = 0; i < count; ++i, stored += length) {
        out[i] = decode(stored);
    }
}

/// Appends the field's bytes of each record, as they are, one sample after another. The width
/// is a `TWidth` for the common widths, so that each sample's copy is a single move.
template <class TWidthOf>
void StoreColumnOf(std::vector<std::uint8_t>& column, const std::uint8_t* stored, std::size_t count,
                   std::size_t length, TWidthOf width) {
    const std::size_t first = column.size();
    column.resize(first + count * width);
    std::uint8_t* out = column.data() + first;
    for (std::size_t i = 0; i < count; ++i, stored += length, out += width) {
        std::memcpy(out, stored, width);
    }
}

template <std::size_t kWidth> using TWidth = std::integral_constant<std::size_t, kWidth>;

/// The column of floats as the doubles they hold, with room for as many samples as it had.
void Widen(TOscStoredColumn& column) {
    std::vector<std::uint8_t> wide;
    wide.reserve(column.stored.capacity() * 2);
    wide.resize(column.stored.size() * 2);
    for (std::size_t i = 0; i < column.Count(); ++i) {
        const double value = column.Value(i);
        std::memcpy(wide.data() + i * sizeof value, &value, sizeof value);
    }
    column.stored = std::move(wide);
    column.format.width = sizeof(double);
    column.format.storage = TOscStorage::Double;
}

/// Appends the double field of each record as a float while a float holds every value exactly
/// (bit for bit: a NaN's payload, -0.0); from the first that it does not, the column holds
/// doubles.
void StoreNarrowed(TOscStoredColumn& column, const std::uint8_t* stored, std::size_t count,
                   std::size_t length) {
    const std::size_t first = column.stored.size();
    column.stored.resize(first + count * sizeof(float));
    std::uint8_t* out = column.stored.data() + first;
    for (std::size_t i = 0; i < count; ++i, stored += length, out += sizeof(float)) {
        double value = 0.0;
        std::memcpy(&value, stored, sizeof value);
        const auto narrow = static_cast<float>(value);
        if (std::bit_cast<std::uint64_t>(static_cast<double>(narrow)) !=
            std::bit_cast<std::uint64_t>(value)) {
            column.stored.resize(first + i * sizeof(float));
            Widen(column);
            StoreColumnOf(column.stored, stored, count - i, length, TWidth<sizeof(double)>{});
            return;
        }
        std::memcpy(out, &narrow, sizeof narrow);
    }
}

void StoreColumn(TOscStoredColumn& column, const std::uint8_t* stored, std::size_t count,
                 std::size_t length) {
    if (column.format.storage == TOscStorage::Float) {
        StoreNarrowed(column, stored, count, length);
        return;
    }
    switch (column.format.width) {
    case 1:
        StoreColumnOf(column.stored, stored, count, length, TWidth<1>{});
        return;
    case 2:
        StoreColumnOf(column.stored, stored, count, length, TWidth<2>{});
        return;
    case 4:
        StoreColumnOf(column.stored, stored, count, length, TWidth<4>{});
        return;
    case 8:
        StoreColumnOf(column.stored, stored, count, length, TWidth<8>{});
        return;
    default:
        StoreColumnOf(column.stored, stored, count, length, std::size_t{column.format.width});
        return;
    }
}

} // namespace

void DecodeRecords(std::span<const TOscBoundField> fields, const std::uint8_t* records, std::size_t count,
                   std::size_t length) {
    for (const TOscBoundField& field : fields) {
        const std::uint8_t* stored = records + field.format.offset;
        if (field.stored != nullptr) {
            StoreColumn(*field.stored, stored, count, length);
            continue;
        }
        if (field.bytes != nullptr) {
            DecodeColumn(*field.bytes, stored, count, length, [](const std::uint8_t* p) { return *p; });
            continue;
        }
        WithStoredDecoder(field.format,
                          [&](auto decode) { DecodeColumn(*field.values, stored, count, length, decode); });
    }
}

std::uint16_t ReadUInt16(TSerializacjaDanych& in) {
    std::uint8_t bytes[2];
    in.ReadBuffer(bytes, 2);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8U));
}

void WriteUInt16(TSerializacjaDanych& out, std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8U)};
    out.WriteBuffer(bytes, 2);
}

std::uint8_t RoundedByte(double value) {
    return static_cast<std::uint8_t>(Saturated(std::nearbyint(value), 0.0, 255.0));
}

} // namespace osc
