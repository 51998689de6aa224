// Bounded, case-aware string helpers of the client. Sizes count the
// terminator. Ordered comparisons fold 'a'..'z' to upper case and compare
// signed bytes; searches fold with the lower-case mapping.
#pragma once

#include <cstdarg>

#include "utl_storage.h"

bool Str_IsSpace(unsigned char c);

// Returns the length of text; a result >= size means the copy was cut.
int Str_CopyBounded(char* buffer, const char* text, int size);
// Returns the length the whole result would have; with no terminator within
// size nothing is written and size + length of text is returned.
int Str_AppendBounded(char* buffer, const char* text, int size);
void Str_CopyN(char* buffer, const char* text, int n);
char* Str_AppendN(char* buffer, const char* text, int bufferSize, int maxChars);
// A malloc'd copy of at most n characters (all for n < 0); null when text is null or the heap refuses.
char* Str_DuplicateN(const char* text, int n);

int Str_Format(char* buffer, int size, const char* format, ...)
#if defined(__GNUC__)
	__attribute__((format(printf, 3, 4)))
#endif
	;
void Str_VFormat(char* buffer, int size, const char* format, va_list args);
int Str_VFormatTruncated(char* buffer, int size, const char* format, va_list args, bool* truncated);

// A null text sorts before any other.
int Str_CompareN(const char* a, const char* b, int n);
int Str_CompareNoCaseN(const char* a, const char* b, int n);
int Str_CompareNoCase(const char* a, const char* b);

const char* Str_FindNoCase(const char* text, const char* pattern);
const char* Str_FindNoCaseN(const char* text, const char* pattern, int n);
const char* Str_FindCharN(const char* text, char c, int n);
int Str_IndexOf(const char* text, const char* pattern);
bool Str_StartsWith(const char* text, const char* prefix, bool ignoreCase);
bool Str_EndsWith(const char* text, const char* suffix, bool ignoreCase);

int Str_Trim(char* text);
char* Str_TrimRight(char* text);
int Str_RemoveWhitespace(char* text);

// The pieces are malloc'd copies; the caller frees them.
void Str_Split(const char* text, const char* separator, CUtlGrowArray<char*>& out, bool keepEmpty);
void Str_SplitMulti(const char* text, const char* const* separators, int count, CUtlGrowArray<char*>& out,
					bool keepEmpty);

bool Utf8_IsContinuationRun(int index, int count, const char* text);

// The leading decimal number of text as atoi reads it (0 without digits);
// outOfRange for a null text or a number beyond the int range.
int Str_ParseInt(const char* text, int outOfRange);
