/*
 * Checks the string and memory helpers: formatting, copying, comparing, searching, cleaning text
 * and reading lines. Formatter failures are provoked through call_with, which hands a chosen
 * formatter to ut_vsnprintf_with. The sizes given to the copying helpers include the terminator,
 * and the tables try sizes on both sides of an exact fit. Null sources and size 0 are tested on
 * buffers with preset text, so that an unwanted write can be seen.
 */
#include "ut_string.h"

#include "ut_format_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Building a std::string from a null pointer is undefined, so null gets a visible text of its own
// in failure messages.
std::string text_of(const char *p) { return p ? std::string(p) : std::string("<null>"); }

TEST(Snprintf, ResultsFollowTheDestinationSize)
{
    struct Case {
        size_t size;
        const char *input;
        int result;
        const char *left;
    };
    // Output that does not fit gives -1 rather than the length it needed, but the part that fits
    // stays, terminated. "hello!" needs 7 bytes, so size 6 cuts it to "hello".
    const Case kCases[] = {
        {6, "hello", 5, "hello"},
        {6, "hello!", -1, "hello"},
        {1, "x", -1, ""},
        {1, "", 0, ""},
        {7, "hello!", 6, "hello!"},
    };
    for (const Case &c : kCases) {
        char buf[16];
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(Ut_snprintf(buf, c.size, "%s", c.input), c.result) << c.input << " " << c.size;
        EXPECT_STREQ(buf, c.left) << c.input << " " << c.size;
    }
}

TEST(Snprintf, SizeZeroLeavesTheDestinationUntouched)
{
    char buf[4] = {'a', 'b', 'c', '\0'};
    EXPECT_EQ(Ut_snprintf(buf, 0, "%d", 12345), -1);
    EXPECT_STREQ(buf, "abc");
    // With size 0 not even a terminator is written, which is why a null destination is accepted
    // here.
    EXPECT_EQ(Ut_snprintf(nullptr, 0, "%d", 1), -1);
}

TEST(Snprintf, FormatsConversions)
{
    char buf[64];
    // The 12 characters are 1 + 3 + 4 + 1 for the values and three colons.
    EXPECT_EQ(Ut_snprintf(buf, sizeof buf, "%s:%d:%.2f:%c", "x", -42, 1.5, 'q'), 12);
    EXPECT_STREQ(buf, "x:-42:1.50:q");
}

// Fills the destination to its last byte without a terminator, so the one the test finds must come
// from ut_vsnprintf_with.
int formatter_reporting_error(char *dst, size_t size, const char *, va_list)
{
    std::memset(dst, 'e', size);
    return -1;
}

// Turns variable arguments into the va_list that ut_vsnprintf_with takes. The result is held in r
// because va_end has to run before the return.
int call_with(Ut_formatter f, char *dst, size_t size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = ut_vsnprintf_with(f, dst, size, fmt, args);
    va_end(args);
    return r;
}

TEST(Vsnprintf, FormatterErrorGivesMinusOneAndATerminatedDestination)
{
    char buf[8];
    EXPECT_EQ(call_with(formatter_reporting_error, buf, sizeof buf, "x"), -1);
    // Just the last byte is replaced; the seven the formatter wrote before it remain, as the
    // length shows.
    EXPECT_EQ(buf[7], '\0');
    EXPECT_EQ(std::strlen(buf), 7u);
}

#if defined(_WIN32)
// A real fault inside the formatter: the guard contains it.
int formatter_that_faults(char *, size_t, const char *, va_list)
{
    // volatile keeps the compiler from dropping the write through null, so the fault really
    // happens.
    volatile int *bad = nullptr;
    *bad = 1;
    return 0;
}

TEST(Vsnprintf, FaultGivesMinusOneAndTheFaultTextCutToSize)
{
    struct Case {
        size_t size;
        const char *left;
    };
    // The full text is 28 characters and needs 29 bytes. Size 28 loses just the newline, and size
    // 10 leaves the first nine characters.
    const Case kCases[] = {
        {10, "^1sprintf"},
        {28, "^1sprintf throw exception^7"},
        {29, "^1sprintf throw exception^7\n"},
        {64, "^1sprintf throw exception^7\n"},
        {1, ""},
    };
    for (const Case &c : kCases) {
        char buf[64];
        std::memset(buf, 'Z', sizeof buf);
        EXPECT_EQ(call_with(formatter_that_faults, buf, c.size, "x"), -1) << c.size;
        EXPECT_STREQ(buf, c.left) << c.size;
    }
}

