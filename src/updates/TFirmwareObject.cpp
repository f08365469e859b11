#include "TFirmwareObject.h"

#include "TCzytnikAktualizacjiZDysku.h"
#include "TSerializacjaDanych.h"

namespace {

constexpr std::uint8_t kTagWidth = 30;

} // namespace

EFirmwareObjectRead ReadFirmwareObject(TSerializacjaDanych& member, const std::string& tag,
                                       TFirmwareObject& object) {
    member.SetPosition(0);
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
    const std::uint8_t day = member.ReadByte();
    const std::uint8_t month = member.ReadByte();
    const int yearHigh = member.ReadByte();
    const int year = yearHigh * 256 + member.ReadByte();
    const std::uint8_t hour = member.ReadByte();
    const std::uint8_t minute = member.ReadByte();
    const std::uint8_t second = member.ReadByte();
    if (year < 1991 || year > 2999 || month == 0 || month > 12 || day == 0 || day > 31) {
        return EFirmwareObjectRead::GiveUp;
    }
    object.date = TryEncodeDateTime(year, month, day, hour, minute, second);
    for (std::uint8_t& byte : object.hardware) {
        byte = member.ReadByte();
    }
    member.Skip(1);
    const auto imageLength = static_cast<std::uint32_t>(member.ReadInt32());
    if (imageLength > TCzytnikAktualizacjiZDysku::kMaxImageLength) {
        return EFirmwareObjectRead::GiveUp;
    }
    object.image.assign(imageLength, 0);
    member.ReadBuffer(object.image.data(), static_cast<int>(imageLength));
    return EFirmwareObjectRead::Read;
}
