/*
 * Checks a byte buffer that keeps separate read and write positions over memory it owns or
 * borrows, in binary or text form. Many tests write values, read them back through the same buffer
 * and compare the raw bytes. A failed read leaves an error bit that makes later reads fail until a
 * valid read position is set, so validity can be checked once after a group of calls. Parsing
 * tests put their text in heap memory of exactly its length, which lets a memory checker catch a
 * read one byte too far.
 */
#include "utl_byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Buf = CUtlByteBuffer;

// Covers what has been written, however much has been read, and keeps zero bytes.
std::string Contents(const CUtlByteBuffer& b)
{
	return std::string(reinterpret_cast<const char*>(b.Base()), static_cast<size_t>(b.TellMaxPut()));
}

std::vector<unsigned char> Bytes(const CUtlByteBuffer& b)
{
	return std::vector<unsigned char>(b.Base(), b.Base() + b.TellMaxPut());
}

// A text buffer over an exact-size heap copy, so that a read past its end is caught.
struct ExactText
{
	// bytes must stay declared before buffer: members are built in that order, and Store copies
	// into bytes while buffer is being built. Empty text still gets one byte.
	explicit ExactText(const std::string& text, int flags = Buf::kText)
		: bytes(new char[text.size() > 0 ? text.size() : 1]),
		  buffer(static_cast<const void*>(Store(text)), static_cast<int>(text.size()), flags)
	{
	}
	const char* Store(const std::string& text)
	{
		std::memcpy(bytes.get(), text.data(), text.size());
		return bytes.get();
	}
	std::unique_ptr<char[]> bytes;
	CUtlByteBuffer buffer;
};
}  // namespace

TEST(UtlByteBuffer, FormatsNumbersAsText)
{
	struct Case
	{
		UtlNumberText text;
		const char* expected;
	};
	// The smallest int and 64-bit values are written as subtractions because their digits without
	// the sign do not fit the type.
	const Case kCases[] = {
		{Utl_FormatInt(7), "7"},
		{Utl_FormatInt(10), "10"},
		{Utl_FormatInt(-5), "-5"},
		{Utl_FormatInt(-2147483647 - 1), "-2147483648"},
		{Utl_FormatUInt(4294967295u), "4294967295"},
		{Utl_FormatInt64(-9223372036854775807LL - 1), "-9223372036854775808"},
		{Utl_FormatUInt64(18446744073709551615ULL), "18446744073709551615"},
		{Utl_FormatDouble(1.0), "1"},
		{Utl_FormatDouble(0.5), "0.5"},
		{Utl_FormatDouble(-1.5e10), "-15000000000"},
	};
	for (const Case& c : kCases)
	{
		EXPECT_STREQ(c.text.text, c.expected);
		EXPECT_EQ(c.text.length, static_cast<int>(std::strlen(c.expected))) << c.expected;
	}
}

TEST(UtlByteBuffer, TextNumbersAreWrittenAsTheirTextForm)
{
	Buf b(0, 0, Buf::kText);
	// Text puts add no separator; without the spaces, 7 and 10 would be read back as 710.
	b.PutInt(7);
	b.PutChar(' ');
	b.PutInt(10);
	b.PutChar(' ');
	b.PutUnsignedShort(65535);
	b.PutChar(' ');
	b.PutSignedChar(-3);
	b.PutChar(' ');
	b.PutFloat(1.0f);
	b.PutChar(' ');
	b.PutDouble(0.25);
	b.PutChar(' ');
	b.PutUInt64(12345678901234ULL);
	EXPECT_EQ(Contents(b), "7 10 65535 -3 1 0.25 12345678901234");

	EXPECT_EQ(b.GetInt(), 7);
	EXPECT_EQ(b.GetInt(), 10);
	EXPECT_EQ(b.GetUnsignedShort(), 65535);
	EXPECT_EQ(b.GetSignedChar(), -3);
	EXPECT_EQ(b.GetFloat(), 1.0f);
	EXPECT_EQ(b.GetDouble(), 0.25);
	EXPECT_EQ(b.GetUInt64(), 12345678901234ULL);
	EXPECT_TRUE(b.IsValid());
	// Nothing is left to parse, so the value is 0, and only the error bit tells it from a real
	// zero.
	EXPECT_EQ(b.GetInt(), 0);
	EXPECT_EQ(b.ErrorBits(), Buf::kGetError);
}

