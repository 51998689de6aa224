/*
 * Checks conversion between UTF-8, UTF-16 and UTF-32 and the text helpers that go with it. Many
 * cases are table rows run through one loop, so a new case is usually a new row. A bad sequence
 * decodes to '?' with an error mark and a count of units to step over, and the converters' flags
 * decide what becomes of it. Converter sizes and results are in bytes, whatever the unit width.
 * Decoders fed one byte or unit at a time carry a Utf8DecodeState between calls, and it must start
 * zeroed.
 */
#include "unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(UnicodeDecode, Utf8)
{
	struct Case
	{
		const char* bytes;
		uint32_t cp;
		int consumed;
		bool error;
	};
	// The count is what a caller steps over to resume. An overlong or forbidden sequence is taken
	// whole, so \xE0\x80\xAF steps 3, while a broken one ends before the byte that breaks it:
	// \xE2\x82 before 'A' steps 2 and leaves the 'A'. The literals are split there because 'A'
	// would be read as another hex digit.
	const Case kCases[] = {
		{"A", 'A', 1, false},
		{"\xC3\xA9", 0xE9, 2, false},
		{"\xE2\x82\xAC", 0x20AC, 3, false},
		{"\xF0\x9F\x98\x80", 0x1F600, 4, false},
		{"\xC0\x80", '?', 2, true},                       // overlong NUL
		{"\xE0\x80\xAF", '?', 3, true},                   // overlong '/'
		{"\xF0\x80\x80\xAF", '?', 4, true},               // overlong in four bytes
		{"\xED\xA0\x80\xED\xB0\x80", 0x10000, 6, false},  // surrogate pair in 3-byte forms
		{"\xED\xA0\x80" "A", '?', 3, true},               // lone high surrogate
		{"\xED\xB0\x80", '?', 3, true},                   // lone low surrogate
		{"\xEF\xBF\xBE", '?', 3, true},                   // U+FFFE
		{"\xEF\xB7\x90", '?', 3, true},                   // U+FDD0
		{"\xF4\x90\x80\x80", '?', 4, true},               // above U+10FFFF
		{"\xF8\x88\x80\x80\x80", '?', 1, true},
		{"\x80", '?', 1, true},
		{"\xFF", '?', 1, true},
		{"\xE2\x82" "A", '?', 2, true},                   // missing continuation
		{"\xE2", '?', 1, true},                           // cut by the terminator
		{"\xF0\x9F\x98", '?', 3, true},
	};
	for (const Case& c : kCases)
	{
		uint32_t cp = 0;
		bool error = false;
		EXPECT_EQ(Unicode_DecodeUtf8(c.bytes, &cp, &error), c.consumed) << c.bytes;
		EXPECT_EQ(cp, c.cp) << c.bytes;
		EXPECT_EQ(error, c.error) << c.bytes;
	}
}

TEST(UnicodeDecode, Utf16AndUtf32)
{
	struct Case
	{
		// Held as 32-bit units so that one row feeds both decoders; elements a row leaves out are
		// zero and end the text.
		char32_t units[3];
		uint32_t cp;
		int consumed;
		bool error;
	};
	// The last row works out as (0x3F << 10) + 0x3FE + 0x10000 = 0x1FFFE, a noncharacter that
	// still consumes its two units. A high unit without a low one after it costs only itself.
	const Case kCases[] = {
		{{0x41}, 0x41, 1, false},
		{{0xD801, 0x0041}, '?', 1, true},
		{{0xD83D, 0xDE00}, 0x1F600, 2, false},
		{{0xDE00, 0xD83D}, '?', 1, true},
		{{0xFFFE}, '?', 1, true},
		{{0xFDEF}, '?', 1, true},
		{{0xFFFD}, 0xFFFD, 1, false},
		{{0xD83F, 0xDFFE}, '?', 2, true}, // U+1FFFE from a pair
	};
	for (const Case& c : kCases)
	{
		char16_t units16[3] = {static_cast<char16_t>(c.units[0]), static_cast<char16_t>(c.units[1]), 0};
		uint32_t cp = 0;
		bool error = false;
		EXPECT_EQ(Unicode_DecodeUtf16(units16, &cp, &error), c.consumed);
		EXPECT_EQ(cp, c.cp);
		EXPECT_EQ(error, c.error);
		// UTF-32 input is held to the UTF-16 rules: a surrogate pair spread over two 32-bit units
		// is joined and counts as 2.
		EXPECT_EQ(Unicode_DecodeUtf32(c.units, &cp, &error), c.consumed);
		EXPECT_EQ(cp, c.cp);
		EXPECT_EQ(error, c.error);
	}
	const char32_t wide[] = {0x1F600, 0};
	uint32_t cp;
	bool error;
	EXPECT_EQ(Unicode_DecodeUtf32(wide, &cp, &error), 1);
	EXPECT_EQ(cp, 0x1F600u);
	const char32_t huge[] = {0x110000, 0};
	Unicode_DecodeUtf32(huge, &cp, &error);
	EXPECT_TRUE(error);
}

