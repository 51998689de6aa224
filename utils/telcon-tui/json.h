// JSON for the MCP server: an in-place tokenizer that records token bounds over
// the caller's text (no tree, no copies, no allocation) with accessors that copy
// values out on demand, and a growable output text with JSON escaping.
#pragma once

#include <cstdint>

enum {
    JSON_UNDEFINED = 0,
    JSON_OBJECT = 1,
    JSON_ARRAY = 2,
    JSON_STRING = 3,
    JSON_PRIMITIVE = 4
};

enum { JSON_MAX_TOKENS = 256 };

struct json_token {
    int32_t type;
    int32_t start;  // byte offset; a string's first byte after the quote
    int32_t end;    // byte offset just past the token; a string's closing quote
    int32_t size;   // direct children: an object counts keys and values
    int32_t parent; // token index, -1 at top level
};

struct json_doc {
    const char *text;
    int32_t length;
    json_token *tokens; // JSON_MAX_TOKENS entries, owned by the caller
    int32_t count;
};

// Returns the token count, 0 for an empty text, -1 for malformed text, more than
// JSON_MAX_TOKENS tokens or an unclosed container.
int json_tokenize(const char *text, int32_t length, json_token *tokens);

// Returns the token's first byte, or nullptr for a bad index.
const char *json_token_text(const json_doc *doc, int index);
int json_token_equals(const json_doc *doc, int index, const char *text);
// Returns the length written (escapes resolved, NUL-terminated, cut to fit), or -1
// for a token that is neither string nor primitive or holds a bad escape.
int json_get_string(const json_doc *doc, int index, char *buffer, int size);
// Returns 0 with the value, or -1 and leaves out unchanged when the token is not
// a whole decimal number within the 64-bit range.
int json_get_int64(const json_doc *doc, int index, int64_t *out);
// Returns the value token of the first member with that key, or -1.
int json_object_get(const json_doc *doc, int object_index, const char *key);

// Growable output text, not NUL-terminated. Once an allocation fails the failed
// flag stays set and every later append does nothing.
struct strbuf {
    char *data;
    int32_t length;
    int32_t capacity;
    int32_t failed;
};

void strbuf_init(strbuf *sb);
void strbuf_free(strbuf *sb);
// Returns 1 when n more bytes (and a spare one) fit, else 0 with the flag set.
int strbuf_reserve(strbuf *sb, int32_t n);
void strbuf_append_char(strbuf *sb, char c);
void strbuf_append(strbuf *sb, const char *bytes, int32_t n);
void strbuf_append_str(strbuf *sb, const char *text);

// Bytes that are not valid UTF-8 are written as \ufffd, so the output stays
// valid JSON whatever the engine sent.
void json_write_string(strbuf *sb, const char *bytes, int32_t n);
void json_write_cstring(strbuf *sb, const char *text);
void json_write_int64(strbuf *sb, int64_t value);
void json_write_bool(strbuf *sb, int flag);
void json_write_null(strbuf *sb);
