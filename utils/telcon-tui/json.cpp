// JSON tokenizer, accessors and writers for the MCP server. The tokenizer checks
// brackets, strings and escapes but not where commas and colons stand.
#include "json.h"

#include <cstdlib>
#include <cstring>

#include "ut_string.h"
#include "ut_utf8.h"

// Turns JSON text into a flat array of tokens that point back into that text, reads values out of
// them, and builds JSON output in a growable buffer. json_tokenize runs first and links each token
// to its container through parent; the caller then wraps text, tokens and count in a json_doc for
// the accessors, so the text must outlive the doc. The json_write functions append to a strbuf
// instead, whose failed flag lets a caller chain many appends and test once at the end.
static int json_alloc_token(json_token *tokens, int *count, int parent)
{
    if (*count >= JSON_MAX_TOKENS)
        return -1;
    json_token *t = &tokens[*count];
    t->type = JSON_UNDEFINED;
    t->start = -1;
    t->end = -1;
    t->size = 0;
    t->parent = parent;
    return (*count)++;
}

static int json_is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static int json_hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Callers check the digit with json_is_hex first, so what is left here is 'A' to 'F'; 'F'
    // gives 15.
    return c - 'A' + 10;
}

// Returns the offset of the closing quote, or -1.
static int32_t json_scan_string(const char *text, int32_t length, int32_t pos)
{
    for (int32_t i = pos; i < length; i++) {
        // Without the unsigned cast, UTF-8 bytes could compare as negative and be refused as
        // control characters.
        unsigned char c = (unsigned char)text[i];
        if (c == '"')
            return i;
        if (c < 0x20)
            return -1;
        if (c != '\\')
            continue;
        // Steps onto the escaped character, so the quote in \" does not end the string.
        if (++i >= length)
            return -1;
        switch (text[i]) {
        case '"': case '/': case '\\': case 'b': case 'f': case 'n': case 'r': case 't':
            break;
        case 'u':
            // The index is on the 'u' and the digits sit at i + 1 to i + 4. With length 10, i = 5
            // reads up to offset 9, while i = 6 would need offset 10 and fails.
            if (length - i <= 4)
                return -1;
            for (int k = 1; k <= 4; k++)
                if (!json_is_hex(text[i + k]))
                    return -1;
            i += 4;
            break;
        default:
            return -1;
        }
    }
    return -1;
}

static int json_is_delimiter(char c)
{
    // A colon is not in the set, so 1:2 is read as one primitive.
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ']' || c == '}';
}

int json_tokenize(const char *text, int32_t length, json_token *tokens)
{
    int count = 0;
    // Innermost open container, -1 at top level. The parent links serve as the stack, so nesting
    // needs no recursion. For {"a":1} the result is an object 0..7 of size 2, the string 2..3 and
    // the primitive 5..6.
    int current = -1;
    for (int32_t i = 0; i < length; i++) {
        char c = text[i];
        switch (c) {
        case '{':
        case '[': {
            int t = json_alloc_token(tokens, &count, current);
            if (t < 0)
                return -1;
            if (current >= 0)
                tokens[current].size++;
            tokens[t].type = c == '{' ? JSON_OBJECT : JSON_ARRAY;
            tokens[t].start = i;
            current = t;
            break;
        }
        case '}':
        case ']':
            // The bracket must match the innermost open container, so [} fails here, as does a
            // closing bracket at top level.
            if (current < 0 || tokens[current].type != (c == '}' ? JSON_OBJECT : JSON_ARRAY))
                return -1;
            // The end lies past the bracket, so start to end covers the whole container text;
            // going back to the parent then reopens the outer container.
            tokens[current].end = i + 1;
            current = tokens[current].parent;
            break;
        case '"': {
            int32_t close = json_scan_string(text, length, i + 1);
            if (close < 0)
                return -1;
            int t = json_alloc_token(tokens, &count, current);
            if (t < 0)
                return -1;
            tokens[t].type = JSON_STRING;
            tokens[t].start = i + 1;
            tokens[t].end = close;
            if (current >= 0)
                tokens[current].size++;
            // The loop's own increment moves on from the closing quote.
            i = close;
            break;
        }
        case '\t': case '\n': case '\r': case ' ': case ',': case ':':
            break;
        default: {
            // The first character alone makes this a primitive; its spelling is not checked, so
            // tru passes too. Readers such as json_get_int64 judge the content.
            if (c != '-' && !(c >= '0' && c <= '9') && c != 't' && c != 'f' && c != 'n')
                return -1;
            int32_t end = i;
            while (end < length && !json_is_delimiter(text[end])) {
                unsigned char b = (unsigned char)text[end];
                if (b < 0x21 || b > 0x7E)
                    return -1;
                end++;
            }
            int t = json_alloc_token(tokens, &count, current);
            if (t < 0)
                return -1;
            tokens[t].type = JSON_PRIMITIVE;
            tokens[t].start = i;
            tokens[t].end = end;
            if (current >= 0)
                tokens[current].size++;
            // Stops one short because the delimiter needs its own turn: in [12] the number ends at
            // offset 3, i becomes 2, and the next round sees the bracket.
            i = end - 1;
            break;
        }
        }
    }
    // A container still open at the end of the text leaves current at its index, which makes the
    // whole text malformed.
    return current < 0 ? count : -1;
}

