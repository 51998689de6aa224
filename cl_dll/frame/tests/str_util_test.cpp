/*
 * Pins down the edge behaviour of the string helpers, mostly with tables of inputs and expected
 * results run through one loop. Sizes count the terminator, and text that doesn't fit is cut, not
 * refused. The bounded copy and append report the length they wanted, while the formatting calls
 * report what was written. Duplicates and split pieces are heap blocks that the caller frees,
 * which the tests do themselves. Null inputs are covered beside ordinary ones, as many helpers
 * define a result for them.
 */
#include "str_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(StrCopy, CopyBoundedCutsAndReportsLength)
{
	struct Case
	{
		const char* text;
		int size;
		const char* expected;
		int result;
	};
	// The result is the full length of the source, so a result not below the size tells the caller
	// of a cut: 10 against 4 leaves "012".
	const Case kCases[] = {
		{"0123456789", 4, "012", 10}, {"0123456789", 11, "0123456789", 10}, {"abc", 1, "", 3},
		{"", 4, "", 0},               {nullptr, 4, "", 0},
	};
	for (const Case& c : kCases)
	{
		char buffer[16] = "##############";
		EXPECT_EQ(Str_CopyBounded(buffer, c.text, c.size), c.result);
		EXPECT_STREQ(buffer, c.expected);
	}
	char untouched[4] = "xyz";
	// Size 0 writes nothing, not even a terminator, but still reports the length.
	EXPECT_EQ(Str_CopyBounded(untouched, "0123456789", 0), 10);
	EXPECT_STREQ(untouched, "xyz");
}

TEST(StrCopy, AppendBounded)
{
	struct Case
	{
		const char* start;
		const char* text;
		int size;
		const char* expected;
		int result;
	};
	// The result is the length the joined text would have, 2 + 3 = 5, even when only "xya" fits in
	// 4 bytes.
	const Case kCases[] = {
		{"xy", "abc", 4, "xya", 5},
		{"xy", "abc", 6, "xyabc", 5},
		{"", "abc", 2, "a", 3},
		{"xyz", "abc", 4, "xyz", 6},
	};
	for (const Case& c : kCases)
	{
		char buffer[16] = {};
		std::strcpy(buffer, c.start);
		EXPECT_EQ(Str_AppendBounded(buffer, c.text, c.size), c.result) << c.start << "+" << c.text;
		EXPECT_STREQ(buffer, c.expected);
	}
	// No terminator within size: nothing is written.
	char full[4] = {'a', 'b', 'c', 'd'};
	// The missing terminator makes the existing length count as the full size, hence 4 + 2 = 6.
	EXPECT_EQ(Str_AppendBounded(full, "xy", 4), 6);
	EXPECT_EQ(std::string(full, 4), "abcd");
}

TEST(StrCopy, CopyNAppendNDuplicateN)
{
	char buffer[8] = "#######";
	Str_CopyN(buffer, "abcdef", 4);
	EXPECT_STREQ(buffer, "abc");
	Str_CopyN(buffer, "z", 0);
	EXPECT_STREQ(buffer, "abc");
	Str_CopyN(buffer, "ab", 8);
	EXPECT_STREQ(buffer, "ab");

	struct AppendCase
	{
		const char* start;
		const char* text;
		int size, max;
		const char* expected;
	};
	// The last number limits how many characters are taken from the text; -1 sets no limit and 0
	// takes none. The size is that of the whole buffer, so "ab" leaves room for five more in 8.
	const AppendCase kAppends[] = {
		{"ab", "cdef", 8, -1, "abcdef"}, {"ab", "cdef", 8, 2, "abcd"}, {"ab", "cdefghij", 8, -1, "abcdefg"},
		{"ab", "cdef", 8, 0, "ab"},      {"abcdefg", "x", 8, -1, "abcdefg"},
	};
	for (const AppendCase& c : kAppends)
	{
		char b[8] = {};
		std::strcpy(b, c.start);
		EXPECT_EQ(Str_AppendN(b, c.text, c.size, c.max), b);
		EXPECT_STREQ(b, c.expected);
	}

	char* copy = Str_DuplicateN("abcdef", 3);
	EXPECT_STREQ(copy, "abc");
	std::free(copy);
	// A negative count copies the whole text, and a count past its end stops at the terminator.
	copy = Str_DuplicateN("abc", -1);
	EXPECT_STREQ(copy, "abc");
	std::free(copy);
	copy = Str_DuplicateN("abc", 10);
	EXPECT_STREQ(copy, "abc");
	std::free(copy);
	EXPECT_EQ(Str_DuplicateN(nullptr, 3), nullptr);
}

// Turns variable arguments into the va_list that the tested function takes.
static int FormatTruncated(char* buffer, int size, bool* cut, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	const int n = Str_VFormatTruncated(buffer, size, format, args, cut);
	va_end(args);
	return n;
}

