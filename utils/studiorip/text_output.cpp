// Buffered text output; see text_output.h.
#include "text_output.h"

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

// Writes the decimal digits of value and returns their count.
static int put_digits(char *dst, uint64_t value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        dst[i] = digits[n - 1 - i];
    return n;
}

int format_float6(char *dst, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    // From 2^32 up, and for infinities and NaN, the library's own conversion.
    if (biased >= 127 + 32)
        return Ut_snprintf(dst, 64, "%f", static_cast<double>(value));

    // value = mantissa x 2^exponent exactly; scaled by 10^6 and rounded to
    // nearest, ties to even, as the standard conversion rounds.
    const uint64_t mantissa = biased == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
    const int exponent = biased == 0 ? -149 : biased - 150;
    uint64_t scaled;
    if (exponent >= 0) {
        scaled = (mantissa << exponent) * 1000000u;
    } else {
        const uint64_t n = mantissa * 1000000u; // below 2^44
        const int shift = -exponent;
        if (shift >= 46) {
            scaled = 0; // below half a millionth
        } else {
            scaled = n >> shift;
            const uint64_t rest = n & ((uint64_t{1} << shift) - 1);
            const uint64_t half = uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (scaled & 1)))
                ++scaled;
        }
    }

    int len = 0;
    if (bits & 0x80000000u)
        dst[len++] = '-';
    len += put_digits(dst + len, scaled / 1000000u);
    dst[len++] = '.';
    uint64_t fraction = scaled % 1000000u;
    for (int i = 5; i >= 0; --i) {
        dst[len + i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    len += 6;
    dst[len] = '\0';
    return len;
}

void text_float(TextOutput *out, float value)
{
    char text[72];
    text[0] = ' ';
    int len = format_float6(text + 1, value);
    text_write(out, text, static_cast<size_t>(len) + 1);
}

void text_int(TextOutput *out, int value, int width)
{
    char digits[24];
    int len = 0;
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        digits[len++] = '-';
        magnitude = static_cast<uint64_t>(-static_cast<int64_t>(value));
    }
    len += put_digits(digits + len, magnitude);
    while (width-- > len)
        text_write(out, " ", 1);
    text_write(out, digits, static_cast<size_t>(len));
}