TEST(UnicodeEncode, UnitsAndLengths)
{
	struct Case
	{
		uint32_t cp;
		const char* utf8;
		int units16;
	};
	// The rows sit where the encoded size changes: 0x7FF to 0x800 in UTF-8, 0xFFFF to 0x10000 in
	// both forms. 0xFFFF is encoded as it stands, without the decoder's refusal of noncharacters.
	const Case kCases[] = {
		{0x41, "A", 1}, {0x7FF, "\xDF\xBF", 1}, {0x800, "\xE0\xA0\x80", 1}, {0xFFFF, "\xEF\xBF\xBF", 1},
		{0x10000, "\xF0\x90\x80\x80", 2}, {0x10FFFF, "\xF4\x8F\xBF\xBF", 2},
	};
	for (const Case& c : kCases)
	{
		char out[8] = {};
		EXPECT_EQ(Unicode_EncodeUtf8(c.cp, out), static_cast<int>(std::strlen(c.utf8)));
		EXPECT_STREQ(out, c.utf8);
		EXPECT_EQ(Unicode_Utf8Length(c.cp), static_cast<int>(std::strlen(c.utf8)));
		EXPECT_EQ(Utf8_EncodedLength(c.cp), Unicode_Utf8Length(c.cp));
		char out2[8] = {};
		EXPECT_EQ(Utf8_Encode(out2, c.cp), Unicode_Utf8Length(c.cp));
		EXPECT_STREQ(out2, c.utf8);
		char16_t u16[2];
		EXPECT_EQ(Unicode_EncodeUtf16(c.cp, u16), c.units16);
		EXPECT_EQ(Unicode_Utf16Length(c.cp), c.units16);
		char32_t u32[2];
		// UTF-32 output also splits values from 0x10000 up into a surrogate pair, so the
		// destination needs two units.
		EXPECT_EQ(Unicode_EncodeUtf32(c.cp, u32), c.units16);
		EXPECT_EQ(Unicode_Utf32Length(c.cp), c.units16);
	}
	// 0x1F600 - 0x10000 = 0xF600; its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give
	// 0xDE00.
	char16_t pair[2];
	Unicode_EncodeUtf16(0x1F600, pair);
	EXPECT_EQ(pair[0], 0xD83D);
	EXPECT_EQ(pair[1], 0xDE00);
}

TEST(UnicodeConvert, FlagsDecideWhatInvalidInputBecomes)
{
	const char16_t bad[] = {u'a', 0xDC00, u'b', 0};
	struct Case
	{
		int flags;
		const char* expected;
		int result;
	};
	// The lone 0xDC00 becomes '?' with 0 or 4, is dropped with 1, and with 2 fails the whole
	// conversion, leaving an empty string. With 3, dropping wins. Results count the terminator, so
	// "a?b" gives 4.
	const Case kCases[] = {{0, "a?b", 4}, {1, "ab", 3}, {2, "", 0}, {4, "a?b", 4}, {3, "ab", 3}};
	for (const Case& c : kCases)
	{
		char out[16] = "#";
		EXPECT_EQ(Unicode_Utf16ToUtf8(bad, out, sizeof out, c.flags), c.result) << c.flags;
		EXPECT_STREQ(out, c.expected) << c.flags;
		// A null destination only measures, and the flags must count here too, or a buffer sized
		// from the result would not match the conversion.
		EXPECT_EQ(Unicode_Utf16ToUtf8(bad, nullptr, 0, c.flags), c.result) << c.flags;
	}
}

