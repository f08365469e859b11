#include "TEncodedRow.h"

#include <gtest/gtest.h>

#include <vector>

// A map's other values keep the encoding they were given only while nothing but the written
// value changed since: any other change, of a value, a byte or a flag, asks for a whole
// encoding.
TEST(EncodedRow, OnlyTheWrittenValueChangedOrTheWholeRowIsEncodedAgain) {
    const std::vector<double> values{1.5, 2.0, 3.25, 4.0};
    const TEncodedRow::TRow bytes{15, 20, 32, 40};
    const TEncodedRow::TRow bits{0, 1, 0, 1};
    TEncodedRow row;
    row.Remember(values, bytes, bits);

    struct Case {
        const char* name;
        std::vector<double> values;
        TEncodedRow::TRow bytes;
        TEncodedRow::TRow bits;
        unsigned index;
        bool onlyThere;
    };
    const Case cases[] = {
        {"the written value changed", {1.5, 2.0, 9.0, 4.0}, bytes, bits, 2, true},
        {"the first value written", {7.0, 2.0, 3.25, 4.0}, bytes, bits, 0, true},
        {"the last value written", {1.5, 2.0, 3.25, -4.0}, bytes, bits, 3, true},
        {"another value changed too", {1.5, 2.5, 9.0, 4.0}, bytes, bits, 2, false},
        {"the last value changed too", {1.5, 2.0, 9.0, 4.5}, bytes, bits, 2, false},
        {"a byte changed meanwhile", {1.5, 2.0, 9.0, 4.0}, {15, 21, 32, 40}, bits, 2, false},
        {"a flag changed meanwhile", {1.5, 2.0, 9.0, 4.0}, bytes, {0, 1, 1, 1}, 2, false},
        {"a map of another length", {1.5, 2.0, 9.0}, bytes, bits, 2, false},
        {"a place beyond the map", values, bytes, bits, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row.OnlyChangedAt(c.values, c.bytes, c.bits, c.index), c.onlyThere) << c.name;
    }

    // One value encoded alone is remembered with its byte: the next write elsewhere still
    // encodes only itself.
    std::vector<double> written = values;
    TEncodedRow::TRow encoded = bytes;
    int wholeEncodings = 0;
    for (unsigned index : {1u, 3u}) {
        written[index] += 1.0;
        row.EncodeByteAt(
            written, encoded, bits, index, [](unsigned i) { return static_cast<std::uint8_t>(100 + i); },
            [&] { ++wholeEncodings; });
    }
    EXPECT_EQ(wholeEncodings, 0);
    EXPECT_EQ(encoded, (TEncodedRow::TRow{15, 101, 32, 103}));
}
