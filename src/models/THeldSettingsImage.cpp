/*
 * Keeps a growing copy of the last settings image and answers byte and bit reads from it. Cover
 * and Store can only enlarge the buffer, so an index that was readable once stays readable.
 */
#include "THeldSettingsImage.h"

#include <algorithm>
#include <stdexcept>

THeldSettingsImage::THeldSettingsImage() = default;

THeldSettingsImage::~THeldSettingsImage() = default;

void THeldSettingsImage::Cover(std::size_t index) {
    if (index >= image_.size()) {
        image_.resize(index + 1, 0);
    }
}

void THeldSettingsImage::Store(const TBytes& image) {
    if (image.size() > image_.size()) {
        image_.resize(image.size(), 0);
    }
    // With 10 bytes held, a 4-byte image replaces bytes 0 to 3 and leaves 4 to 9.
    std::copy(image.begin(), image.end(), image_.begin());
}

std::uint8_t THeldSettingsImage::GetByte(unsigned index) const {
    if (index >= image_.size()) {
        throw std::out_of_range("THeldSettingsImage::GetByte");
    }
    return image_[index];
}

std::uint8_t THeldSettingsImage::GetBit(unsigned index) const {
    // Bit index 19 is bit 3 of byte 2; past the held bytes GetByte throws.
    const std::uint8_t byte = GetByte(index / 8U);
    return static_cast<std::uint8_t>((byte >> (index % 8U)) & 1U);
}

unsigned THeldSettingsImage::GetByteCount() const {
    return static_cast<unsigned>(image_.size());
}

unsigned THeldSettingsImage::GetBitCount() const {
    return static_cast<unsigned>(image_.size() * 8U);
}

void THeldSettingsImage::DecodeBytes() {}

// Nothing of the program's goes into these bytes.
void THeldSettingsImage::EncodeValues() {}

std::string THeldSettingsImage::GetClassName() const {
    return "THeldSettingsImage";
}
