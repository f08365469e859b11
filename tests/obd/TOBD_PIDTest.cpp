// Decoding of OBD-II mode-01 PIDs: values, display texts and units, bit-mapped texts,
// trouble codes, unlisted PIDs and answers of the wrong length.

#include "TOBD_PID.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets raw answer bytes on TOBD_PID objects and compares the decoded numbers, texts, names and
// units with tables of expected results. SetPid has to come before SetData, because it chooses the
// data length and fills the data with zeros; Make keeps that order and hands the finished object
// to the tests. Number texts follow Qt's process-wide default locale, so the fixture sets it to
// the C locale before and after a test, which keeps the point as decimal separator unless a test
// picks another language.
class ObdPidTest : public testing::Test {
protected:
    ObdPidTest() { QLocale::setDefault(QLocale::c()); }
    ~ObdPidTest() override { QLocale::setDefault(QLocale::c()); }

    static TOBD_PID Make(std::uint8_t pid, const Bytes& data) {
        TOBD_PID entry;
        entry.SetPid(pid);
        entry.SetData(data);
        // SetData drops bytes of the wrong length without an error, so a mistyped table row would
        // otherwise be decoded as zeros.
        EXPECT_EQ(entry.GetData(), data) << "data of PID " << int(pid) << " not taken";
        return entry;
    }
};

struct ValueCase {
    std::uint8_t pid;
    Bytes data;
    // Also holds bit maps: the four bytes of PID 00 form a signed 32-bit number, first byte
    // lowest, so 00 00 00 FF gives -16777216.
    double value;
    const char* text;
};

