#include "OscFieldTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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
    case TOscStorage::Int16: {
        std::int16_t number = 0;
        std::memcpy(&number, stored, sizeof number);
        return static_cast<double>(number) * format.scale;
    }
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
    if (format.storage == TOscStorage::Float || format.storage == TOscStorage::Int16) {
        // Floats and numbers times a scale are only how a column of doubles is kept while each
        // value fits them: a value is never written narrowed.
        throw std::logic_error("a recording field written in a column's form");
    }
    const double scaled = format.rule == TOscWriteRule::TowardZero ? std::trunc(value / format.scale)
                                                                   : std::floor(value / format.scale + 0.5);
    double lo = 0.0;
    // The largest number of the field's width (the same double as 2^(8 width) - 1 computed so).
    double hi = format.width < 8 ? static_cast<double>((std::uint64_t{1} << (8U * format.width)) - 1U)
                                 : std::ldexp(1.0, 8 * format.width) - 1.0;
    if (format.storage == TOscStorage::Int8) {
        lo = -128.0;
        hi = 127.0;
    }
    const auto number = static_cast<std::uint64_t>(Saturated(scaled, lo, hi));
    for (std::size_t i = 0; i < format.width; ++i) {
        stored[i] = static_cast<std::uint8_t>(number >> (8U * i));
    }
}

