/*
 * Checks a byte buffer: reads at a position, copies to and from vectors, loading from files, and
 * the byte-swap, sum and hex helpers. The read position belongs to the caller: a read that fits
 * moves it past the bytes copied, and one that does not fit throws and leaves it alone. Filling
 * the buffer from a vector or a file replaces its size together with its content. The file tests
 * separate a short file, which still changes the buffer, from a missing or refused one, which does
 * not.
 */
#include "TBuffer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stands before the specific text in every end-of-buffer message compared here.
const std::string kPrefix = "ILX VARK exception; End of buffer exception; ";

// Returns a marker text when nothing is thrown, so a missing exception shows up as a plain
// mismatch of strings.
std::string EndOfBufferMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const TBuffer::EVark& e) {
        return e.Message();
    }
    return "<no exception>";
}

// One position is carried through the whole test: 0, then 510 after the block, 512 after the
// two-byte value, and still 512 after the failed reads.
TEST(Buffer, PositionedReadsStopAtTheEnd) {
    TBuffer source(512);
    for (std::uint32_t i = 0; i < source.size(); ++i) {
        source.data()[i] = static_cast<std::uint8_t>(i);
    }
    TBuffer head(510);
    std::uint32_t pos = 0;
    // The destination's size sets how much is copied, here 510 bytes.
    source.bufferFromBuffer(pos, head);
    EXPECT_EQ(pos, 510u);
    EXPECT_EQ(head.data()[509], 509 % 256);

    std::uint16_t value = 0;
    source.valueFromBuffer(pos, value);
    EXPECT_EQ(pos, 512u);
    EXPECT_EQ(value, 0xFFFE); // bytes FE FF, least significant first

    std::uint8_t byte = 0;
    // The position now equals the size, so even one byte is too many. Value reads and block reads
    // word their errors differently.
    EXPECT_EQ(EndOfBufferMessage([&] { source.valueFromBuffer(pos, byte); }),
              kPrefix + "Zbyt malo danych w buforze!");
    TBuffer one(1);
    EXPECT_EQ(EndOfBufferMessage([&] { source.bufferFromBuffer(pos, one); }),
              kPrefix + "Zbyt malo danych w buforze zrodlowym!");
    EXPECT_EQ(pos, 512u);

    TBuffer none;
    source.bufferFromBuffer(pos, none); // at the very end, nothing to copy
    EXPECT_EQ(pos, 512u);
}