TEST(UnicodeConvert, FitTestAndSmallestDestination)
{
	// The size is in bytes: 4 hold 'x' and a terminator, so the text is cut. With 3 not even that
	// fits, and the array keeps what the earlier call wrote.
	char16_t u16[4] = {9, 9, 9, 9};
	EXPECT_EQ(Unicode_Utf8ToUtf16("xyz", u16, 4, 0), 4);
	EXPECT_EQ(u16[0], u'x');
	EXPECT_EQ(u16[1], 0);
	EXPECT_EQ(Unicode_Utf8ToUtf16("xyz", u16, 3, 0), 0);
	EXPECT_EQ(u16[0], u'x');
	// A pair does not fit beside the terminator in 4 bytes: nothing but the terminator.
	EXPECT_EQ(Unicode_Utf8ToUtf16("\xF0\x9F\x98\x80", u16, 4, 0), 2);
	EXPECT_EQ(u16[0], 0);

	struct Case
	{
		const char* src;
		int size;
		const char* expected;
		int result;
	};
	// A character is kept whole or left out: 'a' and the three-byte character need 1 + 3 + 1 = 5
	// bytes, so a size of 4 keeps only the 'a'.
	const Case kCases[] = {
		{"abc", 2, "a", 2},
		{"abc", 1, "#", 0},
		{"a\xE2\x82\xAC", 4, "a", 2},
		{"a\xE2\x82\xAC", 5, "a\xE2\x82\xAC", 5},
		{"", 2, "", 1},
	};
	for (const Case& c : kCases)
	{
		char out[16] = "#";
		EXPECT_EQ(Unicode_Utf8ToUtf8(c.src, out, c.size, 0), c.result) << c.src;
		EXPECT_STREQ(out, c.expected) << c.src;
	}
	char32_t u32[2];
	// The least accepted size is one destination unit and a terminator: 8 bytes for UTF-32, 4 for
	// UTF-16, 2 for UTF-8.
	EXPECT_EQ(Unicode_Utf8ToUtf32("a", u32, 7, 0), 0);
	EXPECT_EQ(Unicode_Utf8ToUtf32("a", u32, 8, 0), 8);
	char small[2];
	EXPECT_EQ(Unicode_Utf16ToUtf8(u"a", small, 1, 0), 0);
	EXPECT_EQ(Unicode_Utf32ToUtf8(U"a", small, 2, 0), 2);
	EXPECT_EQ(Unicode_Utf32ToUtf16(U"a", u16, 3, 0), 0);
	EXPECT_EQ(Unicode_Utf16ToUtf32(u"a", u32, 7, 0), 0);
}

TEST(UnicodeConvert, ThreeByteUnitsFillAFileSizedBuffer)
{
	// A 1000-byte UTF-16 file holds 499 units; 1001 bytes of UTF-8 keep 333 of them.
	std::u16string units(499, u'\u4E00');
	std::string out(1001, '#');
	// The result is 333 * 3 + 1 = 1000; one more character would need 1003 bytes, so the last byte
	// stays unused.
	EXPECT_EQ(Unicode_Utf16ToUtf8(units.c_str(), out.data(), 1001, 0), 1000);
	EXPECT_EQ(Utf8_CountCodePoints(out.c_str()), 333);
	EXPECT_EQ(std::strlen(out.c_str()), 999u);
}

