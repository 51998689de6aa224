// Number readers, wildcard and path pattern matchers, and a tokenizer for
// script-like text. Stateless; all texts are NUL-terminated bytes.
#pragma once

#include <cstddef>

// Hexadecimal digits after an optional "0x"/"0X", times sign; wraps at 32 bits.
int Ut_atoi_hex(int sign, const char *text);
// Decimal, "-", "0x" hexadecimal or 'c character literal; 0 for null or empty text.
int Ut_atoi(const char *text);
// The Ut_atoi forms plus a decimal fraction; no exponent.
float Ut_atof(const char *text);
// Reads up to count blank-separated numbers into v; the others are 0.
void Ut_atov(float *v, const char *text, int count);

// 1 when the whole text matches; '*', '?', backslash escapes, ASCII case ignored.
int Ut_wildcard_match(const char *pattern, const char *text);
// 1 when the whole text matches; '*' and '?' never cross '/', '\\' or ':'
// (a pattern of exactly "*" matches everything).
int Ut_path_match(const char *text, const char *pattern, int ignore_case);

// Ut_parse_token flags.
enum {
    UT_TOKEN_PARENS_PLAIN = 0x1,  // '(' and ')' are ordinary characters
    UT_TOKEN_COLON = 0x2,         // ':' is a token by itself
    UT_TOKEN_HASH_COMMENT = 0x4,  // '#' starts a comment to the end of the line
    UT_TOKEN_DQUOTE_PLAIN = 0x8,  // '"' is ordinary instead of opening a quoted token
    UT_TOKEN_SQUOTE_PLAIN = 0x10, // '\'' is ordinary instead of a token by itself
    UT_TOKEN_COMMA_PLAIN = 0x20,  // ',' is ordinary instead of a token by itself
    UT_TOKEN_NEWLINE = 0x40,      // LF is a token by itself, not white space
};

// Reads one token into token (cut to size - 1). Returns the position after it,
// or null at the end of the data, for a null data pointer, a null token buffer
// or size 0. *length (may be null) is the stored length, -1 when characters
// were dropped; *quoted (may be null) is 1 for a quoted token.
const char *Ut_parse_token(const char *data, char *token, size_t size, int flags, int *length,
                           int *quoted);
