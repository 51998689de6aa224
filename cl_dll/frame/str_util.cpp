// String helpers. The character classes are fixed ASCII ones so that both
// builds, whatever the locale, classify and fold bytes alike.
#include "str_util.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Folds plain ints and leaves everything outside 'a'..'z' alone, including the negative values
// CompareBytes passes for bytes from 0x80 up, where toupper would be undefined.
int FoldUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
int FoldLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Needs no terminator within max: a result equal to max means none was seen there. A max of zero
// or less gives 0 without reading.
int BoundedLength(const char* text, int max)
{
	int n = 0;
	while (n < max && text[n])
		++n;
	return n;
}

bool MatchesNoCase(const char* text, const char* pattern, int length)
{
	for (int i = 0; i < length; ++i)
	{
		if (FoldLower(static_cast<unsigned char>(text[i])) != FoldLower(static_cast<unsigned char>(pattern[i])))
			return false;
	}
	return true;
}

// Negative, zero or positive like strcmp, over at most n bytes. Bytes are signed, so 0xE9 counts
// as -23 and sorts before 'A' (65). Upper-case folding also decides the order around '_' (95): it
// sorts after 'a', which folds to 65.
int CompareBytes(const char* a, const char* b, int n, bool foldCase)
{
	if (a == b)
		return 0;
	if (!a)
		return -1;
	if (!b)
		return 1;
	for (int i = 0; i < n; ++i)
	{
		int ca = static_cast<signed char>(a[i]);
		int cb = static_cast<signed char>(b[i]);
		if (foldCase)
		{
			ca = FoldUpper(ca);
			cb = FoldUpper(cb);
		}
		if (ca != cb)
			return ca < cb ? -1 : 1;
		// Both texts end here. Without this stop, the huge n from Str_CompareNoCase would carry
		// the loop past their terminators.
		if (ca == 0)
			return 0;
	}
	return 0;
}
} // namespace

bool Str_IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// With size 4, "hello" is stored as "hel" and 5 is returned. The copy uses memcpy, so text must
// not overlap buffer.
int Str_CopyBounded(char* buffer, const char* text, int size)
{
	const int length = text ? static_cast<int>(std::strlen(text)) : 0;
	if (buffer && size > 0)
	{
		const int n = length < size - 1 ? length : size - 1;
		if (n > 0)
			std::memcpy(buffer, text, static_cast<size_t>(n));
		buffer[n] = '\0';
	}
	return length;
}

int Str_AppendBounded(char* buffer, const char* text, int size)
{
	const int length = text ? static_cast<int>(std::strlen(text)) : 0;
	if (!buffer || size <= 0)
		return size + length;
	// With "abc" in a buffer of size 6, used is 3; appending "defg" stores "abcde" and returns 7,
	// and 7 >= 6 tells the caller of the cut.
	const int used = BoundedLength(buffer, size);
	if (used == size)
		return size + length;
	Str_CopyBounded(buffer + used, text, size - used);
	return used + length;
}

void Str_CopyN(char* buffer, const char* text, int n)
{
	if (!buffer || n <= 0)
		return;
	// Looks at no more than n - 1 characters, so text may lack a terminator beyond them. Unlike
	// strncpy, the rest of the buffer is not zero-filled.
	const int length = text ? BoundedLength(text, n - 1) : 0;
	if (length > 0)
		std::memcpy(buffer, text, static_cast<size_t>(length));
	buffer[length] = '\0';
}

char* Str_AppendN(char* buffer, const char* text, int bufferSize, int maxChars)
{
	if (!buffer || bufferSize <= 0 || !text)
		return buffer;
	const int used = BoundedLength(buffer, bufferSize);
	if (used == bufferSize)
		return buffer;
	// One byte is kept for the terminator: bufferSize 8 with 5 used leaves room for 2. A negative
	// maxChars sets no further limit.
	int room = bufferSize - used - 1;
	if (maxChars >= 0 && maxChars < room)
		room = maxChars;
	const int n = BoundedLength(text, room);
	std::memcpy(buffer + used, text, static_cast<size_t>(n));
	buffer[used + n] = '\0';
	return buffer;
}

