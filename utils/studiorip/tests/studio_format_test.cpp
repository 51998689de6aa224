// Record layout, the checked accessor, name fields, half floats, and the
// fixture builder's offsets against a header written out by hand.
#include <gtest/gtest.h>

#include "model_builder.h"
#include "studio_format.h"

namespace {

// Holds the binary layout and its small helpers against values worked out by hand: a header dump,
// span limits, bounded reads and writes, a full name field and half floats. from_hex turns a dump
// into bytes, pairing lower-case digits high one first and skipping other characters, so blanks
// may group the text freely. Those bytes are compared with slices of what mb_build lays out. The
// tests share no state, so they can run in any order.
std::vector<uint8_t> from_hex(const char *hex)
{
    std::vector<uint8_t> out;
    // Minus one means that no high digit is waiting, since 0 is a digit itself.
    int nibble = -1;
    for (const char *p = hex; *p; ++p) {
        int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : -1;
        if (v < 0)
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            // '4' then '9' give 4 * 16 + 9 = 73, the byte 0x49.
            out.push_back(static_cast<uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

// One bone, one sequence group, one body part with one empty model, one 1 x 1
// texture: every section lies where the offsets below say.
TEST(ModelBuilder, HeaderMatchesHandWrittenBytes)
{
    MbModelDesc d;
    d.name = "hex";
    d.eye_position[2] = 1.0f;
    d.bones = {MbBone{"b", -1, {}, {1, 1, 1, 1, 1, 1}}};
    d.bodyparts = {MbBodyPart{"p", 1, {MbModel{"m", {}, {}, {}}}}};
    d.textures = {MbTexture{"t", 0, 1, 1, {}, {}}};
    const char *expected =
        "49445354 0a000000"                                 //   0 ident, version
        "68657800 00000000 00000000 00000000"               //   8 name
        "00000000 00000000 00000000 00000000"
        "00000000 00000000 00000000 00000000"
        "00000000 00000000 00000000 00000000"
        "e0050000"                                          //  72 length 1504
        "00000000 00000000 0000803f"                        //  76 eye position (0, 0, 1)
        "00000000 00000000 00000000 00000000 00000000 00000000"  // 88 box
        "00000000 00000000 00000000 00000000 00000000 00000000"  // 112 clip box
        "00000000"                                          // 136 flags
        "01000000 f4000000"                                 // 140 bones: 1 at 244
        "00000000 64010000"                                 // 148 controllers: 0 at 356
        "00000000 64010000"                                 // 156 hit boxes: 0 at 356
        "00000000 64010000"                                 // 164 sequences: 0 at 356
        "01000000 64010000"                                 // 172 sequence groups: 1 at 356
        "01000000 88020000 dc020000"                        // 180 textures: 1 at 648, data at 732
        "01000000 01000000 d8020000"                        // 192 skin table: 1 x 1 at 728
        "01000000 cc010000"                                 // 204 body parts: 1 at 460
        "00000000 88020000"                                 // 212 attachments: 0 at 648
        "00000000 00000000 00000000 00000000 00000000 00000000"; // 220 reserved
    MbFiles files = mb_build(d);
    std::vector<uint8_t> want = from_hex(expected);
    // Catches a dropped digit in the dump before the contents are compared: 220 bytes plus the
    // reserved 24 make 244.
    ASSERT_EQ(want.size(), sizeof(StudioHeader));
    ASSERT_EQ(files.main.size(), 1504u);
    EXPECT_EQ(std::vector<uint8_t>(files.main.begin(), files.main.begin() + 244), want);
    // The body part at 460 points at its model at 536, the texture at 648 at its pixels at 732.
    EXPECT_EQ(from_hex("01000000 01000000 18020000"),
              std::vector<uint8_t>(files.main.begin() + 460 + 64, files.main.begin() + 460 + 76));
    EXPECT_EQ(from_hex("00000000 01000000 01000000 dc020000"),
              std::vector<uint8_t>(files.main.begin() + 648 + 64, files.main.begin() + 648 + 80));
}

TEST(StudioSpan, ChecksInSixtyFourBits)
{
    struct Case {
        size_t size;
        int64_t offset, count, record;
        bool ok;
    };
    // An empty span may start at the end (100) but not past it (101). The product of the two
    // 0x7FFFFFFF is 1 modulo 2^32, so 32-bit arithmetic would see 4 + 1 bytes and accept it;
    // INT64_MAX * 2 overflows even 64 bits and must still be refused.
    const Case cases[] = {
        {100, 0, 10, 10, true},       {100, 0, 11, 10, false},       {100, 100, 0, 10, true},
        {100, 101, 0, 10, false},     {100, -1, 1, 1, false},        {100, 0, -1, 10, false},
        {100, 90, 1, 10, true},       {100, 91, 1, 10, false},       {100, 4, 0x7FFFFFFF, 0x7FFFFFFF, false},
        {100, 0x7FFFFFFF, 1, 1, false}, {100, 0, INT64_MAX, 2, false}, {0, 0, 0, 112, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.offset << " " << c.count << " " << c.record);
        EXPECT_EQ(studio_span_ok(c.size, c.offset, c.count, c.record), c.ok);
    }
}

TEST(StudioRead, CopiesOnlyWholeRecordsInsideTheBuffer)
{
    uint8_t buf[10] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    int16_t v = -7;
    // Index 3 from base 2 is 2 + 3 * 2 = 8, where the bytes 05 00 lie.
    EXPECT_TRUE(studio_read(buf, sizeof(buf), 2, 3, &v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(studio_read(buf, sizeof(buf), 1, &v)); // unaligned offsets are fine
    EXPECT_EQ(v, 0x200);
    v = -7;
    // Two bytes at 9 would end at 11 of 10. The refused reads must leave the -7 in place.
    EXPECT_FALSE(studio_read(buf, sizeof(buf), 9, &v));
    EXPECT_FALSE(studio_read(buf, sizeof(buf), 0, -1, &v));
    EXPECT_FALSE(studio_read(buf, sizeof(buf), 0, 5, &v));
    EXPECT_EQ(v, -7);
    EXPECT_TRUE(studio_write(buf, sizeof(buf), 8, 0, int16_t{9}));
    EXPECT_EQ(buf[8], 9);
    EXPECT_FALSE(studio_write(buf, sizeof(buf), 9, 0, int16_t{9}));
    // A refused write stores nothing, not even the low byte that would have fit.
    EXPECT_EQ(buf[9], 0);
}

TEST(StudioName, EndsAtTheLastByteOfAFullField)
{
    StudioBone bone;
    // No terminator is left in the field, so its last byte has to serve as the end and 31
    // characters remain.
    std::memset(bone.name, 'n', sizeof(bone.name));
    EXPECT_EQ(std::string(studio_name(bone.name)), std::string(31, 'n'));
}

TEST(StudioHalf, DecodesHalfPrecisionBits)
{
    struct Case {
        uint16_t bits;
        float value;
    };
    // 0x03FF is the largest subnormal, 1023 * 2^-24, and 0x0400 the smallest normal, 2^-14.
    // Exponent 31 gets no special treatment: 0x7C00 gives 2^(31 - 15) = 65536 rather than
    // infinity.
    const Case cases[] = {
        {0x3C00, 1.0f},          {0x3800, 0.5f},        {0x0001, 5.9604645e-8f}, {0xBC00, -1.0f},
        {0x0000, 0.0f},          {0x7BFF, 65504.0f},    {0x0400, 6.1035156e-5f}, {0x03FF, 6.0975552e-5f},
        {0x7C00, 65536.0f},      {0xC000, -2.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(studio_half_to_float(c.bits), c.value);
    }
    EXPECT_EQ(studio_half_to_float(0x0001), std::ldexp(1.0f, -24));
}

} // namespace