TEST(UtlByteBuffer, BinaryByteOrderFollowsTheFlags)
{
	struct Case
	{
		int flags;
		std::vector<unsigned char> expected;
	};
	// No flag means little-endian, which also wins when both flags are set.
	const Case kCases[] = {
		{0, {4, 3, 2, 1}},
		{Buf::kLittleEndian, {4, 3, 2, 1}},
		{Buf::kBigEndian, {1, 2, 3, 4}},
		{Buf::kBigEndian | Buf::kLittleEndian, {4, 3, 2, 1}},
	};
	for (const Case& c : kCases)
	{
		Buf b(0, 0, c.flags);
		b.PutInt(0x01020304);
		EXPECT_EQ(Bytes(b), c.expected) << c.flags;
		EXPECT_EQ(b.GetInt(), 0x01020304) << c.flags;
	}
}

TEST(UtlByteBuffer, BinaryRoundTripOfEveryType)
{
	for (int flags : {0, static_cast<int>(Buf::kBigEndian)})
	{
		Buf b(0, 0, flags);
		b.PutSignedChar(-100);
		b.PutUnsignedChar(200);
		b.PutShort(-30000);
		b.PutUnsignedShort(60000);
		b.PutInt(-2000000000);
		b.PutUnsignedInt(4000000000u);
		b.PutInt64(-9000000000000000000LL);
		b.PutUInt64(18000000000000000000ULL);
		b.PutFloat(-1.5f);
		b.PutDouble(3.25e100);
		b.PutString("abc");
		// A null string is written as an empty one, a lone terminator: the final 1 in the sum
		// below.
		b.PutString(nullptr);
		EXPECT_EQ(b.TellPut(), 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 4 + 1);

		EXPECT_EQ(b.GetSignedChar(), -100);
		EXPECT_EQ(b.GetUnsignedChar(), 200);
		EXPECT_EQ(b.GetShort(), -30000);
		EXPECT_EQ(b.GetUnsignedShort(), 60000);
		EXPECT_EQ(b.GetInt(), -2000000000);
		EXPECT_EQ(b.GetUnsignedInt(), 4000000000u);
		EXPECT_EQ(b.GetInt64(), -9000000000000000000LL);
		EXPECT_EQ(b.GetUInt64(), 18000000000000000000ULL);
		EXPECT_EQ(b.GetFloat(), -1.5f);
		EXPECT_EQ(b.GetDouble(), 3.25e100);
		char text[8];
		EXPECT_TRUE(b.GetString(text, sizeof(text)));
		EXPECT_STREQ(text, "abc");
		EXPECT_TRUE(b.GetString(text, sizeof(text)));
		EXPECT_STREQ(text, "");
		EXPECT_TRUE(b.IsValid()) << flags;
	}
}

TEST(UtlByteBuffer, ShortReadFailsAndStaysFailed)
{
	const unsigned char data[3] = {1, 2, 3};
	Buf b(static_cast<const void*>(data), 3, 0);
	// Four bytes are asked of three. Nothing is consumed, and the error makes the smaller reads
	// below return 0 although they would fit.
	EXPECT_EQ(b.GetInt(), 0);
	EXPECT_EQ(b.ErrorBits(), Buf::kGetError);
	EXPECT_EQ(b.GetUnsignedChar(), 0);
	EXPECT_EQ(b.GetShort(), 0);
	EXPECT_EQ(b.TellGet(), 0);
	// A valid position clears the error.
	b.SetReadPos(1);
	EXPECT_TRUE(b.IsValid());
	EXPECT_EQ(b.GetShort(), 0x0302);
	b.SetReadPos(4);
	EXPECT_EQ(b.ErrorBits(), Buf::kGetError);
	// From the tail the offset counts backwards: 3 - 1 = 2, the last byte.
	b.SetReadPos(1, Buf::kSeekTail);
	EXPECT_TRUE(b.IsValid());
	EXPECT_EQ(b.GetUnsignedChar(), 3);
}

