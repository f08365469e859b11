// Error flags: twelve general errors and one per gas injector (1512 to 1520 are not used).
// The flags are inverted: a live-block bit 0 means the error is active. All twenty share the
// error-clear request 0x10 0x00, which carries none of their bits; each has one text, for 1.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

// With the inversion a cleared bit reads as 1, the only value that has a text. If live byte 46
// arrives as 0xFB, only the bit of mask 0x04 is clear, so row 1502 reports its error and the other
// seven flags of that byte stay at 0. A byte of 0xFF means none of its errors is active.
constexpr TConstructionV2 kInverted{.inverted = true};
// One constant keeps the command and data byte identical in all the rows, so they ask for the same
// request. The data byte matters as much as the command, since requests with equal commands can
// differ by it alone. As the request holds no flag bits, nothing in it tells which error it was
// sent for.
constexpr TOwnRequestV2 kClearErrors = Req(0x10, 0x00);

} // namespace

// Each row tests one bit, and the numbers follow the bits: byte 46 holds 1500 to 1507, the low
// four bits of byte 47 hold 1508 to 1511, and byte 48 holds 1521 to 1528. Mask 0x10 in byte 48 is
// bit 4, hence 1521 + 4 = 1525. The empty braces before the text keep the place of the code list;
// without them the text would land in the wrong field. The text key repeats the row number, so a
// copied row needs both changed.
const std::vector<TParamRowV2>& ParamTableV2ErrorFlags() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {1500, "Par_Bledy_BladWtryskiwacza", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x01)}, {}, {Key(1, "Par1500_V1")}},
        {1501, "Par_Bledy_BladCzasuWtryskuGazu", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x02)}, {}, {Key(1, "Par1501_V1")}},
        {1502, "Par_Bledy_BladNapiecia", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x04)}, {}, {Key(1, "Par1502_V1")}},
        {1503, "Par_Bledy_BladPrzekroczoneMaxCisnienie", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x08)}, {}, {Key(1, "Par1503_V1")}},
        {1504, "Par_Bledy_BladPonizejMinCisnienia", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x10)}, {}, {Key(1, "Par1504_V1")}},
        {1505, "Par_Bledy_BladNapiecieStacyjki", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x20)}, {}, {Key(1, "Par1505_V1")}},
        {1506, "Par_Bledy_BladBrakSygnaluWtrBenz", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x40)}, {}, {Key(1, "Par1506_V1")}},
        {1507, "Par_Bledy_BladBrakSterowaniaSterSamoch", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(46, 0x80)}, {}, {Key(1, "Par1507_V1")}},
        {1508, "Par_Bledy_BladBrakDanych", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(47, 0x01)}, {}, {Key(1, "Par1508_V1")}},
        {1509, "Par_Bledy_BladNapiecieZasilaniaZaNiskieDoGazu", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(47, 0x02)}, {}, {Key(1, "Par1509_V1")}},
        {1510, "Par_Bledy_BladCzasow", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(47, 0x04)}, {}, {Key(1, "Par1510_V1")}},
        {1511, "Par_Bledy_BladBrakPrzegladu", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(47, 0x08)}, {}, {Key(1, "Par1511_V1")}},
        {1521, "Par_Bledy_BladWtryskiwacza1", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x01)}, {}, {Key(1, "Par1521_V1")}},
        {1522, "Par_Bledy_BladWtryskiwacza2", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x02)}, {}, {Key(1, "Par1522_V1")}},
        {1523, "Par_Bledy_BladWtryskiwacza3", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x04)}, {}, {Key(1, "Par1523_V1")}},
        {1524, "Par_Bledy_BladWtryskiwacza4", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x08)}, {}, {Key(1, "Par1524_V1")}},
        {1525, "Par_Bledy_BladWtryskiwacza5", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x10)}, {}, {Key(1, "Par1525_V1")}},
        {1526, "Par_Bledy_BladWtryskiwacza6", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x20)}, {}, {Key(1, "Par1526_V1")}},
        {1527, "Par_Bledy_BladWtryskiwacza7", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x40)}, {}, {Key(1, "Par1527_V1")}},
        {1528, "Par_Bledy_BladWtryskiwacza8", C::TVVPar_template1BitStringParam, kInverted, kClearErrors, {LiveBit(48, 0x80)}, {}, {Key(1, "Par1528_V1")}},
    };
    // clang-format on
    return rows;
}