TEST_F(ObdPidTest, SingleValuesAndTheirTexts) {
    // PID 0C gives (0x1A * 256 + 0xF8) / 4 = 6904 / 4 = 1726, and PID 06 gives (0x88 - 128) * 100
    // / 128 = 6.25. PID 32 is signed, so 0xFF38 is -200 and a quarter of it is -50. PID 02 keeps
    // 0x3301 as its value, first byte lowest, but its text reads the bytes in order as P0133.
    const ValueCase cases[] = {
        {0x04, {0xFF}, 100.0, "100"},
        {0x05, {0x7B}, 83.0, "83"},
        {0x06, {0x00}, -100.0, "-100.0"},
        {0x06, {0x88}, 6.25, "6.3"}, // an exact half goes away from zero
        {0x09, {0x7F}, -0.78125, "-0.8"},
        {0x0A, {0x64}, 300.0, "300"},
        {0x0C, {0x1A, 0xF8}, 1726.0, "1726"},
        {0x0E, {0x00}, -64.0, "-64.0"},
        {0x0E, {0x81}, 0.5, "0.5"},
        {0x10, {0x01, 0x00}, 2.56, "2.56"},
        {0x1F, {0xFF, 0xFF}, 65535.0, "65535"},
        {0x22, {0x00, 0x04}, 0.3125, "0.313"}, // factor 10/128, not 0.079
        {0x22, {0x01, 0x00}, 20.0, "20.000"},
        {0x23, {0x01, 0x02}, 2580.0, "2580"},
        {0x2D, {0x84}, 3.125, "3.13"},
        {0x32, {0xFF, 0x38}, -50.0, "-50"},
        {0x32, {0x7F, 0xFF}, 8191.75, "8192"},
        {0x32, {0xFF, 0xFF}, -0.25, "0"}, // no minus on a zero
        {0x3C, {0x01, 0x90}, 0.0, "0.0"},
        {0x3F, {0x00, 0x00}, -40.0, "-40.0"},
        {0x42, {0x30, 0x39}, 12.345, "12.345"},
        {0x43, {0x00, 0xFF}, 100.0, "100"},
        {0x44, {0x80, 0x00}, 1.0, "1.000"},
        {0x46, {0x00}, -40.0, "-40"},
        {0x4E, {0x01, 0x00}, 256.0, "256"},
        {0x51, {0x04}, 4.0, "4"},
        {0x53, {0x01, 0x00}, 1.28, "1.3 ???"},
        {0x00, {0xBE, 0x1F, 0xA8, 0x13}, 0x13A81FBE, "13A81FBE"},
        {0x00, {0x01, 0x00, 0x00, 0x00}, 1.0, "0001"},
        {0x00, {0x00, 0x00, 0x00, 0x00}, 0.0, "0000"},
        {0x00, {0x00, 0x00, 0x00, 0xFF}, -16777216.0, "FF000000"},
        {0x20, {0x01, 0x00, 0x00, 0x00}, 1.0, "1"},
        {0x40, {0x00, 0x00, 0x00, 0x80}, -2147483648.0, "-2147483648"},
        {0x40, {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647.0, "2147483647"},
        {0x02, {0x01, 0x33}, 0x3301, "P0133"},
        {0x1E, {0x01}, 1.0, "Power Take Off (PTO) status=1 (active)"},
        {0x1E, {0xFE}, 0.0, "Power Take Off (PTO) status=0 (not active)"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(c.pid) << ": " << c.text);
        const TOBD_PID entry = Make(c.pid, c.data);
        EXPECT_DOUBLE_EQ(entry.GetValue(), c.value);
        EXPECT_EQ(entry.GetValueText(), c.text);
        EXPECT_EQ(entry.GetSecondValue(), 0.0);
    }
}

struct TwoValueCase {
    std::uint8_t pid;
    Bytes data;
    double first;
    double second;
    const char* text;
};

TEST_F(ObdPidTest, TwoValuesShowOnTwoLines) {
    // For PIDs 14, 18 and 1B the volts are A / 200, so 0x9C = 156 gives 0.78, and the trim is (B -
    // 128) * 100 / 128, so 0xFE gives 98.4375. PIDs 24 and 2B divide the first pair by 32768 and
    // the second by 8192. PIDs 36 and 3B take the second pair / 256 - 128, so 0x8100 gives 129 -
    // 128 = 1.
    const TwoValueCase cases[] = {
        {0x14, {0x9C, 0xFF}, 0.78, 0.0, "0.780\n0.0"}, // B = 255: sensor not used for trim
        {0x14, {0x9C, 0x80}, 0.78, 0.0, "0.780\n0.0"},
        {0x1B, {0x9C, 0x00}, 0.78, -100.0, "0.780\n-100.0"},
        {0x18, {0xFF, 0xFE}, 1.275, 98.4375, "1.275\n98.4"},
        {0x24, {0x80, 0x00, 0x20, 0x00}, 1.0, 1.0, "1.000\n1.000"},
        {0x2B, {0x40, 0x00, 0xFF, 0xFF}, 0.5, 65535.0 / 8192, "0.500\n8.000"},
        {0x36, {0x00, 0x00, 0x81, 0x00}, 0.0, 1.0, "0.000\n1.00"},
        {0x3B, {0xFF, 0xFF, 0x00, 0x00}, 65535.0 / 32768, -128.0, "2.000\n-128.00"},
    };
    for (const TwoValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(c.pid) << ": " << c.text);
        const TOBD_PID entry = Make(c.pid, c.data);
        EXPECT_DOUBLE_EQ(entry.GetValue(), c.first);
        EXPECT_DOUBLE_EQ(entry.GetSecondValue(), c.second);
        EXPECT_EQ(entry.GetValueText(), c.text);
    }
}