TEST(UtlByteBuffer, ReadOnlyBufferRejectsEveryWrite)
{
	char data[8] = "abcdefg";
	// The const pointer selects the read-only constructor, which counts the 7 bytes as already
	// written.
	Buf b(static_cast<const void*>(data), 7, Buf::kText);
	EXPECT_TRUE(b.IsReadOnly());
	EXPECT_EQ(b.TellPut(), 7);
	b.PutChar('x');
	EXPECT_EQ(b.ErrorBits(), Buf::kPutError);
	b.PutInt(5);
	b.PutString("more");
	b.Put("zz", 2);
	EXPECT_STREQ(data, "abcdefg");
	EXPECT_EQ(b.TellPut(), 7);
	EXPECT_FALSE(b.CanWrite(0));
}

TEST(UtlByteBuffer, OwnedTextStaysTerminatedAsItGrows)
{
	Buf b(0, 0, Buf::kText);
	std::string expected;
	for (int i = 0; i < 600; ++i)
	{
		b.PutChar(static_cast<char>('a' + i % 26));
		expected += static_cast<char>('a' + i % 26);
		ASSERT_EQ(std::strlen(reinterpret_cast<const char*>(b.Base())), expected.size()) << i;
	}
	b.PutString(" and more");
	b.Printf(" %d", 42);
	EXPECT_STREQ(reinterpret_cast<const char*>(b.Base()), (expected + " and more 42").c_str());
	// A shorter rewrite keeps the data after it.
	b.SetWritePos(0);
	// No terminator is written in the middle of the data, or the 'c' would be lost. The end stays
	// at 600 + 9 + 3 = 612.
	b.PutString("ZZ");
	EXPECT_EQ(Contents(b).substr(0, 4), "ZZcd");
	EXPECT_EQ(b.TellMaxPut(), static_cast<int>(expected.size()) + 12);
}

TEST(UtlByteBuffer, ExternalMemoryGrowsOnlyWhenAllowed)
{
	unsigned char fixed[4] = {};
	Buf b(static_cast<void*>(fixed), 4, 0);
	b.PutShort(0x0102);
	b.PutShort(0x0304);
	EXPECT_TRUE(b.IsValid());
	b.PutChar('x');
	EXPECT_EQ(b.ErrorBits(), Buf::kPutError);
	EXPECT_EQ(b.TellPut(), 4);
	EXPECT_EQ(fixed[0], 2);
	EXPECT_FALSE(b.EnsureCapacity(100));

	unsigned char growable[4] = {};
	Buf g(static_cast<void*>(growable), 4, Buf::kAllowGrowExternal);
	g.PutInt(0x11223344);
	// The second int does not fit, so the buffer moves to memory of its own and the caller's array
	// is no longer the one in use.
	g.PutInt(0x55667788);
	EXPECT_TRUE(g.IsValid());
	EXPECT_FALSE(g.IsExternal());
	EXPECT_EQ(growable[0], 0x44);
	EXPECT_EQ(g.Base()[4], 0x88);
	EXPECT_EQ(g.GetInt(), 0x11223344);
	EXPECT_EQ(g.GetInt(), 0x55667788);

	// Text over exact external memory: no room for the terminator is not an error.
	char text[3] = {'?', '?', '?'};
	Buf t(static_cast<void*>(text), 3, Buf::kText);
	t.PutString("ab");
	EXPECT_EQ(std::string(text, 3), std::string("ab\0", 3));
	// The 'c' takes the terminator's place in the last byte, so the array must now be read by
	// length.
	t.PutChar('c');
	EXPECT_TRUE(t.IsValid());
	EXPECT_EQ(std::string(text, 3), "abc");
}

