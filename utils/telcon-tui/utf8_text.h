// Column measuring, cutting and cleaning of UTF-8 text for the terminal. A
// printable code point takes the columns a terminal gives it: two for East Asian
// wide and full-width characters, none for combining marks and format
// characters, one for the rest (a fixed table, independent of the locale).
#pragma once

#include <cstdint>

bool is_printable_code_point(uint32_t cp);
// Screen columns of a printable code point: 0, 1 or 2; 0 for the others. No code
// point takes more columns than its UTF-8 bytes.
int code_point_columns(uint32_t cp);
// Columns of the printable code points in the text.
int text_columns(const char *text, int length);
// Bytes of the longest start of the text that fits in `columns` columns, with the
// zero-width and non-printable code points that follow it; the whole length when
// the text is narrower.
int text_prefix_bytes(const char *text, int length, int columns);
// Leading bytes of the text that are printable ASCII (0x20..0x7E).
int printable_ascii_span(const char *text, int length);
// Writes a one-line, valid UTF-8 copy (controls dropped, tabs expanded to stops of
// 8 columns) and terminates it; returns the bytes written. Writes nothing when
// size is 0.
int sanitize_text(char *dst, int size, const char *text, int length);
// First occurrence of the pattern in the text, ASCII letters compared without
// case; null when there is none. An empty pattern matches at the start.
const char *text_find_nocase(const char *text, int length, const char *pattern, int pattern_length);
// Byte comparison in which a null text sorts first and two nulls are equal.
int text_compare(const char *a, const char *b);
int text_compare_n(const char *a, const char *b, int n);
