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

static const char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                             "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                             "8081828384858687888990919293949596979899";

// Writes the decimal digits of value and returns their count.
static int put_digits(char *dst, uint32_t value)
{
    if (value < 10) {
        dst[0] = static_cast<char>('0' + value);
        return 1;
    }
    if (value < 100) {
        std::memcpy(dst, kPairs + 2 * value, 2);
        return 2;
    }
    char digits[10];
    int n = 10;
    while (value >= 100) {
        std::memcpy(digits + n - 2, kPairs + 2 * (value % 100), 2);
        n -= 2;
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(digits + n - 2, kPairs + 2 * value, 2);
        n -= 2;
    } else {
        digits[--n] = static_cast<char>('0' + value);
    }
    std::memcpy(dst, digits + n, static_cast<size_t>(10 - n));
    return 10 - n;
}

// Writes value below 10^6 as exactly six digits.
static void put_six_digits(char *dst, uint32_t value)
{
    std::memcpy(dst, kPairs + 2 * (value / 10000), 2);
    std::memcpy(dst + 2, kPairs + 2 * (value / 100 % 100), 2);
    std::memcpy(dst + 4, kPairs + 2 * (value % 100), 2);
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
    put_six_digits(dst + len, static_cast<uint32_t>(scaled % 1000000u));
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