TEST(UtlByteBuffer, UseExternalMemoryAdoptAndDetach)
{
	char data[16] = "12 34";
	Buf b;
	// 16 is the room and 5 the bytes already in it, so the put below continues after "12 34".
	b.UseExternalMemory(data, sizeof(data), 5, Buf::kText);
	EXPECT_EQ(b.TellPut(), 5);
	EXPECT_EQ(b.GetInt(), 12);
	b.PutString(" 56");
	EXPECT_STREQ(data, "12 34 56");

	b.AdoptMemory(data, 8, Buf::kText);
	EXPECT_TRUE(b.IsReadOnly());
	EXPECT_EQ(b.TellMaxPut(), 8);
	EXPECT_EQ(b.GetInt(), 12);
	EXPECT_EQ(b.GetInt(), 34);
	EXPECT_EQ(b.GetInt(), 56);
	// External memory is never handed out as the caller's to free.
	EXPECT_EQ(b.Detach(), nullptr);
	EXPECT_FALSE(b.IsExternal());
	EXPECT_FALSE(b.IsReadOnly());

	b.PutInt(9);
	// Owned memory passes to the caller, who must free it, and the buffer starts over empty.
	void* owned = b.Detach();
	ASSERT_NE(owned, nullptr);
	EXPECT_EQ(b.TellPut(), 0);
	EXPECT_EQ(b.Base(), nullptr);
	std::free(owned);

	CUtlStorage storage(1, 0, 3);
	std::memcpy(storage.Data(), "xyz", 3);
	EXPECT_TRUE(b.TakeOwnership(storage));
	EXPECT_EQ(Contents(b), "xyz");
	CUtlStorage ints(4, 0, 1);
	EXPECT_FALSE(b.TakeOwnership(ints));

	Buf other(0, 0, Buf::kText);
	other.PutString("other");
	b.Swap(other);
	EXPECT_EQ(Contents(b), "other");
	EXPECT_TRUE(b.IsText());
	EXPECT_EQ(Contents(other), "xyz");
}

TEST(UtlByteBuffer, NumbersAreParsedWithinTheData)
{
	ExactText e("12345");
	EXPECT_EQ(e.buffer.GetInt(), 12345);
	EXPECT_TRUE(e.buffer.IsValid());

	// No digits follow the 'e', so the value is 2.5, and looking for them must stop at the end of
	// the data.
	ExactText f("2.5e");
	EXPECT_EQ(f.buffer.GetFloat(), 2.5f);

	ExactText hex("ff x");
	EXPECT_EQ(hex.buffer.GetIntHex(), 255);
	EXPECT_EQ(hex.buffer.GetInt(), 0);
	EXPECT_EQ(hex.buffer.ErrorBits(), Buf::kGetError);
}

TEST(UtlByteBuffer, ScanfReadsEachConversion)
{
	ExactText e("  -12 word 2.5 1f 7 q=end");
	int i = 0;
	char word[16];
	float f = 0;
	unsigned x = 0, u = 0;
	char c = 0;
	char rest[3];
	// Each %s takes two arguments, the buffer and its size. The size is cast to int because sizeof
	// gives a size_t, which a variable argument list does not convert.
	EXPECT_EQ(e.buffer.Scanf(" %d %s %f %x %u %c=%s", &i, word, static_cast<int>(sizeof(word)), &f, &x, &u, &c,
							 rest, static_cast<int>(sizeof(rest))),
			  7);
	EXPECT_EQ(i, -12);
	EXPECT_STREQ(word, "word");
	EXPECT_EQ(f, 2.5f);
	EXPECT_EQ(x, 0x1Fu);
	EXPECT_EQ(u, 7u);
	EXPECT_EQ(c, 'q');
	// "%s" keeps what fits its size and moves past the whole string.
	EXPECT_STREQ(rest, "en");
	EXPECT_EQ(e.buffer.TellGet(), e.buffer.TellMaxPut());

	// The scan ends at the first mismatch, whether in the input, a literal or an unknown
	// conversion, and returns the number of values stored so far.
	ExactText stop("5,x");
	int a = 0, b = 0;
	EXPECT_EQ(stop.buffer.Scanf("%d,%d", &a, &b), 1);
	EXPECT_EQ(a, 5);
	ExactText literal("5;6");
	EXPECT_EQ(literal.buffer.Scanf("%d,%d", &a, &b), 1);
	ExactText unknown("5 6");
	EXPECT_EQ(unknown.buffer.Scanf("%d %q", &a), 1);

	// A "%s" without room stores nothing and ends the scan.
	ExactText nosize("abc 1");
	char none[1];
	EXPECT_EQ(nosize.buffer.Scanf("%s %d", none, 0, &a), 0);

	ExactText end("5");
	EXPECT_EQ(end.buffer.Scanf("%d %d", &a, &b), 1);
	EXPECT_EQ(end.buffer.ErrorBits(), Buf::kGetError);

	Buf binary;
	binary.PutInt(3);
	EXPECT_EQ(binary.Scanf("%d", &a), 0);
}