TEST(Vsnprintf, InvalidStringPointerIsContainedAndFormattingGoesOn)
{
    char buf[64];
    // Address 16 is not null, so a formatter's special treatment of null strings does not apply
    // and reading it faults.
    const char *bad = reinterpret_cast<const char *>(16);
    EXPECT_EQ(Ut_snprintf(buf, sizeof buf, "%s", bad), -1);
    EXPECT_STREQ(buf, "^1sprintf throw exception^7\n");
    // A normal call afterwards shows that the contained fault does not disturb later formatting.
    EXPECT_EQ(Ut_snprintf(buf, sizeof buf, "%d", 7), 1);
    EXPECT_STREQ(buf, "7");
}
#endif

TEST(MemorySizeText, ChoosesUnitAndSeparatesThousands)
{
    struct Case {
        int precision;
        float value;
        const char *text;
    };
    // The unit changes only above 1024, so exactly 1024 stays "1,024 bytes" and 1048576 stays
    // "1,024 Kb". Whole values show no decimals whatever the precision. A float cannot hold
    // 123456789 exactly; the nearest one is 123456792, which is what appears. Negative values stay
    // in bytes, and 2.25, an exact tie at one decimal, rounds to the even 2.2.
    const Case kCases[] = {
        {2, 512.0f, "512 bytes"},
        {2, 1536.0f, "1.50 Kb"},
        {2, 1048576.0f, "1,024 Kb"},
        {2, 3000000.0f, "2.86 Mb"},
        {2, 1234.0f, "1.21 Kb"},
        {2, 1024.0f, "1,024 bytes"},
        {0, 1536.0f, "2 Kb"},
        {0, 1000.4f, "1,000 bytes"},
        {2, 0.0f, "0 bytes"},
        {3, 123456789.0f * 1048576.0f, "123,456,792 Mb"},
        {2, -1234.0f, "-1,234 bytes"},
        {1, 2.25f, "2.2 bytes"},
    };
    for (const Case &c : kCases)
        EXPECT_STREQ(Ut_memory_size_text(c.precision, c.value), c.text) << c.value;
}

TEST(MemorySizeText, HandsOutEightBuffersInTurn)
{
    const char *first = Ut_memory_size_text(0, 1.0f);
    // These seven calls use the other buffers, so the first text survives them. The ninth call
    // gets the first buffer again and overwrites it, so a caller may hold at most eight results at
    // a time.
    for (int i = 0; i < 7; i++)
        EXPECT_NE(Ut_memory_size_text(0, 2.0f), first);
    EXPECT_STREQ(first, "1 bytes");
    EXPECT_EQ(Ut_memory_size_text(0, 3.0f), first);
}

TEST(MemorySizeText, HugeValuesStayWithinTheBuffer)
{
    // Even in Mb this is about 2.9e32, which has 33 digits before any separators, so the full
    // number could not fit below the limit checked here.
    const char *t = Ut_memory_size_text(2, 3.0e38f);
    EXPECT_LT(std::strlen(t), 32u);
}

TEST(Strncpy, CopiesOrCutsAndReportsTheSourceLength)
{
    struct Case {
        size_t size;
        const char *left;
    };
    // The result is the source length whatever the size, so a result not below the size means the
    // text was cut: 6 with size 6 loses a letter, while size 7 holds everything.
    const Case kCases[] = {{4, "abc"}, {6, "abcde"}, {7, "abcdef"}, {1, ""}};
    for (const Case &c : kCases) {
        char buf[8];
        EXPECT_EQ(Ut_strncpy(buf, "abcdef", c.size), 6u);
        EXPECT_STREQ(buf, c.left);
    }
}

TEST(Strncpy, NullOrSizeZeroWritesNothing)
{
    char buf[4] = "xyz";
    EXPECT_EQ(Ut_strncpy(buf, "abc", 0), 0u);
    EXPECT_EQ(Ut_strncpy(buf, nullptr, 4), 0u);
    EXPECT_EQ(Ut_strncpy(nullptr, "abc", 4), 0u);
    EXPECT_STREQ(buf, "xyz");
}

TEST(Strncat, AppendsWithinTheSize)
{
    struct Case {
        const char *start;
        const char *src;
        size_t size;
        size_t result;
        const char *left;
    };
    // Size is that of the whole destination, not the room left. The result is the length the
    // joined text would need, 3 + 3 = 6, even when size 5 leaves only "abcd".
    const Case kCases[] = {
        {"abc", "def", 5, 6, "abcd"},
        {"abc", "def", 7, 6, "abcdef"},
        {"abc", "def", 4, 6, "abc"},
        {"", "def", 3, 3, "de"},
        {"abc", "", 4, 3, "abc"},
    };
    for (const Case &c : kCases) {
        char buf[16];
        std::strcpy(buf, c.start);
        EXPECT_EQ(Ut_strncat(buf, c.src, c.size), c.result) << c.start << "+" << c.src;
        EXPECT_STREQ(buf, c.left);
    }
}

