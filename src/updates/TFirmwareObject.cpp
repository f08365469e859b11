/*
 * Recognises firmware objects by their tag and decodes them from an archive member. The head check
 * needs only a member's first 31 bytes, while the full read rewinds the stream and walks it
 * forward, so each read or skip fixes where the next field starts. A foreign tag and an
 * implausible header give different results, which lets a caller pass over one member or give up
 * the archive.
 */
#include "TFirmwareObject.h"

#include "TCzytnikAktualizacjiAdapteraOBD.h"
#include "TCzytnikAktualizacjiRejestratora.h"
#include "TCzytnikAktualizacjiVark.h"
#include "TCzytnikAktualizacjiZDysku.h"
#include "TSerializacjaDanych.h"

#include <cstring>

namespace {

constexpr std::uint8_t kTagWidth = 30;

} // namespace

TStoredDateTime TStoredDateTime::Read(TSerializacjaDanych& stream) {
    TStoredDateTime stored;
    stored.day = stream.ReadByte();
    stored.month = stream.ReadByte();
    // The high byte gets its own statement because C++ does not fix the order in which the
    // operands of + are evaluated. Bytes 7 and 199 give 7 * 256 + 199 = 1991.
    const int yearHigh = stream.ReadByte();
    stored.year = yearHigh * 256 + stream.ReadByte();
    stored.hour = stream.ReadByte();
    stored.minute = stream.ReadByte();
    stored.second = stream.ReadByte();
    return stored;
}

std::optional<TDateTime> TStoredDateTime::Encode() const {
    return TryEncodeDateTime(year, month, day, hour, minute, second);
}

bool IsPackageObjectHead(const std::vector<std::uint8_t>& head) {
    if (head.size() < kObjectTagHeadLength) {
        return false;
    }
    for (const char* tag : {TCzytnikAktualizacjiVark::kTag, TCzytnikAktualizacjiAdapteraOBD::kTag,
                            TCzytnikAktualizacjiRejestratora::kObjectName}) {
        // The length byte before the field is left aside: the recorder's readers never read it.
        if (std::memcmp(head.data() + 1, tag, std::strlen(tag)) == 0) {
            return true;
        }
    }
    return false;
}

EFirmwareObjectRead ReadFirmwareObject(TSerializacjaDanych& member, const std::string& tag,
                                       TFirmwareObject& object) {
    member.SetPosition(0);
    // At least 31 bytes must remain, so the length byte and the tag field can be read without
    // running past the end.
    if (member.GetRemaining() <= kTagWidth) {
        return EFirmwareObjectRead::OtherKind;
    }
    // The field is always 30 bytes wide; a length byte above that belongs to no tag.
    const std::uint8_t length = member.ReadByte();
    const std::string field = member.ReadFixedString(kTagWidth);
    if (length > kTagWidth || field.compare(0, length, tag) != 0 || length != tag.size()) {
        return EFirmwareObjectRead::OtherKind;
    }
    member.Skip(1);
    object.major = member.ReadByte();
    object.minor = member.ReadByte();
    const TStoredDateTime built = TStoredDateTime::Read(member);
    // Only each field's own range is checked here: 31 April passes, leaves the date empty at
    // Encode, and the object still counts as read.
    if (built.year < 1991 || built.year > 2999 || built.month == 0 || built.month > 12 || built.day == 0 ||
        built.day > 31) {
        return EFirmwareObjectRead::GiveUp;
    }
    object.date = built.Encode();
    for (std::uint8_t& byte : object.hardware) {
        byte = member.ReadByte();
    }
    member.Skip(1);
    // Read as unsigned, a stored -1 becomes 4294967295, so the one limit check also refuses
    // negative lengths before memory is taken.
    const auto imageLength = static_cast<std::uint32_t>(member.ReadInt32());
    if (imageLength > TCzytnikAktualizacjiZDysku::kMaxImageLength) {
        return EFirmwareObjectRead::GiveUp;
    }
    object.image.assign(imageLength, 0);
    member.ReadBuffer(object.image.data(), static_cast<int>(imageLength));
    return EFirmwareObjectRead::Read;
}