TEST(UtlByteBuffer, GetStringCutsAndSkipsTheRest)
{
	ExactText e("  alpha\tbe  gammadelta");
	char s[6];
	// Leading blanks are skipped and the terminator is counted: 5 + 1 = 6, the array size "alpha"
	// needs.
	EXPECT_EQ(e.buffer.StringLengthAhead(), 6);
	EXPECT_TRUE(e.buffer.GetString(s, sizeof(s)));
	EXPECT_STREQ(s, "alpha");
	EXPECT_TRUE(e.buffer.GetString(s, sizeof(s)));
	EXPECT_STREQ(s, "be");
	EXPECT_EQ(e.buffer.StringLengthAhead(), 11);
	EXPECT_TRUE(e.buffer.GetString(s, sizeof(s)));
	EXPECT_STREQ(s, "gamma");
	EXPECT_TRUE(e.buffer.IsValid());
	EXPECT_EQ(e.buffer.StringLengthAhead(), 0);
	EXPECT_FALSE(e.buffer.GetString(s, sizeof(s)));
	EXPECT_STREQ(s, "");
	EXPECT_EQ(e.buffer.ErrorBits(), Buf::kGetError);

	const char binary[] = "first\0second-long\0x";
	// One less than sizeof leaves out the literal's own terminator, so the final "x" ends with the
	// data.
	Buf b(static_cast<const void*>(binary), sizeof(binary) - 1, 0);
	EXPECT_EQ(b.StringLengthAhead(), 6);
	const char* p = b.GetStringPointer();
	ASSERT_NE(p, nullptr);
	EXPECT_STREQ(p, "first");
	// Five characters are kept, but the read passes the whole string and its terminator: 6 + 12 =
	// 18.
	EXPECT_TRUE(b.GetString(s, sizeof(s)));
	EXPECT_STREQ(s, "secon");
	EXPECT_EQ(b.TellGet(), 18);
	// The last string has no terminator in the data.
	EXPECT_EQ(b.GetStringPointer(), nullptr);
	// The refused pointer left no error behind. GetString can take this text because it copies it
	// and adds the terminator itself.
	EXPECT_TRUE(b.GetString(s, sizeof(s)));
	EXPECT_STREQ(s, "x");
	EXPECT_TRUE(b.IsValid());
}

TEST(UtlByteBuffer, LinesCommentsAndTokens)
{
	ExactText e("\n  first line\r\n// a comment\nsecond");
	char line[8];
	// The empty line and the blanks before the text are skipped. Seven characters fit, and the
	// rest of the line is passed too, so the comment comes next.
	EXPECT_TRUE(e.buffer.GetLine(line, sizeof(line)));
	EXPECT_STREQ(line, "first l");
	EXPECT_TRUE(e.buffer.SkipLineComment());
	EXPECT_FALSE(e.buffer.SkipLineComment());
	EXPECT_TRUE(e.buffer.GetLine(line, sizeof(line)));
	EXPECT_STREQ(line, "second");
	EXPECT_TRUE(e.buffer.IsValid());
	EXPECT_FALSE(e.buffer.GetLine(line, sizeof(line)));

	ExactText tail("// only a comment");
	EXPECT_TRUE(tail.buffer.SkipLineComment());
	EXPECT_TRUE(tail.buffer.IsValid());
	EXPECT_EQ(tail.buffer.BytesLeft(), 0);

	ExactText t("  Begin   Block { value here  } after");
	char token[32];
	// A failed match empties the token and leaves the position at 0. Matching ignores case and
	// lets one space stand for a run of blanks, so the next pattern fits "  Begin   Block {".
	EXPECT_FALSE(t.buffer.ParseToken("begin block (", "}", token, sizeof(token)));
	EXPECT_STREQ(token, "");
	EXPECT_EQ(t.buffer.TellGet(), 0);
	EXPECT_TRUE(t.buffer.ParseToken("begin block {", "}", token, sizeof(token)));
	EXPECT_STREQ(token, "value here");
	EXPECT_TRUE(t.buffer.MatchAhead(0, " after", 6));
	EXPECT_FALSE(t.buffer.ParseToken("after", "}", token, sizeof(token)));

	ExactText f("one TWO three two");
	EXPECT_TRUE(f.buffer.FindString("two"));
	// The position lands just after the match: TWO spans 4 to 6, giving 7. A failed search does
	// not move it.
	EXPECT_EQ(f.buffer.TellGet(), 7);
	EXPECT_TRUE(f.buffer.FindString("Two"));
	EXPECT_EQ(f.buffer.TellGet(), 17);
	EXPECT_FALSE(f.buffer.FindString("two"));
	EXPECT_EQ(f.buffer.TellGet(), 17);
}

