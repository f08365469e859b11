// Numbers as text by three-section patterns, always with a decimal comma.

#include "FormatFloat.h"

#include "DecimalComma.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Case {
    const char* format;
    double value;
    const char* expected;
};

TEST(FormatFloatTest, SectionsDigitsAndRounding) {
    const Case cases[] = {
        {"0;-0;0", 12.6, "13"},
        {"0;-0;0", 12.5, "13"},
        {"0;-0;0", -12.5, "-13"},
        {"0;-0;0", 0.4, "0"},
        {"0;-0;0", -0.4, "0"}, // rounds to zero: the zero section, no "-0"
        {"0.00;-0.00;0.00", 3.14159, "3,14"},
        {"0.00;-0.00;0.00", -2.5, "-2,50"},
        {"0.00;-0.00;0.00", 0, "0,00"},
        {"0.00;-0.00;0.00", -0.001, "0,00"},
        {"0.00;-0.00;0.00", 2.675, "2,68"}, // as written, not as its binary neighbour
        {"0.0;-0.0;0.0", 99.96, "100,0"},
        {"0.0;-0.0;0.0", 0.05, "0,1"},
        {"0.0", -1.25, "-1,3"}, // no negative section: a minus in front
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"#.00", 0.25, ",25"},
        {"000", 7, "007"},
        {"0 'bar'", 2.4, "2 bar"},
        {"0;(0);zero", -3, "(3)"},
        {"0;(0);zero", 0, "zero"},
        {"0", 1234567.4, "1234567"},
        {"0.000", 0.0005, "0,001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
    }
}

TEST(FormatFloatTest, TheCommaStaysWhateverTheLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(FormatFloat("0.00", 1.5), "1,50");
    std::setlocale(LC_NUMERIC, before.c_str());
}

// The program's one number format, for labels, readouts and chart axes alike.
TEST(FormatFloatTest, TheProgramsNumbersHaveTheDecimalCommaAndNoGroupSeparator) {
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {2.0, 1, "2,0"}, {10.0, 1, "10,0"}, {1.22, 2, "1,22"}, {-3.25, 1, "-3,3"},
        {1234.5, 1, "1234,5"}, {13.2, 1, "13,2"}, {0.0, 2, "0,00"}, {2550.0, 0, "2550"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedNumberText(c.value, c.decimals), c.expected) << c.value;
    }
    EXPECT_EQ(DecimalCommaLocale().decimalPoint(), ",");
    EXPECT_EQ(FormatFloat("0.00", 1.22), "1,22") << "the same separator";
}

} // namespace