TEST(StrFormat, CutsToSizeAndReportsIt)
{
	char buffer[8];
	EXPECT_EQ(Str_Format(buffer, sizeof buffer, "%d-%s", 42, "ab"), 5);
	EXPECT_STREQ(buffer, "42-ab");
	// Returns the 7 characters written, not the 10 wanted, so the length alone doesn't reveal a
	// cut.
	EXPECT_EQ(Str_Format(buffer, sizeof buffer, "%s", "0123456789"), 7);
	EXPECT_STREQ(buffer, "0123456");
	EXPECT_EQ(Str_Format(buffer, 1, "%s", "x"), 0);
	EXPECT_STREQ(buffer, "");
	bool cut = false;
	EXPECT_EQ(FormatTruncated(buffer, 4, &cut, "%s", "abcdef"), 3);
	EXPECT_TRUE(cut);
	// The flag is still true from the call before, so this shows that it is cleared when the text
	// fits.
	EXPECT_EQ(FormatTruncated(buffer, 8, &cut, "%s", "abc"), 3);
	EXPECT_FALSE(cut);
	// The flag pointer may be null. Only the length is checked, as the rounding of 1.005 depends
	// on its binary value.
	EXPECT_EQ(FormatTruncated(buffer, 8, nullptr, "%.2f", 1.005), 4);
}

TEST(StrCompare, OrderAndCaseFolding)
{
	struct Case
	{
		const char* a;
		const char* b;
		int n;
		int exact, folded;
	};
	// The "[" row shows that folding goes to upper case: "[" sorts below "a" but above "A". The
	// byte 0x80 sorts below "a", so characters compare as signed. Null sorts before any text and
	// equals null, and a count of 0 makes everything equal.
	const Case kCases[] = {
		{"abc", "abc", 10, 0, 0},  {"abc", "abd", 10, -1, -1}, {"abd", "abc", 10, 1, 1},
		{"abc", "ABC", 10, 1, 0},  {"abc", "abd", 2, 0, 0},    {"ab", "abc", 10, -1, -1},
		{"a", "a\0x", 3, 0, 0},    {"[", "a", 10, -1, 1},      {"\x80", "a", 10, -1, -1},
		{nullptr, "a", 10, -1, -1}, {"a", nullptr, 10, 1, 1},  {nullptr, nullptr, 10, 0, 0},
		{"abc", "xyz", 0, 0, 0},
	};
	for (const Case& c : kCases)
	{
		EXPECT_EQ(Str_CompareN(c.a, c.b, c.n), c.exact) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
		EXPECT_EQ(Str_CompareNoCaseN(c.a, c.b, c.n), c.folded) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
	}
	EXPECT_EQ(Str_CompareNoCase("Hello", "hELLO"), 0);
	EXPECT_EQ(Str_CompareNoCase("Hello", "help"), -1);
}

TEST(StrSearch, FindAndAffixes)
{
	const char* text = "Hello World";
	EXPECT_EQ(Str_FindNoCase(text, "WORLD"), text + 6);
	EXPECT_EQ(Str_FindNoCase(text, "xyz"), nullptr);
	EXPECT_EQ(Str_FindNoCase(text, ""), nullptr);
	EXPECT_EQ(Str_FindNoCase(nullptr, "a"), nullptr);
	EXPECT_EQ(Str_FindNoCase(text, nullptr), nullptr);
	EXPECT_EQ(Str_FindNoCaseN(text, "world", 11), text + 6);
	// The match at 6 needs five characters and ends at 11, so a limit of 10 must not find it.
	EXPECT_EQ(Str_FindNoCaseN(text, "world", 10), nullptr);
	EXPECT_EQ(Str_FindNoCaseN("ab", "abc", 10), nullptr);
	EXPECT_EQ(Str_FindCharN(text, 'o', 5), text + 4);
	EXPECT_EQ(Str_FindCharN(text, 'o', 4), nullptr);
	// The terminator ends the search and can't itself be found.
	EXPECT_EQ(Str_FindCharN(text, '\0', 50), nullptr);
	EXPECT_EQ(Str_IndexOf(text, "World"), 6);
	EXPECT_EQ(Str_IndexOf(text, "world"), -1);
	EXPECT_EQ(Str_IndexOf(nullptr, "a"), -1);

	struct AffixCase
	{
		const char* text;
		const char* affix;
		bool ignoreCase, starts, ends;
	};
	// An empty or null affix matches at both ends, but a null text matches nothing. An affix
	// longer than the text fails without reading before its start.
	const AffixCase kAffixes[] = {
		{"Hello", "He", false, true, false}, {"Hello", "he", false, false, false}, {"Hello", "he", true, true, false},
		{"Hello", "LLO", true, false, true},  {"Hello", "llo", false, false, true}, {"Hello", "", false, true, true},
		{"Hello", nullptr, false, true, true}, {nullptr, "a", false, false, false}, {"He", "Hello", true, false, false},
	};
	for (const AffixCase& c : kAffixes)
	{
		EXPECT_EQ(Str_StartsWith(c.text, c.affix, c.ignoreCase), c.starts) << (c.text ? c.text : "null");
		EXPECT_EQ(Str_EndsWith(c.text, c.affix, c.ignoreCase), c.ends) << (c.text ? c.text : "null");
	}
}

