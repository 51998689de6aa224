// JSON tokenizer, accessors and writers.
#include <gtest/gtest.h>

#include <string>

#include "json.h"

namespace {

// Tokenizes its own copy of the text. `doc` points into this object's `text` and `tokens`, so a
// copied Parsed would still refer to the original; build one in place and keep it alive while
// `doc` is used.
struct Parsed {
    explicit Parsed(const std::string &s) : text(s)
    {
        count = json_tokenize(text.data(), (int32_t)text.size(), tokens);
        // A failed parse gives the accessors an empty document instead of a negative count.
        doc = {text.data(), (int32_t)text.size(), tokens, count < 0 ? 0 : count};
    }
    // The token's bytes as they stand in the source: a string comes without its quotes and with
    // its escapes unresolved. `i` must be a valid token index, as nothing checks it.
    std::string Raw(int i) const
    {
        return std::string(text.data() + tokens[i].start, (size_t)(tokens[i].end - tokens[i].start));
    }
    std::string text;
    json_token tokens[JSON_MAX_TOKENS];
    int count;
    json_doc doc;
};

struct TokenizeCase {
    const char *text;
    int count;
};

// The tokenizer is lenient: missing commas or colons and primitives such as "tru" or "1e5x" still
// pass. Unbalanced or mismatched brackets, unfinished strings, bad escapes and raw control
// characters inside tokens give -1. {"a":[1,2]} counts 5: the object, the key, the array and two
// numbers.
TEST(JsonTokenize, CountsTokensOrFails)
{
    const TokenizeCase kCases[] = {
        {"", 0},
        {"  \r\n\t", 0},
        {"{}", 1},
        {"{\"a\":[1,2]}", 5},
        {"[1 2]", 3},
        {"{\"a\" \"b\"}", 3},
        {"tru", 1},
        {"1e5x", 1},
        {"\"\\u00e9\\/\"", 1},
        {"[1,2}", -1},
        {"{\"a\":1", -1},
        {"{\"a\":1}}", -1},
        {"]", -1},
        {"\"tab\there\"", -1},
        {"\"open", -1},
        {"\"bad \\x escape\"", -1},
        {"\"short \\u12\"", -1},
        {"[+1]", -1},
        {"@", -1},
        {"[1\x01]", -1},
        {"[\"\xc3\xa9\"]", 2},
    };
    for (const TokenizeCase &c : kCases) {
        Parsed p(c.text);
        EXPECT_EQ(p.count, c.count) << c.text;
    }
}

// Tokens are numbered in source order: 0 object, 1 key a, 2 array, 3 and 4 its numbers, 5 key b, 6
// its string. An object's size counts keys and values alike, hence 4 for two pairs, and the root
// has parent -1.
TEST(JsonTokenize, RecordsBoundsSizesAndParents)
{
    Parsed p("{\"a\":[1,2],\"b\":\"x\\\"y\"}");
    ASSERT_EQ(p.count, 7);
    EXPECT_EQ(p.tokens[0].type, JSON_OBJECT);
    EXPECT_EQ(p.tokens[0].size, 4);
    EXPECT_EQ(p.tokens[0].start, 0);
    EXPECT_EQ(p.tokens[0].end, (int)p.text.size());
    EXPECT_EQ(p.tokens[0].parent, -1);
    EXPECT_EQ(p.tokens[1].type, JSON_STRING);
    EXPECT_EQ(p.Raw(1), "a");
    EXPECT_EQ(p.tokens[2].type, JSON_ARRAY);
    EXPECT_EQ(p.tokens[2].size, 2);
    EXPECT_EQ(p.tokens[2].parent, 0);
    EXPECT_EQ(p.Raw(2), "[1,2]");
    EXPECT_EQ(p.tokens[3].type, JSON_PRIMITIVE);
    EXPECT_EQ(p.tokens[3].parent, 2);
    EXPECT_EQ(p.Raw(6), "x\\\"y");
}

TEST(JsonTokenize, FailsWholeMessageAtTheTokenLimit)
{
    std::string at_limit = "[";
    // 255 numbers and the array itself make 256 tokens. One more number makes 257, and the result
    // is then -1 rather than a shortened list.
    for (int i = 0; i < 255; i++)
        at_limit += i ? ",1" : "1";
    at_limit += "]";
    EXPECT_EQ(Parsed(at_limit).count, 256);
    std::string over = at_limit;
    over.insert(1, "1,");
    EXPECT_EQ(Parsed(over).count, -1);
}

TEST(JsonTokenText, PointsAtTokenOrNothing)
{
    Parsed p("[\"ab\"]");
    // The text is ["ab"], so token 1 starts at offset 2, behind the bracket and the quote. Only
    // tokens 0 and 1 exist, which makes index 2 the first one out of range.
    EXPECT_EQ(json_token_text(&p.doc, 1), p.text.data() + 2);
    EXPECT_EQ(json_token_text(&p.doc, 2), nullptr);
    EXPECT_EQ(json_token_text(&p.doc, -1), nullptr);
}

// A prefix must not match in either direction, and the number 5 does not equal "5" although the
// bytes agree, because only string tokens compare.
TEST(JsonTokenEquals, MatchesStringTokensExactly)
{
    Parsed p("[\"ping\",5,\"pin\"]");
    EXPECT_TRUE(json_token_equals(&p.doc, 1, "ping"));
    EXPECT_FALSE(json_token_equals(&p.doc, 1, "pin"));
    EXPECT_FALSE(json_token_equals(&p.doc, 2, "5"));
    EXPECT_FALSE(json_token_equals(&p.doc, 3, "ping"));
    EXPECT_FALSE(json_token_equals(&p.doc, 9, "ping"));
}

// `size` is the buffer size handed in, terminator included. `result` is the byte count without the
// terminator, or -1; a null `out` leaves the buffer unchecked.
struct StringCase {
    const char *json;
    int size;
    int result;
    const char *out;
};

TEST(JsonGetString, ResolvesEscapesAndCutsToFit)
{
    const StringCase kCases[] = {
        {"[\"plain\"]", 64, 5, "plain"},
        {"[\"a\\tb\"]", 64, 3, "a\tb"},
        {"[\"\\\"\\/\\\\\\b\\f\\n\\r\"]", 64, 7, "\"/\\\b\f\n\r"},
        {"[\"\\u00e9\"]", 64, 2, "\xc3\xa9"},
        {"[\"\\u20AC\"]", 64, 3, "\xe2\x82\xac"},
        {"[\"\\u0041\"]", 64, 1, "A"},
        {"[\"\\uD83D\\uDE00\"]", 64, 6, "\xed\xa0\xbd\xed\xb8\x80"},
        {"[12345]", 64, 5, "12345"},
        {"[\"abcdef\"]", 4, 3, "abc"},
        {"[\"ab\\u20acc\"]", 5, 3, "abc"},
        {"[\"x\"]", 1, 0, ""},
        {"[\"\"]", 8, 0, ""},
        {"[n\\q]", 8, -1, nullptr},
        {"[n\\u12]", 8, -1, nullptr},
        {"[[1]]", 8, -1, nullptr},
    };
    for (const StringCase &c : kCases) {
        Parsed p(c.json);
        // Token 1 has to exist, otherwise a -1 below could come from a bad index instead of the
        // string itself.
        ASSERT_GE(p.count, 2) << c.json;
        char buf[64] = "untouched";
        EXPECT_EQ(json_get_string(&p.doc, 1, buf, c.size), c.result) << c.json;
        if (c.out) {
            EXPECT_STREQ(buf, c.out) << c.json;
        }
    }
}

TEST(JsonGetString, RejectsBadIndexAndBuffer)
{
    Parsed p("[\"x\"]");
    char buf[8];
    EXPECT_EQ(json_get_string(&p.doc, 5, buf, sizeof buf), -1);
    EXPECT_EQ(json_get_string(&p.doc, 1, buf, 0), -1);
}

struct IntCase {
    const char *json;
    int result;
    int64_t value;
};

TEST(JsonGetInt64, ReadsWholeDecimalNumbersInRange)
{
    // Both int64 limits are read exactly and one step beyond either fails. The last two rows both
    // mean 1 and differ by a single leading zero, so the number of digits is limited as well as
    // the value.
    const IntCase kCases[] = {
        {"[42]", 0, 42},
        {"[-7]", 0, -7},
        {"[0]", 0, 0},
        {"[9223372036854775807]", 0, INT64_MAX},
        {"[-9223372036854775808]", 0, INT64_MIN},
        {"[9223372036854775808]", -1, 0},
        {"[-9223372036854775809]", -1, 0},
        {"[99999999999999999999]", -1, 0},
        {"[1.5]", -1, 0},
        {"[1e3]", -1, 0},
        {"[-]", -1, 0},
        {"[true]", -1, 0},
        {"[\"12\"]", -1, 0},
        {"[00000000000000000000000000000001]", -1, 0},
        {"[0000000000000000000000000000001]", 0, 1},
    };
    for (const IntCase &c : kCases) {
        Parsed p(c.json);
        // The preset shows that a failing call leaves the output variable alone.
        int64_t v = 12345;
        EXPECT_EQ(json_get_int64(&p.doc, 1, &v), c.result) << c.json;
        EXPECT_EQ(v, c.result == 0 ? c.value : 12345) << c.json;
    }
}

// The first "b" in the text is the value of "a" and must not be taken for a key. "d" is found only
// when the search starts at the inner object, and token 1 is a string, so looking inside it fails.
TEST(JsonObjectGet, FindsValuesByKeyOnly)
{
    Parsed p("{\"a\":\"b\",\"b\":5,\"c\":{\"d\":1}}");
    int b = json_object_get(&p.doc, 0, "b");
    ASSERT_GE(b, 0);
    EXPECT_EQ(p.Raw(b), "5");
    int c = json_object_get(&p.doc, 0, "c");
    ASSERT_GE(c, 0);
    EXPECT_EQ(p.tokens[c].type, JSON_OBJECT);
    EXPECT_EQ(json_object_get(&p.doc, 0, "d"), -1);
    EXPECT_EQ(p.Raw(json_object_get(&p.doc, c, "d")), "1");
    EXPECT_EQ(json_object_get(&p.doc, 0, "z"), -1);
    EXPECT_EQ(json_object_get(&p.doc, 1, "b"), -1);
}

// The tokens are 0 array, 1 object, 2 "a", 3 the number, 4 "k", 5 "v". The token after "k" belongs
// to the outer array, so returning it as the value of "k" would be wrong.
TEST(JsonObjectGet, KeyWithoutValueIsAbsent)
{
    Parsed p("[{\"a\":1,\"k\"},\"v\"]");
    ASSERT_EQ(p.count, 6);
    EXPECT_EQ(json_object_get(&p.doc, 1, "k"), -1);
    EXPECT_GE(json_object_get(&p.doc, 1, "a"), 0);
}

// The escaped key means "a", but keys are compared without resolving escapes. Only the escaped
// spelling finds the value, which is token 2.
TEST(JsonObjectGet, ComparesRawKeyBytes)
{
    Parsed p("{\"\\u0061\":1}");
    EXPECT_EQ(json_object_get(&p.doc, 0, "a"), -1);
    EXPECT_EQ(json_object_get(&p.doc, 0, "\\u0061"), 2);
}

// Runs one writer on a fresh buffer and returns a copy, taken before the buffer is freed. Being a
// plain function pointer, `write` accepts only lambdas without captures.
std::string Written(void (*write)(strbuf *))
{
    strbuf sb;
    strbuf_init(&sb);
    write(&sb);
    std::string s(sb.data ? sb.data : "", (size_t)sb.length);
    strbuf_free(&sb);
    return s;
}

struct WriteCase {
    std::string in;
    std::string out;
};

TEST(JsonWriteString, EscapesControlsAndKeepsValidUtf8)
{
    const WriteCase kCases[] = {
        {"plain/text", "\"plain/text\""},
        {"\x1bx", "\"\\u001bx\""},
        {"\b\t\n\f\r\"\\", "\"\\b\\t\\n\\f\\r\\\"\\\\\""},
        {std::string("\0\x1f\x7f", 3), "\"\\u0000\\u001f\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
        {"a\xff" "b", "\"a\\ufffdb\""},
        {"\xe2\x82", "\"\\ufffd\""},
        {"\xa9z", "\"\\ufffdz\""},
        {"\xed\xa0\x80", "\"\\ufffd\""},
        {"\xc0\x80", "\"\\ufffd\\ufffd\""},
    };
    for (const WriteCase &c : kCases) {
        strbuf sb;
        strbuf_init(&sb);
        json_write_string(&sb, c.in.data(), (int32_t)c.in.size());
        EXPECT_EQ(std::string(sb.data, (size_t)sb.length), c.out);
        strbuf_free(&sb);
    }
}

TEST(JsonWrite, WritesScalars)
{
    EXPECT_EQ(Written([](strbuf *sb) { json_write_int64(sb, INT64_MIN); }), "-9223372036854775808");
    EXPECT_EQ(Written([](strbuf *sb) { json_write_bool(sb, 1); json_write_bool(sb, 0); }), "truefalse");
    EXPECT_EQ(Written([](strbuf *sb) { json_write_null(sb); }), "null");
    // A null C string is written as an empty JSON string, not as null.
    EXPECT_EQ(Written([](strbuf *sb) { json_write_cstring(sb, nullptr); }), "\"\"");
}

TEST(Strbuf, GrowsByDoublingFrom256)
{
    strbuf sb;
    strbuf_init(&sb);
    strbuf_append_char(&sb, 'x');
    EXPECT_EQ(sb.capacity, 256);
    std::string big(300, 'y');
    // 1 + 300 = 301 bytes no longer fit in 256, so the capacity doubles once to 512.
    strbuf_append(&sb, big.data(), (int32_t)big.size());
    EXPECT_EQ(sb.capacity, 512);
    EXPECT_EQ(sb.length, 301);
    strbuf_free(&sb);
}

TEST(Strbuf, StaysFailedAfterAllocationFailure)
{
    strbuf sb;
    strbuf_init(&sb);
    strbuf_append_str(&sb, "kept");
    // The refused reservation sets `failed`, and from then on appends and JSON writers do nothing.
    // What was written before stays readable and must still be freed.
    EXPECT_EQ(strbuf_reserve(&sb, INT32_MAX), 0);
    EXPECT_TRUE(sb.failed);
    strbuf_append_str(&sb, "dropped");
    json_write_null(&sb);
    EXPECT_EQ(std::string(sb.data, (size_t)sb.length), "kept");
    strbuf_free(&sb);
}

} // namespace
