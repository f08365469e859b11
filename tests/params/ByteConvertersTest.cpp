// The byte converters: controller bytes to values and back, each with its own rounding
// rule, clamping, steps and settings, and the guards against raw numbers that do not fit
// their bytes and against scales that would divide by zero.

#include "Exception.h"
#include "ParamsTestDoubles.h"
#include "TVVPar_template1ByteFunkcjaOdwroconaParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_template1ByteWithOffsetParam.h"
#include "TVVPar_template1ByteZnakParam.h"
#include "TVVPar_template2ByteParam.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVPar_templateMultiByteParam.h"
#include "TVVPar_templateMultiByteWithOffsetParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPacket = std::shared_ptr<TVVTransmissionCombinedPacket>;
using TMake = std::function<std::shared_ptr<TVirtualVarkScalarParam>(TPacket)>;

// NaN compares false with everything, so a clamp built from plain less-than and greater-than tests
// can let it through. The tests use it as a written value, which has to land on the lower limit,
// and as a scale, which has to be refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// BeginCycle comes before DecodeBytes. A cycle that brings the same bytes again leaves IsChanged
// false, so tests that need a settled parameter run a second cycle after an answer.
void Cycle(TVirtualVarkScalarParam& param) {
    param.BeginCycle();
    param.DecodeBytes();
}

// An answer from the controller: the write (if any) is confirmed first, so the bytes are
// not locked against it.
void Answer(TVirtualVarkScalarParam& param, const std::vector<std::uint8_t>& bytes) {
    param.ClearPending();
    // Bytes are set by index from 0, so a list shorter than the parameter leaves the later bytes
    // as they were. The values follow only once the cycle below decodes them.
    for (unsigned i = 0; i < bytes.size(); ++i) {
        param.SetByte(i, bytes[i]);
    }
    Cycle(param);
}

// Copies the raw bytes out, byte 0 first, so that one comparison checks both their number and
// their contents.
std::vector<std::uint8_t> BytesOf(const TVirtualVarkScalarParam& param) {
    std::vector<std::uint8_t> bytes;
    for (unsigned i = 0; i < param.GetByteCount(); ++i) {
        bytes.push_back(param.GetByte(i));
    }
    return bytes;
}

// The precision is not a constructor argument, so it is set here, before the parameter gets its
// first byte or write.
std::shared_ptr<TVVPar_template1ByteFunkcjaOdwroconaParam>
Inverse(TPacket packet, double min, double max, double resolution, double offset, double precision) {
    auto param = std::make_shared<TVVPar_template1ByteFunkcjaOdwroconaParam>(std::move(packet), min, max,
                                                                             resolution, offset);
    param->SetPrecision(precision);
    return param;
}

class ByteConverterTest : public testing::Test {
protected:
    // The queue stands before the packet because the packet takes its address when it is built.
    // Members are destroyed in reverse order, so this pointer to the packet is released while the
    // queue still exists.
    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
};

// Every byte value decodes by the converter's formula, and writing the decoded value back
// gives the same byte.
TEST_F(ByteConverterTest, EveryOneByteValueRoundTrips) {
    // make builds a fresh parameter on the fixture's packet when the case runs; decoded gives the
    // expected value without using the converter.
    struct Case {
        std::string name;
        TMake make;
        std::function<double(int)> decoded;
    };
    // The limits have to hold whatever the byte can decode to, otherwise the write back would be
    // clamped and change the byte. With scale 0.5 and offset -40, byte 255 gives 87.5, exactly the
    // upper limit. The inverse case needs 1e16 because raw 0 decodes to nearly 1e15.
    const std::vector<Case> cases = {
        {"1 byte", [](TPacket p) { return std::make_shared<TVVPar_template1ByteParam>(p, 0, 127.5, 0.5); },
         [](int b) { return b * 0.5; }},
        {"1 byte with offset",
         [](TPacket p) {
             return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, -40, 87.5, 0.5, -40);
         },
         [](int b) { return b * 0.5 - 40; }},
        {"signed byte",
         [](TPacket p) { return std::make_shared<TVVPar_template1ByteZnakParam>(p, -64, 63.5, 0.5); },
         [](int b) { return (b < 128 ? b : b - 256) * 0.5; }},
        {"inverse function", [](TPacket p) { return Inverse(p, 0.1, 1e16, 100, 0, 0); },
         [](int b) { return b == 0 ? 100 * 9999999999999.0 : 100.0 / b; }},
        {"multi-byte of one",
         [](TPacket p) { return std::make_shared<TVVPar_templateMultiByteParam>(p, 1, 0.25, 0, 63.75); },
         [](int b) { return b * 0.25; }},
        {"multi-byte with offset of one",
         [](TPacket p) {
             return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 1, -99.955, 0.78125, -100,
                                                                              100);
         },
         [](int b) { return b * 0.78125 - 99.955; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = c.make(packet);
        for (int b = 0; b < 256; ++b) {
            // The previous turn of the loop ended with an unconfirmed write. Answer clears it
            // first; otherwise the new byte would be locked out.
            Answer(*param, {static_cast<std::uint8_t>(b)});
            const double value = param->GetValue();
            ASSERT_DOUBLE_EQ(value, c.decoded(b)) << "byte " << b;
            // Puts a different byte in place, 255 wrapping to 0, so that a SetValue that encoded
            // nothing could not pass on the byte left over from the answer.
            param->SetByte(0, static_cast<std::uint8_t>(b + 1)); // must be overwritten
            param->SetValue(value);
            ASSERT_EQ(param->GetByte(0), b) << "value " << value;
        }
    }
}

