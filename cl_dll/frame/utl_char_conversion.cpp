// The escape tables and the two the module builds at load, ranked after the
// voice status objects (module_globals.h).
#include "utl_char_conversion.h"

#include <cstring>

#include "module_globals.h"

namespace
{
// Each text is a single character and no two are alike, which the reverse lookup of
// CUtlCStringConversion relies on: a second pair with the same text would take over its slot.
const UtlConversionPair kQuotedStringPairs[] = {
	{'\n', "n"}, {'\t', "t"}, {'\v', "v"}, {'\b', "b"}, {'\r', "r"}, {'\f', "f"},
	{'\a', "a"}, {'\\', "\\"}, {'?', "?"}, {'\'', "'"}, {'"', "\""},
};

// The empty text has length 0, so 0x7F itself is written as it stands.
const UtlConversionPair kNoEscapePairs[] = {
	{'\x7F', ""},
};
}  // namespace

CUtlCStringConversion g_QuotedStringConversion CL_INIT_ORDER(kInitOrderCStringConversion)(
	'\\', "\"", sizeof(kQuotedStringPairs) / sizeof(kQuotedStringPairs[0]), kQuotedStringPairs);
CUtlNoEscConversion g_NoEscConversion CL_INIT_ORDER(kInitOrderNoEscConversion)(
	'\x7F', "\"", sizeof(kNoEscapePairs) / sizeof(kNoEscapePairs[0]), kNoEscapePairs);

// Keeps the pointers to the delimiter and the texts, but reads the pairs array only here.
// m_DelimiterLength is measured from m_Delimiter, so that member must stay declared first.
CUtlCharConversion::CUtlCharConversion(char escape, const char* delimiter, int pairCount,
									   const UtlConversionPair* pairs)
	: m_EscapeChar(static_cast<unsigned char>(escape)), m_Delimiter(delimiter ? delimiter : ""),
	  m_DelimiterLength(static_cast<int>(std::strlen(m_Delimiter))), m_PairCount(0), m_PairChars(),
	  m_MaxReplacementLength(0), m_Replacements()
{
	for (ReplacementText& r : m_Replacements)
		r = {"", 0};
	for (int i = 0; i < pairCount && i < 256; ++i)
	{
		const unsigned char c = static_cast<unsigned char>(pairs[i].character);
		const char* text = pairs[i].replacement ? pairs[i].replacement : "";
		const int length = static_cast<int>(std::strlen(text));
		m_PairChars[m_PairCount++] = c;
		// A character listed twice ends up with its last text.
		m_Replacements[c] = {text, length};
		if (length > m_MaxReplacementLength)
			m_MaxReplacementLength = length;
	}
}

// Tries the replacements in table order and takes the first match, so a longer text that begins
// with a shorter one must come before it.
char CUtlCharConversion::DecodeEscape(const char* text, int* length) const
{
	const int available = *length;
	for (int i = 0; i < m_PairCount; ++i)
	{
		const ReplacementText& r = m_Replacements[m_PairChars[i]];
		if (r.length <= available && std::memcmp(text, r.text, static_cast<size_t>(r.length)) == 0)
		{
			*length = r.length;
			return static_cast<char>(m_PairChars[i]);
		}
	}
	*length = 0;
	return '\0';
}

CUtlCStringConversion::CUtlCStringConversion(char escape, const char* delimiter, int pairCount,
											 const UtlConversionPair* pairs)
	: CUtlCharConversion(escape, delimiter, pairCount, pairs), m_Reverse()
{
	for (int i = 0; i < m_PairCount; ++i)
	{
		const ReplacementText& r = m_Replacements[m_PairChars[i]];
		// Without this test an empty text would fill slot 0, and a zero byte after the escape
		// would decode to its character.
		if (r.length > 0)
			m_Reverse[static_cast<unsigned char>(r.text[0])] = m_PairChars[i];
	}
}

// One lookup instead of a scan: for "nab" with *length 3 it returns a newline and sets *length to
// 1; for "q" it returns 0 and sets 0.
char CUtlCStringConversion::DecodeEscape(const char* text, int* length) const
{
	const unsigned char c = *length > 0 ? m_Reverse[static_cast<unsigned char>(text[0])] : 0;
	*length = c != 0 ? 1 : 0;
	return static_cast<char>(c);
}

char CUtlNoEscConversion::DecodeEscape(const char* text, int* length) const
{
	*length = 0;
	return '\0';
}

CUtlCharConversion* GetQuotedStringTable() { return &g_QuotedStringConversion; }

CUtlCharConversion* GetNoEscapeTable() { return &g_NoEscConversion; }
