// Number readers, pattern matchers and the script tokenizer. Stateless; the
// number readers wrap at 32 bits rather than fail.
#include "ut_parse.h"

#include "ut_string.h"

#include <cstdint>
#include <cstring>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int is_hex_prefix(const char *p)
{
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

int wrap(uint32_t v)
{
    return static_cast<int>(v);
}

// Shared front of Ut_atoi and Ut_atof: the blank skip, the sign and the two
// integer-only forms. Returns 1 with *value set when one of those decided the
// result, else 0 with *text at the digits and *sign set.
int read_integer_forms(const char **text, int *sign, int *value)
{
    const char *p = *text;
    *sign = 1;
    if (!p || !*p) {
        *value = 0;
        return 1;
    }
    p = Ut_skip_spaces(p);
    if (!*p) {
        *value = 0;
        return 1;
    }
    if (*p == '-') {
        *sign = -1;
        p++;
    }
    if (is_hex_prefix(p)) {
        *value = Ut_atoi_hex(*sign, p);
        return 1;
    }
    if (*p == '\'') {
        *value = wrap(static_cast<uint32_t>(static_cast<signed char>(p[1])) *
                      static_cast<uint32_t>(*sign));
        return 1;
    }
    *text = p;
    return 0;
}

int fold(unsigned char c)
{
    return Ut_tolower(c);
}

// The pattern character at p as a literal: a backslash escapes the next one,
// and a trailing backslash stands for itself. Returns the position after it.
const char *literal_at(const char *p, char *c)
{
    if (*p == '\\' && p[1]) {
        *c = p[1];
        return p + 2;
    }
    *c = *p;
    return p + 1;
}

// Backtracks only to the latest '*': a later star can absorb whatever an
// earlier one would, so the result is that of the full search in O(n * m).
int wildcard_from(const char *p, const char *t)
{
    const char *star_p = nullptr; // pattern after the latest '*'
    const char *star_t = nullptr; // text where that star's run ends so far
    for (;;) {
        if (*p == '*') {
            star_p = ++p;
            star_t = t;
            continue;
        }
        if (!*p && !*t)
            return 1;
        if (*p == '?' && *t) {
            p++;
            t++;
            continue;
        }
        if (*p && *p != '?' && *t) {
            char c;
            const char *next = literal_at(p, &c);
            if (fold(static_cast<unsigned char>(c)) == fold(static_cast<unsigned char>(*t))) {
                p = next;
                t++;
                continue;
            }
        }
        if (!star_p || !*star_t)
            return 0;
        p = star_p;
        t = ++star_t;
    }
}

int is_path_sep(char c)
{
    return c == '/' || c == '\\' || c == ':';
}

// As wildcard_from, with runs and '?' kept off separators: a star whose run
// reaches a separator cannot grow, and no earlier star could pass it either.
int path_match_from(const char *t, const char *p, int ignore_case)
{
    const char *star_p = nullptr;
    const char *star_t = nullptr;
    for (;;) {
        if (*p == '*') {
            star_p = ++p;
            star_t = t;
            continue;
        }
        if (!*p && !*t)
            return 1;
        if (*p == '?' && *t && !is_path_sep(*t)) {
            p++;
            t++;
            continue;
        }
        if (*p && *p != '?' && *t &&
            (ignore_case
                 ? fold(static_cast<unsigned char>(*p)) == fold(static_cast<unsigned char>(*t))
                 : *p == *t)) {
            p++;
            t++;
            continue;
        }
        if (!star_p || !*star_t || is_path_sep(*star_t))
            return 0;
        p = star_p;
        t = ++star_t;
    }
}

int is_single_token(unsigned char c, int flags)
{
    switch (c) {
    case '{':
    case '}':
        return 1;
    case '(':
    case ')':
        return !(flags & UT_TOKEN_PARENS_PLAIN);
    case ':':
        return flags & UT_TOKEN_COLON;
    case '\'':
        return !(flags & UT_TOKEN_SQUOTE_PLAIN);
    case ',':
        return !(flags & UT_TOKEN_COMMA_PLAIN);
    case '\n':
        return flags & UT_TOKEN_NEWLINE;
    default:
        return 0;
    }
}

} // namespace