// A rich mixture (lambda 0.85) and a lean one (1.15) must not both read 1: every equivalence
// ratio keeps at least two decimals, and so do the wide-range sensor's voltage and current.
TEST_F(ObdPidTest, EquivalenceRatiosKeepTheirDecimals) {
    const auto decimalsOf = [](const std::string& line) {
        const std::string::size_type point = line.find('.');
        return point == std::string::npos ? 0 : static_cast<int>(line.size() - point - 1);
    };
    const auto lines = [](const std::string& text) {
        const std::string::size_type at = text.find('\n');
        return at == std::string::npos ? std::pair{text, std::string()}
                                       : std::pair{text.substr(0, at), text.substr(at + 1)};
    };
    std::vector<std::uint8_t> ratioPids{0x44};
    for (int pid = 0x24; pid <= 0x2B; ++pid) {
        ratioPids.push_back(static_cast<std::uint8_t>(pid));
        ratioPids.push_back(static_cast<std::uint8_t>(pid + 0x10));
    }
    for (const std::uint8_t pid : ratioPids) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(pid));
        const bool twoValues = pid != 0x44;
        // 0x6CCD / 32768 = 0.85, 0x9333 / 32768 = 1.15; C, D: 0.9 V (0x1CCD / 8192) or 0.5 mA.
        const Bytes rich = twoValues ? Bytes{0x6C, 0xCD, pid < 0x34 ? std::uint8_t(0x1C) : std::uint8_t(0x80),
                                             pid < 0x34 ? std::uint8_t(0xCD) : std::uint8_t(0x80)}
                                     : Bytes{0x6C, 0xCD};
        Bytes lean = rich;
        lean[0] = 0x93;
        lean[1] = 0x33;
        const auto [richRatio, richSecond] = lines(Make(pid, rich).GetValueText());
        const auto [leanRatio, leanSecond] = lines(Make(pid, lean).GetValueText());
        EXPECT_EQ(richRatio, "0.850");
        EXPECT_EQ(leanRatio, "1.150");
        EXPECT_GE(decimalsOf(richRatio), 2);
        if (twoValues) {
            // 0x1CCD / 8192 is 7373 / 8192, shown as 0.900 with three decimals; 0x8080 / 256 - 128
            // is 128.5 - 128, shown as 0.50 with two.
            EXPECT_EQ(richSecond, pid < 0x34 ? "0.900" : "0.50");
            EXPECT_GE(decimalsOf(richSecond), 2);
        }
    }
}

TEST_F(ObdPidTest, NamesUnitsAndDataLengthsComeFromTheTable) {
    struct Case {
        std::uint8_t pid;
        std::size_t bytes;
        const char* nameEn;
        const char* namePl;
        // Mirrors the two lines of the value text: the break splits the first unit from the second
        // and stays when either is missing, so a PID without units has just the break.
        const char* units;
    };
    const Case cases[] = {
        {0x00, 4, "PIDs supported [01 - 20]", "PIDs supported [01 - 20]", "\n"},
        {0x05, 1, "Engine coolant temperature", "Temperatura chłodziwa silnika", "C\n"},
        {0x0E, 1, "Timing advance", "Wyprzedzenie zapłonu", "degree realtive to #1 cylinder\n"},
        {0x14, 2, "Bank 1, Sensor 1: \nOxygen sensor voltage, \nShort term fuel trim",
         "Napięcie czujnika tlenu - Bank 1, czujnik 1", "Volts\n%"},
        {0x1A, 2, "Bank 2, Sensor 3: \nOxygen sensor voltage, \nShort term fuel trim",
         "Napięcie czujnika tlenu - Bank 2, czujnik 3", "Volts\n%"},
        {0x25, 4, "O2S2_WR_lambda(1): \nEquivalence Ratio \nVoltage",
         "Szerokopasmowy czujnik tlenu - czujnik 2", "\nV"},
        {0x3B, 4, "O2S8_WR_lambda(1): \nEquivalence Ratio \nCurrent",
         "Prąd szerokopasmowego czujnika tlenu - czujnik 8", "\nmA"},
        {0x3E, 2, "Catalyst Temperature Bank 1, Sensor 2", "Temperatura katalizatora - Bank 1, czujnik 2",
         "C\n"},
        {0x31, 2, "Distance traveled since codes cleared", "Dystans przebyty od kasowania usterek", "\n"},
        {0x41, 4, "Monitor status this drive cycle", "Monitor status this drive cycle", "\n"},
        {0x44, 2, "Command equivalence ratio", "Zadany współczynnik składu mieszkanki", "\n"},
        {0x51, 1, "Fuel Type", "Fuel Type", "\n"},
        {0x53, 2, "Absolute Evap system Vapour Pressure", "Absolute Evap system Vapour Pressure", "kpa\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(c.pid));
        TOBD_PID entry;
        entry.SetPid(c.pid);
        EXPECT_EQ(entry.GetPid(), c.pid);
        EXPECT_EQ(entry.GetData(), Bytes(c.bytes, 0));
        EXPECT_EQ(entry.GetNameEn(), c.nameEn);
        EXPECT_EQ(entry.GetNamePl(), c.namePl);
        EXPECT_EQ(entry.GetUnitsText(), c.units);
    }
}

TEST_F(ObdPidTest, EveryPidUpTo0x53ButTheTwoGapsIsListed) {
    for (int pid = 0; pid <= 0xFF; ++pid) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << pid);
        TOBD_PID entry;
        entry.SetPid(static_cast<std::uint8_t>(pid));
        const bool listed = pid <= 0x53 && pid != 0x4F && pid != 0x50;
        EXPECT_EQ(!entry.GetNameEn().empty(), listed);
        EXPECT_EQ(!entry.GetNamePl().empty(), listed);
        const std::size_t size = entry.GetData().size();
        EXPECT_TRUE(listed ? (size == 1 || size == 2 || size == 4) : size == 0);
    }
}