TEST(Buffer, ValueReadBoundsTable) {
    struct Case {
        std::uint32_t position;
        bool fits;
    };
    TBuffer buffer;
    buffer.fromVector({0x12, 0x34, 0x56, 0x78});
    // A two-byte value in four bytes fits up to position 2; at 3 only one byte is left. At
    // 0xFFFFFFFF a 32-bit sum of position and length would wrap to 1 and seem to fit, so this case
    // guards the form of the bounds check.
    for (const Case c :
         {Case{0, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{0xFFFFFFFF, false}}) {
        SCOPED_TRACE(c.position);
        std::uint32_t pos = c.position;
        std::uint16_t value = 0;
        if (c.fits) {
            buffer.valueFromBuffer(pos, value);
            EXPECT_EQ(pos, c.position + 2);
        } else {
            EXPECT_THROW(buffer.valueFromBuffer(pos, value), TBuffer::EEndOfBuffer);
            // A failed read changes neither the position nor the value.
            EXPECT_EQ(pos, c.position);
            EXPECT_EQ(value, 0);
        }
    }
}

TEST(Buffer, StartsZeroedAndCopiesVectors) {
    TBuffer buffer(16);
    // One element of 9 goes in and sixteen zeros come out: the vector takes the buffer's size, and
    // nothing of its old content stays.
    std::vector<std::uint8_t> bytes{9};
    buffer.toVector(bytes);
    EXPECT_EQ(bytes, Bytes(16, 0));
    buffer.fromVector({});
    EXPECT_EQ(buffer.size(), 0u);
    buffer.toVector(bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST(Buffer, FromFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("reply.bin").toStdString();
    Bytes content(300);
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Since 7 is odd, the pattern repeats only after 256 bytes, so shifted or misplaced data
        // would not compare equal.
        content[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    {
        // The inner scope closes the file, so all 300 bytes are written out before the buffer
        // reads them.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(content.data()), 300);
    }
    TBuffer buffer;
    Bytes got;
    // A size of 0 asks for the whole file; any other size is the number of bytes wanted.
    EXPECT_TRUE(buffer.fromFile(path, 0));
    buffer.toVector(got);
    EXPECT_EQ(got, content);

    EXPECT_TRUE(buffer.fromFile(path, 100));
    EXPECT_EQ(buffer.size(), 100u);

    // Shorter than asked: reported, and the missing tail is zero rather than stale bytes.
    buffer.fromVector(Bytes(512, 0xAA));
    EXPECT_FALSE(buffer.fromFile(path, 512));
    buffer.toVector(got);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 300), content);
    // The buffer keeps the 512 bytes asked for: 300 from the file and 212 zeros.
    EXPECT_EQ(Bytes(got.begin() + 300, got.end()), Bytes(212, 0));

    buffer.fromVector({1, 2});
    // A file that is not there also gives false, but the old content stays, unlike after a short
    // read.
    EXPECT_FALSE(buffer.fromFile(dir.filePath("missing.bin").toStdString(), 0));
    buffer.toVector(got);
    EXPECT_EQ(got, (Bytes{1, 2}));
}

// Without a size the file's own length is taken: a huge file is refused, not read whole.
TEST(Buffer, FromFileRefusesAFileAbove64MiBWithoutASize) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("huge.bin").toStdString();
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused.
        ASSERT_TRUE(file.resize(TBuffer::kMaxFileSize + 1)); // sparse: costs no disk
    }
    TBuffer buffer;
    buffer.fromVector({1, 2});
    try {
        (void)buffer.fromFile(path, 0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "File too large (over 64 MiB): " + path);
    }
    Bytes got;
    // The refusal comes before the buffer is touched.
    buffer.toVector(got);
    EXPECT_EQ(got, (Bytes{1, 2}));
    EXPECT_TRUE(buffer.fromFile(path, 16)) << "a size of the caller's own is read as asked";
    EXPECT_EQ(buffer.size(), 16U);
}

TEST(Buffer, ByteSwapHexAndSum) {
    std::uint32_t four = 0;
    std::uint16_t two = 0;
    std::uint8_t one = 0x12;
    const std::uint8_t fourBytes[] = {0x12, 0x34, 0x56, 0x78};
    const std::uint8_t twoBytes[] = {0x12, 0x34};
    // Values are set and compared as bytes in memory, so the expected order holds whatever the
    // machine's own byte order.
    std::memcpy(&four, fourBytes, 4);
    std::memcpy(&two, twoBytes, 2);
    // The swap works in place over the width of the type and returns the pointer it was given; a
    // single byte stays as it is.
    EXPECT_EQ(TBuffer::byteSwap(&four), &four);
    TBuffer::byteSwap(&two);
    TBuffer::byteSwap(&one);
    std::uint8_t swapped[4];
    std::memcpy(swapped, &four, 4);
    EXPECT_EQ(Bytes(swapped, swapped + 4), (Bytes{0x78, 0x56, 0x34, 0x12}));
    std::memcpy(swapped, &two, 2);
    EXPECT_EQ(Bytes(swapped, swapped + 2), (Bytes{0x34, 0x12}));
    EXPECT_EQ(one, 0x12);

    TBuffer buffer(32);
    buffer.setContentWithByte(0xAB);
    // The sum keeps its low eight bits: 32 * 171 is 5472, which leaves 0x60.
    EXPECT_EQ(buffer.calcCrc(), static_cast<std::uint8_t>(32 * 0xAB));
    // The argument is the index the sum starts from: from 31 only the last byte is left.
    EXPECT_EQ(buffer.calcCrc(31), 0xAB);
    const std::string line = "ABABABABABABABABABABABABABABABAB";
    // Sixteen bytes make a line of 32 digits, so 32 bytes give two lines with one break between
    // them.
    EXPECT_EQ(buffer.toHex(), line + "\n" + line);
    // Resetting sets the new size and zeroes the content, so nothing of the 0xAB fill remains.
    buffer.reset(16);
    EXPECT_EQ(buffer.toHex(), std::string(32, '0')); // no break after the last full line
    EXPECT_EQ(buffer.toSimpleHex(), std::string(32, '0'));
}

} // namespace
