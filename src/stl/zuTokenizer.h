// zuTokenizer: splits one line of an ASCII STL file into tokens. It keeps its own copy of
// the line; every token it hands out is a separate copy owned by the caller.
#pragma once

#include <string>
#include <string_view>

class zuTokenizer
{
  public:
    zuTokenizer() = default;
    explicit zuTokenizer(std::string_view line) { Set(line); }

    // Starts over on a copy of line (a NUL in it ends the text).
    void Set(std::string_view line);

    // Stores the next token in token and returns its length; 0 when there is none.
    int NextToken(std::string& token);

    // The same scan without copies, for the hot reading loop: finds the next token of line
    // from position, moves position past it and returns false when there is none.
    static bool Scan(std::string_view line, size_t& position, std::string_view& token);

    // White space between tokens: space, comma, tab, carriage return, vertical tab, form feed.
    static bool IsSeparator(char c);

  private:
    std::string line;
    size_t position = 0;
};
