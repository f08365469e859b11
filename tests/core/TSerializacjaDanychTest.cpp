/*
 * Pins down the byte layout of the serialization stream in memory and its behaviour at the limits.
 * Items are written, compared byte for byte through a small subclass that exposes the content,
 * then rewound and read back. Reads and writes share one position, so a test has to rewind between
 * the two. The other tests cover bad lengths, cut-off data, positions past the end and appending
 * one stream to another.
 */
#include "TSerializacjaDanych.h"
#include "Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using S = TSerializacjaDanych;

// Exposes the content for byte-exact checks.
class Probe : public TSerializacjaDanych {
public:
    Bytes Content() const { return *MemoryContent(); }
    // Replacing the content also rewinds: StringLengthLimits calls this with the position at 4 and
    // then reads from the first byte.
    void Set(Bytes bytes) { ReplaceContent(std::move(bytes)); }
};

// Builds expected bytes as head, text and zero filling: {3}, "abc" and 7 zeros give the 11 bytes
// of a short string of width 10.
Bytes Concat(Bytes head, const std::string& text, std::size_t zeros = 0) {
    head.insert(head.end(), text.begin(), text.end());
    head.insert(head.end(), zeros, 0);
    return head;
}

template <class F> std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "<no exception>";
}

// One item with its exact layout. readBack must consume all of bytes, as the loop checks that
// nothing remains.
struct ItemCase {
    const char* name;
    std::function<void(S&)> write;
    Bytes bytes;
    std::function<void(S&)> readBack;
};

