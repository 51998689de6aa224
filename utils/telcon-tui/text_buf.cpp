// text_buf: appends that grow the buffer by doubling; a failed growth drops the
// append and keeps the old content.
#include "text_buf.h"

#include "ut_string.h"
#include "ut_utf8.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

int text_buf_reserve(text_buf *buf, int extra)
{
    // The bound keeps length + extra at or below INT_MAX / 2, so the doubling further down cannot
    // overflow an int.
    if (extra < 0 || extra > INT_MAX / 2 - buf->length)
        return 0;
    // The strict comparison keeps one byte for the terminator: 255 bytes of text fit a capacity of
    // 256, and one more byte doubles it to 512.
    if (buf->data && buf->length + extra < buf->capacity)
        return 1;
    int capacity = buf->capacity > 0 ? buf->capacity : 256;
    while (buf->length + extra >= capacity)
        capacity *= 2;
    char *data = (char *)std::realloc(buf->data, (size_t)capacity);
    if (!data)
        return 0;
    // A first allocation holds no text yet, so it is made an empty string even if the caller
    // appends nothing afterwards.
    if (!buf->data)
        data[0] = '\0';
    buf->data = data;
    buf->capacity = capacity;
    return 1;
}

void text_buf_free(text_buf *buf)
{
    std::free(buf->data);
    buf->data = nullptr;
    buf->length = 0;
    buf->capacity = 0;
}

void text_buf_clear(text_buf *buf)
{
    buf->length = 0;
    // The allocation stays for reuse, so a buffer cleared for each row or frame does not allocate
    // again until it must grow.
    if (buf->data)
        buf->data[0] = '\0';
}

void text_buf_append(text_buf *buf, const char *bytes, int n)
{
    if (n <= 0 || !text_buf_reserve(buf, n))
        return;
    std::memcpy(buf->data + buf->length, bytes, (size_t)n);
    buf->length += n;
    buf->data[buf->length] = '\0';
}

void text_buf_append_str(text_buf *buf, const char *text)
{
    if (text)
        text_buf_append(buf, text, (int)std::strlen(text));
}

void text_buf_append_code_point(text_buf *buf, uint32_t cp)
{
    // Four bytes hold the longest UTF-8 sequence; no terminator is needed because the append takes
    // a count.
    char bytes[4];
    text_buf_append(buf, bytes, Ut_utf8_encode(bytes, cp));
}

void text_buf_append_spaces(text_buf *buf, int n)
{
    if (n <= 0 || !text_buf_reserve(buf, n))
        return;
    std::memset(buf->data + buf->length, ' ', (size_t)n);
    buf->length += n;
    buf->data[buf->length] = '\0';
}

void text_buf_printf(text_buf *buf, const char *fmt, ...)
{
    char text[1024];
    va_list args;
    va_start(args, fmt);
    Ut_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    text_buf_append_str(buf, text);
}
