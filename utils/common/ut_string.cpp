// Bounded strings and formatting. Every function works on caller-owned memory;
// the only state is Ut_memory_size_text's ring of result buffers.
#include "ut_string.h"

#include "ut_format_guard.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char kFormatFault[] = "^1sprintf throw exception^7\n";

int is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Order of texts of which at least one is null: null sorts first.
int null_order(const char *a, const char *b)
{
    // With only a null the result is 0 - 1 = -1, with only b null it is 1, and with both null it
    // is 0.
    return (a ? 1 : 0) - (b ? 1 : 0);
}

int system_formatter(char *dst, size_t size, const char *fmt, va_list args)
{
    return vsnprintf(dst, size, fmt, args);
}

} // namespace

// Takes the formatter as a parameter and runs it through ut_run_guarded; Ut_vsnprintf passes
// system_formatter. A zero result from the guard selects the fault text, anything else goes on to
// the length check.
int ut_vsnprintf_with(Ut_formatter formatter, char *dst, size_t size, const char *fmt,
                      va_list args)
{
    if (size == 0 || !dst)
        return -1;
    int reported = -1;
    if (!ut_run_guarded(formatter, dst, size, fmt, args, &reported)) {
        Ut_strncpy(dst, kFormatFault, size);
        return -1;
    }
    // The reported length leaves out the terminator, so it must be strictly below size: 8
    // characters in a buffer of 8 count as cut and give -1.
    if (reported >= 0 && static_cast<size_t>(reported) < size)
        return reported;
    // Reached after a cut or a negative report; terminating here does not rely on the formatter
    // having done so.
    dst[size - 1] = '\0';
    return -1;
}

int Ut_vsnprintf(char *dst, size_t size, const char *fmt, va_list args)
{
    return ut_vsnprintf_with(system_formatter, dst, size, fmt, args);
}

int Ut_snprintf(char *dst, size_t size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int result = Ut_vsnprintf(dst, size, fmt, args);
    va_end(args);
    return result;
}

const char *Ut_memory_size_text(int precision, float value)
{
    static char buffers[8][32];
    static int next;
    // The slot is claimed and next moved on before formatting, so each call writes a different
    // buffer until the ring wraps after 8.
    char *out = buffers[next];
    next = (next + 1) % 8;

    const char *unit = "bytes";
    // Both limits are exclusive: exactly 1024 stays in bytes and prints as "1,024 bytes", while
    // 1536 becomes 1.5 with the unit "Kb".
    if (value > 1048576.0f) {
        value *= 1.0f / 1048576.0f;
        unit = "Mb";
    } else if (value > 1024.0f) {
        value *= 1.0f / 1024.0f;
        unit = "Kb";
    }

    char scratch[32];
    // Whole values lose their decimals whatever the precision, so 2048 prints as "2 Kb" and not
    // "2.00 Kb".
    if (std::fabs(value - std::trunc(value)) < 0.00001f || precision <= 0) {
        // Adding half with the value's own sign before truncating rounds halves away from zero:
        // 2.5 gives 3 and -2.5 gives -3.
        float rounded = std::trunc(value < 0.0f ? value - 0.5f : value + 0.5f);
        // Beyond int range the cast would be undefined; the digits are the same.
        if (std::fabs(rounded) < 2147483648.0f)
            Ut_snprintf(scratch, sizeof scratch, "%i %s", static_cast<int>(rounded), unit);
        else
            Ut_snprintf(scratch, sizeof scratch, "%.0f %s", static_cast<double>(rounded), unit);
    } else {
        Ut_snprintf(scratch, sizeof scratch, "%.*f %s", precision, static_cast<double>(value),
                    unit);
    }

    // Thousands separators in the integer part; a sign is not a digit.
    size_t start = scratch[0] == '-' ? 1 : 0;
    // end stops at the decimal point or at the blank before the unit, so neither decimals nor unit
    // letters are grouped.
    size_t end = start;
    while (scratch[end] && scratch[end] != '.' && scratch[end] != ' ')
        end++;
    size_t o = 0;
    for (size_t i = 0; scratch[i] && o < sizeof buffers[0] - 1; i++) {
        // A comma goes in front of a digit when the digits left, itself included, are a multiple
        // of three. In "1024" that is index 1, as 4 - 1 = 3; i > start prevents a leading comma,
        // as in "100".
        if (i > start && i < end && (end - i) % 3 == 0) {
            out[o++] = ',';
            if (o == sizeof buffers[0] - 1)
                break;
        }
        out[o++] = scratch[i];
    }
    out[o] = '\0';
    return out;
}

