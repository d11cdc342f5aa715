// Number conversion for ASCII STL tokens: atof's rules in the "C" locale whatever the
// process locale is (optional sign, digits, "." and an exponent; anything else reads as 0).
#pragma once

#include <string_view>

double zuParseNumber(std::string_view token);
