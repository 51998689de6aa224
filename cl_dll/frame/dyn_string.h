// Heap string that owns exactly one malloc'd block; null is the empty text.
// Every change builds the new text in a fresh block of its exact size before
// the old one is freed, so arguments may point into the string's own text.
#pragma once

#include <cstdarg>

class CUtlDynString
{
public:
	explicit CUtlDynString(int capacity = 0);
	~CUtlDynString() { Free(); }
	CUtlDynString(const CUtlDynString&) = delete;
	CUtlDynString& operator=(const CUtlDynString&) = delete;

	// The text, "" when empty; valid until the next change.
	const char* Get() const { return m_Text ? m_Text : ""; }
	const char* Data() const { return m_Text; }
	int Length() const;
	bool IsEmpty() const { return !m_Text || !*m_Text; }

	// The setters and appenders leave the text unchanged when the heap refuses.
	void Set(const char* text);
	void SetN(const char* bytes, int n);
	void AppendString(const char* text);
	void Append(const char* text, int n);
	void AppendHex(const void* bytes, int n, bool lowerCase);
	// On failure the text becomes "!Out Of Memory!" and 15 is returned.
	int Format(const char* format, ...)
#if defined(__GNUC__)
		__attribute__((format(printf, 2, 3)))
#endif
		;
	// Returns the appended length; on failure appends "!Out Of Memory!" and returns 15.
	int AppendFormat(const char* format, ...)
#if defined(__GNUC__)
		__attribute__((format(printf, 2, 3)))
#endif
		;
	void Free();
	int Wipe();
	void Swap(CUtlDynString& other);

	int TrimRight();
	int Trim();
	int RemoveWhitespace();
	int IndexOf(const char* pattern) const;
	bool StartsWith(const char* prefix) const;
	bool StartsWithNoCase(const char* prefix) const;
	bool EndsWith(const char* suffix) const;
	bool EndsWithNoCase(const char* suffix) const;
	int Replace(const char* pattern, const char* replacement);
	int ReplaceNoCase(const char* pattern, const char* replacement);
	// Returns false when the walk stopped at an invalid sequence, or for a null text.
	bool TruncateUtf8(int maxChars, int maxBytes);

private:
	// Replaces the text with a + b (lengths in bytes); false when the heap refuses.
	bool Assign(const char* a, int aLength, const char* b, int bLength);
	int ReplaceAll(const char* pattern, const char* replacement, bool ignoreCase);

	char* m_Text;
};
