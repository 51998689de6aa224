// Buffered text output for the large writers (the SMD files). Numbers come out
// byte for byte as the standard "%f" and "%i" conversions print them, without
// a formatter call per number; the text goes to its stream in large blocks.
#pragma once
#include <cstddef>
#include <cstdio>

inline constexpr size_t TEXT_OUTPUT_SIZE = 65536;

struct TextOutput {
    FILE *file;
    size_t used;
    char buffer[TEXT_OUTPUT_SIZE];
};

// Takes a stream that nothing has been written to yet; its own buffering is
// turned off, this buffer stands in for it.
void text_begin(TextOutput *out, FILE *file);
// Hands what is buffered to the stream.
void text_flush(TextOutput *out);
void text_puts(TextOutput *out, const char *text);
void text_write(TextOutput *out, const char *text, size_t length);
// " %f" of value.
void text_float(TextOutput *out, float value);
// " %f" of each of count values.
void text_floats(TextOutput *out, const float *values, int count);
// "%*i" of value: right-aligned in at least width (up to 16) characters.
void text_int(TextOutput *out, int value, int width);
// One line of numbers: "%3i" of index, blanks (0 to 2) blanks, " %f" of each
// of count (up to 16) values and a line break. Returns its length; the line
// is the end of the buffer until the next call.
size_t text_values_line(TextOutput *out, int index, int blanks, const float *values, int count);

// Writes "%f" of value into dst (at least 64 bytes) and returns its length.
int format_float6(char *dst, float value);