TEST(UnicodeConvert, RoundTripsAndSizes)
{
	const char* text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
	// The fourth character takes two units in both wide forms, so with the terminator there are 3
	// + 2 + 1 = 6. In UTF-8 it is 1 + 2 + 3 + 4 + 1 = 11 bytes.
	EXPECT_EQ(Unicode_Utf8ToUtf16(text, nullptr, 0, 0), 6 * 2);
	EXPECT_EQ(Unicode_Utf8ToUtf32(text, nullptr, 0, 0), 6 * 4);
	EXPECT_EQ(Unicode_Utf8ToUtf8(text, nullptr, 0, 0), 11);
	char16_t u16[8];
	ASSERT_EQ(Unicode_Utf8ToUtf16(text, u16, sizeof u16, 0), 12);
	EXPECT_EQ(u16[3], 0xD83D);
	char32_t u32[8];
	ASSERT_EQ(Unicode_Utf16ToUtf32(u16, u32, sizeof u32, 0), 24);
	EXPECT_EQ(u32[3], 0xD83Du);
	EXPECT_EQ(u32[4], 0xDE00u);
	char16_t back16[8];
	ASSERT_EQ(Unicode_Utf32ToUtf16(u32, back16, sizeof back16, 0), 12);
	EXPECT_EQ(std::u16string(back16), std::u16string(u16));
	char back8[16];
	ASSERT_EQ(Unicode_Utf32ToUtf8(u32, back8, sizeof back8, 0), 11);
	EXPECT_STREQ(back8, text);
	ASSERT_EQ(Unicode_Utf16ToUtf8(u16, back8, sizeof back8, 0), 11);
	EXPECT_STREQ(back8, text);
	ASSERT_EQ(Unicode_Utf8ToUtf32(text, u32, sizeof u32, 0), 24);
	// A null source counts as empty text: the terminator is still written and counted.
	EXPECT_EQ(Unicode_Utf8ToUtf8(nullptr, back8, sizeof back8, 0), 1);
	EXPECT_STREQ(back8, "");
}

TEST(Utf8Text, Helpers)
{
	// The literal is split where 'b' or 'c' follows an escape, since both are hex digits. Each bad
	// sequence counts as one, and so does the six-byte surrogate pair, which makes 6.
	char text[] = "a\xC0\x80" "b\xED\xA0\x80\xED\xB0\x80" "c\xFF";
	EXPECT_EQ(Utf8_IsValid(text), 0);
	EXPECT_EQ(Utf8_CountCodePoints(text), 6);
	EXPECT_EQ(Utf8_Advance(text, 2), text + 3);
	EXPECT_EQ(Utf8_Advance(text, 0), text);
	EXPECT_EQ(Utf8_Advance(text, -3), text);
	EXPECT_EQ(Utf8_Advance(text, 100), text + std::strlen(text));
	// Works in place, so it follows the checks on the original bytes. It drops the two bad
	// sequences and rewrites the surrogate pair in four bytes: 2 + 4 + 1 and the terminator give
	// 8.
	EXPECT_EQ(Utf8_RemoveInvalid(text), 8);
	EXPECT_STREQ(text, "ab\xF0\x90\x80\x80" "c");
	EXPECT_EQ(Utf8_IsValid(text), 1);
	// Validity is stricter than decoding: the decoder joins this pair into 0x10000, yet it is not
	// valid UTF-8.
	EXPECT_EQ(Utf8_IsValid("\xED\xA0\x80\xED\xB0\x80"), 0);
	EXPECT_EQ(Utf8_IsValid(""), 1);
	uint32_t cp;
	EXPECT_EQ(Utf8_DecodeOne("\xE2\x82\xAC", &cp), 0);
	EXPECT_EQ(cp, 0x20ACu);
	EXPECT_EQ(Utf8_DecodeOne("\x80", &cp), 1);
	EXPECT_EQ(cp, static_cast<uint32_t>('?'));
}

TEST(Utf8Text, Classes)
{
	// Both ends of two ranges, then their outside neighbours, so a bound that is off by one fails.
	const uint32_t kBidi[] = {0x202A, 0x202E, 0x206A, 0x206F};
	const uint32_t kNotBidi[] = {0x2029, 0x202F, 0x2069, 0x2070};
	for (uint32_t cp : kBidi)
		EXPECT_TRUE(Unicode_IsBidiControl(cp)) << cp;
	for (uint32_t cp : kNotBidi)
		EXPECT_FALSE(Unicode_IsBidiControl(cp)) << cp;
	const uint32_t kInvisible[] = {0x82, 0x83, 0xA0, 0x34F, 0x2000, 0x200D, 0x2028, 0x2029, 0x202F, 0x2060, 0xFEFF, 0xFFFC};
	const uint32_t kVisible[] = {0x81, 0x84, 0x200E, 0x2061, 0xFFFD, 'a'};
	for (uint32_t cp : kInvisible)
		EXPECT_TRUE(Unicode_IsInvisible(cp)) << cp;
	for (uint32_t cp : kVisible)
		EXPECT_FALSE(Unicode_IsInvisible(cp)) << cp;
}

