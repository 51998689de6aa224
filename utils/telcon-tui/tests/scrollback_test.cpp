/*
 * Checks the line ring, the growing text buffer and the UTF-8 helpers by calling them directly,
 * with no terminal involved. The ring tests push past the capacity and compare every line still
 * held with what was pushed. The text helpers run through tables whose entries sit on both sides
 * of each limit, and the word-wise scans are compared with plain loops over generated bytes. No
 * state passes between tests: each sets up its own ring or buffer and frees it at the end.
 */
#include "scrollback.h"
#include "text_buf.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs sanitize_text into a buffer of the given size and returns the result as a string.
std::string Sanitized(const std::string &in, int size = 256)
{
    // Filled with X so that the check for a NUL at the returned length proves the function wrote
    // it. At least one byte is allocated, so the pointer is usable even for a size of 0.
    std::string out((size_t)(size > 0 ? size : 1), 'X');
    int n = sanitize_text(out.data(), size, in.data(), (int)in.size());
    if (size > 0) {
        EXPECT_EQ(out[(size_t)n], '\0');
    }
    out.resize((size_t)n);
    return out;
}

} // namespace

TEST(Scrollback, FullRingKeepsTheNewestLinesInOrder)
{
    scrollback sb;
    ASSERT_EQ(scrollback_init(&sb, 100), 1);
    for (int i = 1; i <= 150; i++) {
        std::string text = std::to_string(i);
        ASSERT_NE(scrollback_push(&sb, 0, "12:00:00", text.data(), (int)text.size()), nullptr);
    }
    ASSERT_EQ(sb.count, 100);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(std::string(scrollback_at(&sb, i)->text), std::to_string(51 + i));

    scrollback_clear(&sb);
    EXPECT_EQ(sb.count, 0);
    // After a clear the ring starts over at slot 0, and the pushed line's pointer is the same one
    // scrollback_at gives.
    scrollback_line *line = scrollback_push(&sb, 2, "01:02:03", "x", 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line, scrollback_at(&sb, 0));
    EXPECT_EQ(sb.oldest, 0);
    scrollback_free(&sb);
}

// A full ring reuses its oldest line's memory: lines longer and shorter than the
// one they replace, and a time that is missing or empty, all come out whole.
TEST(Scrollback, LinesTakingTheOldestLinesMemoryKeepTheirText)
{
    scrollback sb;
    // With three places, every push from the fourth on takes over an old line.
    ASSERT_EQ(scrollback_init(&sb, 3), 1);
    // The order matters: each length meets the one pushed three before it. The 5 replaced by 2000
    // has to grow, the 1000 replaced by 80 shrinks, and 79, 81 and 80 differ by a byte or so.
    const int kLengths[] = {1000, 5, 0, 80, 2000, 3, 79, 81, 80, 0, 16383, 1, 200, 150, 149};
    std::vector<std::string> pushed;
    for (int length : kLengths) {
        // The letter follows the push number, so leftovers of a replaced line would show as a
        // wrong letter.
        std::string text((size_t)length, (char)('a' + pushed.size() % 26));
        // Alternates between a null and an empty time, which must both read back as an empty
        // string.
        const char *time = pushed.size() % 2 ? "" : nullptr;
        scrollback_line *line = scrollback_push(&sb, 0, time, text.data(), length);
        ASSERT_NE(line, nullptr);
        EXPECT_STREQ(line->time, "");
        pushed.push_back(text);
        // All lines held are compared after each push, since a bad reuse could damage a neighbour
        // and not the new line. With 5 pushed and 3 held, index 0 is pushed[2].
        for (int i = 0; i < sb.count; i++)
            EXPECT_EQ(std::string(scrollback_at(&sb, i)->text), pushed[pushed.size() - (size_t)sb.count + (size_t)i]);
    }
    scrollback_free(&sb);
}

TEST(Scrollback, PushedLineIsACopyWithKindTimeAndNoCachedWrap)
{
    scrollback sb;
    ASSERT_EQ(scrollback_init(&sb, 100), 1);
    char text[] = "hello";
    // The time is longer than its field and is cut to the eight characters of hh:mm:ss.
    scrollback_line *line = scrollback_push(&sb, 1, "12:34:56789", text, 5);
    ASSERT_NE(line, nullptr);
    // Changing the source after the push shows that the line has its own copy.
    text[0] = 'J';
    EXPECT_STREQ(line->text, "hello");
    EXPECT_EQ(line->length, 5);
    EXPECT_EQ(line->kind, 1);
    EXPECT_STREQ(line->time, "12:34:56");
    // A width of 0 marks a line that has not been wrapped yet; until then it counts as one row.
    EXPECT_EQ(line->wrap_width, 0);
    EXPECT_EQ(line->row_count, 1);
    scrollback_free(&sb);
}

