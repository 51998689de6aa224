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

int text_columns(const char *text, int length)
{
    int columns = 0;
    int pos = 0;
    while (pos < length) {
        uint32_t cp;
        pos += (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        if (is_printable_code_point(cp))
            columns++;
    }
    return columns;
}

int text_prefix_bytes(const char *text, int length, int columns)
{
    int seen = 0;
    int pos = 0;
    while (pos < length) {
        uint32_t cp;
        int n = (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        if (is_printable_code_point(cp)) {
            if (seen == columns)
                return pos;
            seen++;
        }
        pos += n;
    }
    return length;
}

int sanitize_text(char *dst, int size, const char *text, int length)
{
    if (size <= 0)
        return 0;
    int out = 0;
    int column = 0;
    int pos = 0;
    while (pos < length) {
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
        column++;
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
