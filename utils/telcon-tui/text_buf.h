// Growable text for screen rows and frames. The buffer owns its data, keeps it
// NUL-terminated once allocated and only grows (256 bytes first, then doubling).
#pragma once

#include "ut_string.h"

#include <cstdint>

struct text_buf {
    char *data;
    int length;
    int capacity;
};

// Makes room for `extra` more bytes and the terminator; returns 0 and leaves the
// buffer as it was when the memory cannot be had.
int text_buf_reserve(text_buf *buf, int extra);
void text_buf_free(text_buf *buf);
void text_buf_clear(text_buf *buf);
// Appends drop their bytes whole when the buffer cannot grow.
void text_buf_append(text_buf *buf, const char *bytes, int n);
void text_buf_append_str(text_buf *buf, const char *text);
void text_buf_append_code_point(text_buf *buf, uint32_t cp);
void text_buf_append_spaces(text_buf *buf, int n);
// Formats into 1024 bytes first, so longer results are cut to 1023.
void text_buf_printf(text_buf *buf, const char *fmt, ...) UT_PRINTF_FORMAT(2, 3);
