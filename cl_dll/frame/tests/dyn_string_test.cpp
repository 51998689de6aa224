/*
 * Checks how CUtlDynString, a string owning one character block, stores, grows, edits and searches
 * its text. Data exposes the block and is null when there is none, while Get gives an empty text
 * instead, so Data is used to watch allocation and Get to compare contents. Table tests build a
 * fresh string for each row; the others run their steps on one object, so each expectation depends
 * on the calls before it. The tests share no state.
 */
#include "dyn_string.h"

#include <gtest/gtest.h>

#include <string>

TEST(DynString, SetAndSetN)
{
	CUtlDynString s;
	EXPECT_EQ(s.Data(), nullptr);
	EXPECT_STREQ(s.Get(), "");
	s.Set("hello");
	EXPECT_STREQ(s.Get(), "hello");
	const char* own = s.Data();
	// Setting the string to its own pointer must leave the block alone, or own would dangle.
	s.Set(own);
	EXPECT_EQ(s.Data(), own);
	// A pointer into the string's own text is copied before the old block goes.
	s.Set(s.Data() + 2);
	EXPECT_STREQ(s.Get(), "llo");
	s.SetN(s.Data() + 1, 2);
	EXPECT_STREQ(s.Get(), "lo");
	s.Set("");
	EXPECT_EQ(s.Data(), nullptr);
	s.Set("x");
	s.Set(nullptr);
	EXPECT_EQ(s.Data(), nullptr);
	s.SetN("abc", 0);
	EXPECT_EQ(s.Data(), nullptr);
	s.SetN("abcdef", 3);
	EXPECT_STREQ(s.Get(), "abc");
	EXPECT_EQ(s.Length(), 3);

	// The size constructor allocates at once, so Data is non-null although the text is empty.
	CUtlDynString sized(16);
	ASSERT_NE(sized.Data(), nullptr);
	EXPECT_STREQ(sized.Get(), "");
}

TEST(DynString, Appends)
{
	struct Case
	{
		const char* start;
		const char* text;
		int n;
		const char* expected;
	};
	// n is an upper bound: a shorter text stops at its terminator, so 10 characters of "ab" add
	// two. When nothing is added to an empty string, even an allocated one ends with null Data.
	const Case kCases[] = {
		{nullptr, "abcdef", 3, "abc"}, {nullptr, "abc", 0, nullptr}, {"xy", "abc", 2, "xyab"},
		{"xy", "", 2, "xy"},           {"xy", nullptr, 2, "xy"},     {"xy", "ab", 10, "xyab"},
		{nullptr, "ab", 10, "ab"},     {nullptr, nullptr, 2, nullptr}, {nullptr, "", 2, nullptr},
	};
	for (const Case& c : kCases)
	{
		// An empty start is an allocated empty text, which counts as empty too.
		CUtlDynString s(c.start ? 0 : 8);
		if (c.start)
			s.Set(c.start);
		s.Append(c.text, c.n);
		if (c.expected)
			EXPECT_STREQ(s.Data(), c.expected);
		else
			EXPECT_EQ(s.Data(), nullptr);
	}
	CUtlDynString s;
	s.AppendString("ab");
	s.AppendString(nullptr);
	s.AppendString("");
	// The source is the string's own block, which must stay readable while the text grows.
	s.AppendString(s.Data());
	EXPECT_STREQ(s.Get(), "abab");
	const unsigned char bytes[] = {0x0F, 0xA0};
	// Each byte gives two digits, high half first, so 0x0F keeps its zero; the flag selects lower
	// case.
	s.AppendHex(bytes, 2, true);
	EXPECT_STREQ(s.Get(), "abab0fa0");
	s.AppendHex(bytes, 2, false);
	EXPECT_STREQ(s.Get(), "abab0fa00FA0");
	s.AppendHex(bytes, 0, false);
	EXPECT_STREQ(s.Get(), "abab0fa00FA0");
}

TEST(DynString, FormatAndAppendFormat)
{
	CUtlDynString s;
	EXPECT_EQ(s.Format("%d:%s", 7, "x"), 3);
	EXPECT_STREQ(s.Get(), "7:x");
	EXPECT_EQ(s.AppendFormat("-%02d", 5), 3);
	EXPECT_STREQ(s.Get(), "7:x-05");
	const std::string big(5000, 'q');
	// AppendFormat returns the characters added, 5001, and not the total of 5007.
	EXPECT_EQ(s.AppendFormat("%s!", big.c_str()), 5001);
	EXPECT_EQ(s.Length(), 6 + 5001);
	EXPECT_EQ(std::string(s.Get()).substr(6), big + "!");
	// The argument is the old text itself, so the result must be complete before that block is
	// released.
	EXPECT_EQ(s.Format("%s", s.Get()), 6 + 5001);
	EXPECT_EQ(s.Format("%s", ""), 0);
	EXPECT_STREQ(s.Get(), "");
}