TEST_F(ObdPidTest, UnlistedPidsAreEmptyAndShowZero) {
    for (const std::uint8_t pid : {0x4F, 0x50, 0x54, 0x60, 0xFF}) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(pid));
        TOBD_PID entry;
        entry.SetPid(pid);
        entry.SetData({0x12});
        EXPECT_TRUE(entry.GetData().empty());
        EXPECT_EQ(entry.GetNameEn(), "");
        EXPECT_EQ(entry.GetNamePl(), "");
        EXPECT_EQ(entry.GetValue(), 0.0);
        EXPECT_EQ(entry.GetSecondValue(), 0.0);
        EXPECT_EQ(entry.GetValueText(), "0");
        EXPECT_EQ(entry.GetUnitsText(), "\n");
    }
    // Not the same as SetPid(0): the PID number is 0 in both, but without SetPid there are no data
    // bytes and the text is 0 instead of 0000.
    const TOBD_PID fresh;
    EXPECT_EQ(fresh.GetPid(), 0);
    EXPECT_TRUE(fresh.GetData().empty());
    EXPECT_EQ(fresh.GetValueText(), "0");
}

TEST_F(ObdPidTest, DataOfTheWrongLengthIsIgnored) {
    TOBD_PID coolant;
    coolant.SetPid(0x05);
    // PID 05 subtracts 40 from its byte, so zero data reads as -40, not as 0, and cannot be told
    // from a real answer of 00.
    EXPECT_EQ(coolant.GetValueText(), "-40"); // zero bytes before any answer
    // One byte too many: the answer is refused whole, not cut to the first byte.
    coolant.SetData({0x7B, 0x00});
    EXPECT_EQ(coolant.GetData(), Bytes{0x00});
    EXPECT_EQ(coolant.GetValueText(), "-40");
    coolant.SetData({0x7B});
    // An empty answer is a wrong length too and leaves the last good one standing: 0x7B = 123,
    // less 40, gives 83.
    coolant.SetData({});
    EXPECT_EQ(coolant.GetValueText(), "83");

    TOBD_PID lambda;
    lambda.SetPid(0x36);
    lambda.SetData({0x80, 0x00, 0x81});
    EXPECT_EQ(lambda.GetData(), Bytes(4, 0));
    EXPECT_EQ(lambda.GetSecondValue(), -128.0);
}

TEST_F(ObdPidTest, SetPidStartsOverWithZeroFrameAndZeroData) {
    TOBD_PID entry;
    entry.SetPid(0x0C);
    // Set ahead of SetData, which leaves it alone; the next SetPid is what clears it.
    entry.SetFrameNumber(0x41);
    entry.SetData({0x1A, 0xF8});
    EXPECT_EQ(entry.GetFrameNumber(), 0x41);
    // PID 0C holds two bytes and 0D one, so the data changes length too and no old byte remains.
    entry.SetPid(0x0D);
    EXPECT_EQ(entry.GetFrameNumber(), 0);
    EXPECT_EQ(entry.GetData(), Bytes{0x00});
    EXPECT_EQ(entry.GetNameEn(), "Vehicle speed");
    EXPECT_EQ(entry.GetUnitsText(), "km/h\n");
}

