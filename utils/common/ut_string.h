// Bounded strings and formatting: formatters, copies, null-safe comparisons,
// searches and text cleaning over caller-owned buffers. Sizes always count the
// terminator; a function that writes anything leaves the destination terminated.
// Only Ut_memory_size_text keeps state (its 8 result buffers).
#pragma once

#include <cstdarg>
#include <cstddef>

#if defined(__MINGW32__)
#define UT_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define UT_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

// Returns the text's length, or -1 when it did not fit in size - 1 characters
// (destination cut and terminated), the formatter failed, or size is 0 (nothing
// written). A fault inside the formatter leaves "^1sprintf throw exception^7\n",
// cut to size - 1. The destination must be non-null when size is above 0.
int Ut_vsnprintf(char *dst, size_t size, const char *fmt, va_list args);
// The variadic form of Ut_vsnprintf, with the same results.
int Ut_snprintf(char *dst, size_t size, const char *fmt, ...) UT_PRINTF_FORMAT(3, 4);

// "512 bytes", "1.50 Kb", "2.86 Mb": one of 8 static buffers used in turn, so a
// result stays valid for 8 further calls; single-threaded use only.
const char *Ut_memory_size_text(int precision, float value);

// Returns the full source length; a result >= size means the copy was cut.
// A null pointer or size 0 returns 0 and writes nothing.
size_t Ut_strncpy(char *dst, const char *src, size_t size);
// Returns the length the whole result would have; a result >= size means it was
// cut. No terminator within the first size bytes of dst: returns size + source
// length and writes nothing. A null pointer or size 0 returns 0.
size_t Ut_strncat(char *dst, const char *src, size_t size);
size_t Ut_strnlen(const char *text, size_t maxlen);
// Ut_strncpy, then lower-cases the copied ASCII letters; null or size 0 writes nothing.
void Ut_strlwr_copy(const char *src, char *dst, size_t size);
// ASCII only; every other value is returned as an unsigned byte.
int Ut_tolower(int c);

// Null-safe comparisons: a null text sorts before every other, two nulls are equal.
int Ut_strcmp(const char *a, const char *b);
int Ut_strncmp(const char *a, const char *b, size_t n);
int Ut_strnicmp(const char *a, const char *b, size_t n);
// 0 when equal, 1 when different; the time taken does not depend on where the
// texts first differ.
int Ut_strcmp_const_time(const char *a, const char *b);

// Returns null when either text is null or the pattern is absent.
const char *Ut_strstr(const char *text, const char *pattern);
// ASCII case-insensitive; an empty pattern finds nothing.
const char *Ut_stristr(const char *text, const char *pattern);
// Returns null when the range is empty or the pattern is absent.
const void *Ut_memmem(const void *range, size_t range_len, const void *pattern, size_t pattern_len);
// dst[i] |= src[i] for i below count.
void Ut_memor(void *dst, const void *src, size_t count);

// Skips blanks (' ' only); a null text stays null.
const char *Ut_skip_spaces(const char *text);
// Copies src without leading and trailing white space, cut to size - 1;
// null or size 0 writes nothing.
void Ut_trim(char *dst, const char *src, size_t size);
// Copies src without its "^<digit>" colour codes. dst must hold at least
// strlen(src) + 1 bytes; a null src or dst writes nothing.
void Ut_strip_colors(const char *src, char *dst);
// Copies src without control bytes (TAB and LF kept) and without the UTF-8
// encodings of U+0080..U+009F, cut to size - 1; null or size 0 writes nothing.
void Ut_strip_controls(char *dst, const char *src, size_t size);
// Ends the text at its first CR or LF within the first size bytes.
void Ut_strip_newlines(char *text, size_t size);
// Copies the line at *pos (its LF included) into dst, cut to size - 1, and moves
// *pos past the whole line. Returns null at the end of the buffer, for a null
// pointer or for size 0, leaving dst and *pos unchanged.
char *Ut_read_line(const char *buffer, size_t buffer_len, size_t *pos, char *dst, size_t size);
