// Buffered text output; see text_output.h.
#include "text_output.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ut_string.h"

void text_begin(TextOutput *out, FILE *file)
{
    // The stream's own buffer would only split each block in two writes.
    std::setvbuf(file, nullptr, _IONBF, 0);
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

// "000" to "999" and "  0" to "999" ("%03i" and "%3i"), four bytes apart, so
// that one 4-byte copy moves an entry (the fourth byte is a terminator).
struct DigitTriples {
    char text[1000][4];
    char padded[1000][4];
    constexpr DigitTriples() : text(), padded()
    {
        for (int i = 0; i < 1000; ++i) {
            text[i][0] = static_cast<char>('0' + i / 100);
            text[i][1] = static_cast<char>('0' + i / 10 % 10);
            text[i][2] = static_cast<char>('0' + i % 10);
            padded[i][0] = i < 100 ? ' ' : text[i][0];
            padded[i][1] = i < 10 ? ' ' : text[i][1];
            padded[i][2] = text[i][2];
        }
    }
};
static constexpr DigitTriples kTriples;

// " 0." to " 999." and " -0." to " -999.": a blank, the sign, the whole part
// of a number below 1000 and its point, eight bytes apart; the last byte of
// an entry is the length of its text.
struct WholeParts {
    char entry[2][1000][8];
    constexpr WholeParts() : entry()
    {
        for (int negative = 0; negative < 2; ++negative)
            for (int i = 0; i < 1000; ++i) {
                char *e = entry[negative][i];
                const int digits = i < 10 ? 1 : i < 100 ? 2 : 3;
                int n = 0;
                e[n++] = ' ';
                if (negative)
                    e[n++] = '-';
                for (int d = 0; d < digits; ++d)
                    e[n++] = kTriples.text[i][3 - digits + d];
                e[n++] = '.';
                e[7] = static_cast<char>(n);
            }
    }
};
static constexpr WholeParts kWholeParts;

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

// Writes " %f" of value at dst and returns its end; the bytes after the end
// may be overwritten too. dst needs room for 72 bytes.
static inline char *put_blank_float6(char *dst, float value)
{
    const float magnitude = std::fabs(value);
    // From 2^32 up, and for infinities and NaN, the library's own conversion.
    if (!(magnitude < 4294967296.0f)) [[unlikely]] {
        *dst = ' ';
        return dst + 1 + Ut_snprintf(dst + 1, 64, "%f", static_cast<double>(value));
    }

    // A float has 24 significant bits and 10^6 needs 14 more, so the product
    // is exact in double. Adding 2^52 rounds it to the nearest integer, ties
    // to even, as the standard conversion rounds, and leaves that integer in
    // the low 52 bits of the sum (below 2^32 x 10^6 < 2^52, it fits).
    const double rounded = static_cast<double>(magnitude) * 1e6 + 0x1p52;
    uint64_t scaled;
    std::memcpy(&scaled, &rounded, sizeof(scaled));
    scaled &= (uint64_t{1} << 52) - 1;
    const uint32_t whole = static_cast<uint32_t>(scaled / 1000000u);
    const uint32_t fraction = static_cast<uint32_t>(scaled - static_cast<uint64_t>(whole) * 1000000u);

    // Signs and digit counts vary from number to number, so they choose a
    // table entry and move the write position instead of taking a branch.
    // Every copy below may write past its text; the next one covers that.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t negative = bits >> 31;
    char *at = dst;
    if (whole < 1000) [[likely]] {
        const char *entry = kWholeParts.entry[negative][whole];
        std::memcpy(at, entry, 8);
        at += entry[7];
    } else {
        at[0] = ' ';
        at[1] = '-';
        at += 1 + negative;
        at += put_digits(at, whole);
        *at++ = '.';
    }
    std::memcpy(at, kTriples.text[fraction / 1000], 4);
    std::memcpy(at + 3, kTriples.text[fraction % 1000], 4);
    return at + 6;
}

int format_float6(char *dst, float value)
{
    char text[80];
    const char *end = put_blank_float6(text, value);
    const int length = static_cast<int>(end - text) - 1;
    std::memcpy(dst, text + 1, static_cast<size_t>(length));
    dst[length] = '\0';
    return length;
}

// "%*i" of value at dst, right-aligned in at least width (up to 16)
// characters; returns the end, whose byte may be overwritten too. dst needs
// room for 32 bytes.
static inline char *put_int(char *dst, int value, int width)
{
    if (width == 3 && value >= 0 && value < 1000) [[likely]] {
        std::memcpy(dst, kTriples.padded[value], 4);
        return dst + 3;
    }
    char digits[12];
    int len = 0;
    if (value < 0)
        digits[len++] = '-';
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    len += put_digits(digits + len, magnitude);
    int pad = width > len ? width - len : 0;
    if (pad > 16)
        pad = 16;
    std::memset(dst, ' ', static_cast<size_t>(pad));
    std::memcpy(dst + pad, digits, static_cast<size_t>(len));
    return dst + pad + len;
}

// Room for n more bytes in the buffer.
static char *reserve(TextOutput *out, size_t n)
{
    if (TEXT_OUTPUT_SIZE - out->used < n)
        text_flush(out);
    return out->buffer + out->used;
}

static void commit(TextOutput *out, const char *end)
{
    out->used = static_cast<size_t>(end - out->buffer);
}

// Bytes that " %f" of one value may take in the buffer: the library's form
// (a blank and up to 64 bytes) is the longest.
static const size_t kFloatRoom = 72;

void text_float(TextOutput *out, float value)
{
    text_floats(out, &value, 1);
}

void text_floats(TextOutput *out, const float *values, int count)
{
    for (int done = 0; done < count; done += 16) {
        const int batch = count - done < 16 ? count - done : 16;
        char *at = reserve(out, kFloatRoom * static_cast<size_t>(batch));
        for (int i = 0; i < batch; ++i)
            at = put_blank_float6(at, values[done + i]);
        commit(out, at);
    }
}

void text_int(TextOutput *out, int value, int width)
{
    commit(out, put_int(reserve(out, 32), value, width));
}

size_t text_values_line(TextOutput *out, int index, int blanks, const float *values, int count)
{
    char *const start = reserve(out, 32 + 2 + kFloatRoom * 16 + 1);
    char *at = put_int(start, index, 3);
    std::memcpy(at, "  ", 2);
    at += blanks;
    for (int i = 0; i < count; ++i)
        at = put_blank_float6(at, values[i]);
    *at++ = '\n';
    commit(out, at);
    return static_cast<size_t>(at - start);
}
