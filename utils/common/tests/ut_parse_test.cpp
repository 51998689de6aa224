/*
 * Pins down the number readers, two wildcard matchers and the tokenizer, mostly with tables of
 * input and expected result. Ut_atoi and Ut_atof read decimal, 0x hex and quoted-character forms,
 * and Ut_atov reads a blank-separated list of them. Ut_wildcard_match takes the pattern first,
 * whereas Ut_path_match takes the text first. Ut_parse_token is driven in a loop in which each
 * call gets the pointer returned by the one before, until null ends the scan.
 */
#include "ut_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Atoi, ReadsTheFourForms)
{
    struct Case {
        const char *text;
        int value;
    };
    // Leading blanks are skipped but a tab is not, and a plus sign is not accepted, so "\t5" and
    // "+5" give 0. Large values wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    const Case kCases[] = {
        {"  42", 42},   {"-0x1F", -31}, {"0XfF", 255}, {"'A", 65},   {"-'A", -65},
        {"12abc", 12},  {"- 5", 0},     {"+5", 0},     {"", 0},      {"   ", 0},
        {"-", 0},       {"007", 7},     {"\t5", 0},    {"0x", 0},    {"4294967297", 1},
        {"0xFFFFFFFF", -1},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_atoi(c.text), c.value) << c.text;
    EXPECT_EQ(Ut_atoi(nullptr), 0);
}

TEST(Atoi, HexReaderAppliesTheSign)
{
    // The first argument is the sign to apply. The 0x prefix may be absent, and reading stops at
    // the first character that is not a hex digit.
    EXPECT_EQ(Ut_atoi_hex(1, "0x1a"), 26);
    EXPECT_EQ(Ut_atoi_hex(-1, "ff!"), -255);
    EXPECT_EQ(Ut_atoi_hex(1, "g"), 0);
    EXPECT_EQ(Ut_atoi_hex(1, nullptr), 0);
}

TEST(Atof, ReadsFractionsAndTheIntegerForms)
{
    struct Case {
        const char *text;
        float value;
    };
    // The last dot sets the scale: "1.2.5" collects the digits 125 with one of them after that
    // dot, giving 12.5. Exponents are not read, so "1.5e3" stops at 1.5.
    const Case kCases[] = {
        {"3.25", 3.25f}, {"-.5", -0.5f}, {"1.2.5", 12.5f}, {"0x10", 16.0f}, {"1.5e3", 1.5f},
        {"'A", 65.0f},   {"  7.", 7.0f}, {"", 0.0f},       {"abc", 0.0f},   {"0.1", 0.1f},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_atof(c.text), c.value) << c.text;
    EXPECT_EQ(Ut_atof(nullptr), 0.0f);
}

TEST(Atof, DividesOncePerFractionDigit)
{
    // Takes all digits as one whole number and divides by ten for each of the seven after the
    // point. Every division rounds, so the exact comparison below needs the same sequence of
    // steps.
    double want = 123456789.0;
    for (int i = 0; i < 7; i++)
        want /= 10.0;
    EXPECT_EQ(Ut_atof("12.3456789"), static_cast<float>(want));
}

TEST(Atov, ReadsUpToCountBlankSeparatedValues)
{
    struct Case {
        const char *text;
        std::vector<float> values;
    };
    // A single blank ends a value. In "1  2" the second value therefore starts at the second blank
    // and reads 2, and the third starts at the digit itself and reads 2 again.
    const Case kCases[] = {
        {"1 2 3 4", {1, 2, 3}},
        {"1  2", {1, 2, 2}},
        {"5", {5, 0, 0}},
        {"", {0, 0, 0}},
        {"-1.5 0x10 'A", {-1.5f, 16, 65}},
    };
    for (const Case &c : kCases) {
        // The nines reveal entries that are not written: "5" must still set the other two to 0.
        float v[3] = {9, 9, 9};
        Ut_atov(v, c.text, 3);
        EXPECT_EQ(std::vector<float>(v, v + 3), c.values) << c.text;
    }
    float v[2] = {9, 9};
    Ut_atov(v, nullptr, 2);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
}