TEST(SerializationStream, EveryItemHasItsExactBytesAndReadsBack) {
    const std::string long255(255, 'x');
    // Numbers are stored low byte first. The width of a short string is a minimum: "abcdef" with
    // width 3 keeps its six characters after the length byte. The width of a fixed string is
    // exact: longer text is cut, shorter text is filled with zeros, and those zeros come back when
    // it is read.
    const std::vector<ItemCase> cases = {
        {"byte", [](S& s) { s.WriteByte(0xAB); }, {0xAB}, [](S& s) { EXPECT_EQ(s.ReadByte(), 0xAB); }},
        {"char", [](S& s) { s.WriteChar('\xE9'); }, {0xE9}, [](S& s) { EXPECT_EQ(s.ReadChar(), '\xE9'); }},
        {"int32 1", [](S& s) { s.WriteInt32(1); }, {1, 0, 0, 0}, [](S& s) { EXPECT_EQ(s.ReadInt32(), 1); }},
        {"int32 -2",
         [](S& s) { s.WriteInt32(-2); },
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](S& s) { EXPECT_EQ(s.ReadInt32(), -2); }},
        {"int32 order",
         [](S& s) { s.WriteInt32(0x12345678); },
         {0x78, 0x56, 0x34, 0x12},
         [](S& s) { EXPECT_EQ(s.ReadInt32(), 0x12345678); }},
        {"double 1.0",
         [](S& s) { s.WriteDouble(1.0); },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
         [](S& s) { EXPECT_EQ(s.ReadDouble(), 1.0); }},
        {"double -2.5",
         [](S& s) { s.WriteDouble(-2.5); },
         {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
         [](S& s) { EXPECT_EQ(s.ReadDouble(), -2.5); }},
        {"string",
         [](S& s) { s.WriteString("abc"); },
         {3, 0, 0, 0, 'a', 'b', 'c'},
         [](S& s) { EXPECT_EQ(s.ReadString(), "abc"); }},
        {"empty string",
         [](S& s) { s.WriteString(""); },
         {0, 0, 0, 0},
         [](S& s) { EXPECT_EQ(s.ReadString(), ""); }},
        {"short string padded", [](S& s) { s.WriteShortString("abc", 10); }, Concat({3}, "abc", 7),
         [](S& s) { EXPECT_EQ(s.ReadShortString(10), "abc"); }},
        {"short string over width", [](S& s) { s.WriteShortString("abcdef", 3); }, Concat({6}, "abcdef"),
         [](S& s) { EXPECT_EQ(s.ReadShortString(3), "abcdef"); }},
        {"short string empty",
         [](S& s) { s.WriteShortString("", 0); },
         {0},
         [](S& s) { EXPECT_EQ(s.ReadShortString(0), ""); }},
        {"short string 255", [long255](S& s) { s.WriteShortString(long255, 30); }, Concat({255}, long255),
         [long255](S& s) { EXPECT_EQ(s.ReadShortString(30), long255); }},
        {"fixed string padded",
         [](S& s) { s.WriteFixedString("abc", 5); },
         {'a', 'b', 'c', 0, 0},
         [](S& s) { EXPECT_EQ(s.ReadFixedString(5), std::string("abc\0\0", 5)); }},
        {"fixed string cut",
         [](S& s) { s.WriteFixedString("abcdef", 3); },
         {'a', 'b', 'c'},
         [](S& s) { EXPECT_EQ(s.ReadFixedString(3), "abc"); }},
        {"raw block",
         [](S& s) {
             const std::uint8_t raw[] = {0, 0xFF, 7};
             s.WriteBuffer(raw, 3);
         },
         {0, 0xFF, 7},
         [](S& s) {
             std::uint8_t raw[3] = {};
             s.ReadBuffer(raw, 3);
             EXPECT_EQ(Bytes(raw, raw + 3), (Bytes{0, 0xFF, 7}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe s;
        c.write(s);
        EXPECT_EQ(s.Content(), c.bytes);
        EXPECT_EQ(s.GetPosition(), s.GetSize());
        // Writing left the position at the end, so without this the read would find nothing.
        s.SetPosition(0);
        c.readBack(s);
        EXPECT_EQ(s.GetPosition(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(s.GetRemaining(), 0);
    }
}

TEST(SerializationStream, WritesOverwriteAtThePositionAndFillAGapWithZeros) {
    Probe s;
    s.Set({1, 2, 3, 4});
    s.SetPosition(1);
    s.WriteByte(9);
    EXPECT_EQ(s.Content(), (Bytes{1, 9, 3, 4}));
    // Two past the end of the 4 bytes: the write fills places 4 and 5 with zeros and puts 7 at
    // place 6.
    s.SetPosition(6);
    s.WriteByte(7);
    EXPECT_EQ(s.Content(), (Bytes{1, 9, 3, 4, 0, 0, 7}));
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(SerializationStream, StringLengthLimits) {
    struct Case {
        std::int32_t stored;
        int available; // text bytes present after the length
        std::size_t expectedLength;
        int expectedPosition;
    };
    // 100000 is the longest length taken at its word. One more counts as 0, so the text is left
    // unread and the position stops at 4, right after the length.
    const Case cases[] = {
        {100001, 8, 0, 4}, // taken as 0: only the length is consumed
        {100000, 100000, 100000, 100004},
        {0, 3, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Probe s;
        s.WriteInt32(c.stored);
        // The length was written by hand so that it need not match the text; the added text makes
        // up the bytes available after it.
        s.Set(Concat(s.Content(), std::string(static_cast<std::size_t>(c.available), 'q')));
        EXPECT_EQ(s.ReadString().size(), c.expectedLength);
        EXPECT_EQ(s.GetPosition(), c.expectedPosition);
    }

    // A negative length raises an error of its own instead of being taken as 0.
    Probe negative;
    negative.WriteInt32(-1);
    negative.SetPosition(0);
    EXPECT_EQ(MessageOf([&] { (void)negative.ReadString(); }), "error! in TSerializacjaDanych::ReadString");

    Probe truncated;
    // The length promises 5 bytes but 2 follow. An accepted length is not shortened to what is
    // there.
    truncated.Set({5, 0, 0, 0, 'a', 'b'});
    EXPECT_EQ(MessageOf([&] { (void)truncated.ReadString(); }), "Stream read error");
}

TEST(SerializationStream, ShortStringOfMoreThan255BytesIsRefused) {
    Probe s;
    // The length is stored in a single byte, so 255 is the most it can express. The check comes
    // before the first write, which keeps the stream empty.
    EXPECT_EQ(MessageOf([&] { s.WriteShortString(std::string(256, 'x'), 10); }),
              "error! in TSerializacjaDanych::WriteShortString");
    EXPECT_EQ(s.GetSize(), 0); // nothing half-written
}

TEST(SerializationStream, ShortStringCutByTheEndFailsAndFixedStringIsCutToWhatRemains) {
    Probe inner;
    inner.Set({3, 'a', 0, 'b'});
    EXPECT_EQ(inner.ReadShortString(3), std::string("a\0b", 3)); // zero bytes stay in the text
    EXPECT_EQ(inner.GetPosition(), 4);

    // A truncated file: the text or its filling cut short. The read fails as any read past
    // the end does, and the stream stays usable from where the field began.
    const Bytes cuts[] = {{5, 'a', 'b'}, {3, 'a', 'b', 'c'}, {2, 'a', 'b', 0}};
    // Width 10 needs 11 bytes with the length byte, and these have 3, 4 and 4. In the last two the
    // text itself is complete and the filling is short, which still counts as cut off. The
    // position returns to 0, so even the length byte is unread again.
    for (const Bytes& bytes : cuts) {
        Probe cut;
        cut.Set(bytes);
        EXPECT_EQ(MessageOf([&] { (void)cut.ReadShortString(10); }), "Stream read error");
        EXPECT_EQ(cut.GetPosition(), 0);
        EXPECT_EQ(cut.GetRemaining(), static_cast<int>(bytes.size()));
    }

    Probe fixed;
    fixed.Set(Bytes(10, 'z'));
    // No error here, unlike short strings: asking for 30 gives the 10 bytes left, and asking again
    // at the end gives an empty text. Callers must check the length they get.
    EXPECT_EQ(fixed.ReadFixedString(30), std::string(10, 'z'));
    EXPECT_EQ(fixed.GetRemaining(), 0);
    EXPECT_EQ(fixed.ReadFixedString(5), "");

    Probe empty;
    EXPECT_EQ(MessageOf([&] { (void)empty.ReadShortString(10); }), "Stream read error");
}

TEST(SerializationStream, PositionBeyondTheEnd) {
    Probe s;
    s.Set({1, 2, 3, 4, 5, 6, 7, 8});
    s.Skip(6);
    s.Skip(-4);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(s.ReadByte(), 3);

    // From 3, where the byte read above left it, to 13 in a stream of 8 bytes. Moving there is
    // allowed; reading or asking for the remainder is not.
    s.Skip(10);
    EXPECT_EQ(s.GetPosition(), 13);
    EXPECT_EQ(MessageOf([&] { (void)s.GetRemaining(); }), "Stream position > size");
    EXPECT_EQ(MessageOf([&] { (void)s.ReadByte(); }), "Stream read error");
    // 13 - 14 would be -1. A position below zero is refused and the old one is kept.
    EXPECT_EQ(MessageOf([&] { s.Skip(-14); }), "error! in TSerializacjaDanych::Skip");
    EXPECT_EQ(s.GetPosition(), 13);

    s.SetPosition(6);
    EXPECT_EQ(MessageOf([&] { (void)s.ReadInt32(); }), "Stream read error"); // 2 of 4 bytes left
    // A failed read consumes nothing, not even the two bytes that were there.
    EXPECT_EQ(s.GetPosition(), 6);
}

TEST(SerializationStream, AppendCopiesAllOfOtherAtThisPosition) {
    Probe other;
    other.Set({0xA, 0xB, 0xC});
    other.SetPosition(2);
    Probe s;
    s.Set({1, 2, 3, 4});
    // The first appended byte overwrites the 4 at place 3 and the others extend the stream, so the
    // position ends at 6. The source is copied whole although it stands at 2, and its position is
    // kept.
    s.SetPosition(3);
    s.Append(other);
    EXPECT_EQ(s.Content(), (Bytes{1, 2, 3, 0xA, 0xB, 0xC}));
    EXPECT_EQ(s.GetPosition(), 6);
    EXPECT_EQ(other.GetPosition(), 2);

    // The settings record: number, body length, body.
    Probe record;
    record.WriteInt32(42);
    // The length goes in ahead of the body. GetSize counts the whole content whatever the
    // position, which matches what Append copies.
    record.WriteInt32(other.GetSize());
    record.Append(other);
    EXPECT_EQ(record.Content(), (Bytes{42, 0, 0, 0, 3, 0, 0, 0, 0xA, 0xB, 0xC}));
}

} // namespace