TEST(StrTrim, InPlace)
{
	char a[] = " \t ab c \r\n";
	EXPECT_EQ(Str_Trim(a), 4);
	EXPECT_STREQ(a, "ab c");
	char b[] = "   ";
	EXPECT_EQ(Str_Trim(b), 0);
	EXPECT_STREQ(b, "");
	EXPECT_EQ(Str_Trim(nullptr), 0);
	char c[] = " ab  ";
	// The pointer returned marks where the old terminator stood, at 5, not the new one at 3.
	EXPECT_EQ(Str_TrimRight(c), c + 5);
	EXPECT_STREQ(c, " ab");
	EXPECT_EQ(Str_TrimRight(nullptr), nullptr);
	char d[] = " a\tb\nc ";
	EXPECT_EQ(Str_RemoveWhitespace(d), 4);
	EXPECT_STREQ(d, "abc");
	EXPECT_EQ(Str_RemoveWhitespace(nullptr), 0);
	EXPECT_TRUE(Str_IsSpace('\v'));
	// 0xA0 is a space in some code pages but not here, which keeps bytes of UTF-8 letters from
	// being trimmed.
	EXPECT_FALSE(Str_IsSpace(0xA0));
	EXPECT_FALSE(Str_IsSpace('\0'));
}

// Copies the pieces, frees each one and empties the array, so the next split starts from nothing.
static std::vector<std::string> TakePieces(CUtlGrowArray<char*>& pieces)
{
	std::vector<std::string> result;
	for (int i = 0; i < pieces.Count(); ++i)
	{
		result.emplace_back(pieces[i]);
		std::free(pieces[i]);
	}
	pieces.Clear();
	return result;
}

TEST(StrSplit, PiecesAndEmptyOnes)
{
	using V = std::vector<std::string>;
	CUtlGrowArray<char*> pieces;
	Str_Split("a,,b", ",", pieces, false);
	EXPECT_EQ(TakePieces(pieces), (V{"a", "b"}));
	Str_Split("a,,b", ",", pieces, true);
	EXPECT_EQ(TakePieces(pieces), (V{"a", "", "b"}));
	Str_Split(",a,", ",", pieces, true);
	// Even when empty pieces are kept, the one after a final separator isn't produced.
	EXPECT_EQ(TakePieces(pieces), (V{"", "a"}));
	Str_Split("xANDyandz", "and", pieces, false);
	// Separators match without regard to case.
	EXPECT_EQ(TakePieces(pieces), (V{"x", "y", "z"}));
	Str_Split("abc", "", pieces, false);
	EXPECT_EQ(TakePieces(pieces), (V{"abc"}));
	Str_Split(nullptr, ",", pieces, false);
	EXPECT_EQ(pieces.Count(), 0);

	// The earliest separator wins; on a tie the one listed first.
	const char* seps[] = {";", ",", ",,"};
	// At ",," both comma separators match at the same place. The single one is listed first, so it
	// wins and an empty piece appears.
	Str_SplitMulti("a,b;c,,d", seps, 3, pieces, true);
	EXPECT_EQ(TakePieces(pieces), (V{"a", "b", "c", "", "d"}));
	const char* tie[] = {"ab", "a"};
	Str_SplitMulti("xaby", tie, 2, pieces, false);
	// Here the longer separator is listed first; had "a" won, the last piece would be "by".
	EXPECT_EQ(TakePieces(pieces), (V{"x", "y"}));
}

TEST(StrUtf8, ContinuationRun)
{
	// Byte 0 is a letter, bytes 1 and 2 form one character and bytes 3 to 5 another. The first
	// argument is the starting index and the second the number of bytes to test.
	const char* text = "a\xD0\x9F\xE2\x82\xAC";
	EXPECT_TRUE(Utf8_IsContinuationRun(2, 1, text));
	EXPECT_TRUE(Utf8_IsContinuationRun(4, 2, text));
	EXPECT_FALSE(Utf8_IsContinuationRun(3, 2, text));
	// The run would take in byte 5 and then the terminator, which is no continuation byte.
	EXPECT_FALSE(Utf8_IsContinuationRun(5, 2, text));
	EXPECT_TRUE(Utf8_IsContinuationRun(0, 0, text));
	EXPECT_FALSE(Utf8_IsContinuationRun(0, 1, nullptr));
}

TEST(StrParse, LeadingIntHeldToTheIntRange)
{
	struct Case
	{
		const char* text;
		int expected;
	};
	// The fallback is for null and for values outside the int range. Text without leading digits
	// gives 0 instead. The lowest int is written as a subtraction because 2147483648 doesn't fit
	// in an int.
	const Case kCases[] = {
		{"12", 12}, {"  -7x", -7}, {"abc", 0}, {"", 0}, {"2147483647", 2147483647},
		{"-2147483648", -2147483647 - 1}, {"2147483648", -99}, {"99999999999999999999", -99},
		{nullptr, -99},
	};
	for (const Case& c : kCases)
		EXPECT_EQ(Str_ParseInt(c.text, -99), c.expected) << (c.text ? c.text : "(null)");
}