TEST(WildcardMatch, MatchesWholeTextIgnoringCase)
{
    struct Case {
        const char *pattern;
        const char *text;
        int result;
    };
    // The match has to reach the end of the text, so in "banana" the star of "*na" must pass over
    // the first "na" to end on the second. A backslash makes the next character literal, and at
    // the end of the pattern it stands for itself.
    const Case kCases[] = {
        {"*.MDL", "model.mdl", 1},
        {"*.mdl", "model.mdx", 0},
        {"a?c", "ABC", 1},
        {"a?c", "ac", 0},
        {"a\\*", "a*", 1},
        {"a\\*", "ab", 0},
        {"*", "", 1},
        {"*?", "", 0},
        {"*?", "x", 1},
        {"", "", 1},
        {"", "x", 0},
        {"abc", "abcd", 0},
        {"a*b*c", "aXXbYYc", 1},
        {"a*b*c", "aXXbYY", 0},
        {"*a", "banana", 1},
        {"*an", "banana", 0},
        {"*na", "banana", 1},
        {"*x*", "banana", 0},
        {"**?*", "ab", 1},
        {"*\\?", "why?", 1},
        {"*\\?", "why", 0},
        {"a\\", "a\\", 1},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_wildcard_match(c.pattern, c.text), c.result) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(Ut_wildcard_match(nullptr, "x"), 0);
    EXPECT_EQ(Ut_wildcard_match("*", nullptr), 0);
}

TEST(WildcardMatch, ManyStarsOnALongTextFinishQuickly)
{
    // Against 2000 equal letters, trying every split among thirty stars would take practically
    // forever, and the missing b forces a matcher to exhaust its choices. No time is measured; a
    // slow matcher shows up as a test that hangs.
    std::string text(2000, 'a');
    std::string pattern;
    for (int i = 0; i < 30; i++)
        pattern += "*a";
    EXPECT_EQ(Ut_wildcard_match((pattern + "*b").c_str(), text.c_str()), 0);
    EXPECT_EQ(Ut_wildcard_match((pattern + "*").c_str(), text.c_str()), 1);
}

TEST(PathMatch, WildcardsStopAtSeparators)
{
    struct Case {
        const char *text;
        const char *pattern;
        int ignore_case;
        int result;
    };
    // A bare "*" accepts "dir/a.txt" whole, but in a longer pattern a star stops at the slash, so
    // "a*" rejects "a/b". The question mark refuses both ':' and '/'. A backslash in the text does
    // not satisfy a slash in the pattern.
    const Case kCases[] = {
        {"a.txt", "*.txt", 0, 1},
        {"dir/a.txt", "*.txt", 0, 0},
        {"dir/a.txt", "*", 0, 1},
        {"dir/a.txt", "*/*.txt", 0, 1},
        {"dir\\a.txt", "*/*.txt", 0, 0},
        {"c:a", "c?a", 0, 0},
        {"/", "?", 0, 0},
        {"A.TXT", "*.txt", 0, 0},
        {"A.TXT", "*.txt", 1, 1},
        {"", "*", 0, 1},
        {"", "**", 0, 1},
        {"ab", "a*b*", 0, 1},
        {"a/b", "a*", 0, 0},
        {"abc", "abc", 0, 1},
        {"abc", "ab", 0, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_path_match(c.text, c.pattern, c.ignore_case), c.result)
            << c.text << " ~ " << c.pattern;
}

struct Token {
    std::string text;
    int length;
    int quoted;
};

// Collects tokens until the parser returns null, at most 100 of them. The size passed in must not
// exceed the 64 bytes of the local buffer.
std::vector<Token> tokens_of(const char *data, int flags, size_t size = 64)
{
    std::vector<Token> out;
    char token[64];
    for (int guard = 0; guard < 100; guard++) {
        // Starting at 99 makes an output that the parser leaves unset visible to the caller.
        int length = 99, quoted = 99;
        data = Ut_parse_token(data, token, size, flags, &length, &quoted);
        if (!data)
            break;
        out.push_back({token, length, quoted});
    }
    return out;
}

TEST(PathMatch, ManyStarsOnALongNameFinishQuickly)
{
    std::string text = "dir/" + std::string(2000, 'a');
    std::string pattern = "dir/";
    for (int i = 0; i < 30; i++)
        pattern += "*a";
    EXPECT_EQ(Ut_path_match(text.c_str(), (pattern + "*b").c_str(), 0), 0);
    EXPECT_EQ(Ut_path_match(text.c_str(), (pattern + "*").c_str(), 0), 1);
    // The stars can cover the letters but not the added "/x", so the pattern that matched just
    // above now fails.
    EXPECT_EQ(Ut_path_match((text + "/x").c_str(), (pattern + "*").c_str(), 0), 0);
}

TEST(ParseToken, ReadsWordsSinglesQuotesAndComments)
{
    const char *data = "name { key: \"a \\\"b\\\"\" } // comment";
    std::vector<Token> got = tokens_of(data, UT_TOKEN_COLON);
    ASSERT_EQ(got.size(), 6u);
    const char *want[] = {"name", "{", "key", ":", "a \"b\"", "}"};
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].text, want[i]) << i;
        EXPECT_EQ(got[i].quoted, i == 4 ? 1 : 0) << i;
        // The length counts the text after unescaping: a "b" is 5 characters, without the outer
        // quotes and backslashes.
        EXPECT_EQ(got[i].length, static_cast<int>(std::strlen(want[i]))) << i;
    }
}

