#pragma once

#include "TDateTimeValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TSerializacjaDanych;

/// The build date and time as the headers of every package member store them: day, month,
/// the year high byte first, hour, minute, second, one byte each.
struct TStoredDateTime {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    int year = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    /// Reads the seven bytes at the stream's position.
    [[nodiscard]] static TStoredDateTime Read(TSerializacjaDanych& stream);
    /// Nothing when the fields form no date and time.
    [[nodiscard]] std::optional<TDateTime> Encode() const;
};

/// A controller or OBD-adapter firmware object as an archive member carries it: a tag of
/// field width 30, a reserved byte, the version, the build date and time (the year high
/// byte first), three hardware bytes, a reserved byte, the little-endian image length and
/// the image.
struct TFirmwareObject {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    /// Nothing when the stored fields, each within its range, still form no date and time
    /// (31 April, hour 24).
    std::optional<TDateTime> date;
    /// The bytes at offsets 41 to 43: model, type and board of a controller image; the
    /// adapter's hardware byte is the last.
    std::array<std::uint8_t, 3> hardware{};
    std::vector<std::uint8_t> image;
};

enum class EFirmwareObjectRead {
    /// No object with the tag: a member of another kind, or too short to carry a tag.
    OtherKind,
    Read,
    /// Year, month or day out of range, or an image above the limit: the archive is given up.
    GiveUp,
};

/// How many bytes of a member's start hold its object tag: a length byte and the field.
inline constexpr std::size_t kObjectTagHeadLength = 31;
/// Whether the bytes at a member's start carry the tag of a controller, OBD-adapter or
/// recorder object: bytes a wrong key decrypts never do.
[[nodiscard]] bool IsPackageObjectHead(const std::vector<std::uint8_t>& head);

/// Reads the member from its start as an object with the tag. Raises when the member ends
/// before one of its fields or before the end of its image.
[[nodiscard]] EFirmwareObjectRead ReadFirmwareObject(TSerializacjaDanych& member, const std::string& tag,
                                                     TFirmwareObject& object);