TEST(DynString, FreeWipeSwapTrim)
{
	CUtlDynString a, b;
	a.Set("  one two \t");
	b.Set("x");
	a.Swap(b);
	EXPECT_STREQ(a.Get(), "x");
	a.Swap(b);
	// Both trims return the remaining length: 11 characters lose the space and tab, leaving 9,
	// then the two leading spaces, leaving 7. RemoveWhitespace returns the number removed instead.
	EXPECT_EQ(a.TrimRight(), 9);
	EXPECT_STREQ(a.Get(), "  one two");
	EXPECT_EQ(a.Trim(), 7);
	EXPECT_STREQ(a.Get(), "one two");
	EXPECT_EQ(a.RemoveWhitespace(), 1);
	EXPECT_STREQ(a.Get(), "onetwo");
	const char* block = a.Data();
	// Wipe empties the text but keeps the block; Free gives the block up.
	EXPECT_EQ(a.Wipe(), 0);
	EXPECT_EQ(a.Data(), block);
	EXPECT_EQ(a.Data()[0], '\0');
	a.Free();
	EXPECT_EQ(a.Data(), nullptr);
	EXPECT_EQ(a.Trim(), 0);
	EXPECT_EQ(a.TrimRight(), 0);
	EXPECT_EQ(a.RemoveWhitespace(), 0);
}

TEST(DynString, Queries)
{
	CUtlDynString s;
	EXPECT_EQ(s.IndexOf(""), 0);
	EXPECT_FALSE(s.StartsWith("a"));
	s.Set("Prefix-body-Suffix");
	EXPECT_EQ(s.IndexOf("body"), 7);
	EXPECT_EQ(s.IndexOf(nullptr), 0);
	EXPECT_TRUE(s.StartsWith("Prefix"));
	EXPECT_FALSE(s.StartsWith("prefix"));
	EXPECT_TRUE(s.StartsWithNoCase("prefix"));
	EXPECT_TRUE(s.EndsWith("Suffix"));
	EXPECT_FALSE(s.EndsWith("suffix"));
	EXPECT_TRUE(s.EndsWithNoCase("SUFFIX"));
}

TEST(DynString, Replace)
{
	struct Case
	{
		const char* text;
		const char* pattern;
		const char* replacement;
		bool ignoreCase;
		const char* expected;
		int count;
	};
	// Matches are taken left to right without overlap, and inserted text is not searched again, so
	// "ab" to "abab" ends after two. A null replacement deletes; an empty or null pattern changes
	// nothing.
	const Case kCases[] = {
		{"aaa", "aa", "b", false, "ba", 1},
		{"a-b-c", "-", "--", false, "a--b--c", 2},
		{"a-b-c", "-", nullptr, false, "abc", 2},
		{"Abcabc", "ABC", "x", true, "xx", 2},
		{"Abcabc", "ABC", "x", false, "Abcabc", 0},
		{"abc", "", "x", false, "abc", 0},
		{"abc", nullptr, "x", false, "abc", 0},
		{"abab", "ab", "abab", false, "abababab", 2},
	};
	for (const Case& c : kCases)
	{
		CUtlDynString s;
		s.Set(c.text);
		EXPECT_EQ(c.ignoreCase ? s.ReplaceNoCase(c.pattern, c.replacement) : s.Replace(c.pattern, c.replacement),
				  c.count)
			<< c.text;
		EXPECT_STREQ(s.Get(), c.expected);
	}
	CUtlDynString empty;
	EXPECT_EQ(empty.Replace("a", "b"), 0);
}

TEST(DynString, TruncateUtf8)
{
	struct Case
	{
		const char* text;
		int maxChars, maxBytes;
		const char* expected;
		bool valid;
	};
	// Limits cut only between whole characters: the three-byte character after "a" needs 4 bytes,
	// so a limit of 3 drops it and still returns true. False means a malformed sequence, with the
	// text cut before it. The first literal is split because "abc" would otherwise be read as more
	// hex digits.
	const Case kCases[] = {
		{"\xD0\x9F\xD0\x9F\xD0\x9F", 2, 100, "\xD0\x9F\xD0\x9F", true},
		{"\xFF" "abc", 5, 100, "", false},
		{"ab\xD0", 5, 100, "ab", false},
		{"ab\x80z", 5, 100, "ab", false},
		{"abc", 10, 2, "ab", true},
		{"a\xE2\x82\xAC", 10, 3, "a", true},
		{"a\xE2\x82\xAC", 10, 4, "a\xE2\x82\xAC", true},
		{"\xF0\x9F\x98\x80z", 1, 100, "\xF0\x9F\x98\x80", true},
		{"\xFC\x80\x80\x80\x80\x80!", 1, 100, "\xFC\x80\x80\x80\x80\x80", true},
		{"abc", 0, 100, "", true},
	};
	for (const Case& c : kCases)
	{
		CUtlDynString s;
		s.Set(c.text);
		EXPECT_EQ(s.TruncateUtf8(c.maxChars, c.maxBytes), c.valid) << c.text;
		EXPECT_STREQ(s.Get(), c.expected) << c.text;
	}
	CUtlDynString empty;
	EXPECT_FALSE(empty.TruncateUtf8(1, 1));
}