TEST(Strncat, UnterminatedDestinationIsLeftAlone)
{
    char buf[4] = {'a', 'b', 'c', 'd'};
    // No terminator lies within the four bytes, so the destination counts as 4 long and the result
    // is 4 + 2 = 6 with nothing written.
    EXPECT_EQ(Ut_strncat(buf, "xy", 4), 6u);
    EXPECT_EQ(std::memcmp(buf, "abcd", 4), 0);
    EXPECT_EQ(Ut_strncat(buf, nullptr, 4), 0u);
    EXPECT_EQ(Ut_strncat(nullptr, "x", 4), 0u);
    EXPECT_EQ(Ut_strncat(buf, "x", 0), 0u);
}

TEST(Strnlen, StopsAtTheMaximum)
{
    EXPECT_EQ(Ut_strnlen("abc", 10), 3u);
    EXPECT_EQ(Ut_strnlen("abcdef", 4), 4u);
    EXPECT_EQ(Ut_strnlen("", 4), 0u);
    EXPECT_EQ(Ut_strnlen(nullptr, 4), 0u);
}

TEST(StrlwrCopy, LowersAsciiOnly)
{
    char buf[8] = "keep";
    // The two bytes \xC3\x89 are one non-ASCII UTF-8 letter and must come through unchanged.
    Ut_strlwr_copy("AbC\xC3\x89Z", buf, sizeof buf);
    EXPECT_STREQ(buf, "abc\xC3\x89z");
    Ut_strlwr_copy("HELLO WORLD", buf, 6);
    EXPECT_STREQ(buf, "hello");
    std::strcpy(buf, "keep");
    Ut_strlwr_copy(nullptr, buf, sizeof buf);
    Ut_strlwr_copy("X", buf, 0);
    EXPECT_STREQ(buf, "keep");
}

TEST(Tolower, MapsAsciiLettersOnly)
{
    EXPECT_EQ(Ut_tolower('A'), 'a');
    EXPECT_EQ(Ut_tolower('Z'), 'z');
    EXPECT_EQ(Ut_tolower('a'), 'a');
    EXPECT_EQ(Ut_tolower('@'), '@');
    EXPECT_EQ(Ut_tolower('['), '[');
    EXPECT_EQ(Ut_tolower(0xC9), 0xC9);
    // The argument is reduced to an unsigned byte, so -1 comes back as 255.
    EXPECT_EQ(Ut_tolower(-1), 255);
}