const char *json_token_text(const json_doc *doc, int index)
{
    if (!doc || index < 0 || index >= doc->count)
        return nullptr;
    // The text is not NUL-terminated at the token's end; the caller has to take the length from
    // the token.
    return doc->text + doc->tokens[index].start;
}

int json_token_equals(const json_doc *doc, int index, const char *text)
{
    if (!doc || !text || index < 0 || index >= doc->count)
        return 0;
    const json_token *t = &doc->tokens[index];
    if (t->type != JSON_STRING)
        return 0;
    size_t n = strlen(text);
    return (size_t)(t->end - t->start) == n && memcmp(doc->text + t->start, text, n) == 0;
}

int json_get_string(const json_doc *doc, int index, char *buffer, int size)
{
    if (!doc || !buffer || size <= 0 || index < 0 || index >= doc->count)
        return -1;
    const json_token *t = &doc->tokens[index];
    if (t->type != JSON_STRING && t->type != JSON_PRIMITIVE)
        return -1;
    const char *s = doc->text;
    int out = 0;
    // One byte stays free for the NUL: with size 4, hello becomes "hel" and 3 is returned. After a
    // -1 from inside this loop the buffer may hold a partial text without a NUL.
    for (int32_t i = t->start; i < t->end && out + 1 < size; i++) {
        if (s[i] != '\\') {
            buffer[out++] = s[i];
            continue;
        }
        // json_tokenize has checked the escapes of strings, but not a backslash inside a
        // primitive, so escapes are checked again here.
        if (++i >= t->end)
            return -1;
        char e = s[i];
        switch (e) {
        case '"': case '/': case '\\': buffer[out++] = e; break;
        case 'b': buffer[out++] = '\b'; break;
        case 'f': buffer[out++] = '\f'; break;
        case 'n': buffer[out++] = '\n'; break;
        case 'r': buffer[out++] = '\r'; break;
        case 't': buffer[out++] = '\t'; break;
        case 'u': {
            if (t->end - i <= 4)
                return -1;
            uint32_t cp = 0;
            for (int k = 1; k <= 4; k++) {
                if (!json_is_hex(s[i + k]))
                    return -1;
                // Each digit shifts the earlier ones up by four bits: 0041 ends as 65, the letter
                // A.
                cp = cp * 16 + (uint32_t)json_hex_value(s[i + k]);
            }
            // Now on the last digit, which the loop's increment leaves behind. A character that
            // does not fit whole is left out, though a shorter one after it may still be written.
            i += 4;
            // Surrogate halves are encoded one by one, as they come.
            if (out + Ut_utf8_encoded_length(cp) < size)
                out += Ut_utf8_encode(buffer + out, cp);
            break;
        }
        default:
            return -1;
        }
    }
    buffer[out] = '\0';
    return out;
}

int json_get_int64(const json_doc *doc, int index, int64_t *out)
{
    if (!doc || !out || index < 0 || index >= doc->count)
        return -1;
    const json_token *t = &doc->tokens[index];
    int32_t n = t->end - t->start;
    if (t->type != JSON_PRIMITIVE || n < 1 || n > 31)
        return -1;
    const char *s = doc->text + t->start;
    int32_t i = 0;
    int negative = 0;
    if (s[0] == '-') {
        negative = 1;
        i = 1;
    }
    if (i >= n)
        return -1;
    // Accumulated as a negative magnitude so that INT64_MIN reads too.
    int64_t value = 0;
    for (; i < n; i++) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        int digit = s[i] - '0';
        // Tests before multiplying, as signed overflow is undefined. At -922337203685477580 the
        // digit 8 passes and gives exactly INT64_MIN, while for 9 the bound is -922337203685477579
        // and the number is refused.
        if (value < (INT64_MIN + digit) / 10)
            return -1;
        value = value * 10 - digit;
    }
    if (!negative) {
        // 9223372036854775808 without a minus sign lands here; its negation does not fit in 64
        // bits.
        if (value == INT64_MIN)
            return -1;
        value = -value;
    }
    *out = value;
    return 0;
}

int json_object_get(const json_doc *doc, int object_index, const char *key)
{
    if (!doc || !key || object_index < 0 || object_index >= doc->count)
        return -1;
    if (doc->tokens[object_index].type != JSON_OBJECT)
        return -1;
    // Direct children follow their object in token order; a key whose value is
    // missing (an odd child count) has no value token and is skipped.
    int key_index = -1;
    int32_t end = doc->tokens[object_index].end;
    // Tokens are stored in text order, so the first one starting at or after the object's end
    // closes the search.
    for (int i = object_index + 1; i < doc->count && doc->tokens[i].start < end; i++) {
        // Skips what lies deeper. In {"a":{"b":1},"c":2} the tokens of b and 1 belong to the inner
        // object, so the keys and values still pair up and "c" yields token 6.
        if (doc->tokens[i].parent != object_index)
            continue;
        if (key_index < 0) {
            key_index = i;
            continue;
        }
        if (json_token_equals(doc, key_index, key))
            return i;
        key_index = -1;
    }
    return -1;
}

