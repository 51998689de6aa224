// CUtlDynString: every change goes through Assign, which copies into a new
// exact-size block before freeing the old text.
#include "dyn_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "str_util.h"
#include "utl_storage.h"

namespace
{
// Implements a heap string whose only state is one terminated malloc block, with null standing for
// empty. Most setters and appenders work out byte lengths and hand them to Assign, while Format
// and ReplaceAll build their own block and swap it in once it is complete. Trimming, wiping and
// UTF-8 truncation edit the current block in place. Length is recounted from the terminator on
// each call, so in-place edits have no stored length to update.
const char kOutOfMemory[] = "!Out Of Memory!";
constexpr int kOutOfMemoryLength = 15;
constexpr int kFormatStackSize = 4096;

// The sequence length a UTF-8 lead byte announces, 0 for a byte that cannot lead.
int Utf8LeadLength(unsigned char c)
{
	// The ranges are tested in ascending order, so each test only needs an upper bound: 0xC3
	// passes the first two and gives 2, 0xE2 gives 3. Continuation bytes 0x80 to 0xBF give 0, as
	// do 0xFE and 0xFF.
	if (c < 0x80)
		return 1;
	if (c < 0xC0)
		return 0;
	if (c < 0xE0)
		return 2;
	if (c < 0xF0)
		return 3;
	if (c < 0xF8)
		return 4;
	if (c < 0xFC)
		return 5;
	if (c < 0xFE)
		return 6;
	return 0;
}

int TextLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
} // namespace

CUtlDynString::CUtlDynString(int capacity) : m_Text(nullptr)
{
	// Capacity counts the terminator, so 1 holds only the empty text. A capacity out of range or a
	// refused allocation leaves the string null. The reservation does not outlast the first
	// Assign, which swaps in a block of its own.
	if (capacity > 0 && capacity <= kUtlMaxBytes)
	{
		m_Text = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
		if (m_Text)
			m_Text[0] = '\0';
	}
}

int CUtlDynString::Length() const { return TextLength(m_Text); }

// Lengths must not be negative, and a pointer may be null only when its length is 0. Any false
// return comes before m_Text is touched, so the old text survives a failure.
bool CUtlDynString::Assign(const char* a, int aLength, const char* b, int bLength)
{
	// Summed in 64 bits because two int lengths could overflow before the limit check.
	const int64_t total = static_cast<int64_t>(aLength) + bLength;
	if (total > kUtlMaxBytes)
		return false;
	char* block = nullptr;
	// A total of 0 allocates nothing, so a successful empty assignment ends with m_Text null.
	if (total > 0)
	{
		block = static_cast<char*>(std::malloc(static_cast<size_t>(total) + 1));
		if (!block)
			return false;
		if (aLength > 0)
			std::memcpy(block, a, static_cast<size_t>(aLength));
		if (bLength > 0)
			std::memcpy(block + aLength, b, static_cast<size_t>(bLength));
		block[total] = '\0';
	}
	std::free(m_Text);
	m_Text = block;
	return true;
}

void CUtlDynString::Set(const char* text)
{
	if (text != m_Text)
		Assign(text, TextLength(text), nullptr, 0);
}

void CUtlDynString::SetN(const char* bytes, int n)
{
	// Copies n bytes without looking for a terminator; a zero byte inside them ends the text early
	// for Length. Null bytes or n of 0 or less clear the string.
	Assign(bytes, bytes && n > 0 ? n : 0, nullptr, 0);
}

void CUtlDynString::AppendString(const char* text)
{
	if (text && *text)
		Assign(m_Text, Length(), text, TextLength(text));
}

void CUtlDynString::Append(const char* text, int n)
{
	// An empty string is replaced even by nothing, which leaves it null.
	if (!IsEmpty() && (!text || n <= 0 || !*text))
		return;
	// Never past the text's terminator, whatever n says.
	int length = 0;
	while (text && length < n && text[length])
		++length;
	Assign(m_Text, Length(), text, length);
}

void CUtlDynString::AppendHex(const void* bytes, int n, bool lowerCase)
{
	if (!bytes || n <= 0 || n > kUtlMaxBytes / 2)
		return;
	const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
	// Two digits per byte and no terminator, since Assign takes an explicit length. Byte 0x3F
	// becomes "3F", high nibble first.
	char* hex = static_cast<char*>(std::malloc(static_cast<size_t>(n) * 2));
	if (!hex)
		return;
	const unsigned char* p = static_cast<const unsigned char*>(bytes);
	for (int i = 0; i < n; ++i)
	{
		hex[i * 2] = digits[p[i] >> 4];
		hex[i * 2 + 1] = digits[p[i] & 15];
	}
	Assign(m_Text, Length(), hex, n * 2);
	std::free(hex);
}

int CUtlDynString::Format(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list measure;
	// vsnprintf consumes its va_list, so the measuring pass runs on a copy and args stays fresh
	// for the real one.
	va_copy(measure, args);
	const int n = format ? std::vsnprintf(nullptr, 0, format, measure) : -1;
	va_end(measure);
	char* block = n >= 0 && n <= kUtlMaxBytes ? static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1)) : nullptr;
	if (block && std::vsnprintf(block, static_cast<size_t>(n) + 1, format, args) == n)
	{
		va_end(args);
		// The old text is freed only after formatting, so an argument may point into this string.
		std::free(m_Text);
		m_Text = block;
		return n;
	}
	va_end(args);
	std::free(block);
	if (!Assign(kOutOfMemory, kOutOfMemoryLength, nullptr, 0))
		Free();
	return kOutOfMemoryLength;
}

