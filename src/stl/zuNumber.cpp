#include "stl/zuNumber.h"

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <system_error>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Out-of-range values are rare; strtod_l in the "C" locale gives atof's answer for them
// (infinity for overflow, zero or a subnormal for underflow).
double ConvertOutOfRange(std::string_view digits)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(digits);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual numbers of an STL file ("2.500000e+02"): at most 15 significant digits and a
// power of ten up to 22 either way. Then digits and power are exact doubles, and one
// multiplication or division, correctly rounded, gives the correctly rounded value. False
// for anything else, which goes the long way.
bool ConvertShort(const char* p, const char* last, double& value)
{
    uint64_t digits = 0;
    int significant = 0, exponent = 0;
    for (; p < last && IsDigit(*p); ++p) {
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        significant += digits != 0;
    }
    if (p < last && *p == '.')
        for (++p; p < last && IsDigit(*p); ++p) {
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
            significant += digits != 0;
            --exponent;
        }
    if (significant > 15)
        return false;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool negative = q < last && *q == '-';
        if (q < last && (*q == '+' || *q == '-'))
            ++q;
        if (q < last && IsDigit(*q)) {
            int power = 0;
            for (; q < last && IsDigit(*q); ++q) {
                if (power > 1000)
                    return false;
                power = power * 10 + (*q - '0');
            }
            exponent += negative ? -power : power;
        }
    }
    if (exponent < -22 || exponent > 22)
        return digits == 0 ? (value = 0.0, true) : false;
    const double mantissa = static_cast<double>(digits);
    value = exponent < 0 ? mantissa / kExactPowers[-exponent] : mantissa * kExactPowers[exponent];
    return true;
}

} // namespace

double zuParseNumber(std::string_view token)
{
    size_t i = 0;
    while (i < token.size() && (token[i] == ' ' || (token[i] >= '\t' && token[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    // Only digits or a decimal point before a digit start a number; "nan", "inf" and hex
    // prefixes read as 0 here.
    const bool startsNumber =
        i < token.size() &&
        (IsDigit(token[i]) || (token[i] == '.' && i + 1 < token.size() && IsDigit(token[i + 1])));
    if (!startsNumber)
        return 0.0;
    const char* first = token.data() + i;
    const char* last = token.data() + token.size();
    double value = 0.0;
    if (ConvertShort(first, last, value))
        return negative ? -value : value;
    const std::from_chars_result result =
        std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = ConvertOutOfRange(std::string_view(first, static_cast<size_t>(result.ptr - first)));
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}
