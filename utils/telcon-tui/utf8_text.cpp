// UTF-8 text helpers: columns, prefixes and the one-line cleaner that every text
// from the server or the console passes before it reaches the screen.
#include "utf8_text.h"

#include "ut_utf8.h"

#include <cstring>

bool is_printable_code_point(uint32_t cp)
{
    if (cp < 32 || (cp >= 127 && cp <= 159))
        return false;
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return false;
    return cp <= 0x10FFFF;
}

namespace {

struct width_range {
    uint32_t first, last;
    int columns;
};

const width_range kWidthRanges[] = {
#include "char_width_table.inc"
};

} // namespace

int code_point_columns(uint32_t cp)
{
    if (!is_printable_code_point(cp))
        return 0;
    if (cp < kWidthRanges[0].first)
        return 1;
    int low = 0;
    int high = (int)(sizeof kWidthRanges / sizeof kWidthRanges[0]) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (cp < kWidthRanges[mid].first)
            high = mid - 1;
        else if (cp > kWidthRanges[mid].last)
            low = mid + 1;
        else
            return kWidthRanges[mid].columns;
    }
    return 1;
}

int text_columns(const char *text, int length)
{
    int columns = 0;
    int pos = 0;
    while (pos < length) {
        uint32_t cp;
        pos += (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        columns += code_point_columns(cp);
    }
    return columns;
}

int text_prefix_bytes(const char *text, int length, int columns)
{
    int used = 0;
    int pos = 0;
    while (pos < length) {
        uint32_t cp;
        int n = (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        const int w = code_point_columns(cp);
        if (w > 0) {
            if (used + w > columns)
                return pos;
            used += w;
        }
        pos += n;
    }
    return length;
}

int printable_ascii_span(const char *text, int length)
{
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    int pos = 0;
    while (length - pos >= 8) {
        uint64_t v;
        std::memcpy(&v, text + pos, 8);
        // Some byte is below 0x20 (first term) or above 0x7E (second term) exactly
        // when one of the high bits is set; which byte it is is found below.
        const uint64_t below = (v - ones * 0x20) & ~v;
        const uint64_t above = (v + ones) | v;
        if ((below | above) & highs)
            break;
        pos += 8;
    }
    while (pos < length && (unsigned char)text[pos] - 0x20u < 0x5Fu)
        pos++;
    return pos;
}

int sanitize_text(char *dst, int size, const char *text, int length)
{
    if (size <= 0)
        return 0;
    int out = 0;
    int column = 0;
    int pos = 0;
    while (pos < length) {
        int run = printable_ascii_span(text + pos, length - pos);
        if (run > 0) {
            // Printable ASCII, the bulk of console text: copied as it is, up to
            // the room left before the terminator.
            const int room = size - 1 - out;
            const int n = run < room ? run : room;
            std::memcpy(dst + out, text + pos, (size_t)n);
            out += n;
            if (n < run)
                break;
            column += n;
            pos += n;
            continue;
        }
        uint32_t cp;
        pos += (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        if (cp == '\t') {
            int blanks = 8 - column % 8;
            if (out + blanks >= size)
                break;
            std::memset(dst + out, ' ', (size_t)blanks);
            out += blanks;
            column += blanks;
            continue;
        }
        if (!is_printable_code_point(cp))
            continue;
        if (out + Ut_utf8_encoded_length(cp) >= size)
            break;
        out += Ut_utf8_encode(dst + out, cp);
        column += code_point_columns(cp);
    }
    dst[out] = '\0';
    return out;
}

int text_compare(const char *a, const char *b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return std::strcmp(a, b);
}

int text_compare_n(const char *a, const char *b, int n)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return n <= 0 ? 0 : std::strncmp(a, b, (size_t)n);
}

static unsigned char ascii_lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c;
}

// First byte equal to a or b, eight bytes at a time; null when there is none.
static const char *find_either(const char *p, size_t n, unsigned char a, unsigned char b)
{
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    const uint64_t wa = ones * a;
    const uint64_t wb = ones * b;
    size_t i = 0;
    for (; n - i >= 8; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        // A byte of v ^ w is zero exactly where v holds the byte of w.
        const uint64_t xa = v ^ wa;
        const uint64_t xb = v ^ wb;
        if ((((xa - ones) & ~xa) | ((xb - ones) & ~xb)) & highs)
            break;
    }
    for (; i < n; i++) {
        if ((unsigned char)p[i] == a || (unsigned char)p[i] == b)
            return p + i;
    }
    return nullptr;
}

const char *text_find_nocase(const char *text, int length, const char *pattern, int pattern_length)
{
    if (pattern_length <= 0 || pattern_length > length)
        return pattern_length == 0 ? text : nullptr;
    const unsigned char first = ascii_lower((unsigned char)pattern[0]);
    const unsigned char first_upper = first >= 'a' && first <= 'z' ? (unsigned char)(first - 32) : first;
    const char *p = text;
    const char *last = text + (length - pattern_length);
    while (p <= last) {
        // Candidates for the first byte, in either case, in one pass.
        const char *candidate = find_either(p, (size_t)(last - p) + 1, first, first_upper);
        if (!candidate)
            return nullptr;
        int i = 1;
        while (i < pattern_length &&
               ascii_lower((unsigned char)candidate[i]) == ascii_lower((unsigned char)pattern[i]))
            i++;
        if (i == pattern_length)
            return candidate;
        p = candidate + 1;
    }
    return nullptr;
}
