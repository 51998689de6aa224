/*
 * Pins down the text conversion functions on valid, malformed, cut and boundary input. Tables pair
 * each input with its expected result, and a loop runs the function over them. The one-shot
 * decoder is given a length and reports the bytes it used, while the per-unit decoders carry a
 * state from call to call and return 0 until a code point is complete. Encoder and decoder are
 * also checked against each other, as are the two directions of code page 1251.
 */
#include "ut_utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Utf8Decode, DecodesAndRejectsSequences)
{
    struct Case {
        std::string bytes;
        uint32_t cp;
        size_t consumed;
    };
    // Malformed input yields U+FFFD, and the consumed count depends on where it breaks. 0xC0 or
    // 0xF5 can't lead, so one byte goes; E0 80 80 has a full three-byte shape but is overlong, so
    // three go; E2 41 stops before 0x41, which stays for the next call. EF BF BD is U+FFFD itself,
    // so that result alone doesn't prove an error. The NUL case needs its explicit length, as a
    // plain literal would give an empty string.
    const Case kCases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xC0\x80", 0xFFFD, 1},
        {"\xC1\xBF", 0xFFFD, 1},
        {"\xE0\x80\x80", 0xFFFD, 3},
        {"\xED\xA0\x80", 0xFFFD, 3},
        {"\xE2\x82", 0xFFFD, 2},
        {"\xE2\x41", 0xFFFD, 1},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF0\x8F\xBF\xBF", 0xFFFD, 4},
        {"\xF4\x90\x80\x80", 0xFFFD, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xF5\x80\x80\x80", 0xFFFD, 1},
        {"\x80", 0xFFFD, 1},
        {"\xFF", 0xFFFD, 1},
        {std::string("\0", 1), 0, 1},
        {"\xEF\xBF\xBD", 0xFFFD, 3},
        {"\xDF\xBF", 0x7FF, 2},
    };
    for (const Case &c : kCases) {
        // No case expects 1, so an output left unwritten fails the check, even for the NUL case
        // that expects 0.
        uint32_t cp = 1;
        EXPECT_EQ(Ut_utf8_decode(c.bytes.data(), c.bytes.size(), &cp), c.consumed) << c.bytes;
        EXPECT_EQ(cp, c.cp) << c.bytes;
    }
}

TEST(Utf8Decode, EmptyInputGivesReplacementAndConsumesNothing)
{
    uint32_t cp = 0;
    // The pointer is readable but the length is 0, so the length alone must stop the decoder from
    // returning 'x'.
    EXPECT_EQ(Ut_utf8_decode("x", 0, &cp), 0u);
    EXPECT_EQ(cp, 0xFFFDu);
}

TEST(Utf8Step, NextAndPrevWalkCodePoints)
{
    // Offsets are a at 0, the two-byte U+00E9 at 1 and b at 3, with length 4. The literal is split
    // because b is a hex digit and would join the \xA9 escape.
    const char *s = "a\xC3\xA9" "b";
    // Stepping back from 3 passes the continuation byte at 2 and lands on the lead byte at 1.
    EXPECT_EQ(Ut_utf8_prev(s, 3), 1u);
    EXPECT_EQ(Ut_utf8_prev(s, 4), 3u);
    EXPECT_EQ(Ut_utf8_prev(s, 1), 0u);
    EXPECT_EQ(Ut_utf8_prev(s, 0), 0u);
    EXPECT_EQ(Ut_utf8_next(s, 4, 0), 1u);
    EXPECT_EQ(Ut_utf8_next(s, 4, 1), 3u);
    EXPECT_EQ(Ut_utf8_next(s, 4, 3), 4u);
    // At or beyond the length, next returns the length, so a forward walk can't leave the text.
    EXPECT_EQ(Ut_utf8_next(s, 4, 4), 4u);
    EXPECT_EQ(Ut_utf8_next(s, 4, 9), 4u);
    // A cut sequence at the end: next stops at the length.
    EXPECT_EQ(Ut_utf8_next("\xE2\x82", 2, 0), 2u);
    // Continuation bytes at the start never take prev below 0.
    EXPECT_EQ(Ut_utf8_prev("\x80\x80\x80", 3), 0u);
}

TEST(Utf8Encode, WritesTheStandardLayout)
{
    struct Case {
        uint32_t cp;
        std::string bytes;
    };
    // The values sit on both sides of each length change: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
    // and 0x10000.
    const Case kCases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case &c : kCases) {
        // Four bytes hold the longest sequence with no room for a terminator, so the returned
        // count must delimit the text.
        char buf[4];
        int n = Ut_utf8_encode(buf, c.cp);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.bytes) << c.cp;
        EXPECT_EQ(Ut_utf8_encoded_length(c.cp), n) << c.cp;
        uint32_t back;
        EXPECT_EQ(Ut_utf8_decode(buf, static_cast<size_t>(n), &back), static_cast<size_t>(n));
        EXPECT_EQ(back, c.cp);
    }
}

