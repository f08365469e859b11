#pragma once

#include "Exception.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

/// An owned block of bytes of fixed size, the working buffer of the data-recorder
/// exchange. It keeps no position: each positioned operation takes the caller's
/// position, checks it against the end before copying anything, and advances it.
/// A new or reset buffer holds zero bytes.
class TBuffer {
public:
    /// Base of the buffer's exceptions: "ILX VARK exception; " and the text.
    class EVark : public Exception {
    public:
        explicit EVark(const std::string& text) : Exception("ILX VARK exception; " + text) {}
    };
    /// A read beyond the end: "ILX VARK exception; End of buffer exception; " and the text.
    class EEndOfBuffer : public EVark {
    public:
        explicit EEndOfBuffer(const std::string& text) : EVark("End of buffer exception; " + text) {}
    };

    explicit TBuffer(std::uint32_t size = 0) { reset(size); }

    /// Size bytes, all zero (none for size 0).
    void reset(std::uint32_t size);
    [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    [[nodiscard]] std::uint8_t* data() { return bytes_.data(); }
    [[nodiscard]] const std::uint8_t* data() const { return bytes_.data(); }

    /// Fills destination (whose size stays) from position and advances position by that
    /// size; raises `EEndOfBuffer` when this buffer holds too few bytes from position.
    void bufferFromBuffer(std::uint32_t& position, TBuffer& destination) const;

    /// Reads a value stored least significant byte first (no swap) at position and
    /// advances position by its size; raises `EEndOfBuffer` past the end.
    template <class T> void valueFromBuffer(std::uint32_t& position, T& value) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (std::uint64_t{position} + sizeof(T) > bytes_.size()) {
            throw EEndOfBuffer("Zbyt malo danych w buforze!");
        }
        std::memcpy(&value, bytes_.data() + position, sizeof(T));
        position += static_cast<std::uint32_t>(sizeof(T));
    }

    /// The most `fromFile` reads when it takes the file's own length.
    static constexpr std::int64_t kMaxFileSize = 64LL * 1024 * 1024;

    /// Resets the buffer to size bytes (the file's length when size is 0 or less) and
    /// fills it from the file's first byte. False when the file cannot be opened (the
    /// buffer is then left as it was) or holds fewer bytes than the buffer (the rest
    /// stays zero). Without a size, a file above `kMaxFileSize` raises `Exception` and
    /// leaves the buffer as it was.
    [[nodiscard]] bool fromFile(const std::string& fileName, int size);
    void toVector(std::vector<std::uint8_t>& bytes) const { bytes = bytes_; }
    void fromVector(const std::vector<std::uint8_t>& bytes) { bytes_ = bytes; }

    /// Reverses the bytes of *value in place and returns value.
    template <class T> static T* byteSwap(T* value) {
        static_assert(std::is_trivially_copyable_v<T>);
        auto* bytes = reinterpret_cast<unsigned char*>(value);
        for (std::size_t i = 0, j = sizeof(T) - 1; i < j; ++i, --j) {
            std::swap(bytes[i], bytes[j]);
        }
        return value;
    }

    /// Sum of the bytes from index from to the end, modulo 256.
    [[nodiscard]] std::uint8_t calcCrc(std::uint32_t from = 0) const;
    /// Two upper-case hexadecimal digits per byte.
    [[nodiscard]] std::string toSimpleHex() const;
    /// As `toSimpleHex`, with a line break after every full 32 digits but the last.
    [[nodiscard]] std::string toHex() const;
    void setContentWithByte(std::uint8_t value);

private:
    std::vector<std::uint8_t> bytes_;
};
