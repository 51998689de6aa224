// Unicode conversions and text cleaning. The converters share one loop over
// a decoder and an encoder; the character classes are fixed tables so that
// both builds classify alike whatever the platform's locale.
#include "unicode.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Stands in for each malformed sequence unless the flags ask for it to be dropped or to fail the
// conversion.
constexpr uint32_t kReplacement = '?';

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Each surrogate carries ten bits: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600.
uint32_t PairCodePoint(uint32_t high, uint32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// Returns the length it was given, so a decoder can report an error and the distance to skip in
// one expression. That distance is at least 1 in every caller, which keeps the loops moving.
int Invalid(uint32_t* cp, bool* error, int consumed)
{
	*cp = kReplacement;
	*error = true;
	return consumed;
}

// The UTF-16 and 32-bit decoders share this rule over their unit type.
template <typename Unit>
int DecodeUnits(const Unit* src, uint32_t* cp, bool* error)
{
	*error = false;
	const uint32_t u = static_cast<uint32_t>(src[0]);
	// The second unit is read only after a high surrogate, which is not the terminator, so the
	// read stays within the string.
	if (IsHighSurrogate(u) && IsLowSurrogate(static_cast<uint32_t>(src[1])))
	{
		*cp = PairCodePoint(u, static_cast<uint32_t>(src[1]));
		// A pair may still form a noncharacter such as 0x1FFFE; both units are then skipped
		// together and yield one error.
		return Unicode_IsValidCodePoint(*cp) ? 2 : Invalid(cp, error, 2);
	}
	// Also catches a surrogate without its partner, which costs one unit.
	if (!Unicode_IsValidCodePoint(u))
		return Invalid(cp, error, 1);
	*cp = u;
	return 1;
}

// Works in two modes. With a null dst it returns the bytes the result would need; otherwise it
// writes whole characters until the source ends or the room runs out. Both results are in bytes
// and include the terminator, so two ASCII letters converted to UTF-16 give 6. A null source
// counts as empty text.
template <typename Src, typename Dst, int (*Decode)(const Src*, uint32_t*, bool*), int (*Encode)(uint32_t, Dst*),
		  int (*Length)(uint32_t)>
int Convert(const Src* src, Dst* dst, int dstBytes, int flags, int smallest)
{
	const Src empty[1] = {0};
	if (!src)
		src = empty;
	if (!dst)
	{
		// Counted in 64 bits so that a huge text cannot overflow; the result is capped at the
		// largest int below.
		int64_t units = 0;
		while (*src)
		{
			uint32_t cp;
			bool error;
			src += Decode(src, &cp, &error);
			// Dropping is tested before failing, so it wins when both flags are set. The writing
			// loop uses the same order.
			if (error && (flags & kUnicodeDropInvalid))
				continue;
			if (error && (flags & kUnicodeFailOnInvalid))
				return 0;
			units += Length(cp);
		}
		const int64_t bytes = (units + 1) * static_cast<int64_t>(sizeof(Dst));
		return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
	}
	// The callers pass the bytes of one unit and its terminator. With less room dst is left
	// untouched.
	if (dstBytes < smallest)
		return 0;
	const int capacity = dstBytes / static_cast<int>(sizeof(Dst));
	int written = 0;
	while (*src)
	{
		uint32_t cp;
		bool error;
		src += Decode(src, &cp, &error);
		const int length = Length(cp);
		// Keeps one unit back for the terminator and stops before a character that does not fit
		// whole, so none is cut in half.
		if (written + length + 1 > capacity)
			break;
		// Written before the flags are looked at. A dropped character does not advance the count,
		// so the next one or the terminator overwrites it.
		Encode(cp, dst + written);
		if (error && (flags & kUnicodeDropInvalid))
			continue;
		if (error && (flags & kUnicodeFailOnInvalid))
		{
			// A failed conversion leaves an empty string, not the part done so far.
			dst[0] = 0;
			return 0;
		}
		written += length;
	}
	dst[written] = 0;
	return (written + 1) * static_cast<int>(sizeof(Dst));
}

// The sequence length of a UTF-8 lead byte this decoder accepts, 0 otherwise.
int LeadLength(unsigned char c)
{
	// 0xC0 and 0xC1 pass here although they can only start overlong forms; the decoder's
	// smallest-value check refuses those later.
	if (c >= 0xC0 && c <= 0xDF)
		return 2;
	if (c >= 0xE0 && c <= 0xEF)
		return 3;
	if (c >= 0xF0 && c <= 0xF7)
		return 4;
	return 0;
}

// Takes one byte at a time and returns true only when a character is complete. Between calls the
// state holds the continuation bytes expected, those seen and the bits gathered so far. Unlike
// Unicode_DecodeUtf8 it does not check the finished value.
bool DecodeByteStep(Utf8DecodeState* state, unsigned char byte, uint32_t* cp)
{
	if (state->expected == 0)
	{
		state->code = 0;
		state->seen = 0;
		if (byte < 0x80)
		{
			*cp = byte;
			return true;
		}
		if (byte >= 0xF0 && byte <= 0xF7)
		{
			state->expected = 3;
			state->code = byte & 7;
		}
		else if (byte >= 0xE0 && byte <= 0xEF)
		{
			state->expected = 2;
			state->code = byte & 0xF;
		}
		else if (byte >= 0xC0 && byte <= 0xDF)
		{
			state->expected = 1;
			state->code = byte & 0x1F;
		}
		// Also reached by a stray continuation byte or one from 0xF8 up; expected is still 0, so
		// such a byte is simply skipped.
		return false;
	}
	if (byte >= 0xC0)
	{
		// Dropped, not restarted: the lead byte that broke the sequence is lost too.
		state->expected = 0;
		return false;
	}
	// Each byte adds six bits: E2 82 AC gives 2, then 2 x 64 + 2 = 130, then 130 x 64 + 44 = 8364,
	// which is 0x20AC.
	state->code = state->code * 64 + (byte & 0x3F);
	if (++state->seen < state->expected)
		return false;
	state->expected = 0;
	*cp = static_cast<uint32_t>(state->code);
	return true;
}

bool IsWideSpaceOrInvisible(char16_t u) { return Unicode_IsWideSpace(u) || Unicode_IsInvisible(u); }

// Unicode for the bytes 0x80..0xBF of Windows-1251; 0 where the byte is unassigned.
const uint16_t kCp1251High[64] = {
	0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
	0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
	0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
	0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
	0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
} // namespace

bool Unicode_IsValidCodePoint(uint32_t cp)
{
	// Refuses surrogates, the last two codes of every plane (0xFFFE, 0x1FFFF and so on) and the
	// noncharacters 0xFDD0 to 0xFDEF.
	return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && (cp & 0xFFFF) <= 0xFFFD &&
		   !(cp >= 0xFDD0 && cp <= 0xFDEF);
}

int Unicode_DecodeUtf8(const char* src, uint32_t* cp, bool* error)
{
	*error = false;
	const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
	if (s[0] < 0x80)
	{
		*cp = s[0];
		return 1;
	}
	const int length = LeadLength(s[0]);
	if (length == 0)
		return Invalid(cp, error, 1);
	// Keeps the lead byte's payload: five bits for length 2, four for 3, three for 4.
	uint32_t value = s[0] & (0x7F >> length);
	// When the sequence breaks off, the breaking byte is not consumed: E2 41 gives one error and
	// then the letter A.
	for (int i = 1; i < length; ++i)
	{
		// The terminator is no continuation byte, so this never reads past it.
		if (!IsContinuation(s[i]))
			return Invalid(cp, error, i);
		value = value << 6 | (s[i] & 0x3F);
	}
	// The least value each length may carry. C0 AF decodes to 0x2F, below 0x80, and is refused as
	// overlong.
	static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
	uint32_t smallest = kSmallest[length];
	int consumed = length;
	// Accepts a surrogate pair written as two three-byte sequences: ED A0 BD ED B8 80 becomes
	// 0x1F600 and consumes 6. Each test stops at a terminator before the next byte is read.
	if (length == 3 && IsHighSurrogate(value) && s[3] == 0xED && (s[4] & 0xF0) == 0xB0 && IsContinuation(s[5]))
	{
		const uint32_t low = 0xD000 | (s[4] & 0x3F) << 6 | (s[5] & 0x3F);
		value = PairCodePoint(value, low);
		smallest = 0x10000;
		consumed = 6;
	}
	if (value < smallest || !Unicode_IsValidCodePoint(value))
		return Invalid(cp, error, consumed);
	*cp = value;
	return consumed;
}

int Unicode_DecodeUtf16(const char16_t* src, uint32_t* cp, bool* error) { return DecodeUnits(src, cp, error); }
int Unicode_DecodeUtf32(const char32_t* src, uint32_t* cp, bool* error) { return DecodeUnits(src, cp, error); }

int Unicode_Utf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp <= 0xFFFF ? 3 : 4; }
int Unicode_Utf16Length(uint32_t cp) { return cp <= 0xFFFF ? 1 : 2; }
// Two units above 0xFFFF because the 32-bit encoder writes surrogate pairs too; length and encoder
// have to agree, or Convert would miscount.
int Unicode_Utf32Length(uint32_t cp) { return cp <= 0xFFFF ? 1 : 2; }