TEST(Utf8Encode, LeadLength)
{
    struct Case {
        unsigned char byte;
        int length;
    };
    // Bytes that can't lead a sequence count as 1, so a scan by lead length still advances.
    // Two-byte leads begin at 0xC2, because C1 BF would only spell 0x7F, which fits in one byte.
    const Case kCases[] = {{0x41, 1}, {0x80, 1}, {0xC1, 1}, {0xC2, 2}, {0xDF, 2}, {0xE0, 3},
                           {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 1}, {0xFF, 1}};
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_utf8_lead_length(c.byte), c.length) << int(c.byte);
}

std::vector<uint32_t> decode_bytes(const std::string &bytes)
{
    // A zeroed state means no sequence is pending; the same state must serve all bytes of one
    // text.
    Ut_decode_state state = {};
    std::vector<uint32_t> out;
    for (unsigned char b : bytes)
        out.push_back(Ut_utf8_decode_byte(&state, b));
    return out;
}

TEST(Utf8DecodeByte, ReportsCompletedCodePoints)
{
    struct Case {
        std::string bytes;
        std::vector<uint32_t> results;
    };
    // There is one result per byte. A byte that breaks a sequence is lost with it: in C3 41 42 the
    // A gives 0 and only B comes through, and in C3 C3 A9 the second C3 doesn't start a new
    // sequence, which leaves A9 stray.
    const Case kCases[] = {
        {"a\xC3\xA9", {'a', 0, 0xE9}},
        {"\xE2\x82\xAC", {0, 0, 0x20AC}},
        {"\xF0\x9F\x98\x80", {0, 0, 0, 0x1F600}},
        {"\x80" "a", {0, 'a'}},
        {"\xF8\xFF" "b", {0, 0, 'b'}},
        {"\xC3\xC3\xA9", {0, 0, 0}},
        {"\xC3" "A" "B", {0, 0, 'B'}},
        {"\xC0\x80", {0, 0}},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(decode_bytes(c.bytes), c.results) << c.bytes;
}

TEST(Utf16DecodeUnit, JoinsSurrogatePairs)
{
    struct Case {
        std::vector<uint16_t> units;
        std::vector<uint32_t> results;
    };
    // D83D DE00 joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A unit that fails to complete a
    // pair is dropped along with the high surrogate before it.
    const Case kCases[] = {
        {{0xD83D, 0xDE00}, {0, 0x1F600}},
        {{0xD83D, 0x0041}, {0, 0}},
        {{0x0041, 0x20AC}, {0x41, 0x20AC}},
        {{0xD800, 0xDC00, 0x42}, {0, 0x10000, 0x42}},
        {{0xDBFF, 0xDFFF}, {0, 0x10FFFF}},
        {{0xD83D, 0xD83D, 0xDE00}, {0, 0, 0}},
    };
    for (const Case &c : kCases) {
        // A fresh state for each case keeps a pending high surrogate from leaking into the next.
        Ut_decode_state state = {};
        std::vector<uint32_t> got;
        for (uint16_t u : c.units)
            got.push_back(Ut_utf16_decode_unit(&state, u));
        EXPECT_EQ(got, c.results);
    }
}

TEST(Utf8Count, CountsCompleteCodePoints)
{
    EXPECT_EQ(Ut_utf8_count("a\xC3\xA9\xE2\x82\xAC"), 3u);
    EXPECT_EQ(Ut_utf8_count(""), 0u);
    EXPECT_EQ(Ut_utf8_count(nullptr), 0u);
    // The cut sequence at the end adds nothing to the count.
    EXPECT_EQ(Ut_utf8_count("ab\xE2\x82"), 2u);
    EXPECT_EQ(Ut_utf8_count("\xF0\x9F\x98\x80x"), 2u);
}

TEST(Utf16ToUtf8, ConvertsWithinTheSize)
{
    struct Case {
        std::vector<uint16_t> units;
        size_t size;
        std::string bytes;
    };
    // The size includes the terminator, and a code point is written whole or not at all: U+20AC
    // takes three bytes, so size 3 gives an empty text and size 4 fits it. A zero unit ends the
    // input early.
    const Case kCases[] = {
        {{0x20AC}, 3, ""},
        {{0x20AC}, 4, "\xE2\x82\xAC"},
        {{'a', 0x20AC, 'b'}, 5, "a\xE2\x82\xAC"},
        {{'a', 0xD83D, 0xDE00}, 16, "a\xF0\x9F\x98\x80"},
        {{'a', 0, 'b'}, 16, "a"},
        {{'a', 'b', 'c'}, 2, "a"},
        {{0xD83D, 'x', 'y'}, 16, "y"},
    };
    for (const Case &c : kCases) {
        char buf[16];
        // With the buffer full of Z, a missing terminator would show up as extra text in the
        // comparison.
        std::memset(buf, 'Z', sizeof buf);
        size_t n = Ut_utf16_to_utf8(buf, c.size, c.units.data(), c.units.size());
        EXPECT_EQ(n, c.bytes.size());
        EXPECT_EQ(std::string(buf), c.bytes);
    }
}

TEST(Utf16ToUtf8, CountLimitsTheUnitsRead)
{
    const uint16_t units[] = {'a', 'b', 'c'};
    char buf[8];
    // The array has no terminating zero and the buffer has room to spare, so only the count of 2
    // keeps c out.
    EXPECT_EQ(Ut_utf16_to_utf8(buf, sizeof buf, units, 2), 2u);
    EXPECT_STREQ(buf, "ab");
}

TEST(Utf16ToUtf8, RejectsNullsAndZeroSizes)
{
    const uint16_t units[] = {'a'};
    char buf[4] = "xyz";
    EXPECT_EQ(Ut_utf16_to_utf8(nullptr, 4, units, 1), 0u);
    EXPECT_EQ(Ut_utf16_to_utf8(buf, 4, nullptr, 1), 0u);
    EXPECT_EQ(Ut_utf16_to_utf8(buf, 0, units, 1), 0u);
    EXPECT_EQ(Ut_utf16_to_utf8(buf, 4, units, 0), 0u);
    // Rejected calls must leave the buffer alone, without even writing a terminator.
    EXPECT_STREQ(buf, "xyz");
}

TEST(CodePages, ToSingleByte)
{
    struct Case {
        uint32_t cp;
        unsigned char cp1251;
        unsigned char latin1;
    };
    // '?' marks a code point the page can't hold. Cyrillic capitals run in order from 0xC0, so
    // U+0416 becomes 0xC0 + 6 = 0xC6.
    const Case kCases[] = {
        {0x41, 0x41, 0x41},   {0x7F, 0x7F, 0x7F},  {0x416, 0xC6, '?'}, {0x410, 0xC0, '?'},
        {0x44F, 0xFF, '?'},   {0x451, 0xB8, '?'},  {0xE9, '?', 0xE9},  {0x20AC, 0x88, '?'},
        {0x2116, 0xB9, '?'},  {0xA0, 0xA0, 0xA0},  {0xFE, '?', 0xFE},  {0xFF, '?', '?'},
        {0x1F600, '?', '?'},  {0x402, 0x80, '?'},  {0x45F, 0x9F, '?'},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(Ut_unicode_to_cp1251(c.cp), c.cp1251) << std::hex << c.cp;
        EXPECT_EQ(Ut_unicode_to_latin1(c.cp), c.latin1) << std::hex << c.cp;
    }
}

TEST(CodePages, ToUnicode)
{
    struct Case {
        unsigned char byte;
        uint32_t cp1251;
        uint32_t cp1252;
    };
    // Bytes that code page 1252 leaves undefined, such as 0x81 and 0x9D, are expected to map to
    // themselves.
    const Case kCases[] = {
        {0x41, 0x41, 0x41},     {0x80, 0x402, 0x20AC},  {0x81, 0x403, 0x81},
        {0x8D, 0x40C, 0x8D},    {0x8F, 0x40F, 0x8F},    {0x90, 0x452, 0x90},
        {0x98, 0x7F, 0x2DC},    {0x9D, 0x45C, 0x9D},    {0x9F, 0x45F, 0x178},
        {0xA0, 0xA0, 0xA0},     {0xB8, 0x451, 0xB8},    {0xBF, 0x457, 0xBF},
        {0xC0, 0x410, 0xC0},    {0xE9, 0x439, 0xE9},    {0xFF, 0x44F, 0xFF},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(Ut_cp1251_to_unicode(c.byte), c.cp1251) << std::hex << int(c.byte);
        EXPECT_EQ(Ut_cp1252_to_unicode(c.byte), c.cp1252) << std::hex << int(c.byte);
    }
}

TEST(CodePages, Cp1251RoundTripsEveryDefinedByte)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; b++) {
        if (b == 0x98)
            continue; // undefined: maps to U+007F, which is byte 0x7F
        EXPECT_EQ(Ut_unicode_to_cp1251(Ut_cp1251_to_unicode(static_cast<unsigned char>(b))), b)
            << std::hex << b;
    }
}

} // namespace