int Ut_atoi_hex(int sign, const char *text)
{
    if (!text)
        return 0;
    if (is_hex_prefix(text))
        text += 2;
    uint32_t value = 0;
    for (int d; (d = hex_digit(*text)) >= 0; text++)
        value = value * 16 + static_cast<uint32_t>(d);
    return wrap(static_cast<uint32_t>(sign) * value);
}

int Ut_atoi(const char *text)
{
    int sign, value;
    if (read_integer_forms(&text, &sign, &value))
        return value;
    uint32_t v = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        v = v * 10 + static_cast<uint32_t>(*text - '0');
    return wrap(static_cast<uint32_t>(sign) * v);
}

float Ut_atof(const char *text)
{
    int sign, value;
    if (read_integer_forms(&text, &sign, &value))
        return static_cast<float>(value);
    double sum = 0.0;
    int digits = 0;
    int point = -1;
    for (; (*text >= '0' && *text <= '9') || *text == '.'; text++) {
        if (*text == '.') {
            point = digits;
        } else {
            sum = sum * 10.0 + (*text - '0');
            digits++;
        }
    }
    // One division per fraction digit, as the format fixes the rounding.
    if (point >= 0)
        for (int i = point; i < digits; i++)
            sum /= 10.0;
    return static_cast<float>(sign * sum);
}

void Ut_atov(float *v, const char *text, int count)
{
    if (!v)
        return;
    for (int i = 0; i < count; i++)
        v[i] = 0.0f;
    const char *p = text;
    for (int i = 0; p && i < count; i++) {
        v[i] = Ut_atof(p);
        p = std::strchr(p, ' ');
        if (p)
            p++;
    }
}

int Ut_wildcard_match(const char *pattern, const char *text)
{
    if (!pattern || !text)
        return 0;
    return wildcard_from(pattern, text);
}

int Ut_path_match(const char *text, const char *pattern, int ignore_case)
{
    if (!text || !pattern)
        return 0;
    if (std::strcmp(pattern, "*") == 0)
        return 1;
    return path_match_from(text, pattern, ignore_case);
}

const char *Ut_parse_token(const char *data, char *token, size_t size, int flags, int *length,
                           int *quoted)
{
    int dummy_length, dummy_quoted;
    if (!length)
        length = &dummy_length;
    if (!quoted)
        quoted = &dummy_quoted;
    *quoted = 0;
    *length = 0;
    if (!token || size == 0)
        return nullptr;
    token[0] = '\0';
    if (!data)
        return nullptr;

    const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
    for (;;) {
        while (*p && *p <= 0x20 && !(*p == '\n' && (flags & UT_TOKEN_NEWLINE)))
            p++;
        if (!*p)
            return nullptr;
        if ((p[0] == '/' && p[1] == '/') || (p[0] == '#' && (flags & UT_TOKEN_HASH_COMMENT))) {
            while (*p && *p != '\n')
                p++;
            continue;
        }
        break;
    }

    size_t n = 0;
    int dropped = 0;
    if (*p == '"' && !(flags & UT_TOKEN_DQUOTE_PLAIN)) {
        *quoted = 1;
        for (p++; *p && *p != '"';) {
            unsigned char c = *p++;
            if (c == '\\' && *p == '"') {
                c = '"';
                p++;
            }
            if (n < size - 1)
                token[n++] = static_cast<char>(c);
            else
                dropped = 1;
        }
        if (*p == '"')
            p++;
    } else if (is_single_token(*p, flags)) {
        if (size < 2)
            return reinterpret_cast<const char *>(p);
        token[n++] = static_cast<char>(*p++);
    } else {
        for (; *p > 0x20 && !is_single_token(*p, flags); p++) {
            if (n < size - 1)
                token[n++] = static_cast<char>(*p);
            else
                dropped = 1;
        }
    }
    token[n] = '\0';
    *length = dropped ? -1 : static_cast<int>(n);
    return reinterpret_cast<const char *>(p);
}