char* Str_DuplicateN(const char* text, int n)
{
	if (!text)
		return nullptr;
	const size_t length = n < 0 ? std::strlen(text) : static_cast<size_t>(BoundedLength(text, n));
	// An over-long text is refused with null, not cut.
	if (length > static_cast<size_t>(kUtlMaxBytes))
		return nullptr;
	char* copy = static_cast<char*>(std::malloc(length + 1));
	if (!copy)
		return nullptr;
	std::memcpy(copy, text, length);
	copy[length] = '\0';
	return copy;
}

int Str_VFormatTruncated(char* buffer, int size, const char* format, va_list args, bool* truncated)
{
	if (truncated)
		*truncated = false;
	if (!buffer || size < 1)
		return 0;
	buffer[0] = '\0';
	if (!format)
		return 0;
	const int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
	if (n >= 0 && n < size)
		return n;
	// Reached when vsnprintf fails (n < 0) or needs more room than size. The terminator is forced
	// because a failed call need not leave one. With size 4, "%d" of 12345 stores "123", returns 3
	// and sets truncated.
	buffer[size - 1] = '\0';
	if (truncated)
		*truncated = true;
	return static_cast<int>(std::strlen(buffer));
}

void Str_VFormat(char* buffer, int size, const char* format, va_list args)
{
	Str_VFormatTruncated(buffer, size, format, args, nullptr);
}

int Str_Format(char* buffer, int size, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	const int n = Str_VFormatTruncated(buffer, size, format, args, nullptr);
	va_end(args);
	return n;
}

int Str_CompareN(const char* a, const char* b, int n) { return CompareBytes(a, b, n, false); }
int Str_CompareNoCaseN(const char* a, const char* b, int n) { return CompareBytes(a, b, n, true); }
int Str_CompareNoCase(const char* a, const char* b) { return CompareBytes(a, b, 0x7FFFFFFF, true); }

const char* Str_FindNoCase(const char* text, const char* pattern)
{
	return text ? Str_FindNoCaseN(text, pattern, 0x7FFFFFFF) : nullptr;
}

const char* Str_FindNoCaseN(const char* text, const char* pattern, int n)
{
	// An empty pattern matches nothing. Str_SplitMulti depends on this: an empty match would never
	// move rest forward and its loop would not end.
	if (!text || !pattern || !*pattern)
		return nullptr;
	const int length = static_cast<int>(std::strlen(pattern));
	// A mismatch at the text's terminator ends each comparison, so no read passes it.
	for (int i = 0; i <= n - length && text[i]; ++i)
	{
		if (MatchesNoCase(text + i, pattern, length))
			return text + i;
	}
	return nullptr;
}

// The search stops before the terminator, so looking for '\0' gives null.
const char* Str_FindCharN(const char* text, char c, int n)
{
	if (!text)
		return nullptr;
	for (int i = 0; i < n && text[i]; ++i)
	{
		if (text[i] == c)
			return text + i;
	}
	return nullptr;
}

// Case-sensitive, and an empty pattern is found at index 0, unlike in Str_FindNoCaseN.
int Str_IndexOf(const char* text, const char* pattern)
{
	if (!text || !pattern)
		return -1;
	const char* found = std::strstr(text, pattern);
	return found ? static_cast<int>(found - text) : -1;
}

bool Str_StartsWith(const char* text, const char* prefix, bool ignoreCase)
{
	if (!text)
		return false;
	if (!prefix || !*prefix)
		return true;
	const int length = static_cast<int>(std::strlen(prefix));
	// Rules out a shorter text first, since memcmp may read the full length and would run past its
	// end.
	if (BoundedLength(text, length) < length)
		return false;
	return ignoreCase ? MatchesNoCase(text, prefix, length) : std::memcmp(text, prefix, static_cast<size_t>(length)) == 0;
}

bool Str_EndsWith(const char* text, const char* suffix, bool ignoreCase)
{
	if (!text)
		return false;
	if (!suffix || !*suffix)
		return true;
	const size_t textLength = std::strlen(text);
	const size_t length = std::strlen(suffix);
	if (length > textLength)
		return false;
	const char* tail = text + textLength - length;
	return ignoreCase ? MatchesNoCase(tail, suffix, static_cast<int>(length)) : std::memcmp(tail, suffix, length) == 0;
}