TEST(ParseToken, FlagsDecideWhichCharactersStandAlone)
{
    struct Case {
        const char *data;
        int flags;
        std::vector<std::string> tokens;
    };
    // A comment opens only where a token could start, so "a//b" stays one word. With
    // UT_TOKEN_NEWLINE the newline that closes a comment is still a token. Inside quotes a
    // backslash before an ordinary letter is kept, and control characters such as \x01 count as
    // white space.
    const Case kCases[] = {
        {"f(a,b)", 0, {"f", "(", "a", ",", "b", ")"}},
        {"f(a,b)", UT_TOKEN_PARENS_PLAIN | UT_TOKEN_COMMA_PLAIN, {"f(a,b)"}},
        {"a:b", 0, {"a:b"}},
        {"it's", 0, {"it", "'", "s"}},
        {"it's", UT_TOKEN_SQUOTE_PLAIN, {"it's"}},
        {"x # note\ny", 0, {"x", "#", "note", "y"}},
        {"x # note\ny", UT_TOKEN_HASH_COMMENT, {"x", "y"}},
        {"a\nb", UT_TOKEN_NEWLINE, {"a", "\n", "b"}},
        {"a // c\nb", UT_TOKEN_NEWLINE, {"a", "\n", "b"}},
        {"\"q\"", UT_TOKEN_DQUOTE_PLAIN, {"\"q\""}},
        {"say \"a\\b\"", 0, {"say", "a\\b"}},
        {"\"open", 0, {"open"}},
        {"a//b", 0, {"a//b"}},
        {"{}", 0, {"{", "}"}},
        {"  \x01\t ", 0, {}},
        {"// only", 0, {}},
    };
    for (const Case &c : kCases) {
        std::vector<std::string> got;
        for (const Token &t : tokens_of(c.data, c.flags))
            got.push_back(t.text);
        EXPECT_EQ(got, c.tokens) << c.data;
    }
}

TEST(ParseToken, LongTokensAreCutAndReportMinusOne)
{
    char token[4];
    int length = 0, quoted = 0;
    const char *data = "abcdefg next";
    const char *p = Ut_parse_token(data, token, sizeof token, 0, &length, &quoted);
    // The pointer moves past all seven letters although only three fit, so the next call starts
    // after the word and not at its cut-off rest.
    EXPECT_EQ(p, data + 7);
    EXPECT_STREQ(token, "abc");
    EXPECT_EQ(length, -1);

    const char *q = "\"abcdef\" x";
    p = Ut_parse_token(q, token, sizeof token, 0, &length, &quoted);
    // Eight is the six letters plus both quotes.
    EXPECT_EQ(p, q + 8);
    EXPECT_STREQ(token, "abc");
    EXPECT_EQ(length, -1);
    EXPECT_EQ(quoted, 1);
}

TEST(ParseToken, SingleCharacterNeedsRoomForTwo)
{
    char token[1];
    int length = 5;
    const char *data = " {x";
    // The result points at the brace itself: the blank is skipped but the character that did not
    // fit is not consumed.
    EXPECT_EQ(Ut_parse_token(data, token, 1, 0, &length, nullptr), data + 1);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(token, "");
}

TEST(ParseToken, NullsAndEmptyBufferEndTheScan)
{
    char token[8] = "keep";
    int length = 5, quoted = 5;
    // Even a call without a token buffer sets length and quoted to 0.
    EXPECT_EQ(Ut_parse_token("x", nullptr, 8, 0, &length, &quoted), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(quoted, 0);
    EXPECT_EQ(Ut_parse_token("x", token, 0, 0, &length, nullptr), nullptr);
    // Size 0 leaves the buffer alone, whereas null data with a usable buffer empties it, as
    // checked next.
    EXPECT_STREQ(token, "keep");
    EXPECT_EQ(Ut_parse_token(nullptr, token, 8, 0, nullptr, nullptr), nullptr);
    EXPECT_STREQ(token, "");
    EXPECT_NE(Ut_parse_token("x", token, 8, 0, nullptr, nullptr), nullptr);
    EXPECT_STREQ(token, "x");
}

} // namespace
