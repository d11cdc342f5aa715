#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>

#include "stl/zuNumber.h"

namespace
{

struct NumberCase {
    const char* token;
    double value;
};

class NumberCases : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberCases, ConvertsLikeAtofInTheCLocale)
{
    const double got = zuParseNumber(GetParam().token);
    EXPECT_EQ(got, GetParam().value) << GetParam().token;
    EXPECT_EQ(std::signbit(got), std::signbit(GetParam().value)) << GetParam().token;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, NumberCases,
    ::testing::Values(
        NumberCase{"1", 1.0}, NumberCase{"-2.5", -2.5}, NumberCase{"+3", 3.0},
        NumberCase{".5", 0.5}, NumberCase{"-.25", -0.25}, NumberCase{"7.", 7.0},
        NumberCase{"1.5e3", 1500.0}, NumberCase{"2E-2", 0.02}, NumberCase{"-1.0e+01", -10.0},
        NumberCase{"4e", 4.0}, NumberCase{"4e+", 4.0}, NumberCase{"12abc", 12.0},
        NumberCase{"1,5", 1.0}, NumberCase{"3.25,", 3.25}, NumberCase{"-0", -0.0},
        // Not a number at the start: 0.
        NumberCase{"nan", 0.0}, NumberCase{"-nan", 0.0}, NumberCase{"inf", 0.0},
        NumberCase{"+inf", 0.0}, NumberCase{"-inf", 0.0}, NumberCase{"weirdvalue", 0.0},
        NumberCase{"", 0.0}, NumberCase{".", 0.0}, NumberCase{"-", 0.0}, NumberCase{"+-1", 0.0},
        NumberCase{"e5", 0.0}, NumberCase{"\"1\"", 0.0},
        // Hexadecimal is not part of the format: "0x10" is 0 followed by text.
        NumberCase{"0x10", 0.0},
        // Out of range: infinity for overflow, 0 for underflow, as atof gives.
        NumberCase{"1e400", std::numeric_limits<double>::infinity()},
        NumberCase{"-1e400", -std::numeric_limits<double>::infinity()}, NumberCase{"1e-400", 0.0}));

TEST(Number, AgreesWithStrtodOnTheNumbersExportersWrite)
{
    // Fixed, exponent and shortest forms at every precision, over values from tiny to huge:
    // each must read to the very double strtod gives in the "C" locale.
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(cLocale, static_cast<locale_t>(nullptr));
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-30, 30);
    const char* formats[] = {"%.*e", "%.*f", "%.*g", "%.*E"};
    char text[128];
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const double value = unit(random) * std::pow(10.0, power(random));
        const int precision = static_cast<int>(random() % 20);
        std::snprintf(text, sizeof text, formats[random() % 4], precision, value);
        const double expected = strtod_l(text, nullptr, cLocale);
        ASSERT_EQ(std::bit_cast<uint64_t>(zuParseNumber(text)), std::bit_cast<uint64_t>(expected))
            << text;
        ++checked;
    }
    freelocale(cLocale);
    EXPECT_EQ(checked, 200000);
}

TEST(Number, IgnoresTheProcessLocale)
{
    // A locale with a decimal comma must not change how "1.5" reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(zuParseNumber("1.5"), 1.5);
    EXPECT_EQ(zuParseNumber("1e400"), std::numeric_limits<double>::infinity());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
