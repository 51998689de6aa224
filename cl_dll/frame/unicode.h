// Unicode conversions between UTF-8, UTF-16 (16-bit units) and 32-bit units
// that hold UTF-16 values widened (a character above U+FFFF is a surrogate
// pair there too), character classes for cleaning user texts, byte-at-a-time
// decoders and the two code-page mappings of the console font.
#pragma once

#include <cstdint>

// Converter error policy.
constexpr int kUnicodeDropInvalid = 1;
constexpr int kUnicodeFailOnInvalid = 2;

bool Unicode_IsValidCodePoint(uint32_t cp);

// One character each: returns the units consumed; an invalid sequence gives
// '?' with *error set.
int Unicode_DecodeUtf8(const char* src, uint32_t* cp, bool* error);
int Unicode_DecodeUtf16(const char16_t* src, uint32_t* cp, bool* error);
int Unicode_DecodeUtf32(const char32_t* src, uint32_t* cp, bool* error);

int Unicode_EncodeUtf8(uint32_t cp, char* out);
int Unicode_EncodeUtf16(uint32_t cp, char16_t* out);
int Unicode_EncodeUtf32(uint32_t cp, char32_t* out);
int Unicode_Utf8Length(uint32_t cp);
int Unicode_Utf16Length(uint32_t cp);
int Unicode_Utf32Length(uint32_t cp);

// Each returns the bytes written including the terminator, or with a null
// destination the bytes needed; 0 (and an empty output) for a destination
// below the smallest size or, under kUnicodeFailOnInvalid, an invalid input.
int Unicode_Utf8ToUtf8(const char* src, char* dst, int dstBytes, int flags);
int Unicode_Utf8ToUtf16(const char* src, char16_t* dst, int dstBytes, int flags);
int Unicode_Utf8ToUtf32(const char* src, char32_t* dst, int dstBytes, int flags);
int Unicode_Utf16ToUtf8(const char16_t* src, char* dst, int dstBytes, int flags);
int Unicode_Utf16ToUtf32(const char16_t* src, char32_t* dst, int dstBytes, int flags);
int Unicode_Utf32ToUtf8(const char32_t* src, char* dst, int dstBytes, int flags);
int Unicode_Utf32ToUtf16(const char32_t* src, char16_t* dst, int dstBytes, int flags);

int Utf8_RemoveInvalid(char* text);
int Utf8_IsValid(const char* text);
int Utf8_CountCodePoints(const char* text);
const char* Utf8_Advance(const char* text, int n);
int Utf8_DecodeOne(const char* text, uint32_t* cp);
bool Unicode_IsBidiControl(uint32_t cp);
bool Unicode_IsInvisible(uint32_t cp);
bool Unicode_IsWideSpace(char16_t unit);

const char16_t* Utf16_SkipWhitespace(const char16_t* text);
const char16_t* Utf16_ParseToken(const char16_t* text, char16_t* out, int capacity, bool* quoted);
char16_t* Utf16_StripControls(char16_t* text, bool* changed);
char16_t* Utf16_Trim(char16_t* text, int length, bool* changed);
bool Utf8_Sanitize(char* text);

struct Utf8DecodeState
{
	int32_t code;
	uint8_t expected;
	uint8_t seen;
};

// Returns the finished code point, or 0 while a character is incomplete.
uint32_t Utf8_DecodeByte(Utf8DecodeState* state, unsigned char byte);
uint32_t Utf16_DecodeUnit(Utf8DecodeState* state, char16_t unit);
int Utf8_EncodedLength(uint32_t cp);
int Utf8_Encode(char* out, uint32_t cp);
// Returns the bytes written, the terminator not counted; always terminates when size > 0.
int Utf16_UnitsToUtf8(char* out, int size, const char16_t* units, int count);
int Utf8_CharCount(const char* text);

unsigned char Unicode_ToCp1251(uint32_t cp);
unsigned char Unicode_ToCp1252(uint32_t cp);