TEST(Utf16Text, ParseToken)
{
	struct Case
	{
		const char16_t* text;
		int capacity;
		const char16_t* token;
		bool quoted;
		int rest;
	};
	// The last number is how far the returned pointer moves. It passes the closing quote, and a
	// word cut by the capacity is passed whole: with capacity 4, "abcdef" yields three units and a
	// terminator but moves 6. An unknown escape such as \d keeps its backslash.
	const Case kCases[] = {
		{u"  word next", 64, u"word", false, 6},
		{u"\"two words\" x", 64, u"two words", true, 11},
		{u"\"a\\nb\\\"c\\d\"", 64, u"a\nb\"c\\d", true, 11},
		{u"\"unterminated", 64, u"unterminated", true, 13},
		{u"\x3000\tfull", 64, u"full", false, 6},
		{u"abcdef", 4, u"abc", false, 6},
		{u"", 64, u"", false, 0},
	};
	for (const Case& c : kCases)
	{
		char16_t out[64];
		// Starts as the opposite of the expected value, so a call that does not write it fails the
		// test.
		bool quoted = !c.quoted;
		const char16_t* rest = Utf16_ParseToken(c.text, out, c.capacity, &quoted);
		EXPECT_EQ(std::u16string(out), std::u16string(c.token));
		EXPECT_EQ(quoted, c.quoted);
		EXPECT_EQ(rest - c.text, c.rest);
	}
	EXPECT_EQ(*Utf16_SkipWhitespace(u" \n\x2003x"), u'x');
}

TEST(Utf16Text, StripAndTrim)
{
	char16_t text[] = u"a\x01\x202E" "b\x2026\tc";
	bool changed = false;
	EXPECT_EQ(Utf16_StripControls(text, &changed), text);
	EXPECT_TRUE(changed);
	EXPECT_EQ(std::u16string(text), u"abc");
	// The flag is rewritten by each call, so a pass with nothing to remove turns it off.
	Utf16_StripControls(text, &changed);
	EXPECT_FALSE(changed);

	char16_t padded[] = u"  hi \xFEFF\x200B ";
	// The length is in units without the terminator. The text begins at the returned pointer, so
	// read that and not the array. 0xFEFF and 0x200B count as padding.
	const char16_t* start = Utf16_Trim(padded, 8, &changed);
	EXPECT_TRUE(changed);
	EXPECT_EQ(std::u16string(start), u"hi");
	char16_t clean[] = u"ok";
	EXPECT_EQ(Utf16_Trim(clean, 2, &changed), clean);
	EXPECT_FALSE(changed);
}

TEST(Utf8Text, Sanitize)
{
	struct Case
	{
		const char* text;
		const char* expected;
		bool stripped;
	};
	// The flag reports removed characters only: trimming the spaces around "padded" still gives
	// false.
	const Case kCases[] = {
		{"  Player\x01Name  ", "PlayerName", true},
		{"  padded  ", "padded", false},
		{"clean", "clean", false},
		{" ", "", false},
		{"\xE2\x80\xAE" "evil", "evil", true},
		{"a\xE2\x80\xA6", "a", true},
		{"", "", false},
	};
	for (const Case& c : kCases)
	{
		char buffer[32];
		std::strcpy(buffer, c.text);
		EXPECT_EQ(Utf8_Sanitize(buffer), c.stripped) << c.text;
		EXPECT_STREQ(buffer, c.expected) << c.text;
	}
}

TEST(ByteDecoder, Utf8Bytes)
{
	struct Case
	{
		std::string bytes;
		std::vector<uint32_t> results;
		bool open;
	};
	// Zero means either an unfinished or a rejected sequence, and the state's expected field tells
	// them apart. A following byte gives its low six bits: 0xD0 then 0x41 is 0x10 << 6 | 1 =
	// 0x401. The last row passes a length because it contains a zero byte.
	const Case kCases[] = {
		{"\xD0\x9F", {0, 0x41F}, false},
		{"\xD0\x41", {0, 0x401}, false},
		{"\xD0\xC3", {0, 0}, false},
		{"\xF0\x9F\x98\x80", {0, 0, 0, 0x1F600}, false},
		{"\xE2\x82", {0, 0}, true},
		{"\x80", {0}, false},
		{"A", {0x41}, false},
		{std::string("\xC3\0", 2), {0, 0xC0}, false},
	};
	for (const Case& c : kCases)
	{
		Utf8DecodeState state = {};
		for (size_t i = 0; i < c.bytes.size(); ++i)
			EXPECT_EQ(Utf8_DecodeByte(&state, static_cast<unsigned char>(c.bytes[i])), c.results[i]) << i;
		EXPECT_EQ(state.expected != 0, c.open);
	}
	// Only finished characters count, so \xFF adds nothing here, whereas Utf8_CountCodePoints
	// counts it as one.
	EXPECT_EQ(Utf8_CharCount("a\xD0\x9F\xE2\x82\xAC\xFFz"), 4);
	EXPECT_EQ(Utf8_CharCount(nullptr), 0);
}