TEST(UtlByteBuffer, AutomaticTabs)
{
	Buf b(0, 0, Buf::kText);
	b.SetTabLevel(2);
	// Tabs follow a newline, even one written by an earlier call, so the first 'a' and the 5 after
	// 'd' get none.
	b.PutString("a\nb\n");
	b.PutString("c");
	b.PutChar('\n');
	b.PutChar('d');
	b.PutInt(5);
	EXPECT_EQ(Contents(b), "a\n\t\tb\n\t\tc\n\t\td5");

	Buf off(0, 0, Buf::kText | Buf::kNoAutoTabs);
	off.SetTabLevel(1);
	off.PutString("a\nb");
	off.WriteIndent();
	EXPECT_EQ(Contents(off), "a\nb");
}

TEST(UtlByteBuffer, QuotedStringsRoundTripWithBothTables)
{
	EXPECT_EQ(GetQuotedStringTable()->EscapeChar(), '\\');
	EXPECT_EQ(GetNoEscapeTable()->EscapeChar(), '\x7F');

	Buf tab(0, 0, Buf::kText);
	tab.WriteQuotedString(GetQuotedStringTable(), "a\tb");
	EXPECT_EQ(Contents(tab), "\"a\\tb\"");

	// Every pair, and the no-escape table's escape byte, which it writes as it stands.
	const std::string every =
		"nl\n tab\t vt\v bs\b cr\r ff\f bel\a back\\ q? apos' quote\" del\x7F"
		" end";
	const std::string unquoted = "nl\n tab\t back\\ q? del\x7F"
								 " apos' end";
	struct Case
	{
		CUtlCharConversion* table;
		const std::string& text;
		const char* written;
	};
	const Case kCases[] = {
		{GetQuotedStringTable(), every,
		 "\"nl\\n tab\\t vt\\v bs\\b cr\\r ff\\f bel\\a back\\\\ q\\? apos\\' quote\\\" del\x7F"
		 " end\""},
		{GetNoEscapeTable(), unquoted,
		 "\"nl\n tab\t back\\ q? del\x7F"
		 " apos' end\""},
	};
	for (const Case& c : kCases)
	{
		Buf b(0, 0, Buf::kText);
		// The no-escape row writes a raw newline and expects no tab after it, so quoted text is
		// not indented.
		b.SetTabLevel(1);
		b.WriteQuotedString(c.table, c.text.c_str());
		b.PutChar(' ');
		b.WriteQuotedString(c.table, "second");
		EXPECT_EQ(Contents(b), std::string(c.written) + " \"second\"");
		// Measures without moving: the decoded length and a terminator, which is the array size
		// the read below needs.
		EXPECT_EQ(b.QuotedLengthAhead(c.table, true), static_cast<int>(c.text.size()) + 1);
		std::vector<char> out(static_cast<size_t>(b.QuotedLengthAhead(c.table, true)));
		EXPECT_TRUE(b.ReadQuotedString(c.table, out.data(), static_cast<int>(out.size())));
		EXPECT_EQ(std::string(out.data()), c.text);
		char second[4];
		EXPECT_TRUE(b.ReadQuotedString(c.table, second, sizeof(second)));
		EXPECT_STREQ(second, "sec");
		EXPECT_TRUE(b.IsValid());
	}
}

