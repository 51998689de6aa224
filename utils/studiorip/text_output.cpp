// Buffered text output; see text_output.h.
#include "text_output.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ut_string.h"

void text_begin(TextOutput *out, FILE *file)
{
    out->file = file;
    out->used = 0;
}

void text_flush(TextOutput *out)
{
    if (out->used > 0)
        std::fwrite(out->buffer, 1, out->used, out->file);
    out->used = 0;
}

void text_write(TextOutput *out, const char *text, size_t length)
{
    if (length > TEXT_OUTPUT_SIZE - out->used) {
        text_flush(out);
        if (length > TEXT_OUTPUT_SIZE) {
            std::fwrite(text, 1, length, out->file);
            return;
        }
    }
    std::memcpy(out->buffer + out->used, text, length);
    out->used += length;
}

void text_puts(TextOutput *out, const char *text)
{
    text_write(out, text, std::strlen(text));
}

// "000" to "999", four bytes apart.
struct DigitTriples {
    char text[1000][4];
    constexpr DigitTriples() : text()
    {
        for (int i = 0; i < 1000; ++i) {
            text[i][0] = static_cast<char>('0' + i / 100);
            text[i][1] = static_cast<char>('0' + i / 10 % 10);
            text[i][2] = static_cast<char>('0' + i % 10);
        }
    }
};
static constexpr DigitTriples kTriples;

// Writes the decimal digits of value and returns their count.
static int put_digits(char *dst, uint32_t value)
{
    if (value < 1000) {
        const int skip = value < 10 ? 2 : value < 100 ? 1 : 0;
        std::memcpy(dst, kTriples.text[value] + skip, 3);
        return 3 - skip;
    }
    const int len = put_digits(dst, value / 1000);
    std::memcpy(dst + len, kTriples.text[value % 1000], 3);
    return len + 3;
}

int format_float6(char *dst, float value)
{
    const float magnitude = std::fabs(value);
    // From 2^32 up, and for infinities and NaN, the library's own conversion.
    if (!(magnitude < 4294967296.0f))
        return Ut_snprintf(dst, 64, "%f", static_cast<double>(value));

    // A float has 24 significant bits and 10^6 needs 14 more, so the product
    // is exact in double; adding and taking away 2^52 then rounds it to the
    // nearest integer, ties to even, as the standard conversion rounds.
    const double exact = static_cast<double>(magnitude) * 1e6;
    const uint64_t scaled = static_cast<uint64_t>((exact + 0x1p52) - 0x1p52);

    int len = 0;
    if (std::signbit(value))
        dst[len++] = '-';
    len += put_digits(dst + len, static_cast<uint32_t>(scaled / 1000000u));
    dst[len++] = '.';
    const uint32_t fraction = static_cast<uint32_t>(scaled % 1000000u);
    std::memcpy(dst + len, kTriples.text[fraction / 1000], 3);
    std::memcpy(dst + len + 3, kTriples.text[fraction % 1000], 3);
    len += 6;
    dst[len] = '\0';
    return len;
}

// Room for n more bytes in the buffer.
static char *reserve(TextOutput *out, size_t n)
{
    if (TEXT_OUTPUT_SIZE - out->used < n)
        text_flush(out);
    return out->buffer + out->used;
}

void text_float(TextOutput *out, float value)
{
    text_floats(out, &value, 1);
}

void text_floats(TextOutput *out, const float *values, int count)
{
    for (int done = 0; done < count; done += 16) {
        const int batch = count - done < 16 ? count - done : 16;
        char *at = reserve(out, 72 * static_cast<size_t>(batch));
        size_t used = 0;
        for (int i = 0; i < batch; ++i) {
            at[used] = ' ';
            used += 1 + static_cast<size_t>(format_float6(at + used + 1, values[done + i]));
        }
        out->used += used;
    }
}

void text_int(TextOutput *out, int value, int width)
{
    char digits[12];
    int len = 0;
    if (value < 0)
        digits[len++] = '-';
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    len += put_digits(digits + len, magnitude);
    int pad = width > len ? width - len : 0;
    if (pad > 16)
        pad = 16;
    char *at = reserve(out, 32);
    std::memset(at, ' ', static_cast<size_t>(pad));
    std::memcpy(at + pad, digits, static_cast<size_t>(len));
    out->used += static_cast<size_t>(pad + len);
}