TEST_F(ObdPidTest, TroubleCodeOfTheFreezeFrame) {
    // The top two bits of the first byte pick the letter (00 P, 01 C, 10 B, 11 U), the next two
    // the first digit, and the other twelve bits are three hex digits: 0xC1 0x00 starts 11 00 0001
    // and gives U0100. Two zero bytes mean no code and give an empty text.
    const std::pair<Bytes, const char*> cases[] = {
        {{0x01, 0x33}, "P0133"}, {{0xC1, 0x00}, "U0100"}, {{0x41, 0x23}, "C0123"}, {{0x80, 0xFF}, "B00FF"},
        {{0x3F, 0xAB}, "P3FAB"}, {{0x00, 0x00}, ""},      {{0x00, 0x01}, "P0001"},
    };
    for (const auto& [data, code] : cases) {
        EXPECT_EQ(Make(0x02, data).GetValueText(), code);
    }
}

TEST_F(ObdPidTest, MonitorStatus) {
    // In bit order: four names for byte B, then eight for bytes C and D. The last name ends in a
    // blank and the others in a comma, so a list without EGR System ends in a comma.
    const std::string allTests = "Misfire,Fuel System,Components,Reserved,Catalyst,Heated Catalyst,"
                                 "Evaporative System,Secondary Air System,A/C Refrigerant,Oxygen Sensor,"
                                 "Oxygen Sensor Heater,EGR System ";
    struct Case {
        std::uint8_t pid;
        Bytes data;
        std::string text;
    };
    // A clear bit means complete, so zero bytes list all tests as complete. In 83 27 81 80, bit 7
    // of A gives MIL=1; the low half of B, 7, makes the first three tests available, and its high
    // half, 2, marks Fuel System as not complete; C = 81 adds Catalyst and EGR System, and D = 80
    // marks EGR System as not complete. PID 41 reads B, C and D the same way but shows nothing of
    // A.
    const Case cases[] = {
        {0x01, {0x00, 0x00, 0x00, 0x00}, "MIL=0 Tests avaible: \nTests complete: " + allTests},
        {0x01, {0x80, 0xF0, 0x00, 0xFF}, "MIL=1 Tests avaible: \nTests complete: "},
        {0x01, {0x7F, 0xF0, 0x00, 0xFF}, "MIL=0 Tests avaible: \nTests complete: "},
        {0x01,
         {0x83, 0x27, 0x81, 0x80},
         "MIL=1 Tests avaible: Misfire,Fuel System,Components,Catalyst,EGR System \nTests complete: "
         "Misfire,Components,Reserved,Catalyst,Heated Catalyst,Evaporative System,Secondary Air System,"
         "A/C Refrigerant,Oxygen Sensor,Oxygen Sensor Heater,"},
        {0x41,
         {0x83, 0x27, 0x81, 0x80},
         "Tests avaible: Misfire,Fuel System,Components,Catalyst,EGR System \nTests complete: "
         "Misfire,Components,Reserved,Catalyst,Heated Catalyst,Evaporative System,Secondary Air System,"
         "A/C Refrigerant,Oxygen Sensor,Oxygen Sensor Heater,"},
        {0x41, {0xFF, 0x0F, 0xFF, 0x00}, "Tests avaible: " + allTests + "\nTests complete: " + allTests},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Make(c.pid, c.data).GetValueText(), c.text);
    }
}