TEST(UtlByteBuffer, QuotedStringEdgeCases)
{
	const CUtlCharConversion* q = GetQuotedStringTable();
	// An unknown escape keeps its escape character; the next one is read as it stands.
	ExactText unknown("\"a\\qb\\\"\"");
	char out[16] = "garbage";
	EXPECT_TRUE(unknown.buffer.ReadQuotedString(q, out, sizeof(out)));
	EXPECT_STREQ(out, "a\\qb\"");

	// No opening delimiter: nothing read, and the text is still terminated.
	std::strcpy(out, "garbage");
	ExactText open("word");
	EXPECT_FALSE(open.buffer.ReadQuotedString(q, out, sizeof(out)));
	EXPECT_STREQ(out, "");
	EXPECT_EQ(open.buffer.TellGet(), 0);

	// No closing delimiter: what was read is kept and the read fails.
	ExactText unclosed("  \"abc\\");
	// Leading blanks are not counted: the quote, abc and the backslash make 5, plus 1 for a
	// terminator.
	EXPECT_EQ(unclosed.buffer.QuotedLengthAhead(q, false), 6);
	EXPECT_FALSE(unclosed.buffer.ReadQuotedString(q, out, sizeof(out)));
	EXPECT_STREQ(out, "abc\\");
	EXPECT_EQ(unclosed.buffer.ErrorBits(), Buf::kGetError);

	ExactText raw(" \"a\\tb\" ");
	// With false, quotes and escapes count as written, 6 + 1 = 7. With true, 'a', the tab, 'b' and
	// a terminator make 4.
	EXPECT_EQ(raw.buffer.QuotedLengthAhead(q, false), 7);
	EXPECT_EQ(raw.buffer.QuotedLengthAhead(q, true), 4);

	// Escaped characters one at a time, and binary buffers ignore the table.
	Buf b(0, 0, Buf::kText);
	b.WriteEscapedChar(q, '\n');
	b.WriteEscapedChar(q, 'x');
	EXPECT_EQ(Contents(b), "\\nx");
	EXPECT_EQ(b.ReadEscapedChar(q), '\n');
	EXPECT_EQ(b.ReadEscapedChar(q), 'x');
	Buf bin;
	bin.WriteQuotedString(q, "a\tb");
	EXPECT_EQ(Bytes(bin), (std::vector<unsigned char>{'a', '\t', 'b', 0}));
	EXPECT_TRUE(bin.ReadQuotedString(q, out, sizeof(out)));
	EXPECT_STREQ(out, "a\tb");

	// length goes in as the characters available and comes out as those used; 0 means no escape
	// was recognized.
	int length = 3;
	EXPECT_EQ(GetNoEscapeTable()->DecodeEscape("abc", &length), '\0');
	EXPECT_EQ(length, 0);
	length = 1;
	EXPECT_EQ(q->DecodeEscape("n", &length), '\n');
	EXPECT_EQ(length, 1);
	length = 1;
	EXPECT_EQ(q->DecodeEscape("z", &length), '\0');
	EXPECT_EQ(length, 0);
}

TEST(UtlByteBuffer, ConvertsLineEndsBothWays)
{
	Buf lf(0, 0, Buf::kText);
	lf.PutString("a\nbc\n\nd");
	lf.SetReadPos(3);  // 'c'
	Buf crlf(0, 0, Buf::kText | Buf::kCrLf);
	ASSERT_TRUE(lf.ConvertLineEnds(crlf));
	EXPECT_EQ(Contents(crlf), "a\r\nbc\r\n\r\nd");
	// The read position follows its character: one '\r' was added before the 'c', so 3 becomes 4.
	EXPECT_EQ(crlf.TellGet(), 4);
	EXPECT_EQ(crlf.TellPut(), crlf.TellMaxPut());
	EXPECT_EQ(crlf.GetChar(), 'c');

	crlf.SetReadPos(7);  // the second '\r\n' pair's '\r'
	Buf back(0, 0, Buf::kText);
	ASSERT_TRUE(crlf.ConvertLineEnds(back));
	EXPECT_EQ(Contents(back), "a\nbc\n\nd");
	// Two '\r' lay before position 7, so it becomes 5.
	EXPECT_EQ(back.TellGet(), 5);

	Buf same(0, 0, Buf::kText);
	// Conversion is refused when both buffers use the same line ends or the target is binary.
	EXPECT_FALSE(lf.ConvertLineEnds(same));
	Buf binary;
	EXPECT_FALSE(lf.ConvertLineEnds(binary));
}