size_t Ut_strncpy(char *dst, const char *src, size_t size)
{
    if (!dst || !src || size == 0)
        return 0;
    size_t len = std::strlen(src);
    // At most size - 1 bytes are copied, leaving room for the terminator. "abcdef" into size 4
    // stores "abc" and returns 6, which tells the caller of the cut.
    size_t n = len < size ? len : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return len;
}

size_t Ut_strncat(char *dst, const char *src, size_t size)
{
    if (!dst || !src || size == 0)
        return 0;
    size_t len = std::strlen(src);
    // The bounded length keeps an unterminated dst from being read past size; n == size then means
    // no terminator was found.
    size_t n = Ut_strnlen(dst, size);
    if (n == size)
        return size + len;
    // n is below size here, so the subtraction cannot wrap. With size 8 and "abcde" stored, room
    // is 2: appending "xyz" stores "abcdexy" and returns 8, reporting the cut.
    size_t room = size - n - 1;
    size_t copy = len < room ? len : room;
    std::memcpy(dst + n, src, copy);
    dst[n + copy] = '\0';
    return n + len;
}

size_t Ut_strnlen(const char *text, size_t maxlen)
{
    if (!text)
        return 0;
    size_t n = 0;
    // The bound is tested before the byte is read, so text[maxlen] is never touched.
    while (n < maxlen && text[n])
        n++;
    return n;
}

void Ut_strlwr_copy(const char *src, char *dst, size_t size)
{
    if (!src || !dst || size == 0)
        return;
    Ut_strncpy(dst, src, size);
    for (char *p = dst; *p; p++)
        *p = static_cast<char>(Ut_tolower(static_cast<unsigned char>(*p)));
}

int Ut_tolower(int c)
{
    // Reducing to a byte first keeps the result within 0..255, even for a negative char value.
    unsigned char b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
}

int Ut_strcmp(const char *a, const char *b)
{
    if (!a || !b)
        return null_order(a, b);
    int r = std::strcmp(a, b);
    // strcmp only promises a sign, so the result is reduced to exactly -1, 0 or 1. Ut_strncmp
    // passes its library result on unchanged.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int Ut_strncmp(const char *a, const char *b, size_t n)
{
    if (!a || !b)
        return null_order(a, b);
    return std::strncmp(a, b, n);
}

int Ut_strnicmp(const char *a, const char *b, size_t n)
{
    if (!a || !b)
        return null_order(a, b);
    for (size_t i = 0; i < n; i++) {
        int ca = Ut_tolower(static_cast<unsigned char>(a[i]));
        int cb = Ut_tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
        // Both bytes are equal here, so a zero means both texts ended together; going on would
        // read past their terminators.
        if (ca == 0)
            break;
    }
    return 0;
}

int Ut_strcmp_const_time(const char *a, const char *b)
{
    if (!a || !b)
        return null_order(a, b);
    size_t la = std::strlen(a);
    size_t lb = std::strlen(b);
    size_t common = la < lb ? la : lb;
    // Starting from the XOR of the lengths makes texts of unequal length differ even when one is a
    // prefix of the other: "ab" and "abc" start with 2 ^ 3 = 1. The loop only gathers bits and has
    // no early exit.
    size_t diff = la ^ lb;
    for (size_t i = 0; i < common; i++)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff != 0;
}

const char *Ut_strstr(const char *text, const char *pattern)
{
    if (!text || !pattern)
        return nullptr;
    return std::strstr(text, pattern);
}

const char *Ut_stristr(const char *text, const char *pattern)
{
    if (!text || !pattern || !*pattern)
        return nullptr;
    size_t n = std::strlen(pattern);
    for (const char *p = text; *p; p++) {
        // Near the end of the text the comparison stops at the terminator, which differs from any
        // pattern byte, so it never reads beyond it.
        if (Ut_strnicmp(p, pattern, n) == 0)
            return p;
    }
    return nullptr;
}

const void *Ut_memmem(const void *range, size_t range_len, const void *pattern, size_t pattern_len)
{
    if (!range || !pattern || range_len == 0 || pattern_len > range_len)
        return nullptr;
    const unsigned char *r = static_cast<const unsigned char *>(range);
    // The bound includes the last position where the pattern still fits: a range of 5 and a
    // pattern of 2 try offsets 0 to 3. An empty pattern matches at offset 0.
    for (size_t i = 0; i + pattern_len <= range_len; i++) {
        if (std::memcmp(r + i, pattern, pattern_len) == 0)
            return r + i;
    }
    return nullptr;
}

void Ut_memor(void *dst, const void *src, size_t count)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    // Whole words through memcpy: no alignment is assumed of either block.
    for (; count >= 64; count -= 64, d += 64, s += 64) {
        uint64_t a[8], b[8];
        std::memcpy(a, d, 64);
        std::memcpy(b, s, 64);
        for (int i = 0; i < 8; i++)
            a[i] |= b[i];
        std::memcpy(d, a, 64);
    }
    // Takes what the 64-byte loop left: a count of 77 is handled as one block of 64, one word of 8
    // and 5 single bytes.
    for (; count >= 8; count -= 8, d += 8, s += 8) {
        uint64_t a, b;
        std::memcpy(&a, d, 8);
        std::memcpy(&b, s, 8);
        a |= b;
        std::memcpy(d, &a, 8);
    }
    for (; count > 0; count--)
        *d++ |= *s++;
}

