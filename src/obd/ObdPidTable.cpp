// The mode-01 PIDs this program names and decodes, one row per PID.
// Columns: PID, data bytes, English name, Polish name, pattern, unit,
// first value as {raw, add, mul, div, offset} meaning (raw + add) × mul / div + offset,
// then for rows that need them: value text, second pattern, second unit, second value.
// PIDs 0x4F, 0x50 and 0x54 upwards are not listed.

#include "ObdPidTable.h"

#include <algorithm>
#include <array>

namespace {

using enum ObdRaw;
using enum ObdText;

// Describes each PID as constant data, so that decoding one needs a table row and no code of its
// own. The scales defined first are shared by rows with the same arithmetic, while a formula that
// occurs once stands in its row. A row joins the scale with the number pattern and unit for
// display, and a text kind where a plain number would not do. FindObdPidRow is the way into the
// table, and a PID without a row comes back as null. Changing a shared scale changes every row
// that names it, so a PID that differs needs its own.
constexpr ObdScale kA{A};
// Maps the full byte range to 0 to 100 %: raw 255 gives 100, and raw 128 gives 50.2, which the
// pattern "0" shows as 50. PID 0x43 uses the same factors on two bytes in its own row, since its
// value may pass 100 %: raw 510 there gives 200.
constexpr ObdScale kPercent{A, 0, 100, 255};
// The offset is added last, after the scaling, so it is in degrees. Raw 0 gives -40, raw 130 gives
// 90 and raw 255 gives 215, the highest temperature one byte can show. The catalyst rows need a
// wider range and have their own scale.
constexpr ObdScale kTemperature{A, 0, 1, 1, -40};
// Centred on raw 128, which means no correction. The -128 is applied before the scaling: raw 0
// gives -100 %, raw 192 gives 50 % and raw 255 gives 99.2 %, so the range is not quite
// symmetrical. One raw step is about 0.78 %, which is why the trim rows show a decimal. The EGR
// error, PID 0x2D, shares the formula but shows two.
constexpr ObdScale kTrim{A, -128, 100, 128};
// Two bytes with A as the high one, taken without scaling: 0x01 0xF4 gives 500. The unit comes
// from the row, so the same scale serves seconds, kilometres and minutes. Rows that need a factor
// on the word spell it out, such as engine speed, where raw 4000 × 0.25 gives 1000 rpm. PID 0x32
// can go below zero and therefore takes the signed form: raw -400 / 4 gives -100 Pa.
constexpr ObdScale kWord{AB};
// For the PIDs whose four data bytes are a set of flags, not a quantity: 0x00, 0x01, 0x20, 0x40
// and 0x41. Pattern and unit are empty in these rows because a scaled number would mean nothing;
// where a row names a text kind, that kind decides how the bits are shown.
constexpr ObdScale kMask{Mask32};

// Oxygen sensors: voltage in A, short-term fuel trim in B (B = 255: sensor not used for trim).
constexpr ObdScale kSensorVolts{A, 0, 0.005};
// Same arithmetic as kTrim, but on the second byte and with a raw kind that knows about 255. Under
// the plain formula that byte would appear as a trim of 99.2 %, although the sensor takes no part
// in trimming. It is the second value in the rows 0x14 to 0x1B, which therefore need TwoValues and
// a second pattern and unit.
constexpr ObdScale kSensorTrim{BOrNone, -128, 100, 128};
// Wide-range oxygen sensors: equivalence ratio in AB, voltage or current in CD.
constexpr ObdScale kLambda{AB, 0, 1, 32768};
// Second value of the rows 0x24 to 0x2B, read from the last two of the four data bytes. Raw 8192
// gives 1 V and the highest word, 65535, just under 8 V. One raw step is about 0.00012 V, far
// finer than the three decimals shown.
constexpr ObdScale kLambdaVolts{CD, 0, 1, 8192};
// Second value of the rows 0x34 to 0x3B, which otherwise match 0x24 to 0x2B: the same ratio comes
// first, but a current takes the place of the voltage. Zero current lies in the middle of the
// range: raw 32768 / 256 - 128 = 0 mA, raw 0 gives -128 mA and raw 33024 gives 1 mA. Mixing up the
// two scales would still give plausible numbers, so check the PID range when adding a row.
constexpr ObdScale kLambdaCurrent{CD, 0, 1, 256, -128};
// An equivalence ratio of 0.85 and one of 1.15 are a rich and a lean mixture: shown whole,
// both would read 1. Three decimals stay well above the ratio's resolution of 1/32768.
constexpr const char* kRatioPattern = "0.000";
// Tenths of a degree in two bytes with the same -40 offset as kTemperature, which gives room for
// exhaust heat: raw 4400 × 0.1 - 40 = 400 C. The divisor of 1 has to be written out because the
// offset follows it by position; leaving it out would turn -40 into the divisor.
constexpr ObdScale kCatalyst{AB, 0, 0.1, 1, -40};

// clang-format off
constexpr std::array kRows = std::to_array<ObdPidRow>({
    {0x00, 4, "PIDs supported [01 - 20]", kAsEnglish, "", "", kMask, HexMask},
    {0x01, 4, "Monitor status since DTCs cleared. (Includes malfunction indicator lamp (MIL) status and number of DTCs.)", kAsEnglish, "", "", kMask, MonitorWithMil},
    {0x02, 2, "Freeze DTC", kAsEnglish, "", "", {BA}, FreezeCode},
    {0x03, 2, "Fuel system status", kAsEnglish, "", "", {BA}, FuelSystem},
    {0x04, 1, "Calculated engine load value", "Szacowane obciążenie silnika", "0", "%", kPercent},
    {0x05, 1, "Engine coolant temperature", "Temperatura chłodziwa silnika", "0", "C", kTemperature},
    {0x06, 1, "Short term fuel % trim - Bank 1", "Krótkoterminowa korekcja mieszanki - BANK 1", "0.0", "%", kTrim},
    {0x07, 1, "Long term fuel % trim - Bank 1", "Długoterminowa korekcja mieszanki - BANK 1", "0.0", "%", kTrim},
    {0x08, 1, "Short term fuel % trim - Bank 2", "Krótkoterminowa korekcja mieszanki - BANK 2", "0.0", "%", kTrim},
    {0x09, 1, "Long term fuel % trim - Bank 2", "Długoterminowa korekcja mieszanki - BANK 2", "0.0", "%", kTrim},
    {0x0A, 1, "Fuel pressure", "Ciśnienie paliwa", "0", "kPa (gauge)", {A, 0, 3}},
    {0x0B, 1, "Intake manifold absolute", "Ciśnienie powietrza w kolektorze ssącym", "0", "kPa (absolute)", kA},
    {0x0C, 2, "Engine RPM", "Prędkość obrotowa silnika", "0", "rpm", {AB, 0, 0.25}},
    {0x0D, 1, "Vehicle speed", "Prędkość pojazdu", "0", "km/h", kA},
    {0x0E, 1, "Timing advance", "Wyprzedzenie zapłonu", "0.0", "degree realtive to #1 cylinder", {A, 0, 0.5, 1, -64}},
    {0x0F, 1, "Intake air temperature", "Temperatura powietrza wlotowego", "0", "C", kTemperature},
    {0x10, 2, "MAF air flow rate", "Przepływ masowy powietrza wlotowego", "0.00", "g/s", {AB, 0, 0.01}},
    {0x11, 1, "Throttle position", "Pozycja przepustnicy", "0", "%", kPercent},
    {0x12, 1, "Commanded secondary air status", kAsEnglish, "0", "", kA, SecondaryAir},
    {0x13, 1, "Oxygen sensors present", kAsEnglish, "", "", kA, OxygenTwoBanks},
    {0x14, 2, "Bank 1, Sensor 1: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 1, czujnik 1", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x15, 2, "Bank 1, Sensor 2: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 1, czujnik 2", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x16, 2, "Bank 1, Sensor 3: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 1, czujnik 3", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x17, 2, "Bank 1, Sensor 4: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 1, czujnik 4", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x18, 2, "Bank 2, Sensor 1: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 2, czujnik 1", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x19, 2, "Bank 2, Sensor 2: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 2, czujnik 2", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x1A, 2, "Bank 2, Sensor 3: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 2, czujnik 3", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x1B, 2, "Bank 2, Sensor 4: \nOxygen sensor voltage, \nShort term fuel trim", "Napięcie czujnika tlenu - Bank 2, czujnik 4", "0.000", "Volts", kSensorVolts, TwoValues, "0.0", "%", kSensorTrim},
    {0x1C, 1, "OBD standards this vehicle conforms to", kAsEnglish, "", "", kA, ObdStandard},
    {0x1D, 1, "Oxygen sensors present", kAsEnglish, "", "", kA, OxygenFourBanks},
    {0x1E, 1, "Auxiliary input status", kAsEnglish, "", "", {Bit0OfA}, PowerTakeOff},
    {0x1F, 2, "Run time since engine start", "Czas pracy od uruchomienia silnika", "0", "seconds", kWord},
    {0x20, 4, "PIDs supported [21-40]", kAsEnglish, "", "", kMask},
    {0x21, 2, "Distance traveled with malfunction indicator lamp (MIL) on", "Dystans przebyty z włączonym MIL", "0", "km", kWord},
    {0x22, 2, "Fuel Rail Pressure (relative to manifold vacuum)", "Ciśnienie listwy paliwowej", "0.000", "kPa", {AB, 0, 10, 128}},
    {0x23, 2, "Fuel Rail Pressure (diesel)", "Ciśnienie listwy paliwowej (diesel)", "0", "kPa (gauge)", {AB, 0, 10}},
    {0x24, 4, "O2S1_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 1", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x25, 4, "O2S2_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 2", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x26, 4, "O2S3_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 3", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x27, 4, "O2S4_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 4", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x28, 4, "O2S5_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 5", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x29, 4, "O2S6_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 6", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x2A, 4, "O2S7_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 7", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x2B, 4, "O2S8_WR_lambda(1): \nEquivalence Ratio \nVoltage", "Szerokopasmowy czujnik tlenu - czujnik 8", kRatioPattern, "", kLambda, TwoValues, "0.000", "V", kLambdaVolts},
    {0x2C, 1, "Commanded EGR", "Zadane EGR", "0", "%", kPercent},
    {0x2D, 1, "EGR Error", "Błąd EGR", "0.00", "%", kTrim},
    {0x2E, 1, "Commanded evaporative purge", "Zadane położenie zaworu EVAP", "0", "%", kPercent},
    {0x2F, 1, "Fuel Level Input", "Poziom paliwa", "0", "%", kPercent},
    {0x30, 1, "Number of warm-ups since codes cleared", "Liczba rozruchów od kasowania usterek", "0", "", kA},
    {0x31, 2, "Distance traveled since codes cleared", "Dystans przebyty od kasowania usterek", "0", "", kWord},
    {0x32, 2, "Evap. System Vapor Pressure", "Ciśnienie systemu odprowadzania par paliwa", "0", "Pa", {ABSigned, 0, 1, 4}},
    {0x33, 1, "Barometric pressure", "Ciśnienie atmosferyczne", "0", "kPa (absolute)", kA},
    {0x34, 4, "O2S1_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 1", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x35, 4, "O2S2_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 2", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x36, 4, "O2S3_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 3", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x37, 4, "O2S4_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 4", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x38, 4, "O2S5_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 5", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x39, 4, "O2S6_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 6", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x3A, 4, "O2S7_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 7", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x3B, 4, "O2S8_WR_lambda(1): \nEquivalence Ratio \nCurrent", "Prąd szerokopasmowego czujnika tlenu - czujnik 8", kRatioPattern, "", kLambda, TwoValues, "0.00", "mA", kLambdaCurrent},
    {0x3C, 2, "Catalyst Temperature Bank 1, Sensor 1", "Temperatura katalizatora - Bank 1, czujnik 1", "0.0", "C", kCatalyst},
    {0x3D, 2, "Catalyst Temperature Bank 2, Sensor 1", "Temperatura katalizatora - Bank 2, czujnik 1", "0.0", "C", kCatalyst},
    {0x3E, 2, "Catalyst Temperature Bank 1, Sensor 2", "Temperatura katalizatora - Bank 1, czujnik 2", "0.0", "C", kCatalyst},
    {0x3F, 2, "Catalyst Temperature Bank 2, Sensor 2", "Temperatura katalizatora - Bank 2, czujnik 2", "0.0", "C", kCatalyst},
    {0x40, 4, "PIDs supported [41-60]", kAsEnglish, "", "", kMask},
    {0x41, 4, "Monitor status this drive cycle", kAsEnglish, "", "", kMask, Monitor},
    {0x42, 2, "Control module voltage", "Napięcie zasilania modułu kontrolnego", "0.000", "V", {AB, 0, 0.001}},
    {0x43, 2, "Absolute load value", "Obciążenie bezwzględne", "0", "%", {AB, 0, 100, 255}},
    {0x44, 2, "Command equivalence ratio", "Zadany współczynnik składu mieszkanki", kRatioPattern, "", kLambda},
    {0x45, 1, "Relative throttle position", "Względna pozycja przepustnicy", "0", "%", kPercent},
    {0x46, 1, "Ambient air temperature", "Temperatura otoczenia", "0", "C", kTemperature},
    {0x47, 1, "Absolute throttle position B", "Bezwzględna pozycja przepustnicy B", "0", "%", kPercent},
    {0x48, 1, "Absolute throttle position C", "Bezwzględna pozycja przepustnicy C", "0", "%", kPercent},
    {0x49, 1, "Accelerator pedal position D", "Bezwzględna pozycja przepustnicy D", "0", "%", kPercent},
    {0x4A, 1, "Accelerator pedal position E", "Bezwzględna pozycja przepustnicy E", "0", "%", kPercent},
    {0x4B, 1, "Accelerator pedal position F", "Bezwzględna pozycja przepustnicy F", "0", "%", kPercent},
    {0x4C, 1, "Commanded throttle actuator", "Zadana pozycja silnika przepustnicy", "0", "%", kPercent},
    {0x4D, 2, "Time run with MIL on", "Czas pracy z włączonym MIL", "0", "minutes", kWord},
    {0x4E, 2, "Time since trouble codes cleared", "Czas od ostatniego kasowania usterek", "0", "minutes", kWord},
    {0x51, 1, "Fuel Type", kAsEnglish, "0", "", kA},
    {0x52, 1, "Ethanol fuel %", kAsEnglish, "0", "%", kPercent},
    {0x53, 2, "Absolute Evap system Vapour Pressure", kAsEnglish, "0.0", "kpa", {AB, 0, 0.005}, Questionable},
});
// clang-format on

} // namespace

// Returns a pointer into the constant table, so the caller neither frees it nor has to copy the
// row, and it stays valid for the whole run. A PID that is not listed, 0x4F for example, gives
// null, and the caller has to test for that before it reads the row.
const ObdPidRow* FindObdPidRow(std::uint8_t pid) {
    // Compares the PID stored in each row and does not use it as an index: the numbering has gaps,
    // so 0x51 does not stand at position 0x51. Rows may therefore be added in any order. If a PID
    // were entered twice, the first row would win and the second would never be found. With 82
    // rows a linear search costs little.
    const auto* row =
        std::find_if(kRows.begin(), kRows.end(), [pid](const ObdPidRow& r) { return r.pid == pid; });
    // The end of the array is not a row, so it is turned into null here and no caller can read
    // past the table.
    return row == kRows.end() ? nullptr : row;
}