TEST(UtlByteBuffer, CanReadAtClampsAndWritePosFillsGaps)
{
	Buf b;
	b.Put("abcdef", 6);
	int n = 10;
	// n is both request and answer: 10 bytes are asked for at offset 2 of 6, and 4 remain. Asking
	// for too much sets no error bit.
	EXPECT_TRUE(b.CanReadAt(2, &n));
	EXPECT_EQ(n, 4);
	n = 1;
	EXPECT_FALSE(b.CanReadAt(6, &n));
	EXPECT_EQ(n, 0);
	EXPECT_TRUE(b.CanReadAhead(5, 1));
	EXPECT_FALSE(b.CanReadAhead(5, 2));
	EXPECT_TRUE(b.IsValid());
	char out[8] = {};
	EXPECT_EQ(b.ReadUpTo(out, 8), 6);
	EXPECT_STREQ(out, "abcdef");

	// Moving past the end extends the data with zeros. From the tail the offset then counts back:
	// 9 - 2 = 7.
	b.SetWritePos(9);
	EXPECT_EQ(b.TellMaxPut(), 9);
	EXPECT_EQ(Bytes(b), (std::vector<unsigned char>{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 0}));
	b.SetWritePos(2, Buf::kSeekTail);
	EXPECT_EQ(b.TellPut(), 7);
	b.SetWritePos(-3, Buf::kSeekCurrent);
	EXPECT_EQ(b.TellPut(), 4);
}

namespace
{
// A buffer that grows 4 bytes at a time, whose own put overflow stops it at 8.
class CappedBuffer : public CUtlByteBuffer
{
public:
	// The cast is needed because the handler belongs to this class while the base takes a pointer
	// to a member of its own.
	CappedBuffer() : CUtlByteBuffer(4, 0, 0) { SetGrowthHandlers(nullptr, static_cast<OverflowFunc>(&CappedBuffer::GrowToEight)); }
	// Tests the size the put would reach before growing: at 8 bytes, one more makes 9, and the
	// refusal turns into a put error.
	bool GrowToEight(int bytes) { return TellPut() + bytes <= 8 && GrowForWrite(bytes); }
};
}  // namespace

TEST(UtlByteBuffer, PutOverflowHandlerDecidesOnGrowth)
{
	CappedBuffer b;
	b.PutInt(1);
	b.PutInt(2);
	EXPECT_TRUE(b.IsValid());
	b.PutChar('x');
	EXPECT_EQ(b.ErrorBits(), Buf::kPutError);
	EXPECT_EQ(b.TellPut(), 8);

	CappedBuffer restored;
	// Null handlers bring back the default growth, so the 8-byte limit no longer applies.
	restored.SetGrowthHandlers(nullptr, nullptr);
	for (int i = 0; i < 4; ++i)
		restored.PutInt(i);
	EXPECT_TRUE(restored.IsValid());
	EXPECT_EQ(restored.TellPut(), 16);
}

TEST(UtlByteBuffer, BitSetWordsRoundTrip)
{
	for (int flags : {0, static_cast<int>(Buf::kText)})
	{
		CUtlBitSet bits;
		// 70 bits take three 32-bit words, 12 bytes in binary. The chosen bits lie on word edges
		// and at the last position, where a wrong shift or a skipped partial word would show.
		ASSERT_TRUE(bits.Resize(70));
		for (int b : {0, 31, 32, 63, 69})
			bits.Set(b);
		Buf buffer(0, 0, flags);
		EXPECT_TRUE(Utl_WriteBitSet(buffer, bits));
		if (flags == 0)
		{
			EXPECT_EQ(buffer.TellPut(), 12);
		}

		CUtlBitSet read;
		ASSERT_TRUE(read.Resize(70));
		EXPECT_TRUE(Utl_ReadBitSet(buffer, read));
		for (int b = 0; b < 70; ++b)
			EXPECT_EQ(read.Test(b), bits.Test(b)) << b << " flags " << flags;
		EXPECT_FALSE(Utl_ReadBitSet(buffer, read));
	}
}