TEST(TextBuf, GrowsByDoublingFrom256)
{
    text_buf buf = {};
    // 255 bytes and the NUL just fill 256. One more byte needs 257 and doubles the buffer.
    text_buf_append_spaces(&buf, 255);
    EXPECT_EQ(buf.capacity, 256);
    text_buf_append(&buf, "x", 1);
    EXPECT_EQ(buf.capacity, 512);
    EXPECT_EQ(buf.length, 256);
    EXPECT_EQ(buf.data[256], '\0');
    // 2256 bytes and the NUL need several doublings in one call: 1024, 2048, then 4096.
    text_buf_append_spaces(&buf, 2000);
    EXPECT_EQ(buf.capacity, 4096);
    // Clearing keeps the memory for the next use and leaves a valid empty string.
    text_buf_clear(&buf);
    EXPECT_EQ(buf.length, 0);
    EXPECT_EQ(buf.capacity, 4096);
    EXPECT_STREQ(buf.data, "");
    text_buf_free(&buf);
}

TEST(TextBuf, AppendsTextCodePointsAndFormattedText)
{
    text_buf buf = {};
    // A null string adds nothing, even to a buffer that has no memory yet.
    text_buf_append_str(&buf, nullptr);
    EXPECT_EQ(buf.length, 0);
    text_buf_append_str(&buf, "a");
    // The two code points take three and four bytes in UTF-8.
    text_buf_append_code_point(&buf, 0x20AC);
    text_buf_append_code_point(&buf, 0x1F600);
    text_buf_printf(&buf, "\x1b[%d;1H", 12);
    EXPECT_EQ(std::string(buf.data, (size_t)buf.length), "a\xE2\x82\xAC\xF0\x9F\x98\x80\x1b[12;1H");
    text_buf_clear(&buf);
    // Formatted text is limited to 1023 bytes per call, and the rest is dropped without an error.
    // Longer text has to go through the plain append functions.
    text_buf_printf(&buf, "%s", std::string(2000, 'y').c_str());
    EXPECT_EQ(buf.length, 1023);
    text_buf_free(&buf);
}

