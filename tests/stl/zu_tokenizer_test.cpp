/*
 * Tests zuTokenizer: AllTokens takes tokens from one line until NextToken stops returning a
 * positive length. The cases fix the splitting rules: whitespace and commas separate tokens, and
 * "=", "{" and "}" stand alone. A "<...>" or quoted run stays whole with its delimiters, even when
 * left open. A NUL or a stray ">" ends the scan.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stl/zuTokenizer.h"

namespace
{

std::vector<std::string> AllTokens(const std::string& line)
{
    zuTokenizer tokenizer(line);
    std::vector<std::string> tokens;
    std::string token;
    // Any return of zero or less ends the loop, so the end of the line yields no empty token.
    while (tokenizer.NextToken(token) > 0)
        tokens.push_back(token);
    return tokens;
}

struct TokenCase {
    const char* line;
    std::vector<std::string> tokens;
};

class TokenizerCases : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenizerCases, SplitsAsTheFormatExpects)
{
    EXPECT_EQ(AllTokens(GetParam().line), GetParam().tokens) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TokenizerCases,
    ::testing::Values(TokenCase{"vertex 1 2 3 ", {"vertex", "1", "2", "3"}},
                      TokenCase{"  facet normal 0,0,1 ", {"facet", "normal", "0", "0", "1"}},
                      TokenCase{"vertex 1, 2 ,3 ", {"vertex", "1", "2", "3"}},
                      // Tabs, CR, VT and FF separate tokens like spaces.
                      TokenCase{"\tvertex\t1\r2\v3\f", {"vertex", "1", "2", "3"}},
                      TokenCase{"a=b{c}d ", {"a", "=", "b", "{", "c", "}", "d"}},
                      TokenCase{"x <tag attr> y ", {"x", "<tag attr>", "y"}},
                      TokenCase{"x <open to end", {"x", "<open to end"}},
                      TokenCase{"name \"two words\" tail", {"name", "\"two words\"", "tail"}},
                      TokenCase{"name \"open quote", {"name", "\"open quote"}},
                      // A ">" where a plain token would start ends the scan.
                      TokenCase{"a > b", {"a"}}, TokenCase{"", {}}, TokenCase{" , ,\t ", {}}));

TEST(Tokenizer, StopsAtAnEmbeddedNul)
{
    // The length 13 is passed so that the NUL after "1" stays in the string; no tokens are
    // expected past it.
    const std::string line("vertex 1\0 2 3", 13);
    EXPECT_EQ(AllTokens(line), (std::vector<std::string>{"vertex", "1"}));
}

TEST(Tokenizer, NextTokenReturnsLengthAndZeroAtTheEnd)
{
    zuTokenizer tokenizer("endfacet ");
    std::string token;
    // NextToken returns the token's length, 8 for "endfacet", and keeps returning 0 once the line
    // is used up.
    EXPECT_EQ(tokenizer.NextToken(token), 8);
    EXPECT_EQ(token, "endfacet");
    EXPECT_EQ(tokenizer.NextToken(token), 0);
    EXPECT_EQ(tokenizer.NextToken(token), 0);
}

} // namespace