TEST_F(ObdPidTest, EnumeratedAndBitMappedTexts) {
    struct Case {
        std::uint8_t pid;
        std::uint8_t a;
        const char* text;
    };
    // For PIDs 03 and 12 the highest known bit decides: 0x0A has bits 1 and 3 and takes the text
    // of bit 3. PID 13 gives four bits to a bank, so 0x13 is 3 for bank 1 and 1 for bank 2; PID 1D
    // gives two, so 0xA5 is 1, 1, 2, 2 from bank 1 up. PID 1C is a plain number, where 0 and 14
    // have no text.
    const Case cases[] = {
        {0x03, 0x01, "Open Loop due to insufficient engine temperature"},
        {0x03, 0x03, "Closed Loop, using oxygen sensor feedback to determine fuel mix"},
        {0x03, 0x04, "Open Loop due to engine load OR fuel cut due to deacceleration"},
        {0x03, 0x0A, "Open Loop due to system failure"},
        {0x03, 0x1F, "Closed Loop,using at least 1 oxygen sensor but there is fault in feedback"},
        {0x03, 0x20, ""},
        {0x03, 0x00, ""},
        {0x12, 0x01, "Upstream of catalytic converter"},
        {0x12, 0x02, "Downstream of catalytic converter"},
        {0x12, 0x0F, "From the outside atmosphere or off"},
        {0x12, 0x08, ""},
        {0x13, 0x13, "Bank1: S1S2\nBank2: S1"},
        {0x13, 0xF8, "Bank1: S4\nBank2: S1S2S3S4"},
        {0x13, 0x00, "Bank1: \nBank2: "},
        {0x1D, 0xA5, "Bank1: S1\nBank2: S1\nBank3: S2\nBank4: S2"},
        {0x1D, 0x00, "Bank1: \nBank2: \nBank3: \nBank4: "},
        {0x1C, 1, "OBD-II as defined by the CARB"},
        {0x1C, 6, "EOBD (Europe)"},
        {0x1C, 9, "EOBD, OBD and OBD II"},
        {0x1C, 13, "JOBD, EOBD, and OBD II"},
        {0x1C, 14, ""},
        {0x1C, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(c.pid) << " A " << int(c.a));
        // PID 03 takes two bytes, so a single one would be ignored; B = 0xFF shows that B does not
        // affect the text.
        const Bytes data = c.pid == 0x03 ? Bytes{c.a, 0xFF} : Bytes{c.a};
        EXPECT_EQ(Make(c.pid, data).GetValueText(), c.text);
    }
}

// Plain TEST, as TestBit is static and formats nothing; it needs a suite name of its own, because
// GoogleTest does not allow TEST and TEST_F in one suite.
TEST(ObdPidTestBit, OnlySingleBitMasksTest) {
    for (int bit = 0; bit < 8; ++bit) {
        const auto mask = static_cast<std::uint8_t>(1U << bit);
        EXPECT_TRUE(TOBD_PID::TestBit(0xFF, mask));
        EXPECT_TRUE(TOBD_PID::TestBit(mask, mask));
        EXPECT_FALSE(TOBD_PID::TestBit(static_cast<std::uint8_t>(~mask), mask));
    }
    for (const std::uint8_t mask : {0, 3, 0x81, 255}) {
        // A mask without exactly one set bit gives false, even against 0xFF, where all its bits
        // are set.
        EXPECT_FALSE(TOBD_PID::TestBit(0xFF, mask)) << int(mask);
    }
}

TEST_F(ObdPidTest, NumbersUseTheLocaleDecimalSeparatorAndNoGrouping) {
    struct Case {
        QLocale::Language language;
        std::uint8_t pid;
        Bytes data;
        const char* text;
    };
    // The whole numbers in the German and English rows would show separators between groups of
    // three digits, such as 65,535, if grouping were left on.
    const Case cases[] = {
        {QLocale::Polish, 0x14, {0x9C, 0x00}, "0,780\n-100,0"},
        {QLocale::Polish, 0x42, {0x30, 0x39}, "12,345"},
        {QLocale::German, 0x53, {0x01, 0x00}, "1,3 ???"},
        {QLocale::German, 0x40, {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647"},
        {QLocale::English, 0x1F, {0xFF, 0xFF}, "65535"},
        {QLocale::English, 0x10, {0xFF, 0xFF}, "655.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the text is built; the fixture's destructor puts the C locale back, so the
        // last row's language does not reach later tests.
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(Make(c.pid, c.data).GetValueText(), c.text);
    }
}

} // namespace