void strbuf_init(strbuf *sb)
{
    // Must run before the first append: the null pointer makes the first realloc act as malloc. A
    // buffer already held would be lost, not freed.
    sb->data = nullptr;
    sb->length = 0;
    sb->capacity = 0;
    sb->failed = 0;
}

void strbuf_free(strbuf *sb)
{
    free(sb->data);
    // Leaves an empty buffer with the flag cleared, ready for use again.
    strbuf_init(sb);
}

int strbuf_reserve(strbuf *sb, int32_t n)
{
    if (sb->failed)
        return 0;
    // The sum is taken in 64 bits so that the test itself cannot overflow.
    if (n < 0 || (int64_t)sb->length + n + 1 > INT32_MAX) {
        sb->failed = 1;
        return 0;
    }
    int32_t need = sb->length + n + 1;
    if (need <= sb->capacity)
        return 1;
    // Doubles from 256, so a need of 700 gives 1024. The 64-bit type lets the value pass 2^30 and
    // then be capped at INT32_MAX, which still covers the need.
    int64_t cap = sb->capacity ? sb->capacity : 256;
    while (cap < need)
        cap *= 2;
    if (cap > INT32_MAX)
        cap = INT32_MAX;
    char *p = (char *)realloc(sb->data, (size_t)cap);
    // The old block is still held by sb after a failed realloc, and strbuf_free releases it.
    if (!p) {
        sb->failed = 1;
        return 0;
    }
    sb->data = p;
    sb->capacity = (int32_t)cap;
    return 1;
}

void strbuf_append_char(strbuf *sb, char c)
{
    if (strbuf_reserve(sb, 1))
        sb->data[sb->length++] = c;
}

void strbuf_append(strbuf *sb, const char *bytes, int32_t n)
{
    // An empty or negative length is ignored without setting the flag. The source must not lie
    // inside this buffer, since reserving may move it.
    if (n <= 0 || !strbuf_reserve(sb, n))
        return;
    memcpy(sb->data + sb->length, bytes, (size_t)n);
    sb->length += n;
}

void strbuf_append_str(strbuf *sb, const char *text)
{
    if (text)
        strbuf_append(sb, text, (int32_t)strlen(text));
}

void json_write_string(strbuf *sb, const char *bytes, int32_t n)
{
    static const char kHex[] = "0123456789abcdef";
    strbuf_append_char(sb, '"');
    int32_t i = 0;
    while (i < n) {
        unsigned char c = (unsigned char)bytes[i];
        if (c >= 0x80) {
            uint32_t cp;
            // Progress depends on the decoder reporting at least one byte used.
            size_t used = Ut_utf8_decode(bytes + i, (size_t)(n - i), &cp);
            // U+FFFD is both the decoder's sign for bad input and a real character. Its own
            // three-byte encoding in the source tells them apart, and then it is copied like other
            // valid text.
            int valid = cp != 0xFFFD || (used == 3 && memcmp(bytes + i, "\xEF\xBF\xBD", 3) == 0);
            if (valid)
                strbuf_append(sb, bytes + i, (int32_t)used);
            else
                strbuf_append(sb, "\\ufffd", 6);
            i += (int32_t)used;
            continue;
        }
        switch (c) {
        case '\b': strbuf_append(sb, "\\b", 2); break;
        case '\t': strbuf_append(sb, "\\t", 2); break;
        case '\n': strbuf_append(sb, "\\n", 2); break;
        case '\f': strbuf_append(sb, "\\f", 2); break;
        case '\r': strbuf_append(sb, "\\r", 2); break;
        case '"': strbuf_append(sb, "\\\"", 2); break;
        case '\\': strbuf_append(sb, "\\\\", 2); break;
        default:
            if (c < 0x20) {
                char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                strbuf_append(sb, esc, 6);
            } else {
                strbuf_append_char(sb, (char)c);
            }
        }
        i++;
    }
    strbuf_append_char(sb, '"');
}

void json_write_cstring(strbuf *sb, const char *text)
{
    // A null text is written as an empty JSON string, so the output still has a value there.
    json_write_string(sb, text ? text : "", text ? (int32_t)strlen(text) : 0);
}

void json_write_int64(strbuf *sb, int64_t value)
{
    char text[32];
    int n = Ut_snprintf(text, sizeof text, "%lld", (long long)value);
    if (n > 0)
        strbuf_append(sb, text, n);
}

void json_write_bool(strbuf *sb, int flag)
{
    strbuf_append_str(sb, flag ? "true" : "false");
}

void json_write_null(strbuf *sb)
{
    strbuf_append(sb, "null", 4);
}