const char *Ut_skip_spaces(const char *text)
{
    if (!text)
        return nullptr;
    while (*text == ' ')
        text++;
    return text;
}

void Ut_trim(char *dst, const char *src, size_t size)
{
    if (!dst || !src || size == 0)
        return;
    while (is_space(static_cast<unsigned char>(*src)))
        src++;
    // Measured after the leading white space is skipped, so a text of white space only has length
    // 0 and gives "".
    size_t len = std::strlen(src);
    while (len > 0 && is_space(static_cast<unsigned char>(src[len - 1])))
        len--;
    size_t n = len < size ? len : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void Ut_strip_colors(const char *src, char *dst)
{
    if (!src || !dst)
        return;
    // Output never overtakes input, so src and dst may be the same buffer. A '^' without a digit
    // after it is copied, so "^^1" gives "^".
    while (*src) {
        if (src[0] == '^' && src[1] >= '0' && src[1] <= '9')
            src += 2;
        else
            *dst++ = *src++;
    }
    *dst = '\0';
}

void Ut_strip_controls(char *dst, const char *src, size_t size)
{
    if (!dst || !src || size == 0)
        return;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
    size_t o = 0;
    while (*s && o < size - 1) {
        unsigned char c = *s;
        // Reading s[1] is within the text because *s is not zero, so at worst it is the
        // terminator. Both bytes go together; dropping one would leave a broken sequence.
        if (c == 0xC2 && s[1] >= 0x80 && s[1] <= 0x9F) {
            s += 2;
            continue;
        }
        s++;
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            continue;
        dst[o++] = static_cast<char>(c);
    }
    dst[o] = '\0';
}

void Ut_strip_newlines(char *text, size_t size)
{
    if (!text)
        return;
    // The length is taken before any byte is changed, so every CR and LF in the text becomes a
    // terminator, not just the first.
    size_t len = Ut_strnlen(text, size);
    for (size_t i = 0; i < len; i++) {
        if (text[i] == '\r' || text[i] == '\n')
            text[i] = '\0';
    }
}

char *Ut_read_line(const char *buffer, size_t buffer_len, size_t *pos, char *dst, size_t size)
{
    if (!buffer || !pos || !dst || size == 0 || *pos >= buffer_len)
        return nullptr;
    const char *line = buffer + *pos;
    size_t rest = buffer_len - *pos;
    const void *lf = std::memchr(line, '\n', rest);
    // The last line may lack its LF and then takes the rest. With "ab\ncd" the lengths are 3 and
    // 2, moving *pos to 3 and then 5, where the next call returns null.
    size_t len = lf ? static_cast<size_t>(static_cast<const char *>(lf) - line) + 1 : rest;
    // The buffer need not be terminated: copy by count, stopping at a NUL as a
    // text copy would.
    size_t n = len < size - 1 ? len : size - 1;
    const void *nul = std::memchr(line, '\0', n);
    // Only the copied part is shortened; *pos still moves by len, so bytes of this line after a
    // NUL or beyond the cut are skipped.
    if (nul)
        n = static_cast<size_t>(static_cast<const char *>(nul) - line);
    std::memcpy(dst, line, n);
    dst[n] = '\0';
    *pos += len;
    return dst;
}