// What a correction map holds of a written value is, to the last bit, what the next cycle
// shows of its byte: the decoded values themselves, and the written ones between them, at the
// limits and beyond the bytes' reach.
TEST_F(ByteConverterTest, AMapsHeldValueIsWhatItsByteShowsWhenReadBack) {
    TVVPar_templateMultiByteWithOffsetParam param(packet, 1, -99.955, 0.78125, -100, 100);
    // The largest value the byte can show is 99.26375, so 99.9 is inside the limits but out of the
    // byte's reach, while 150 is outside both. -0.501 falls between two steps: (-0.501 + 99.955) /
    // 0.78125 is about 127.3, so raw 127 is sent and -0.73625 comes back.
    std::vector<double> values = {0.0, 0.875, 2.625, -0.501, 50.0, -50.0, 99.9, 150.0, -100.0, kNaN};
    for (int b = 0; b < 256; ++b) {
        values.push_back(b * 0.78125 - 99.955);
    }
    for (const double value : values) {
        // HeldValueOf is asked before the write, so it has to predict the result from the value
        // and the settings alone.
        const double held = param.HeldValueOf(value);
        param.SetValue(value);
        Cycle(param);
        // Exact equality instead of the tolerant double comparison: a difference in the last bit
        // would already make a held value and the value read back look like two values.
        ASSERT_EQ(param.GetValue(), held) << value;
        // Converting a held value again has to give the same value, or repeated writes of it would
        // drift.
        ASSERT_EQ(param.HeldValueOf(held), held) << value;
        queue.ClearAll();
    }
}

// One row type serves both the rounding and the clamping test. The bytes are listed with byte 0
// first; shown differs from value wherever rounding or clamping loses something.
struct WriteCase {
    std::string name;
    TMake make;
    double value;
    std::vector<std::uint8_t> bytes; // written at once
    double shown;                    // after the next cycle
};

// The rounding rule of each converter at its boundaries, and the values the bytes then show.
TEST_F(ByteConverterTest, EachConverterRoundsByItsOwnRule) {
    // The lower limit of -5 lets -1 through the clamp, so a negative number really reaches the raw
    // conversion. It ends as raw 255, not as raw 0.
    const TMake byte1 = [](TPacket p) { return std::make_shared<TVVPar_template1ByteParam>(p, -5, 200, 1); };
    // The limit of 200 lies beyond the byte's reach of 127.5, so 127.75 is not clamped: 127.75 /
    // 0.5 = 255.5 rounds up to 256 and is then capped at 255.
    const TMake byteHalf = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteParam>(p, 0, 200, 0.5);
    };
    const TMake offset0 = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, 0, 200, 1, 0);
    };
    // The offset is taken off before the rounding: (11.25 - 10) / 0.5 = 2.5 goes to the even 2 and
    // shows 11, while 11.75 gives 3.5, goes to 4 and shows 12.
    const TMake offset10 = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, 0, 200, 0.5, 10);
    };
    // Negative raw numbers go out in two's complement, -2 as 0xFE and -4 as 0xFC. Half up would
    // also turn -2.5 into -2 but -3.5 into -3, so only the second case tells the two rules apart
    // below zero.
    const TMake sign = [](TPacket p) { return std::make_shared<TVVPar_template1ByteZnakParam>(p, -5, 5, 1); };
    // 127.75 / 0.5 = 255.5 rounds up to 256, so the carry has to reach byte 1.
    const TMake two = [](TPacket p) { return std::make_shared<TVVPar_template2ByteParam>(p, 0, 1000, 0.5); };
    // The fraction is dropped: 10.9 / 0.5 = 21.8 becomes raw 21 and shows 10.5. Rounding to
    // nearest would send 22 and show 11.
    const TMake four = [](TPacket p) { return std::make_shared<TVVPar_template4ByteParam>(p, 0, 1e9, 0.5); };
    const TMake multi = [](TPacket p) {
        return std::make_shared<TVVPar_templateMultiByteParam>(p, 2, 1, 0, 200);
    };
    // The lower limit of -10 is below anything a raw byte can express with offset 0, so -0.5 and
    // -3 pass the clamp and test the raw conversion instead.
    const TMake multiOffset = [](TPacket p) {
        return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 2, 0, 1, -10, 200);
    };
    const std::vector<WriteCase> cases = {
        {"1 byte: half up", byte1, 2.5, {3}, 3},
        {"1 byte: half up", byte1, 3.5, {4}, 4},
        {"1 byte: just below the half", byte1, 2.4999, {2}, 2},
        {"1 byte: raw 256 is capped", byteHalf, 127.75, {255}, 127.5},
        {"1 byte: a negative raw is capped too", byte1, -1, {255}, 255},
        {"with offset: half even", offset0, 2.5, {2}, 2},
        {"with offset: half even", offset0, 3.5, {4}, 4},
        {"with offset: half even after the offset", offset10, 11.25, {2}, 11},
        {"with offset: half even after the offset", offset10, 11.75, {4}, 12},
        {"signed: half even", sign, 2.5, {2}, 2},
        {"signed: half even below zero", sign, -2.5, {0xFE}, -2},
        {"signed: half even below zero", sign, -3.5, {0xFC}, -4},
        {"signed: -1 is 0xFF", sign, -1, {0xFF}, -1},
        {"2 bytes: half up, low byte first", two, 127.75, {0x00, 0x01}, 128},
        {"2 bytes: half up", two, 0.25, {0x01, 0x00}, 0.5},
        {"4 bytes: truncated", four, 10.9, {21, 0, 0, 0}, 10.5},
        {"4 bytes: little-endian", four, 0x01020304 * 0.5, {0x04, 0x03, 0x02, 0x01}, 0x01020304 * 0.5},
        {"multi-byte: half up", multi, 2.5, {3, 0}, 3},
        {"multi-byte with offset: half up", multiOffset, 2.5, {3, 0}, 3},
        {"multi-byte with offset: half up", multiOffset, -0.5, {0, 0}, 0},
        {"multi-byte with offset: below the byte stops at 0", multiOffset, -3, {0, 0}, 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.value));
        auto param = c.make(packet);
        param->SetValue(c.value);
        // The values in this table lie inside their converters' limits, so GetValue gives back
        // exactly what was written, unrounded, although the bytes already hold the rounded raw
        // number.
        EXPECT_EQ(param->GetValue(), c.value) << "the written value is kept until the next cycle";
        EXPECT_EQ(BytesOf(*param), c.bytes);
        EXPECT_TRUE(queue.Contains(packet.get()));
        Cycle(*param);
        EXPECT_DOUBLE_EQ(param->GetValue(), c.shown) << "the next cycle shows what the bytes stand for";
        // One queue and one packet serve the whole table. Without this the Contains check of the
        // next case would pass on the write of this one.
        queue.ClearAll();
    }
}

