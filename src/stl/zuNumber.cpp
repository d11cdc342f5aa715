#include "stl/zuNumber.h"

#include <charconv>
#include <clocale>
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
    const std::from_chars_result result =
        std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = ConvertOutOfRange(std::string_view(first, static_cast<size_t>(result.ptr - first)));
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}