// Reduces a result to -1, 0 or 1, because for Ut_strncmp and Ut_strnicmp only the sign is checked.
// Ut_strcmp has to return exactly those values.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(Compare, NullSortsFirstAndBytesCompareUnsigned)
{
    struct Case {
        const char *a;
        const char *b;
        size_t n;
        int cmp, ncmp, nicmp;
    };
    // Byte \xE9 is 233 unsigned and sorts after 'a'; as a signed char it would sort before. The
    // "[" row fixes the direction of case folding: '[' is 91, below 'a' at 97 but above 'A' at 65,
    // so folding to upper case would reverse the sign.
    const Case kCases[] = {
        {"abc", "abc", 3, 0, 0, 0},
        {"abc", "abd", 3, -1, -1, -1},
        {"abd", "abc", 2, 1, 0, 0},
        {"ABC", "abc", 3, -1, -1, 0},
        {"\xE9", "a", 1, 1, 1, 1},
        {"ab", "abc", 3, -1, -1, -1},
        {nullptr, "abc", 3, -1, -1, -1},
        {"abc", nullptr, 3, 1, 1, 1},
        {nullptr, nullptr, 3, 0, 0, 0},
        {"[", "a", 1, -1, -1, -1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(text_of(c.a) + " vs " + text_of(c.b));
        EXPECT_EQ(Ut_strcmp(c.a, c.b), c.cmp);
        EXPECT_EQ(sign(Ut_strncmp(c.a, c.b, c.n)), c.ncmp);
        EXPECT_EQ(sign(Ut_strnicmp(c.a, c.b, c.n)), c.nicmp);
    }
}

TEST(Compare, ConstantTimeReportsEqualOrDifferent)
{
    struct Case {
        const char *a;
        const char *b;
        int result;
    };
    // Two different texts give 1 whichever is greater, so the result cannot be used for sorting.
    // Only a null first argument against a text gives -1.
    const Case kCases[] = {
        {"abc", "abd", 1}, {"abc", "abc", 0}, {"ab", "abc", 1}, {"", "", 0},
        {"", "x", 1},      {nullptr, "x", -1}, {"x", nullptr, 1}, {nullptr, nullptr, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_strcmp_const_time(c.a, c.b), c.result) << text_of(c.a) << "/" << text_of(c.b);
}

TEST(Search, FindsFirstOccurrence)
{
    const char *text = "hello WORLD world";
    // The search is case-sensitive and passes over "WORLD" at offset 6.
    EXPECT_EQ(Ut_strstr(text, "world"), text + 12);
    EXPECT_EQ(Ut_strstr(text, "xyz"), nullptr);
    EXPECT_EQ(Ut_strstr(text, ""), text);
    EXPECT_EQ(Ut_strstr(nullptr, "a"), nullptr);
    EXPECT_EQ(Ut_strstr(text, nullptr), nullptr);

    const char *h = "hello WORLD";
    EXPECT_EQ(Ut_stristr(h, "World"), h + 6);
    EXPECT_EQ(Ut_stristr(h, "HELLO"), h);
    // An empty needle gives null here, whereas Ut_strstr returns the start of the text.
    EXPECT_EQ(Ut_stristr(h, ""), nullptr);
    EXPECT_EQ(Ut_stristr(h, "worlds"), nullptr);
    EXPECT_EQ(Ut_stristr(nullptr, "a"), nullptr);
    EXPECT_EQ(Ut_stristr(h, nullptr), nullptr);
}

TEST(Search, MemmemFindsPatternInsideTheRange)
{
    // Zero bytes are ordinary data in this search. The pattern occurs at offsets 2 and 5, and a
    // range of four bytes ends inside the first occurrence, so that call finds nothing.
    const unsigned char range[] = {1, 2, 0, 3, 4, 0, 3, 4};
    const unsigned char pat[] = {0, 3, 4};
    EXPECT_EQ(Ut_memmem(range, sizeof range, pat, 3), range + 2);
    EXPECT_EQ(Ut_memmem(range + 3, 5, pat, 3), range + 5);
    EXPECT_EQ(Ut_memmem(range, 4, pat, 3), nullptr);
    EXPECT_EQ(Ut_memmem(range, 0, pat, 0), nullptr);
    EXPECT_EQ(Ut_memmem(range, 2, pat, 3), nullptr);
}

TEST(Memor, MatchesTheByteLoopAcrossBlockSizes)
{
    // The counts sit on both sides of 8 and 64, where a version working in blocks would switch to
    // its leftover handling.
    for (size_t count : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 200u}) {
        std::vector<unsigned char> dst(count + 3), src(count + 3), want;
        for (size_t i = 0; i < dst.size(); i++) {
            dst[i] = static_cast<unsigned char>(i * 37);
            src[i] = static_cast<unsigned char>(i * 11 + 5);
        }
        want = dst;
        // Offsets 1 and 2 give the two sides different alignments. The bytes of dst before and
        // after the range are part of the comparison too, so a write outside it fails the test.
        for (size_t i = 0; i < count; i++)
            want[i + 1] |= src[i + 2];
        Ut_memor(dst.data() + 1, src.data() + 2, count);
        EXPECT_EQ(dst, want) << count;
    }
}

TEST(Cleaning, SkipSpacesSkipsBlanksOnly)
{
    const char *t = "  \tx";
    // Only the space character is skipped; the tab at offset 2 stops it.
    EXPECT_EQ(Ut_skip_spaces(t), t + 2);
    EXPECT_EQ(Ut_skip_spaces(nullptr), nullptr);
}

TEST(Cleaning, TrimRemovesOuterWhiteSpace)
{
    struct Case {
        const char *src;
        size_t size;
        const char *left;
    };
    // Leading white space does not use up the size: "  abcdef  " with size 4 still yields three
    // letters.
    const Case kCases[] = {
        {" \t\r\n\v\fab c \n", 16, "ab c"},
        {"   ", 16, ""},
        {"", 16, ""},
        {"  abcdef  ", 4, "abc"},
        {"x", 1, ""},
    };
    for (const Case &c : kCases) {
        char buf[16];
        Ut_trim(buf, c.src, c.size);
        EXPECT_STREQ(buf, c.left) << c.src;
    }
    char keep[4] = "abc";
    Ut_trim(keep, nullptr, 4);
    Ut_trim(keep, " x ", 0);
    Ut_trim(nullptr, "x", 4);
    EXPECT_STREQ(keep, "abc");
}

TEST(Cleaning, StripColorsDropsCaretDigitPairs)
{
    struct Case {
        const char *src;
        const char *left;
    };
    // In "^^12" the first caret is not followed by a digit and is kept, then "^1" is dropped and 2
    // remains. The output "^2" is not scanned again. No size is passed, so the destination needs
    // room for the text that is kept.
    const Case kCases[] = {
        {"^1red^7 text", "red text"}, {"a^b^", "a^b^"}, {"", ""}, {"^^12", "^2"}, {"^9", ""},
    };
    for (const Case &c : kCases) {
        char buf[32];
        Ut_strip_colors(c.src, buf);
        EXPECT_STREQ(buf, c.left) << c.src;
    }
    char keep[4] = "abc";
    Ut_strip_colors(nullptr, keep);
    EXPECT_STREQ(keep, "abc");
}

TEST(Cleaning, StripControlsKeepsTabAndNewline)
{
    struct Case {
        const char *src;
        size_t size;
        const char *left;
    };
    // The literals are split because a hex escape would swallow a following letter such as e or a.
    // \xC2 followed by \x85 or \x9F is a control character in UTF-8 and goes as a pair, while
    // \xC2\xA0 and a lone \xC2 stay. Dropped characters do not count against the size.
    const Case kCases[] = {
        {"a\tb\nc\rd\a\x7F" "e", 32, "a\tb\ncde"},
        {"x\xC2\x85y\xC2\x9F" "z\xC2\xA0", 32, "xyz\xC2\xA0"},
        {"\xC2", 32, "\xC2"},
        {"\x01\x02" "abcdef", 4, "abc"},
    };
    for (const Case &c : kCases) {
        char buf[32];
        Ut_strip_controls(buf, c.src, c.size);
        EXPECT_STREQ(buf, c.left);
    }
    char keep[4] = "abc";
    Ut_strip_controls(keep, "x", 0);
    Ut_strip_controls(keep, nullptr, 4);
    EXPECT_STREQ(keep, "abc");
}

TEST(Cleaning, StripNewlinesEndsTheTextAtItsFirstBreak)
{
    char buf[8] = "ab\r\ncd\n";
    Ut_strip_newlines(buf, sizeof buf);
    // Each break character becomes a zero in place, so "cd" is still in memory behind the
    // shortened text.
    EXPECT_EQ(std::memcmp(buf, "ab\0\0cd\0", 8), 0);
    char cut[8] = "abc\nde";
    Ut_strip_newlines(cut, 3);
    // With size 3 the newline at index 3 lies outside the range and is kept.
    EXPECT_EQ(std::memcmp(cut, "abc\nde", 7), 0);
    Ut_strip_newlines(nullptr, 8);
}

TEST(ReadLine, YieldsLinesWithTheirNewline)
{
    // The buffer has no terminator, so the length argument alone marks its end. The last line
    // needs no newline and comes back as "bc".
    const char buffer[4] = {'a', '\n', 'b', 'c'};
    size_t pos = 0;
    char line[8];
    EXPECT_EQ(Ut_read_line(buffer, 4, &pos, line, sizeof line), line);
    EXPECT_STREQ(line, "a\n");
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(Ut_read_line(buffer, 4, &pos, line, sizeof line), line);
    EXPECT_STREQ(line, "bc");
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(Ut_read_line(buffer, 4, &pos, line, sizeof line), nullptr);
    EXPECT_EQ(pos, 4u);
}

TEST(ReadLine, CutsLongLinesButMovesPastThem)
{
    const char *buffer = "abcdef\nxy";
    size_t pos = 0;
    char line[4];
    ASSERT_NE(Ut_read_line(buffer, 9, &pos, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "abc");
    // Six letters and the newline make 7: the part that did not fit is dropped, and the next call
    // would start at "xy".
    EXPECT_EQ(pos, 7u);
}

TEST(ReadLine, RejectsNullsAndEmptyDestination)
{
    const char *buffer = "ab";
    size_t pos = 0;
    char line[4] = "zz";
    EXPECT_EQ(Ut_read_line(nullptr, 2, &pos, line, 4), nullptr);
    EXPECT_EQ(Ut_read_line(buffer, 2, nullptr, line, 4), nullptr);
    EXPECT_EQ(Ut_read_line(buffer, 2, &pos, nullptr, 4), nullptr);
    EXPECT_EQ(Ut_read_line(buffer, 2, &pos, line, 0), nullptr);
    // A rejected call moves neither the position nor the line buffer, so the same position can be
    // used again.
    EXPECT_EQ(pos, 0u);
    EXPECT_STREQ(line, "zz");
}

} // namespace