int Str_Trim(char* text)
{
	if (!text)
		return 0;
	char* start = text;
	while (Str_IsSpace(static_cast<unsigned char>(*start)))
		++start;
	size_t length = std::strlen(start);
	while (length > 0 && Str_IsSpace(static_cast<unsigned char>(start[length - 1])))
		--length;
	// Source and target overlap when leading space was skipped, hence memmove. "  ab " has start
	// at offset 2 and length 2, and becomes "ab".
	std::memmove(text, start, length);
	text[length] = '\0';
	return static_cast<int>(length);
}

char* Str_TrimRight(char* text)
{
	if (!text)
		return nullptr;
	char* end = text + std::strlen(text);
	char* cut = end;
	while (cut > text && Str_IsSpace(static_cast<unsigned char>(cut[-1])))
		--cut;
	*cut = '\0';
	// This is where the terminator was before trimming, not the new end: "ab  " becomes "ab" and
	// text + 4 is returned.
	return end;
}

int Str_RemoveWhitespace(char* text)
{
	if (!text)
		return 0;
	char* write = text;
	int removed = 0;
	// Compacts in place; write never overtakes read, so no unread character is lost. "a b c"
	// becomes "abc" and 2 is returned.
	for (const char* read = text; *read; ++read)
	{
		if (Str_IsSpace(static_cast<unsigned char>(*read)))
			++removed;
		else
			*write++ = *read;
	}
	*write = '\0';
	return removed;
}

void Str_SplitMulti(const char* text, const char* const* separators, int count, CUtlGrowArray<char*>& out,
					bool keepEmpty)
{
	out.Clear();
	if (!text)
		return;
	// Append takes over the copy unless it returns a negative value; then the copy is freed here.
	// A piece that cannot be copied or stored is left out without notice to the caller.
	auto add = [&out](const char* piece, int length) {
		char* copy = Str_DuplicateN(piece, length);
		if (copy && out.Append(copy) < 0)
			std::free(copy);
	};
	const char* rest = text;
	for (;;)
	{
		const char* best = nullptr;
		int bestLength = 0;
		for (int i = 0; i < count; ++i)
		{
			const char* found = Str_FindNoCase(rest, separators[i]);
			// The earliest match wins. The strict < lets the separator listed first win a tie, so
			// with "a" before "ab" the text "xaby" splits into "x" and "by".
			if (found && (!best || found < best))
			{
				best = found;
				bestLength = static_cast<int>(std::strlen(separators[i]));
			}
		}
		if (!best)
			break;
		const int length = static_cast<int>(best - rest);
		if (length > 0 || keepEmpty)
			add(rest, length);
		rest = best + bestLength;
	}
	// An empty tail is not added even with keepEmpty: "a,,b," gives "a", "" and "b".
	if (*rest)
		add(rest, -1);
}

void Str_Split(const char* text, const char* separator, CUtlGrowArray<char*>& out, bool keepEmpty)
{
	Str_SplitMulti(text, &separator, 1, out, keepEmpty);
}

// Continuation bytes are 0x80..0xBF. A terminator fails the mask test and ends the scan, but index
// itself must lie within text. A count of zero or less gives true.
bool Utf8_IsContinuationRun(int index, int count, const char* text)
{
	if (!text || index < 0)
		return false;
	for (int i = 0; i < count; ++i)
	{
		if ((static_cast<unsigned char>(text[index + i]) & 0xC0) != 0x80)
			return false;
	}
	return true;
}

int Str_ParseInt(const char* text, int outOfRange)
{
	if (!text)
		return outOfRange;
	// strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
	// mistaken for a new one.
	errno = 0;
	const long v = std::strtol(text, nullptr, 10);
	// Where long has 64 bits, 2147483648 parses without ERANGE and the INT_MAX test rejects it;
	// where long has 32 bits, ERANGE does.
	if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
		return outOfRange;
	return static_cast<int>(v);
}
