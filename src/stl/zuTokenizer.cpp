/*
 * Splits a line into tokens using a 256-entry class table. Separators (white space and comma) are
 * skipped between tokens and also end a plain token, while '<', '=', '>', '{' and '}' only end
 * one. Scan does all the work; NextToken runs it over the copy stored by Set and copies the token
 * out.
 */
#include "stl/zuTokenizer.h"

#include <array>
#include <cstring>

namespace
{

enum : unsigned char { kSeparator = 1, kPlainEnd = 2 };

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> classes{};
    // Tabs, carriage returns, vertical tabs and form feeds are white space like the space:
    // exporters indent with tabs, and old Mac files end lines with a lone carriage return.
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f', ','})
        classes[c] = kSeparator | kPlainEnd;
    for (unsigned char c : {'<', '=', '>', '{', '}'})
        classes[c] = kPlainEnd;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

inline unsigned char ClassOf(char c)
{
    return kClasses[static_cast<unsigned char>(c)];
}

} // namespace

bool zuTokenizer::IsSeparator(char c)
{
    return (ClassOf(c) & kSeparator) != 0;
}

void zuTokenizer::Set(std::string_view text)
{
    // The text is cut at its first NUL, so "ab\0cd" keeps only "ab".
    const size_t nul = text.find('\0');
    line.assign(nul == std::string_view::npos ? text : text.substr(0, nul));
    position = 0;
}

int zuTokenizer::NextToken(std::string& token)
{
    std::string_view found;
    if (!Scan(line, position, found)) {
        token.clear();
        return 0;
    }
    token.assign(found);
    return static_cast<int>(token.size());
}

bool zuTokenizer::Scan(std::string_view text, size_t& pos, std::string_view& token)
{
    const size_t n = text.size();
    size_t i = pos;
    // A line made only of separators leaves pos at its end and yields no token.
    while (i < n && (ClassOf(text[i]) & kSeparator))
        ++i;
    if (i >= n) {
        pos = n;
        return false;
    }
    const char first = text[i];
    size_t end;
    // A quoted or angle-bracketed token runs through its closing mark, or to the end of the line
    // when there is none: "<a b>" is a single token.
    if (first == '"' || first == '<') {
        const size_t close = text.find(first == '"' ? '"' : '>', i + 1);
        end = close == std::string_view::npos ? n : close + 1;
    } else if (first == '=' || first == '{' || first == '}') {
        end = i + 1;
    } else {
        end = i;
        // For example, "x=1" gives "x", then "=", then "1".
        while (end < n && !(ClassOf(text[end]) & kPlainEnd))
            ++end;
        if (end == i) {
            // A lone ">" stops the line: nothing after it is a token.
            pos = i;
            return false;
        }
        token = text.substr(i, end - i);
        pos = end;
        // One separator after a plain token is consumed along with it; any further ones are
        // skipped by the next call.
        if (end < n && (ClassOf(text[end]) & kSeparator))
            ++pos;
        return true;
    }
    token = text.substr(i, end - i);
    pos = end;
    return true;
}