// Writes as many bytes as Unicode_Utf8Length gives, with no check of the value and no terminator;
// the caller makes sure there is room.
int Unicode_EncodeUtf8(uint32_t cp, char* out)
{
	unsigned char* o = reinterpret_cast<unsigned char*>(out);
	if (cp < 0x80)
	{
		o[0] = static_cast<unsigned char>(cp);
		return 1;
	}
	if (cp < 0x800)
	{
		o[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
		o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
		return 2;
	}
	if (cp <= 0xFFFF)
	{
		o[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
		o[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
		o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
		return 3;
	}
	o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18 & 0x07));
	o[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
	o[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
	o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
	return 4;
}

// Reverses PairCodePoint: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D and
// lower ten 0x200 give 0xDE00.
template <typename Unit>
static int EncodeUnits(uint32_t cp, Unit* out)
{
	if (cp <= 0xFFFF)
	{
		out[0] = static_cast<Unit>(cp);
		return 1;
	}
	const uint32_t v = cp - 0x10000;
	out[0] = static_cast<Unit>(0xD800 + (v >> 10 & 0x3FF));
	out[1] = static_cast<Unit>(0xDC00 + (v & 0x3FF));
	return 2;
}

int Unicode_EncodeUtf16(uint32_t cp, char16_t* out) { return EncodeUnits(cp, out); }
int Unicode_EncodeUtf32(uint32_t cp, char32_t* out) { return EncodeUnits(cp, out); }

int Unicode_Utf8ToUtf8(const char* src, char* dst, int dstBytes, int flags)
{
	return Convert<char, char, Unicode_DecodeUtf8, Unicode_EncodeUtf8, Unicode_Utf8Length>(src, dst, dstBytes, flags, 2);
}

int Unicode_Utf8ToUtf16(const char* src, char16_t* dst, int dstBytes, int flags)
{
	return Convert<char, char16_t, Unicode_DecodeUtf8, Unicode_EncodeUtf16, Unicode_Utf16Length>(src, dst, dstBytes,
																								  flags, 4);
}

int Unicode_Utf8ToUtf32(const char* src, char32_t* dst, int dstBytes, int flags)
{
	return Convert<char, char32_t, Unicode_DecodeUtf8, Unicode_EncodeUtf32, Unicode_Utf32Length>(src, dst, dstBytes,
																								  flags, 8);
}

int Unicode_Utf16ToUtf8(const char16_t* src, char* dst, int dstBytes, int flags)
{
	return Convert<char16_t, char, Unicode_DecodeUtf16, Unicode_EncodeUtf8, Unicode_Utf8Length>(src, dst, dstBytes,
																								 flags, 2);
}

int Unicode_Utf16ToUtf32(const char16_t* src, char32_t* dst, int dstBytes, int flags)
{
	return Convert<char16_t, char32_t, Unicode_DecodeUtf16, Unicode_EncodeUtf32, Unicode_Utf32Length>(
		src, dst, dstBytes, flags, 8);
}

int Unicode_Utf32ToUtf8(const char32_t* src, char* dst, int dstBytes, int flags)
{
	return Convert<char32_t, char, Unicode_DecodeUtf32, Unicode_EncodeUtf8, Unicode_Utf8Length>(src, dst, dstBytes,
																								 flags, 2);
}

int Unicode_Utf32ToUtf16(const char32_t* src, char16_t* dst, int dstBytes, int flags)
{
	return Convert<char32_t, char16_t, Unicode_DecodeUtf32, Unicode_EncodeUtf16, Unicode_Utf16Length>(
		src, dst, dstBytes, flags, 4);
}

int Utf8_RemoveInvalid(char* text)
{
	// In place is safe: no character is ever written longer than it was read.
	return text ? Unicode_Utf8ToUtf8(text, text, 65535, kUnicodeDropInvalid) : 0;
}

// Stricter than the decoder: a length of 6 can only be a surrogate pair in UTF-8 form, which is
// refused here. Empty text is valid, null is not.
int Utf8_IsValid(const char* text)
{
	if (!text)
		return 0;
	while (*text)
	{
		uint32_t cp;
		bool error;
		const int n = Unicode_DecodeUtf8(text, &cp, &error);
		if (error || n == 6)
			return 0;
		text += n;
	}
	return 1;
}

// Each malformed sequence counts as one, matching the single '?' a conversion writes for it.
int Utf8_CountCodePoints(const char* text)
{
	int count = 0;
	for (const char* p = text; p && *p; ++count)
	{
		uint32_t cp;
		bool error;
		p += Unicode_DecodeUtf8(p, &cp, &error);
	}
	return count;
}

// Stops at the terminator, so a large n gives the end of the text; zero or a negative n gives the
// start.
const char* Utf8_Advance(const char* text, int n)
{
	if (!text)
		return text;
	for (int i = 0; i < n && *text; ++i)
	{
		uint32_t cp;
		bool error;
		text += Unicode_DecodeUtf8(text, &cp, &error);
	}
	return text;
}

// Returns 1 for an error and 0 for success; on an error cp holds '?'.
int Utf8_DecodeOne(const char* text, uint32_t* cp)
{
	bool error;
	Unicode_DecodeUtf8(text, cp, &error);
	return error ? 1 : 0;
}

bool Unicode_IsBidiControl(uint32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x206A && cp <= 0x206F); }

bool Unicode_IsInvisible(uint32_t cp)
{
	switch (cp)
	{
	case 0x0082: case 0x0083: case 0x00A0: case 0x034F: case 0x2028: case 0x2029:
	case 0x202F: case 0x2060: case 0xFEFF: case 0xFFFC:
		return true;
	default:
		return cp >= 0x2000 && cp <= 0x200D;
	}
}

bool Unicode_IsWideSpace(char16_t u)
{
	switch (u)
	{
	case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
		return true;
	default:
		return (u >= 0x09 && u <= 0x0D) || (u >= 0x2000 && u <= 0x200A);
	}
}

const char16_t* Utf16_SkipWhitespace(const char16_t* text)
{
	while (*text && Unicode_IsWideSpace(*text))
		++text;
	return text;
}

// Returns the place just after the token, so calls can be chained. A token too long for out is
// cut, but still read to its end.
const char16_t* Utf16_ParseToken(const char16_t* text, char16_t* out, int capacity, bool* quoted)
{
	const char16_t* p = Utf16_SkipWhitespace(text);
	int n = 0;
	auto put = [&](char16_t c) {
		if (n < capacity - 1)
			out[n++] = c;
	};
	const bool isQuoted = *p == u'"';
	if (isQuoted)
	{
		++p;
		while (*p && *p != u'"')
		{
			// Only \\n and \\" are escapes; any other backslash is copied as it stands.
			if (p[0] == u'\\' && (p[1] == u'n' || p[1] == u'"'))
			{
				put(p[1] == u'n' ? u'\n' : u'"');
				p += 2;
			}
			else
				put(*p++);
		}
		if (*p == u'"')
			++p;
	}
	else
	{
		while (*p && !Unicode_IsWideSpace(*p))
			put(*p++);
	}
	if (capacity > 0)
		out[n] = 0;
	// Lets the caller tell an empty quoted token from the end of the text, as both leave out
	// empty.
	if (quoted)
		*quoted = isQuoted;
	return p;
}

// Removes codes below 32 (tabs and line breaks too), direction controls and 0x2026. Works in
// place, as the write position never passes the read position.
char16_t* Utf16_StripControls(char16_t* text, bool* changed)
{
	char16_t* write = text;
	const char16_t* read = text;
	for (; *read; ++read)
	{
		if (*read >= 32 && !Unicode_IsBidiControl(*read) && *read != 0x2026)
			*write++ = *read;
	}
	// The two differ exactly when something was left out.
	if (changed)
		*changed = write != read;
	*write = 0;
	return text;
}

// The end loses blanks and invisible characters, the start only blanks. The start is skipped
// rather than moved, so use the returned pointer, which lies inside text; length must be the
// number of units.
char16_t* Utf16_Trim(char16_t* text, int length, bool* changed)
{
	bool cut = false;
	while (length > 0 && IsWideSpaceOrInvisible(text[length - 1]))
	{
		text[--length] = 0;
		cut = true;
	}
	char16_t* start = text;
	while (*start && Unicode_IsWideSpace(*start))
		++start;
	if (changed)
		*changed = cut || start != text;
	return start;
}

bool Utf8_Sanitize(char* text)
{
	if (!text || !*text)
		return false;
	const size_t length = std::strlen(text);
	// Keeps the buffer's size in bytes within an int: at most 0x3FFFFFFF x 2 = 0x7FFFFFFE.
	if (length >= 0x3FFFFFFF)
		return false;
	// Every UTF-8 byte yields at most one UTF-16 unit.
	char16_t* wide = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
	if (!wide)
		return false;
	Unicode_Utf8ToUtf16(text, wide, static_cast<int>((length + 1) * sizeof(char16_t)), 4);
	bool stripped = false;
	bool trimmed = false;
	Utf16_StripControls(wide, &stripped);
	int units = 0;
	while (wide[units])
		++units;
	const char16_t* start = Utf16_Trim(wide, units, &trimmed);
	// The cleaned text never needs more bytes than the original held.
	if (stripped || trimmed)
		Unicode_Utf16ToUtf8(start, text, static_cast<int>(length) + 1, 4);
	std::free(wide);
	// Reports removed characters only; text that was merely trimmed is rewritten but still returns
	// false.
	return stripped;
}

// 0 means that no character is complete yet, so a zero byte cannot be told apart from that.
uint32_t Utf8_DecodeByte(Utf8DecodeState* state, unsigned char byte)
{
	uint32_t cp = 0;
	return DecodeByteStep(state, byte, &cp) ? cp : 0;
}

uint32_t Utf16_DecodeUnit(Utf8DecodeState* state, char16_t unit)
{
	if (state->expected == 0)
	{
		state->code = 0;
		if (unit < 0xD800 || unit > 0xDFFF)
			return unit;
		state->expected = 1;
		state->seen = 0;
		// Holds the pair's value without its low ten bits: 0xD83D gives 0x3D x 1024 + 0x10000 =
		// 0x1F400. Those bits are zero, so the OR with 0x200 below works as an addition and gives
		// 0x1F600.
		state->code = (static_cast<int32_t>(unit) - 0xD800) * 1024 + 0x10000;
		return 0;
	}
	// Cleared whatever the second unit is; if that is no low surrogate, both units are lost and 0
	// is returned.
	state->expected = 0;
	if (unit >= 0xDC00 && unit <= 0xDFFF)
		return static_cast<uint32_t>(state->code | (unit - 0xDC00));
	return 0;
}

int Utf8_EncodedLength(uint32_t cp) { return Unicode_Utf8Length(cp); }
int Utf8_Encode(char* out, uint32_t cp) { return Unicode_EncodeUtf8(cp, out); }

// Reads at most count units and stops early at a zero. The result is the bytes written without the
// terminator, unlike that of Unicode_Utf16ToUtf8.
int Utf16_UnitsToUtf8(char* out, int size, const char16_t* units, int count)
{
	if (out && size > 0)
		out[0] = '\0';
	if (!out || !units || size <= 0 || count <= 0)
		return 0;
	Utf8DecodeState state = {};
	int written = 0;
	for (int i = 0; i < count && units[i]; ++i)
	{
		const uint32_t cp = Utf16_DecodeUnit(&state, units[i]);
		// 0 is the first half of a pair or a broken pair; neither writes anything.
		if (cp == 0)
			continue;
		const int length = Utf8_EncodedLength(cp);
		if (written + length + 1 > size)
			break;
		written += Utf8_Encode(out + written, cp);
	}
	out[written] = '\0';
	return written;
}

// Counts completed characters only: a lone FF adds nothing here but counts as one in
// Utf8_CountCodePoints.
int Utf8_CharCount(const char* text)
{
	if (!text)
		return 0;
	Utf8DecodeState state = {};
	int count = 0;
	for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
	{
		uint32_t cp;
		if (DecodeByteStep(&state, *p, &cp))
			++count;
	}
	return count;
}

unsigned char Unicode_ToCp1251(uint32_t cp)
{
	if (cp < 0x80)
		return static_cast<unsigned char>(cp);
	// The Cyrillic letters lie in one run in both sets: 0x0410 is 1040, and 1040 - 848 = 192 or
	// 0xC0, up to 0x044F at 0xFF.
	if (cp >= 0x0410 && cp <= 0x044F)
		return static_cast<unsigned char>(cp - 848);
	// The place in the table gives the byte: 0x20AC is at index 8 and becomes 0x88. The unassigned
	// entry 0 never matches, since cp is at least 0x80 here.
	for (int i = 0; i < 64; ++i)
	{
		if (kCp1251High[i] == cp)
			return static_cast<unsigned char>(0x80 + i);
	}
	return '?';
}

// Passes low codes through by value without a table, so 0x20AC becomes '?'.
unsigned char Unicode_ToCp1252(uint32_t cp) { return cp < 255 ? static_cast<unsigned char>(cp) : '?'; }