// Values outside the limits, or not numbers, are held to the limits; raw numbers that the
// bytes cannot carry stop at the largest one instead of wrapping to the smallest.
TEST_F(ByteConverterTest, WritesAreClampedAndNeverWrap) {
    const TMake byte = [](TPacket p) { return std::make_shared<TVVPar_template1ByteParam>(p, 2, 20, 1); };
    // (100 + 99.955) / 0.78125 is about 255.94 and rounds to 256. Cut to eight bits that is 0,
    // which would turn the largest correction into the smallest.
    const TMake mapByte = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, -100, 100, 0.78125, -99.955);
    };
    const TMake lowOffset = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, -200, 100, 1, -100);
    };
    // The limits are wider than a signed byte, so the clamp passes 300 and only the raw range of
    // -128 to 127 stops it.
    const TMake sign = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteZnakParam>(p, -300, 300, 1);
    };
    // The lower limit of -30 shows that a NaN goes to min and not merely to 0: 0xE2 is 226, which
    // is -30 as a signed byte.
    const TMake signNarrow = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteZnakParam>(p, -30, 100, 1);
    };
    // 70000 passes the limits but does not fit 16 bits; keeping only the low bits would send 4464.
    const TMake two = [](TPacket p) { return std::make_shared<TVVPar_template2ByteParam>(p, 0, 1e9, 1); };
    // 4294967296 / 0.5 is 2^33, whose low 32 bits are zero, so without the cap a counter at its
    // limit would go out as 0.
    const TMake counter = [](TPacket p) {
        return std::make_shared<TVVPar_template4ByteParam>(p, 0, 4294967296.0, 0.5);
    };
    // An infinite max lets infinity itself through the clamp. Converting infinity or 1e300 to an
    // integer type is undefined in C++, so the cap has to act while the number is still a double.
    const TMake unbounded = [](TPacket p) {
        return std::make_shared<TVVPar_template4ByteParam>(p, 0, kInf, 1);
    };
    const TMake huge = [](TPacket p) {
        return std::make_shared<TVVPar_template4ByteParam>(p, -1e300, 1e300, 1);
    };
    const TMake fourNarrow = [](TPacket p) {
        return std::make_shared<TVVPar_template4ByteParam>(p, 7, 100, 1);
    };
    const TMake multi = [](TPacket p) {
        return std::make_shared<TVVPar_templateMultiByteParam>(p, 1, 0.1, 0, 100);
    };
    // Here +100 gives raw 256.008, which has to be capped at 255, and -100 gives about -0.008,
    // which rounds to 0. Neither limit comes back exactly.
    const TMake openLoop = [](TPacket p) {
        return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 1, -99.9936, 0.7812, -100, 100);
    };
    const TMake pressureMap = [](TPacket p) {
        return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 1, -100, 0.78125, -100, 100);
    };
    // 5 / 0.019607 is about 255.01 and rounds to 255 by itself; the value shown is then 4.999785,
    // slightly under the limit.
    const TMake lambda = [](TPacket p) {
        return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, 0, 5, 0.019607, 0);
    };
    const std::vector<WriteCase> cases = {
        {"1 byte: above max", byte, 99, {20}, 20},
        {"1 byte: below min", byte, -99, {2}, 2},
        {"1 byte: not a number", byte, kNaN, {2}, 2},
        {"with offset: max beyond the byte", mapByte, 100, {255}, 255 * 0.78125 - 99.955},
        {"with offset: min below the byte", lowOffset, -200, {0}, -100},
        {"signed: beyond +127", sign, 300, {0x7F}, 127},
        {"signed: beyond -128", sign, -300, {0x80}, -128},
        {"signed: not a number", signNarrow, kNaN, {0xE2}, -30},
        {"2 bytes: beyond 65535", two, 70000, {0xFF, 0xFF}, 65535},
        {"4 bytes: the counters' limit 2^32",
         counter,
         4294967296.0,
         {0xFF, 0xFF, 0xFF, 0xFF},
         4294967295.0 * 0.5},
        {"4 bytes: an unbounded max", unbounded, kInf, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {"4 bytes: far beyond 64 bits", huge, 1e300, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {"4 bytes: a negative minimum", huge, -1e300, {0, 0, 0, 0}, 0},
        {"4 bytes: not a number", fourNarrow, kNaN, {7, 0, 0, 0}, 7},
        {"multi-byte: beyond the byte", multi, 100, {255}, 25.5},
        // Generation 8: the open-loop map, the pressure map and the lambda threshold, whose
        // maxima lie just past the largest raw byte.
        {"open-loop map: +100", openLoop, 100, {255}, 255 * 0.7812 - 99.9936},
        {"open-loop map: -100", openLoop, -100, {0}, -99.9936},
        {"pressure map: +100", pressureMap, 100, {255}, 255 * 0.78125 - 100},
        {"pressure map: -100", pressureMap, -100, {0}, -100},
        {"lambda threshold: 5 V", lambda, 5, {255}, 255 * 0.019607},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = c.make(packet);
        param->SetValue(c.value);
        EXPECT_EQ(BytesOf(*param), c.bytes);
        Cycle(*param);
        EXPECT_DOUBLE_EQ(param->GetValue(), c.shown);
    }

    // The largest correction is sent as the largest raw byte, not as raw 0 (-99.955).
    TVVPar_templateMultiByteWithOffsetParam map(packet, 338, -99.955, 0.78125, -100, 100);
    // Two neighbouring values go to opposite limits. The second write re-encodes the map, so it
    // must reproduce the 255 of the first.
    map.SetValueAt(5, 100);
    map.SetValueAt(6, -100);
    EXPECT_EQ(map.GetByte(5), 255);
    EXPECT_EQ(map.GetByte(6), 0);
    Cycle(map);
    EXPECT_NEAR(map.GetValueAt(5), 99.26375, 1e-9);
    EXPECT_NEAR(map.GetValueAt(6), -99.955, 1e-9);
}

TEST_F(ByteConverterTest, AnswersDecodeByEachLayout) {
    struct Case {
        std::string name;
        TMake make;
        std::vector<std::uint8_t> bytes;
        std::vector<double> values;
    };
    // 0x1234 is 4660, and times 0.5 that is 2330; swapped bytes would give 0x3412. Four bytes of
    // 0xFF have to read as 4294967295, not as -1.
    const std::vector<Case> cases = {
        {"2 bytes, byte 0 low",
         [](TPacket p) { return std::make_shared<TVVPar_template2ByteParam>(p, 0, 1e5, 0.5); },
         {0x34, 0x12},
         {2330}},
        {"4 bytes, read unsigned",
         [](TPacket p) { return std::make_shared<TVVPar_template4ByteParam>(p, 0, 1e10, 1); },
         {0xFF, 0xFF, 0xFF, 0xFF},
         {4294967295.0}},
        {"4 bytes, byte 0 lowest",
         [](TPacket p) { return std::make_shared<TVVPar_template4ByteParam>(p, 0, 1e10, 2); },
         {0x01, 0x02, 0x03, 0x04},
         {0x04030201 * 2.0}},
        {"multi-byte",
         [](TPacket p) { return std::make_shared<TVVPar_templateMultiByteParam>(p, 3, 0.5, 0, 200); },
         {0, 7, 255},
         {0, 3.5, 127.5}},
        {"multi-byte with offset",
         [](TPacket p) {
             // The limits are -100 and 100, yet -128 and 127 are expected: decoding applies the
             // scale and the offset but not the limits.
             return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 3, -128, 1, -100, 100);
         },
         {0, 128, 255},
         {-128, 0, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = c.make(packet);
        Answer(*param, c.bytes);
        // GetCount counts values, not bytes: 1 for the two-byte and four-byte converters, 3 for
        // the multi-byte ones here. The assertion ends the test before the loop could use an index
        // that does not exist.
        ASSERT_EQ(param->GetCount(), static_cast<int>(c.values.size()));
        for (unsigned i = 0; i < c.values.size(); ++i) {
            EXPECT_DOUBLE_EQ(param->GetValueAt(i), c.values[i]) << i;
        }
    }

    TVVPar_template2ByteParam two(packet, 0, 1e5, 0.5);
    Answer(two, {0x34, 0x12});
    // Called through the base type, GetFirstByte still joins both bytes, 0x12 * 256 + 0x34 = 4660,
    // and gives the number before the resolution of 0.5 is applied.
    TVirtualVarkHardParameter& hard = two;
    EXPECT_EQ(hard.GetFirstByte(), 0x1234u) << "the whole raw number through the hard part";
}

// Steps move value 0 by the converter's resolution through the ordinary write, so they
// clamp; `GetResolution` tells the one step only where the converter says so.
TEST_F(ByteConverterTest, StepsMoveByTheResolutionAndStopAtTheLimits) {
    struct Case {
        std::string name;
        TMake make;
        double start;
        double up;
        double down;
        double resolution; // as GetResolution tells it
    };
    // The rows at a limit show the clamp: 10 + 0.5 falls back to 10, and -5 - 1 falls back to -5.
    const std::vector<Case> cases = {
        {"1 byte", [](TPacket p) { return std::make_shared<TVVPar_template1ByteParam>(p, 0, 10, 0.5); }, 5,
         5.5, 4.5, 0.5},
        {"1 byte at max",
         [](TPacket p) { return std::make_shared<TVVPar_template1ByteParam>(p, 0, 10, 0.5); }, 10, 10, 9.5,
         0.5},
        {"with offset at min",
         [](TPacket p) { return std::make_shared<TVVPar_template1ByteWithOffsetParam>(p, -5, 5, 1, -10); },
         -5, -4, -5, 1},
        {"signed", [](TPacket p) { return std::make_shared<TVVPar_template1ByteZnakParam>(p, -5, 5, 0.5); },
         0, 0.5, -0.5, 1},
        {"2 bytes", [](TPacket p) { return std::make_shared<TVVPar_template2ByteParam>(p, 0, 100, 0.25); }, 1,
         1.25, 0.75, 0.25},
        {"4 bytes", [](TPacket p) { return std::make_shared<TVVPar_template4ByteParam>(p, 0, 100, 0.5); }, 10,
         10.5, 9.5, 1},
        {"multi-byte: no steps",
         [](TPacket p) { return std::make_shared<TVVPar_templateMultiByteParam>(p, 2, 0.5, 0, 100); }, 10, 10,
         10, 1},
        {"multi-byte with offset: no steps",
         [](TPacket p) {
             return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 2, 0, 0.5, 0, 100);
         },
         10, 10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = c.make(packet);
        // GetResolution is not a dependable step size: the signed and the four-byte converter step
        // by 0.5 here but report 1.
        EXPECT_EQ(param->GetResolution(), c.resolution);
        param->SetValue(c.start);
        param->StepUp();
        EXPECT_DOUBLE_EQ(param->GetValue(), c.up);
        // The start is written again so that StepDown does not begin from the stepped-up value. No
        // cycle runs in between, so the steps work on the held value.
        param->SetValue(c.start);
        param->StepDown();
        EXPECT_DOUBLE_EQ(param->GetValue(), c.down);
    }
}

TEST_F(ByteConverterTest, SettingsChangesReDecodeTheUnchangedBytesAtTheNextCycle) {
    TVVPar_template1ByteParam byte(packet, 0, 100, 1);
    Answer(byte, {40});
    // The cycle inside Answer reports a change. This second one brings the same byte and settles
    // it, so the next IsChanged can only come from SetLimits.
    Cycle(byte);
    ASSERT_FALSE(byte.IsChanged());

    byte.SetLimits(0, 10);
    EXPECT_EQ(byte.GetValue(), 40) << "no value changes at once";
    EXPECT_EQ(byte.GetMax(), 10);
    Cycle(byte);
    // The byte is the same and decodes to 40 again, so IsChanged here reports a new decode, not a
    // different value.
    EXPECT_TRUE(byte.IsChanged());
    EXPECT_EQ(byte.GetValue(), 40) << "decoding does not clamp";

    byte.SetResolution(0.5);
    Cycle(byte);
    EXPECT_EQ(byte.GetValue(), 20);
    EXPECT_FALSE(queue.Contains(packet.get())) << "nothing is sent";

    // The source has no packet and only carries settings. Its limits and resolution arrive
    // together: 40 * 0.25 = 10, and min becomes 1.
    TVVPar_template1ByteParam source(nullptr, 1, 2, 0.25);
    byte.CopySettingsFrom(source);
    Cycle(byte);
    EXPECT_EQ(byte.GetValue(), 10);
    EXPECT_EQ(byte.GetMin(), 1);
    EXPECT_EQ(byte.GetResolution(), 0.25);

    TVVPar_template2ByteParam two(packet, 0, 100, 1);
    Answer(two, {10, 0});
    TVVPar_template2ByteParam twoSource(nullptr, 0, 50, 2);
    // Both ways of changing the scale cause a new decode of the same bytes: 10 * 2 = 20 after the
    // copy, 10 * 3 = 30 after SetResolution.
    two.CopySettingsFrom(twoSource);
    Cycle(two);
    EXPECT_EQ(two.GetValue(), 20);
    two.SetResolution(3);
    Cycle(two);
    EXPECT_EQ(two.GetValue(), 30);

    // The offset alone waits for the next decode that something else causes.
    TVVPar_template1ByteWithOffsetParam offset(packet, -50, 50, 1, -10);
    Answer(offset, {20});
    offset.SetOffset(-20);
    Cycle(offset);
    EXPECT_FALSE(offset.IsChanged());
    EXPECT_EQ(offset.GetValue(), 10);
    // Forces a decode of the unchanged byte, and only now does the new offset count: 20 - 20 = 0.
    offset.MarkChanged();
    Cycle(offset);
    EXPECT_EQ(offset.GetValue(), 0);
}

// Values written back when a packet builds its request: the converters that clamp there
// hold a value that new limits left outside; the multi-byte ones write what they hold.
TEST_F(ByteConverterTest, AnswersAreNeverReEncodedAndAWriteReEncodesFromTheValues) {
    TVVPar_template1ByteZnakParam sign(packet, -50, 50, 1);
    Answer(sign, {40});
    sign.SetLimits(-50, 30);
    // The held 40 is now above the new max of 30. Encoding the clamped value would change the byte
    // to 30.
    sign.EncodeValues();
    EXPECT_EQ(sign.GetByte(0), 40) << "a byte from the controller goes back as it came";

    TVVPar_templateMultiByteWithOffsetParam map(packet, 2, -128, 1, -100, 100);
    Answer(map, {0, 255});
    // The byte changes without a decode, so value 0 is still -128. Encoding it now would give 0
    // and lose the 1.
    map.SetByte(0, 1);
    map.EncodeValues();
    EXPECT_EQ(map.GetByte(0), 1) << "an answer arms no re-encoding, not even before its decode";
    EXPECT_EQ(map.GetByte(1), 255);
    map.DecodeBytes();

    // A write re-encodes every byte of the multi-byte converters from its value.
    map.SetByte(1, 200);
    // Value 0 encodes as 0 + 128 = 128, and byte 1 is rebuilt from the held 127, replacing the
    // undecoded 200. The 127 is not clamped to 100 on the way, which would give 228.
    map.SetValueAt(0, 0);
    EXPECT_EQ(map.GetByte(0), 128);
    EXPECT_EQ(map.GetByte(1), 255) << "value 1 was still 127";
}

// A map set point by point: each write still leaves every byte the encoding of its value,
// also of a value whose byte an answer changed between two writes.
TEST_F(ByteConverterTest, AMapSetPointByPointReEncodesWhatChangedBetweenTheWrites) {
    // With scale 1 and offset 0 a byte equals its value, so the expected lists can be read either
    // way.
    const std::vector<std::pair<std::string, TMake>> makers = {
        {"multi-byte",
         [](TPacket p) { return std::make_shared<TVVPar_templateMultiByteParam>(p, 4, 1, 0, 255); }},
        {"multi-byte with offset",
         [](TPacket p) {
             return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(p, 4, 0, 1, 0, 255);
         }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        auto map = make(packet);
        Answer(*map, {1, 2, 3, 4});
        for (unsigned i = 0; i < 4; ++i) {
            map->SetValueAt(i, 10.0 + i);
        }
        EXPECT_EQ(BytesOf(*map), (std::vector<std::uint8_t>{10, 11, 12, 13}));

        // Confirms the writes, so that the byte set next is not locked out.
        map->ClearPending();
        map->SetByte(1, 40); // an answer not decoded yet
        map->SetValueAt(3, 7);
        EXPECT_EQ(BytesOf(*map), (std::vector<std::uint8_t>{10, 11, 12, 7})) << "value 1 was still 11";

        map->ClearPending();
        // This answer is decoded before the write, so values 1 to 3 are now the controller's 21,
        // 22 and 23 and the write of value 0 keeps them.
        Answer(*map, {20, 21, 22, 23});
        map->SetValueAt(0, 5);
        EXPECT_EQ(BytesOf(*map), (std::vector<std::uint8_t>{5, 21, 22, 23}));
    }
}

TEST_F(ByteConverterTest, SetCountResizesTheValuesKeptAndTheBytesCleared) {
    TVVPar_templateMultiByteWithOffsetParam map(packet, 3, 0, 1, 0, 255);
    Answer(map, {1, 2, 3});
    map.SetValueAt(2, 9); // a write still pending when the count changes
    // The values 1, 2 and 9 stay and two zeros join them, but the bytes start at 0 and do not
    // match the values until a write encodes them.
    map.SetCount(5);
    ASSERT_EQ(map.GetCount(), 5);
    EXPECT_EQ(map.GetValueAt(2), 9);
    EXPECT_EQ(map.GetValueAt(4), 0);
    EXPECT_EQ(BytesOf(map), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
    packet->OnFailed.Fire();
    EXPECT_EQ(map.GetByteCount(), 5u) << "a failure of the earlier write brings no rows of the old size back";

    // One write restores the bytes of the kept values as well: 1, 2 and 9, then 0 for the
    // untouched value 3.
    map.SetValueAt(4, 7);
    EXPECT_EQ(BytesOf(map), (std::vector<std::uint8_t>{1, 2, 9, 0, 7}));
    map.SetCount(5);
    EXPECT_EQ(map.GetByte(4), 7) << "the same count changes nothing";
}

TEST_F(ByteConverterTest, IndexesOutsideTheValuesAreRefusedWithoutATransfer) {
    std::vector<std::shared_ptr<TVirtualVarkScalarParam>> params = {
        std::make_shared<TVVPar_template1ByteParam>(packet, 0, 10, 1),
        std::make_shared<TVVPar_template1ByteWithOffsetParam>(packet, 0, 10, 1, 0),
        Inverse(packet, 1, 10, 100, 0, 0.01),
        std::make_shared<TVVPar_template1ByteZnakParam>(packet, 0, 10, 1),
        std::make_shared<TVVPar_template2ByteParam>(packet, 0, 10, 1),
        std::make_shared<TVVPar_template4ByteParam>(packet, 0, 10, 1),
        std::make_shared<TVVPar_templateMultiByteParam>(packet, 3, 1, 0, 10),
        std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(packet, 3, 0, 1, 0, 10),
    };
    for (const auto& param : params) {
        SCOPED_TRACE(param->GetClassName());
        // The first index past the end: 1 for the single-value converters, 3 for the multi-byte
        // ones. The written 1 is within the limits of each parameter, so only the index can cause
        // the refusal.
        const unsigned beyond = static_cast<unsigned>(param->GetCount());
        EXPECT_THROW(param->SetValueAt(beyond, 1), std::out_of_range);
        // The exception alone is not enough: a write marked pending before the index check would
        // keep the bytes locked with nothing on its way.
        EXPECT_FALSE(param->IsWritePending());
        EXPECT_FALSE(param->IsTransferRequested());
    }
    EXPECT_FALSE(queue.Contains(packet.get()));
}

TEST_F(ByteConverterTest, AScaleOfZeroIsRefusedAtConstruction) {
    // The scale stands after the limits in the one-, two- and four-byte converters, after the
    // count in the multi-byte one, and after count and offset in its variant with offset. The NaN
    // entry needs more than a test for equality with 0.
    const std::vector<std::function<void()>> makers = {
        [] { TVVPar_template1ByteParam p(nullptr, 0, 1, 0); },
        [] { TVVPar_template1ByteWithOffsetParam p(nullptr, 0, 1, 0, 0); },
        [] { TVVPar_template1ByteFunkcjaOdwroconaParam p(nullptr, 0, 1, 0, 0); },
        [] { TVVPar_template1ByteZnakParam p(nullptr, 0, 1, 0); },
        [] { TVVPar_template2ByteParam p(nullptr, 0, 1, 0); },
        [] { TVVPar_template4ByteParam p(nullptr, 0, 1, 0); },
        [] { TVVPar_templateMultiByteParam p(nullptr, 2, 0, 0, 1); },
        [] { TVVPar_templateMultiByteWithOffsetParam p(nullptr, 2, 0, 0, 0, 1); },
        [] { TVVPar_template1ByteParam p(nullptr, 0, 1, kNaN); },
    };
    for (const auto& make : makers) {
        EXPECT_THROW(make(), Exception);
    }
    TVVPar_template1ByteParam byte(nullptr, 0, 10, 1);
    // SetResolution has to check before it stores, because the parameter stays in use after the
    // exception.
    EXPECT_THROW(byte.SetResolution(0), Exception);
    EXPECT_EQ(byte.GetResolution(), 1) << "a refused resolution leaves the old one";
    TVVPar_template2ByteParam two(nullptr, 0, 10, 1);
    EXPECT_THROW(two.SetResolution(0), Exception);
}

TEST_F(ByteConverterTest, ClassNames) {
    EXPECT_EQ(TVVPar_template1ByteParam(nullptr, 0, 1, 1).GetClassName(), "TVVPar_template1ByteParam");
    EXPECT_EQ(TVVPar_template1ByteWithOffsetParam(nullptr, 0, 1, 1, 0).GetClassName(),
              "TVVPar_template1ByteWithOffsetParam");
    EXPECT_EQ(TVVPar_template1ByteFunkcjaOdwroconaParam(nullptr, 0, 1, 1, 0).GetClassName(),
              "TVVPar_template1ByteFunkcjaOdwroconaParam");
    EXPECT_EQ(TVVPar_template1ByteZnakParam(nullptr, 0, 1, 1).GetClassName(),
              "TVVPar_template1ByteZnakParam");
    EXPECT_EQ(TVVPar_template2ByteParam(nullptr, 0, 1, 1).GetClassName(), "TVVPar_template2ByteParam");
    EXPECT_EQ(TVVPar_template4ByteParam(nullptr, 0, 1, 1).GetClassName(), "TVVPar_template4ByteParam");
    EXPECT_EQ(TVVPar_templateMultiByteParam(nullptr, 1, 1, 0, 1).GetClassName(),
              "TVVPar_templateMultiByteParam");
    EXPECT_EQ(TVVPar_templateMultiByteWithOffsetParam(nullptr, 1, 0, 1, 0, 1).GetClassName(),
              "TVVPar_templateMultiByteWithOffsetParam");
}

// The inverse function: value = resolution / byte + offset, rounded to a decimal precision.
class InverseFunctionTest : public ByteConverterTest {
protected:
    // Built on the base fixture's packet, which already exists when this member is initialised.
    // Tests that need other settings replace the pointer.
    std::shared_ptr<TVVPar_template1ByteFunkcjaOdwroconaParam> param = Inverse(packet, 1, 10, 100, 0, 0.01);
};

TEST_F(InverseFunctionTest, DecodesRoundedToThePrecisionAndWritesTheInverseRaw) {
    Answer(*param, {40});
    EXPECT_DOUBLE_EQ(param->GetValue(), 2.5);
    EXPECT_EQ(param->GetPrecision(), 0.01);

    // 100 / 3 = 33.3 goes out as raw 33, which stands for 3.0303 and shows 3.03. The value read
    // back can therefore miss the written one by more than the precision.
    param->SetValue(3);
    EXPECT_EQ(param->GetByte(0), 33);
    Cycle(*param);
    EXPECT_NEAR(param->GetValue(), 3.03, 1e-12);

    param->SetValue(3.14159);
    EXPECT_NEAR(param->GetValue(), 3.14, 1e-12) << "a written value is rounded to the precision";
    EXPECT_EQ(param->GetByte(0), 32);

    // The clamp comes before the inversion: 0.5 would give raw 200, but min 1 gives raw 100.
    param->SetValue(0.5);
    EXPECT_EQ(param->GetValue(), 1) << "clamped to min";
    EXPECT_EQ(param->GetByte(0), 100);

    // Raw 0 never divides: it shows a practically infinite value, clamped only when written.
    Answer(*param, {0});
    // Doubles near 1e15 lie 0.125 apart, so rounding to 0.01 cannot be exact there and the
    // tolerance is 1.
    EXPECT_NEAR(param->GetValue(), 100 * 9999999999999.0, 1.0);
    param->AttachController(nullptr); // has the values written back
    param->EncodeValues();
    EXPECT_EQ(param->GetValue(), 10);
    EXPECT_EQ(param->GetByte(0), 10);
}

TEST_F(InverseFunctionTest, StepsMoveTheRawByteUntilTheShownValueMoves) {
    struct Case {
        double precision;
        std::uint8_t startByte;
        // Up means a larger value and so a smaller raw byte, because the byte is the divisor.
        bool up;
        std::uint8_t byte;
        double value;
    };
    // At precision 0.1 byte 200 shows 0.5, and so do the bytes down to 182. 181 is the first to
    // show 0.6, which is then written as 100 / 0.6 = 166.7, raw 167. Downwards 223 is the first to
    // show 0.4, written as 250. Byte 255 shows 0.39, already below min 1, so the step ends at min.
    const std::vector<Case> cases = {
        {0.01, 40, true, 39, 2.56},      // one raw step is enough
        {0.01, 40, false, 41, 2.44},     // 2.439 rounds half up to 2.44
        {0.1, 200, true, 167, 0.6},      // several raw steps, then the candidate on a whole 0.1
        {0.1, 200, false, 250, 0.4},     // and the other way, landing on 0.4 exactly
        {0.0, 40, true, 39, 100.0 / 39}, // no precision: the next raw byte, unrounded
        {0.01, 10, true, 10, 10},        // at max: clamped back
        {0.01, 255, false, 100, 1},      // at the end of the byte: the write clamps to min
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "precision " << c.precision << " from byte " << int(c.startByte)
                                        << (c.up ? " up" : " down"));
        // 0.4, 0.5 and 0.6 lie below the usual min of 1, so those rows need a min of 0.1.
        // Comparing the doubles is exact because both come from the same literal.
        param = Inverse(packet, c.precision == 0.1 ? 0.1 : 1, 10, 100, 0, c.precision);
        Answer(*param, {c.startByte});
        if (c.up) {
            param->StepUp();
        } else {
            param->StepDown();
        }
        EXPECT_EQ(param->GetByte(0), c.byte);
        EXPECT_NEAR(param->GetValue(), c.value, 1e-12);
    }
    param = Inverse(packet, 1, 10, 100, 0, 0.01);
    Answer(*param, {40});
    param->StepRaw(0);
    EXPECT_FALSE(param->IsTransferRequested()) << "no direction, no step";
}

// A precision of 0 means no rounding; a value at the offset has no raw byte and is refused.
TEST_F(InverseFunctionTest, SingularCasesAreGuarded) {
    param = Inverse(packet, 1, 10, 100, 0, 0);
    Answer(*param, {33});
    EXPECT_DOUBLE_EQ(param->GetValue(), 100.0 / 33);
    param->SetValue(3.14159);
    EXPECT_EQ(param->GetValue(), 3.14159);
    param->SetPrecision(-1);
    // The byte is 32, from 100 / 3.14159 = 31.8. Marking it changed makes the cycle decode it
    // again, which moves the value from the written 3.14159 to 3.125.
    param->MarkChanged();
    Cycle(*param);
    EXPECT_DOUBLE_EQ(param->GetValue(), 100.0 / 32) << "a negative precision rounds nothing either";

    // Offset 2 inside the limits: writing 2 would divide by zero.
    param = Inverse(packet, 0, 10, 100, 2, 0.01);
    Answer(*param, {50});
    ASSERT_DOUBLE_EQ(param->GetValue(), 4);
    // Removes what the earlier writes of this test queued, so the checks below see only the
    // refused write.
    queue.ClearAll();
    Cycle(*param);
    param->SetValue(2);
    EXPECT_DOUBLE_EQ(param->GetValue(), 4);
    EXPECT_EQ(param->GetByte(0), 50);
    EXPECT_FALSE(param->IsTransferRequested());
    EXPECT_FALSE(queue.Contains(packet.get()));
    // 100 / (0 - 2) = -50 is no raw byte. Raw 255 stands for 100 / 255 + 2, about 2.39, the lowest
    // value in reach.
    param->SetValue(0); // 0 stands for min, which is not the offset here
    EXPECT_EQ(param->GetByte(0), 255) << "below the offset: the smallest value the byte reaches";

    // min at the offset: 0 stands for min and is refused too, and so is a step from it.
    param = Inverse(packet, 2, 10, 100, 2, 0.01);
    param->StepUp();
    EXPECT_FALSE(param->IsTransferRequested());
    Answer(*param, {50});
    param->SetValue(0);
    EXPECT_EQ(param->GetByte(0), 50);
    param->SetValue(2);
    EXPECT_EQ(param->GetByte(0), 50);
    // 3 itself could be written, since 100 / (3 - 2) = 100, so it is the index that is refused.
    // Unlike a value at the offset, it throws.
    EXPECT_THROW(param->SetValueAt(1, 3), std::out_of_range);
}

} // namespace