TEST(ByteDecoder, Utf16Units)
{
	Utf8DecodeState state = {};
	EXPECT_EQ(Utf16_DecodeUnit(&state, 0x41), 0x41u);
	EXPECT_EQ(Utf16_DecodeUnit(&state, 0xD83D), 0u);
	EXPECT_EQ(Utf16_DecodeUnit(&state, 0xDE00), 0x1F600u);
	// A high unit followed by an ordinary one loses both; decoding resumes with the unit after
	// them.
	EXPECT_EQ(Utf16_DecodeUnit(&state, 0xD83D), 0u);
	EXPECT_EQ(Utf16_DecodeUnit(&state, 0x41), 0u);
	EXPECT_EQ(Utf16_DecodeUnit(&state, 0x42), 0x42u);

	const char16_t units[] = {u'a', 0x41F, 0xD83D, 0xDE00, u'z', 0};
	char out[16];
	// Unlike the converters above, this result leaves out the terminator: 1 + 2 + 4 + 1 = 8. Its
	// room is still reserved, so with size 3 the two-byte character after 'a' does not fit.
	EXPECT_EQ(Utf16_UnitsToUtf8(out, sizeof out, units, 5), 8);
	EXPECT_STREQ(out, "a\xD0\x9F\xF0\x9F\x98\x80z");
	EXPECT_EQ(Utf16_UnitsToUtf8(out, sizeof out, units, 2), 3);
	EXPECT_EQ(Utf16_UnitsToUtf8(out, 4, units, 5), 3);
	EXPECT_STREQ(out, "a\xD0\x9F");
	EXPECT_EQ(Utf16_UnitsToUtf8(out, 3, units, 5), 1);
	EXPECT_STREQ(out, "a");
	EXPECT_EQ(Utf16_UnitsToUtf8(out, sizeof out, units, 0), 0);
	EXPECT_STREQ(out, "");
	EXPECT_EQ(Utf16_UnitsToUtf8(out, 0, units, 5), 0);
	EXPECT_EQ(Utf16_UnitsToUtf8(nullptr, 8, units, 5), 0);
	EXPECT_EQ(Utf16_UnitsToUtf8(out, sizeof out, nullptr, 5), 0);
}

TEST(CodePages, Cp1251AndCp1252)
{
	struct Case
	{
		uint32_t cp;
		unsigned char cp1251, cp1252;
	};
	// A character with no place in the code page becomes '?'. Distances are kept between 0x0410,
	// 0x041F and 0x044F: 0x041F is 0xC0 + 0x0F = 0xCF.
	const Case kCases[] = {
		{'A', 'A', 'A'},         {0x0410, 0xC0, '?'}, {0x044F, 0xFF, '?'}, {0x041F, 0xCF, '?'},
		{0x0401, 0xA8, '?'},     {0x0451, 0xB8, '?'}, {0x20AC, 0x88, '?'}, {0x2116, 0xB9, '?'},
		{0x0402, 0x80, '?'},     {0x0457, 0xBF, '?'}, {0x4E00, '?', '?'},  {0xE9, '?', 0xE9},
		{0xFF, '?', '?'},        {0xFE, '?', 0xFE},   {0xA0, 0xA0, 0xA0},  {0x98, '?', 0x98},
	};
	for (const Case& c : kCases)
	{
		EXPECT_EQ(Unicode_ToCp1251(c.cp), c.cp1251) << std::hex << c.cp;
		EXPECT_EQ(Unicode_ToCp1252(c.cp), c.cp1252) << std::hex << c.cp;
	}
}