int CUtlDynString::AppendFormat(const char* format, ...)
{
	char stackText[kFormatStackSize];
	char* text = stackText;
	va_list args;
	va_start(args, format);
	va_list again;
	va_copy(again, args);
	int n = format ? std::vsnprintf(stackText, sizeof stackText, format, args) : -1;
	va_end(args);
	// vsnprintf returns the full length without the terminator, so 4095 still fits the stack
	// buffer and 4096 was cut short and is formatted again on the heap.
	if (n >= kFormatStackSize)
	{
		text = n <= kUtlMaxBytes ? static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1)) : nullptr;
		if (!text || std::vsnprintf(text, static_cast<size_t>(n) + 1, format, again) != n)
			n = -1;
	}
	va_end(again);
	const bool ok = n >= 0 && Assign(m_Text, Length(), text, n);
	if (text != stackText)
		std::free(text);
	if (ok)
		return n;
	Assign(m_Text, Length(), kOutOfMemory, kOutOfMemoryLength);
	return kOutOfMemoryLength;
}

void CUtlDynString::Free()
{
	std::free(m_Text);
	m_Text = nullptr;
}

int CUtlDynString::Wipe()
{
	// Zeroes the text up to its terminator but keeps the block, so Data() stays non-null while
	// IsEmpty() turns true.
	if (m_Text)
		std::memset(m_Text, 0, std::strlen(m_Text));
	return 0;
}

void CUtlDynString::Swap(CUtlDynString& other)
{
	char* t = m_Text;
	m_Text = other.m_Text;
	other.m_Text = t;
}

int CUtlDynString::TrimRight()
{
	if (!m_Text)
		return 0;
	Str_TrimRight(m_Text);
	return Length();
}

int CUtlDynString::Trim() { return m_Text ? Str_Trim(m_Text) : 0; }
int CUtlDynString::RemoveWhitespace() { return Str_RemoveWhitespace(m_Text); }
int CUtlDynString::IndexOf(const char* pattern) const { return Str_IndexOf(Get(), pattern ? pattern : ""); }
bool CUtlDynString::StartsWith(const char* prefix) const { return Str_StartsWith(m_Text, prefix, false); }
bool CUtlDynString::StartsWithNoCase(const char* prefix) const { return Str_StartsWith(m_Text, prefix, true); }
bool CUtlDynString::EndsWith(const char* suffix) const { return Str_EndsWith(m_Text, suffix, false); }
bool CUtlDynString::EndsWithNoCase(const char* suffix) const { return Str_EndsWith(m_Text, suffix, true); }
int CUtlDynString::Replace(const char* pattern, const char* replacement) { return ReplaceAll(pattern, replacement, false); }

int CUtlDynString::ReplaceNoCase(const char* pattern, const char* replacement)
{
	return ReplaceAll(pattern, replacement, true);
}

// Counts the matches first to size the new block exactly, then copies in a second pass. A return
// of 0 means the text is unchanged, whether nothing matched, the result was too long or the heap
// refused.
int CUtlDynString::ReplaceAll(const char* pattern, const char* replacement, bool ignoreCase)
{
	if (!m_Text || !pattern || !*pattern)
		return 0;
	auto find = [ignoreCase, pattern](const char* from) {
		return ignoreCase ? Str_FindNoCase(from, pattern) : std::strstr(from, pattern);
	};
	const int64_t patternLength = static_cast<int64_t>(std::strlen(pattern));
	const int64_t replacementLength = TextLength(replacement);
	int count = 0;
	// Resuming after the whole match keeps matches from overlapping: "aa" is found once in "aaa".
	// The copy loop below must step the same way, or the block size would be wrong.
	for (const char* p = find(m_Text); p; p = find(p + patternLength))
		++count;
	if (count == 0)
		return 0;
	// Replacing "-" with "--" in "a-b-c" gives 5 + 2 * (2 - 1) = 7.
	const int64_t total = Length() + count * (replacementLength - patternLength);
	if (total > kUtlMaxBytes)
		return 0;
	char* block = static_cast<char*>(std::malloc(static_cast<size_t>(total) + 1));
	if (!block)
		return 0;
	char* out = block;
	const char* rest = m_Text;
	for (const char* p = find(rest); p; p = find(rest))
	{
		std::memcpy(out, rest, static_cast<size_t>(p - rest));
		out += p - rest;
		if (replacementLength > 0)
			std::memcpy(out, replacement, static_cast<size_t>(replacementLength));
		out += replacementLength;
		rest = p + patternLength;
	}
	// Copies the tail after the last match together with the terminator.
	std::strcpy(out, rest);
	std::free(m_Text);
	m_Text = block;
	return count;
}

// Cuts the text in place at a character boundary. Reaching either limit still returns true, and a
// limit of 0 or less empties the text.
bool CUtlDynString::TruncateUtf8(int maxChars, int maxBytes)
{
	if (!m_Text)
		return false;
	int offset = 0;
	bool valid = true;
	for (int taken = 0; taken < maxChars && offset < maxBytes && m_Text[offset]; ++taken)
	{
		const int length = Utf8LeadLength(static_cast<unsigned char>(m_Text[offset]));
		// Checked before the byte limit, so a broken sequence that also crosses the limit returns
		// false. The text before it is kept.
		if (length == 0 || !Utf8_IsContinuationRun(offset + 1, length - 1, m_Text))
		{
			valid = false;
			break;
		}
		// A character that would end past the byte limit is not taken.
		if (offset + length > maxBytes)
			break;
		offset += length;
	}
	// With "aéb" and maxBytes 2, the two-byte é would end at 3, so the cut falls at offset 1 and
	// leaves "a".
	m_Text[offset] = '\0';
	return valid;
}