TOscFieldFormat NarrowestColumnFormat(const TOscFieldFormat& field) {
    TOscFieldFormat narrowest = field;
    if (field.storage == TOscStorage::Double) {
        narrowest.storage = TOscStorage::Int8;
        narrowest.width = 1;
        narrowest.scale = 1.0;
    } else if (field.storage == TOscStorage::UInt) {
        narrowest.width = 1;
    }
    return narrowest;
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
template <class TBytes, class TWidthOf>
void StoreColumnOf(TBytes& column, const std::uint8_t* stored, std::size_t count, std::size_t length,
                   TWidthOf width) {
    const std::size_t first = column.size();
    column.resize(first + count * width);
    std::uint8_t* out = column.data() + first;
    for (std::size_t i = 0; i < count; ++i, stored += length, out += width) {
        std::memcpy(out, stored, width);
    }
}

template <std::size_t kWidth> using TWidth = std::integral_constant<std::size_t, kWidth>;

/// The unsigned number of `width` little-endian bytes (at most eight).
template <class TWidthOf> std::uint64_t RawNumber(const std::uint8_t* stored, TWidthOf width) {
    std::uint64_t number = 0;
    std::memcpy(&number, stored, width);
    return number;
}

/// The double at `stored` as the signed byte at `out`, when a byte holds it whole: a whole
/// number from -128 to 127, but not -0.0 (a byte gives it back as 0.0) nor a NaN.
bool PutSmallWholeNumber(const std::uint8_t* stored, std::uint8_t* out) {
    double value = 0.0;
    std::memcpy(&value, stored, sizeof value);
    if (!(value >= -128.0 && value <= 127.0)) {
        return false;
    }
    const int whole = static_cast<int>(value);
    // A fraction, and -0.0, come back otherwise.
    if (std::bit_cast<std::uint64_t>(static_cast<double>(whole)) != std::bit_cast<std::uint64_t>(value)) {
        return false;
    }
    out[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(whole));
    return true;
}

/// The double at `stored` as the float at `out`, when a float holds it exactly, bit for bit (a
/// NaN's payload, -0.0).
bool PutFloat(const std::uint8_t* stored, std::uint8_t* out) {
    double value = 0.0;
    std::memcpy(&value, stored, sizeof value);
    const auto narrow = static_cast<float>(value);
    if (std::bit_cast<std::uint64_t>(static_cast<double>(narrow)) != std::bit_cast<std::uint64_t>(value)) {
        return false;
    }
    std::memcpy(out, &narrow, sizeof narrow);
    return true;
}

/// The scales a column of doubles tries for `Int16`, in this order, when its values are neither
/// whole numbers a byte holds nor what a float holds: tenths, then hundredths.
constexpr double kWholeTimesScales[] = {0.1, 0.01};

/// The double at `stored` as the 16-bit whole number at `out` that, times `scale`, gives it
/// back bit for bit (`inverse` is about 1 / scale, only to find the number).
bool PutWholeTimes(const std::uint8_t* stored, std::uint8_t* out, double scale, double inverse) {
    double value = 0.0;
    std::memcpy(&value, stored, sizeof value);
    const double estimate = value * inverse;
    // NaN fails here too.
    if (!(estimate > -32768.5 && estimate < 32767.5)) {
        return false;
    }
    const auto whole = static_cast<std::int32_t>(estimate + (estimate < 0.0 ? -0.5 : 0.5));
    if (whole < INT16_MIN || whole > INT16_MAX) {
        return false;
    }
    // A value off a whole number of steps, and -0.0, come back otherwise.
    if (std::bit_cast<std::uint64_t>(static_cast<double>(whole) * scale) !=
        std::bit_cast<std::uint64_t>(value)) {
        return false;
    }
    const auto number = static_cast<std::int16_t>(whole);
    std::memcpy(out, &number, sizeof number);
    return true;
}

/// A field's value as a column in `format` keeps it, written at `out`: for an unsigned field its
/// number (which the format is wide enough for), for a double field the value (which the format
/// holds exactly).
void PutStored(const TOscFieldFormat& field, const TOscFieldFormat& format, const std::uint8_t* stored,
               std::uint8_t* out) {
    if (field.storage != TOscStorage::Double) {
        const std::uint64_t number = RawNumber(stored, std::size_t{field.width});
        std::memcpy(out, &number, format.width);
        return;
    }
    double value = 0.0;
    std::memcpy(&value, stored, sizeof value);
    switch (format.storage) {
    case TOscStorage::Int8:
        out[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
        return;
    case TOscStorage::Float: {
        const auto narrow = static_cast<float>(value);
        std::memcpy(out, &narrow, sizeof narrow);
        return;
    }
    case TOscStorage::Int16: {
        (void)PutWholeTimes(stored, out, format.scale, 1.0 / format.scale);
        return;
    }
    default:
        std::memcpy(out, &value, sizeof value);
        return;
    }
}

/// Whether every sample of the column, and the field's value at `stored`, is a whole number of
/// 16 bits times the scale.
bool AreWholeTimes(const TOscStoredColumn& column, const std::uint8_t* stored, double scale) {
    std::uint8_t scratch[sizeof(std::int16_t)];
    const double inverse = 1.0 / scale;
    for (std::size_t i = 0; i < column.Count(); ++i) {
        const double value = column.Value(i);
        std::uint8_t asStored[sizeof(double)];
        std::memcpy(asStored, &value, sizeof value);
        if (!PutWholeTimes(asStored, scratch, scale, inverse)) {
            return false;
        }
    }
    return PutWholeTimes(stored, scratch, scale, inverse);
}

/// The narrowest form after the column's own that holds the field's value at `stored`, and
/// every sample the column holds already.
TOscFieldFormat WiderFormat(const TOscFieldFormat& field, const TOscStoredColumn& held,
                            const std::uint8_t* stored) {
    const TOscFieldFormat& column = held.format;
    TOscFieldFormat wider = column;
    if (field.storage == TOscStorage::Double) {
        // Whole numbers of a byte go on to floats, or else to whole numbers of tenths or
        // hundredths; the wider forms go to doubles.
        wider.storage = TOscStorage::Double;
        wider.width = sizeof(double);
        if (column.storage != TOscStorage::Int8) {
            return wider;
        }
        std::uint8_t scratch[sizeof(float)];
        if (PutFloat(stored, scratch)) {
            wider.storage = TOscStorage::Float;
            wider.width = sizeof(float);
            return wider;
        }
        for (const double scale : kWholeTimesScales) {
            if (AreWholeTimes(held, stored, scale)) {
                wider.storage = TOscStorage::Int16;
                wider.width = sizeof(std::int16_t);
                wider.scale = scale;
                return wider;
            }
        }
        return wider;
    }
    const std::uint64_t number = RawNumber(stored, std::size_t{field.width});
    wider.width = column.width;
    while (wider.width < field.width && (number >> (8U * wider.width)) != 0) {
        wider.width = static_cast<std::uint8_t>(std::min<unsigned>(wider.width * 2U, field.width));
    }
    return wider;
}

/// The column's samples in a wider form, with room for as many samples as it had.
void Widen(const TOscFieldFormat& field, TOscStoredColumn& column, const TOscFieldFormat& wider) {
    std::vector<std::uint8_t> wide;
    wide.reserve(column.stored.capacity() / column.format.width * wider.width);
    wide.resize(column.Count() * wider.width);
    for (std::size_t i = 0; i < column.Count(); ++i) {
        const std::uint8_t* at = column.stored.data() + i * column.format.width;
        std::uint8_t* out = wide.data() + i * wider.width;
        if (field.storage == TOscStorage::Double) {
            // Through the double it holds, exactly.
            const double value = column.Value(i);
            std::uint8_t asStored[sizeof(double)];
            std::memcpy(asStored, &value, sizeof value);
            PutStored(field, wider, asStored, out);
        } else {
            const std::uint64_t number = RawNumber(at, std::size_t{column.format.width});
            std::memcpy(out, &number, wider.width);
        }
    }
    column.stored = std::move(wide);
    column.format = wider;
}

/// Appends the samples of the records, from the first, as long as the column's form holds
/// them (`put` writes one and says whether it could); how many it took.
template <class TColumn, class TPut>
std::size_t StoreWhileFitting(TColumn& column, const std::uint8_t* stored, std::size_t count, std::size_t length,
                              TPut put) {
    const std::size_t width = column.format.width;
    const std::size_t first = column.stored.size();
    column.stored.resize(first + count * width);
    std::uint8_t* out = column.stored.data() + first;
    for (std::size_t i = 0; i < count; ++i, stored += length, out += width) {
        if (!put(stored, out)) {
            column.stored.resize(first + i * width);
            return i;
        }
    }
    return count;
}

/// `StoreWhileFitting` for an unsigned field of `fieldWidth` bytes kept in fewer.
template <class TColumn, class TFieldWidth, class TColumnWidth>
std::size_t StoreNarrowNumbers(TColumn& column, const std::uint8_t* stored, std::size_t count, std::size_t length,
                               TFieldWidth fieldWidth, TColumnWidth columnWidth) {
    return StoreWhileFitting(column, stored, count, length,
                             [fieldWidth, columnWidth](const std::uint8_t* p, std::uint8_t* out) {
                                 const std::uint64_t number = RawNumber(p, fieldWidth);
                                 std::memcpy(out, &number, columnWidth);
                                 return (number >> (8U * columnWidth)) == 0;
                             });
}

/// Room given by its first byte, for as many bytes as the caller made it: a column's bytes kept
/// outside a vector.
class TRoomBytes {
public:
    explicit TRoomBytes(std::uint8_t* bytes) : bytes_(bytes) {}
    [[nodiscard]] std::size_t size() const { return used_; }
    void resize(std::size_t used) { used_ = used; }
    [[nodiscard]] std::uint8_t* data() { return bytes_; }

private:
    std::uint8_t* bytes_;
    std::size_t used_ = 0;
};

struct TRoomColumn {
    TOscFieldFormat format;
    TRoomBytes stored;
};

/// Appends as many samples as the column's form holds, from the first, never widening it; how
/// many. Within the column's room it takes no memory.
template <class TColumn>
std::size_t StoreFittingIn(const TOscFieldFormat& field, TColumn& column, const std::uint8_t* stored,
                           std::size_t count, std::size_t length) {
    const TOscFieldFormat& format = column.format;
    if (format.width == field.width && format.storage == field.storage) {
        // As the file stores them: nothing to check.
        switch (format.width) {
        case 1:
            StoreColumnOf(column.stored, stored, count, length, TWidth<1>{});
            break;
        case 2:
            StoreColumnOf(column.stored, stored, count, length, TWidth<2>{});
            break;
        case 4:
            StoreColumnOf(column.stored, stored, count, length, TWidth<4>{});
            break;
        case 8:
            StoreColumnOf(column.stored, stored, count, length, TWidth<8>{});
            break;
        default:
            StoreColumnOf(column.stored, stored, count, length, std::size_t{format.width});
            break;
        }
        return count;
    }
    if (field.storage == TOscStorage::Double) {
        switch (format.storage) {
        case TOscStorage::Int8:
            return StoreWhileFitting(column, stored, count, length, PutSmallWholeNumber);
        case TOscStorage::Int16: {
            const double scale = format.scale;
            const double inverse = 1.0 / scale;
            return StoreWhileFitting(column, stored, count, length,
                                     [scale, inverse](const std::uint8_t* p, std::uint8_t* out) {
                                         return PutWholeTimes(p, out, scale, inverse);
                                     });
        }
        default:
            return StoreWhileFitting(column, stored, count, length, PutFloat);
        }
    }
    if (field.width == 2 && format.width == 1) {
        return StoreNarrowNumbers(column, stored, count, length, TWidth<2>{}, TWidth<1>{});
    }
    if (field.width == 4 && format.width == 1) {
        return StoreNarrowNumbers(column, stored, count, length, TWidth<4>{}, TWidth<1>{});
    }
    if (field.width == 4 && format.width == 2) {
        return StoreNarrowNumbers(column, stored, count, length, TWidth<4>{}, TWidth<2>{});
    }
    return StoreNarrowNumbers(column, stored, count, length, std::size_t{field.width},
                              std::size_t{format.width});
}

/// Appends the field of each record to its column in the narrowest form that holds every value
/// so far; a value that the column's form does not hold widens the column first, every sample
/// before it kept as it was.
void StoreColumn(const TOscFieldFormat& field, TOscStoredColumn& column, const std::uint8_t* stored,
                 std::size_t count, std::size_t length) {
    for (std::size_t done = 0;;) {
        done += StoreFittingIn(field, column, stored + done * length, count - done, length);
        if (done == count) {
            return;
        }
        Widen(field, column, WiderFormat(field, column, stored + done * length));
    }
}

} // namespace

std::size_t StoreFitting(const TOscFieldFormat& field, const TOscFieldFormat& form, std::uint8_t* out,
                         const std::uint8_t* stored, std::size_t count, std::size_t length) {
    TRoomColumn room{form, TRoomBytes(out)};
    return StoreFittingIn(field, room, stored, count, length);
}

void DecodeField(const TOscBoundField& field, const std::uint8_t* records, std::size_t count,
                 std::size_t length) {
    const std::uint8_t* stored = records + field.format.offset;
    if (field.stored != nullptr) {
        StoreColumn(field.format, *field.stored, stored, count, length);
        return;
    }
    if (field.bytes != nullptr) {
        DecodeColumn(*field.bytes, stored, count, length, [](const std::uint8_t* p) { return *p; });
        return;
    }
    WithStoredDecoder(field.format,
                      [&](auto decode) { DecodeColumn(*field.values, stored, count, length, decode); });
}

void DecodeRecords(std::span<const TOscBoundField> fields, const std::uint8_t* records, std::size_t count,
                   std::size_t length) {
    for (const TOscBoundField& field : fields) {
        DecodeField(field, records, count, length);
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
