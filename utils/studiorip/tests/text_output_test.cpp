// The SMD number formatter must print exactly what "%f" prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "text_output.h"

static std::string reference(float value)
{
    // The longest result, the negated largest float, takes a sign, 39 digits, a point and 6
    // decimals, 47 characters with the terminator still to come.
    char text[80];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

static std::string fast(float value)
{
    char text[80];
    int length = format_float6(text, value);
    // The returned length must leave out the terminator, and the text must have one.
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(text));
    return text;
}

TEST(FormatFloat6, PrintsKnownValues)
{
    struct Case {
        float value;
        const char *text;
    };
    // Beside plain values these cover a sign kept when the value rounds to zero, and the step from
    // 4294967040, the last float below 2^32, to 2^32 itself, where the whole part no longer fits
    // 32 bits.
    static const Case kCases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {1.0f, "1.000000"},
        {-90.0f, "-90.000000"},
        {0.5f, "0.500000"},
        {128.0f / 255.0f, "0.501961"},
        {64.0f / 255.0f, "0.250980"},
        {0.0078125f, "0.007812"},   // an exact tie rounds to even
        {0.0234375f, "0.023438"},   // and upwards when the even neighbour lies above
        {-1e-9f, "-0.000000"},
        {4.712389f, "4.712389"},
        {1.4e-45f, "0.000000"},
        {4294967040.0f, "4294967040.000000"},
        {4294967296.0f, "4294967296.000000"},
        {3.4028235e38f, "340282346638528859811704183484516925440.000000"},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(fast(c.value), c.text) << c.text;
}

TEST(FormatFloat6, MatchesTheStandardConversion)
{
    std::mt19937 random(20261221);
    for (int i = 0; i < 200000; ++i) {
        // Even rounds keep the sign and mantissa and set the exponent field to 100 up to 169,
        // which is 2^-27 up to 2^42. Odd rounds use the bits as drawn.
        uint32_t bits = random();
        // Spread over every magnitude that models hold, plus the whole range.
        if (i % 2 == 0)
            bits = (bits & 0x807FFFFFu) | ((100 + (bits >> 24) % 70) << 23);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        // NaN alone differs from itself; infinities are still compared.
        if (value != value)
            continue;
        ASSERT_EQ(fast(value), reference(value)) << std::hex << bits;
    }
}

TEST(TextOutput, WritesThroughItsBuffer)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    static TextOutput out;
    text_begin(&out, file);
    std::string expected;
    // Starting at -5 tests the sign and the padding to width 3, and later numbers outgrow that
    // width. Quarters of these integers are exact in a float, so the double reference prints the
    // same digits.
    for (int i = -5; i < 20000; ++i) {
        text_int(&out, i, 3);
        text_float(&out, static_cast<float>(i) * 0.25f);
        text_puts(&out, "\n");
        char line[64];
        std::snprintf(line, sizeof(line), "%3i %f\n", i, static_cast<double>(i) * 0.25);
        expected += line;
    }
    // A single write larger than the whole buffer.
    std::string big(TEXT_OUTPUT_SIZE + 10, 'x');
    text_write(&out, big.data(), big.size());
    expected += big;
    text_flush(&out);
    // One byte more than expected, so that surplus output shows up as a difference.
    std::string got(expected.size() + 1, '\0');
    std::rewind(file);
    got.resize(std::fread(got.data(), 1, got.size(), file));
    std::fclose(file);
    EXPECT_EQ(got, expected);
}
