// Escape tables for delimited text in the byte buffer: an escape character, a
// delimiter and per character the replacement written after the escape. The
// module's two tables are globals built at load (module_globals.h) and live
// until unload; the buffer only borrows them.
#pragma once

struct UtlConversionPair
{
	char character;
	const char* replacement;  // written after the escape character
};

class CUtlCharConversion
{
public:
	// The pairs' texts must outlive the table (string literals in practice).
	CUtlCharConversion(char escape, const char* delimiter, int pairCount, const UtlConversionPair* pairs);

	// Decodes the bytes after an escape character. *length holds how many bytes
	// may be read and receives how many the escape used; 0 means the bytes hold
	// no escape, and the escape character then stands for itself.
	virtual char DecodeEscape(const char* text, int* length) const;

	char EscapeChar() const { return static_cast<char>(m_EscapeChar); }
	const char* Delimiter() const { return m_Delimiter; }
	int DelimiterLength() const { return m_DelimiterLength; }
	int PairCount() const { return m_PairCount; }
	int MaxReplacementLength() const { return m_MaxReplacementLength; }
	// The replacement of c and its length; length 0 when c is written as it stands.
	const char* Replacement(char c) const { return m_Replacements[static_cast<unsigned char>(c)].text; }
	int ReplacementLength(char c) const { return m_Replacements[static_cast<unsigned char>(c)].length; }

protected:
	// Never deleted through the base: the tables are globals.
	~CUtlCharConversion() = default;

	struct ReplacementText
	{
		const char* text;
		int length;
	};

	int m_EscapeChar;
	const char* m_Delimiter;
	int m_DelimiterLength;
	int m_PairCount;
	unsigned char m_PairChars[256];  // the characters that have pairs, in table order
	int m_MaxReplacementLength;
	ReplacementText m_Replacements[256];
};

// C-style escapes; replacements are one character, decoded through a reverse table.
class CUtlCStringConversion : public CUtlCharConversion
{
public:
	CUtlCStringConversion(char escape, const char* delimiter, int pairCount, const UtlConversionPair* pairs);
	char DecodeEscape(const char* text, int* length) const override;

private:
	unsigned char m_Reverse[256];  // first replacement character -> the character; 0 = none
};

// Delimits without escaping anything.
class CUtlNoEscConversion : public CUtlCharConversion
{
public:
	using CUtlCharConversion::CUtlCharConversion;
	char DecodeEscape(const char* text, int* length) const override;
};

// Backslash escapes inside double quotes.
CUtlCharConversion* GetQuotedStringTable();
// Double quotes, nothing escaped.
CUtlCharConversion* GetNoEscapeTable();