TEST(Utf8Text, PrintableCodePoints)
{
    struct Case { uint32_t cp; bool printable; };
    // Pairs around each limit: the control ranges 0 to 31 and 127 to 159, the surrogates D800 to
    // DFFF, and the end of Unicode at 10FFFF.
    const Case kCases[] = {
        {0, false}, {31, false}, {32, true}, {126, true}, {127, false}, {159, false},
        {160, true}, {0xD7FF, true}, {0xD800, false}, {0xDFFF, false}, {0xFFFD, true},
        {0x10FFFF, true}, {0x110000, false},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(is_printable_code_point(c.cp), c.printable) << c.cp;
}

TEST(Utf8Text, CodePointColumns)
{
    struct Case { uint32_t cp; int columns; };
    // Zero-width rules win over the wide blocks: 3099 lies among wide characters but is a
    // combining mark and takes no column. Values that are not printable, such as a control or a
    // surrogate, count 0 too.
    const Case kCases[] = {
        {'a', 1}, {0x7F, 0}, {0x85, 0}, {0xA0, 1}, {0xAD, 1}, {0xE9, 1}, {0x2FF, 1},
        {0x300, 0}, {0x36F, 0}, {0x370, 1}, {0x488, 0},          // combining and enclosing marks
        {0x600, 1}, {0x610, 0},                                    // a number sign shows, a mark does not
        {0x200B, 0}, {0x200D, 0}, {0xFEFF, 0}, {0xE0001, 0},        // format characters
        {0xFE0F, 0}, {0x3099, 0},                                  // a selector; a mark in a wide block
        {0x1100, 2}, {0x115F, 2}, {0x1160, 0}, {0x11FF, 0}, {0x1200, 1}, // Hangul initials, vowels, finals
        {0x2E80, 2}, {0x3000, 2}, {0x4E00, 2}, {0x9FFF, 2}, {0xAC00, 2}, {0xD7A3, 2}, {0xD7B0, 0},
        {0xF900, 2}, {0xFF01, 2}, {0xFF60, 2}, {0xFF61, 1}, {0xFFE0, 2}, {0xFFE6, 2}, {0xFFE8, 1},
        {0x1F600, 2}, {0x1F1E6, 1}, {0x20000, 2}, {0x2FFFD, 2}, {0x30000, 2}, {0x3FFFD, 2}, {0x3FFFE, 1},
        {0xFFFD, 1}, {0x10FFFD, 1}, {0xD800, 0}, {0x110000, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(code_point_columns(c.cp), c.columns) << std::hex << c.cp;
}

TEST(Utf8Text, ColumnsAndPrefixes)
{
    // Three characters show, the accented one as two bytes, and the control character adds
    // nothing.
    EXPECT_EQ(text_columns("a\xC3\xA9\x01z", 5), 3);
    EXPECT_EQ(text_columns("", 0), 0);
    // The control character after the second column rides along.
    EXPECT_EQ(text_prefix_bytes("ab\x01" "c", 4, 2), 3);
    EXPECT_EQ(text_prefix_bytes("", 0, 3), 0);
    EXPECT_EQ(text_prefix_bytes("ab", 2, 5), 2);
    // The result is in bytes although the limit is in columns: one column here is two bytes.
    EXPECT_EQ(text_prefix_bytes("\xC3\xA9\xC3\xA9", 4, 1), 2);
    EXPECT_EQ(text_prefix_bytes("abc", 3, 0), 0);
    // Wide characters take two columns, combining marks none.
    EXPECT_EQ(text_columns("\xE4\xB8\xAD" "e\xCC\x81", 6), 3);
    // Three columns hold only one wide character, since the second would need a fourth. It is left
    // out, so the prefix can be narrower than asked.
    EXPECT_EQ(text_prefix_bytes("\xE4\xB8\xAD\xE4\xB8\xAD", 6, 3), 3);
    EXPECT_EQ(text_prefix_bytes("\xE4\xB8\xAD\xE4\xB8\xAD", 6, 4), 6);
    // The combining mark belongs to the e before it and stays in the prefix, though the one column
    // is already used up.
    EXPECT_EQ(text_prefix_bytes("e\xCC\x81" "f", 4, 1), 3);
}

TEST(Utf8Text, SanitizeMakesOneSafeLine)
{
    struct Case { const char *name; std::string in; std::string out; };
    // Tabs become spaces up to the next multiple of 8 counted in columns, not bytes. Three wide
    // characters take 6 columns and leave 2 spaces; an e with a mark takes 1 and leaves 7; at
    // column 8 a full 8 are added. The case with controls gives its length because it contains a
    // NUL.
    const Case kCases[] = {
        {"empty", "", ""},
        {"tab to next stop", "a\tb", "a       b"},
        {"tab at column 8", "12345678\tb", "12345678        b"},
        {"tab after wide characters", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\tb", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD  b"},
        {"tab after a combining mark", "e\xCC\x81\tb", "e\xCC\x81       b"},
        {"invalid byte", "\xFF", "\xEF\xBF\xBD"},
        {"escape loses ESC", "\x1b[31mred", "[31mred"},
        {"controls dropped", std::string("a\x00\r\n\x7f" "b\xC2\x85" "c", 9), "abc"},
        {"valid UTF-8 kept", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Sanitized(c.in), c.out) << c.name;
}

TEST(Utf8Text, SanitizeStopsBeforeTheTerminatorWouldNotFit)
{
    // The size includes the NUL, so 64 bytes hold 63 characters.
    EXPECT_EQ(Sanitized(std::string(70, 'n'), 64), std::string(63, 'n'));
    // A code point that does not fit whole is left out whole.
    EXPECT_EQ(Sanitized("ab\xE2\x82\xAC", 5), "ab");
    // The tab needs seven spaces and only two bytes are free. It is dropped whole and the text
    // ends there, without the b that would have fitted.
    EXPECT_EQ(Sanitized("a\tb", 4), "a");
    char one[1] = {'X'};
    // A single byte has room for the NUL only, and even then the result is terminated.
    EXPECT_EQ(sanitize_text(one, 1, "abc", 3), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST(Utf8Text, CompareSortsNullFirst)
{
    // Null sorts before everything, also before an empty string, and equals only itself.
    EXPECT_EQ(text_compare(nullptr, nullptr), 0);
    EXPECT_LT(text_compare(nullptr, ""), 0);
    EXPECT_GT(text_compare("", nullptr), 0);
    EXPECT_LT(text_compare("abc", "abd"), 0);
    EXPECT_EQ(text_compare_n("abc", "abd", 2), 0);
    EXPECT_LT(text_compare_n(nullptr, "a", 1), 0);
}

TEST(Utf8Text, FindIgnoresAsciiCaseOnly)
{
    struct Case { std::string text; const char *pattern; int at; };
    // An empty pattern matches at 0, and one longer than the text never matches. The text with the
    // NUL in it needs its length given, and the match behind that NUL shows that the search goes
    // by length.
    const Case kCases[] = {
        {"hello WORLD", "World", 6},
        {"hello", "", 0},
        {"abc", "abcd", -1},
        {"aaab", "AAB", 1},
        {"x\xC3\x89y", "\xC3\xA9", -1}, // only ASCII letters fold
        {"Map de_dust", "DE_D", 4},
        {"no match here", "zz", -1},
        // Past the first eight bytes, behind bytes of every value.
        {"0123456789abcdefghijKLMNOP", "klm", 20},
        {"................................E", "e", 32},
        {"aaaaaaaaaaaaaaaaaaaaaaaaAb", "ab", 24},
        {std::string("\xFF\x80\x01\x7F\xFE\xC3\xA9\x00zZ", 10), "zz", 8},
        {"abcdefghijklmnopqrstuvwxy", "yz", -1},
    };
    for (const Case &c : kCases) {
        const char *found = text_find_nocase(c.text.data(), (int)c.text.size(), c.pattern, (int)std::strlen(c.pattern));
        EXPECT_EQ(found ? (int)(found - c.text.data()) : -1, c.at) << c.text << " / " << c.pattern;
    }
}

// The eight-bytes-at-a-time scans against a byte-by-byte look, over texts made of
// the bytes at the edges of what they look for, at every length and alignment.
TEST(Utf8Text, WordScansAgreeWithByteScans)
{
    // Values on and next to the limits of the printable range and of the letters, and bytes with
    // the high bit set.
    const unsigned char kBytes[] = {0x00, 0x1F, 0x20, 'a', 'A', 'z', 'Z', 0x7E, 0x7F, 0x80, 0xC3, 0xFE, 0xFF};
    // A fixed seed gives the same texts in each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps without undefined behaviour. The upper 16 bits are taken because
    // the low bits of such a generator repeat after few steps.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // The longest text of 40 bytes at the largest offset of 7 ends at 47, inside the buffer.
    char buffer[48];
    for (int round = 0; round < 4000; round++) {
        const int length = (int)(next() % 41);
        const int offset = (int)(next() % 8);
        // Mostly printable runs, so that the scans get past whole words.
        for (int i = 0; i < length; i++)
            buffer[offset + i] = next() % 8 ? (char)('!' + next() % 90) : (char)kBytes[next() % sizeof kBytes];
        const char *text = buffer + offset;

        // The expected span is counted byte by byte from space to tilde and stops at the first
        // byte outside that range.
        int span = 0;
        while (span < length && (unsigned char)text[span] >= 0x20 && (unsigned char)text[span] <= 0x7E)
            span++;
        ASSERT_EQ(printable_ascii_span(text, length), span) << round;

        // The pattern byte can be 0, which is why the search below gets a length of 1 and does not
        // measure the pattern.
        const char pattern[2] = {(char)kBytes[next() % sizeof kBytes], 0};
        // Only A to Z are folded, by adding 32; bytes above 7F compare as they are.
        const char folded = pattern[0] >= 'A' && pattern[0] <= 'Z' ? (char)(pattern[0] + 32) : pattern[0];
        int at = -1;
        // Stops at the first match, as text_find_nocase has to return the leftmost one.
        for (int i = 0; i < length && at < 0; i++) {
            const char c = text[i] >= 'A' && text[i] <= 'Z' ? (char)(text[i] + 32) : text[i];
            if (c == folded)
                at = i;
        }
        const char *found = text_find_nocase(text, length, pattern, 1);
        ASSERT_EQ(found ? (int)(found - text) : -1, at) << round;
    }
}
