/*
 * Fills, copies and dumps one block of bytes held in memory. Loading sizes the block first and
 * then fills it, so a short file leaves zeros at the tail. Copying out moves the caller's position
 * only after the bounds check has passed, and the hex dump with line breaks is cut from the plain
 * one.
 */
#include "TBuffer.h"

#include <QFile>

#include <algorithm>
#include <climits>

void TBuffer::reset(std::uint32_t size) {
    bytes_.assign(size, 0);
}

void TBuffer::bufferFromBuffer(std::uint32_t& position, TBuffer& destination) const {
    // The sum is taken in 64 bits, since a position near the top of the 32-bit range would wrap
    // and pass the check.
    if (std::uint64_t{position} + destination.bytes_.size() > bytes_.size()) {
        throw EEndOfBuffer("Zbyt malo danych w buforze zrodlowym!");
    }
    std::copy_n(bytes_.begin() + position, destination.bytes_.size(), destination.bytes_.begin());
    position += destination.size();
}

bool TBuffer::fromFile(const std::string& fileName, int size) {
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    std::uint32_t wanted = 0;
    if (size > 0) {
        wanted = static_cast<std::uint32_t>(size);
    } else if (file.size() > kMaxFileSize) {
        // No file the program reads whole comes near this; a larger one is damaged or
        // not ours, and reading it would only tie up memory.
        throw Exception("File too large (over 64 MiB): " + fileName);
    } else {
        wanted = static_cast<std::uint32_t>(std::max<qint64>(file.size(), 0));
    }
    reset(wanted);
    qint64 total = 0;
    // One read may deliver less than asked, so reading goes on until the block is full, the file
    // ends or an error occurs.
    while (total < wanted) {
        const qint64 n = file.read(reinterpret_cast<char*>(bytes_.data()) + total, wanted - total);
        if (n <= 0) {
            break;
        }
        total += n;
    }
    return total == wanted;
}

std::uint8_t TBuffer::calcCrc(std::uint32_t from) const {
    unsigned sum = 0;
    for (std::size_t i = from; i < bytes_.size(); ++i) {
        sum += bytes_[i];
    }
    // The cast keeps the low eight bits: FF and 02 add up to 101 hexadecimal and give 01. A start
    // at or past the end gives 0.
    return static_cast<std::uint8_t>(sum);
}

std::string TBuffer::toSimpleHex() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes_.size() * 2);
    for (const std::uint8_t b : bytes_) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string TBuffer::toHex() const {
    const std::string digits = toSimpleHex();
    std::string text;
    for (std::size_t i = 0; i < digits.size(); i += 32) {
        if (i > 0) {
            text += '\n';
        }
        text += digits.substr(i, 32);
    }
    return text;
}

void TBuffer::setContentWithByte(std::uint8_t value) {
    std::fill(bytes_.begin(), bytes_.end(), value);
}
