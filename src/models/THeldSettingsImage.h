#pragma once

#include "Bytes.h"
#include "TVirtualVarkHardParameter.h"

#include <cstddef>
#include <cstdint>
#include <string>

/// The settings image as the controller sent it last, for the bytes and bits of it that no
/// parameter owns: a request that mirrors the image carries them back exactly as they came.
/// Never registered and never written locally; every byte is 0 until an image arrives.
///
/// Byte entry b is image byte b; bit entry 8 × b + k is bit k (mask 1 << k) of image byte b.
class THeldSettingsImage : public TVirtualVarkHardParameter {
public:
    THeldSettingsImage();
    ~THeldSettingsImage() override;

    /// Makes image byte `index` (and its bits) reachable; 0 until an image holds it.
    void Cover(std::size_t index);
    /// Keeps every byte of the image; the held bytes past it stay as they were.
    void Store(const TBytes& image);
    [[nodiscard]] static std::int32_t BitEntry(int imageByte, int bit) { return imageByte * 8 + bit; }

    [[nodiscard]] std::uint8_t GetByte(unsigned index) const override;
    [[nodiscard]] std::uint8_t GetBit(unsigned index) const override;
    [[nodiscard]] unsigned GetByteCount() const override;
    [[nodiscard]] unsigned GetBitCount() const override;
    /// Its cycle does nothing.
    [[nodiscard]] bool IsSettled() const override { return true; }
    void DecodeBytes() override;
    void EncodeValues() override;
    [[nodiscard]] std::string GetClassName() const override;

private:
    TBytes image_;
};
