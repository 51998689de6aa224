// MessageReader over exact-size byte buffers: values, the fixed values past the
// end, the bad-read flag and the string rules.
#include "message_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Names the reader method that a step calls.
enum class Read { kByte, kChar, kShort, kLong, kFloat, kString };

// One read and what it must give. Only the expected field that matches the kind of read is
// compared, but the bad flag is checked after every step.
struct Step {
  Read read;
  long long value;  // integer reads; float reads compare their bits with floatBits
  std::uint32_t floatBits = 0;
  std::string text = {};
  bool badAfter = false;
};

// The steps run in order on a single reader, so each starts where the one before it stopped.
struct Case {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::vector<Step> steps;
};

// Copies the representation, so floats are compared exactly, without a tolerance.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A read that doesn't fit uses up what is left: after a long fails on three bytes, the next byte
// read fails too. The flag then stays set. A string ends at 0 or at 255, and one that runs into
// the end of the data keeps its letters but sets the flag. Values are little-endian, so FE FF
// reads as -2.
const std::vector<Case> kCases = {
    {"EmptyMessageGivesEveryDefault",
     {},
     {{Read::kByte, 255, 0, "", true},
      {Read::kChar, -1, 0, "", true},
      {Read::kShort, -1, 0, "", true},
      {Read::kLong, -1, 0, "", true},
      {Read::kFloat, 0, Bits(-1.0f), "", true},
      {Read::kString, 0, 0, "", true}}},
    {"EmptyStringReadSetsTheFlag", {}, {{Read::kString, 0, 0, "", true}}},
    {"ShortPastEndSetsFlagAndLaterByteFails",
     {0x12},
     {{Read::kShort, -1, 0, "", true}, {Read::kByte, 255, 0, "", true}}},
    {"SignedShorts",
     {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F},
     {{Read::kShort, -1, 0, "", false},
      {Read::kShort, -32768, 0, "", false},
      {Read::kShort, 32767, 0, "", false}}},
    {"BytesAndChars",
     {0x80, 0x80, 0xFF, 0x7F},
     {{Read::kByte, 128, 0, "", false},
      {Read::kChar, -128, 0, "", false},
      {Read::kChar, -1, 0, "", false},
      {Read::kByte, 127, 0, "", false}}},
    {"LittleEndianLongAndFloat",
     {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F},
     {{Read::kLong, 0x12345678, 0, "", false}, {Read::kFloat, 0, Bits(1.0f), "", false}}},
    {"LongThatDoesNotFitLeavesBytesForNothing",
     {1, 2, 3},
     {{Read::kLong, -1, 0, "", true}, {Read::kByte, 255, 0, "", true}}},
    {"UnterminatedStringKeepsItsLettersThenEmpty",
     {'a', 'b', 'c'},
     {{Read::kString, 0, 0, "abc", true}, {Read::kString, 0, 0, "", true}}},
    {"StringEndsAt255AndTheNextReadFollowsIt",
     {'h', 'i', 255, 'x', 0},
     {{Read::kString, 0, 0, "hi", false}, {Read::kString, 0, 0, "x", false}}},
    {"StringThenFields",
     {'o', 'k', 0, 7, 0xFE, 0xFF},
     {{Read::kString, 0, 0, "ok", false},
      {Read::kByte, 7, 0, "", false},
      {Read::kShort, -2, 0, "", false},
      {Read::kString, 0, 0, "", true}}},
};

TEST(MessageReaderTest, ReadsEachCaseAsSpecified) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> copy = c.bytes;
    // The copy is exactly as long as the message, so a read past it leaves the allocation, where a
    // memory checker can see it. An empty message is passed as a null pointer, which the reader
    // must accept.
    MessageReader reader("Test", copy.empty() ? nullptr : copy.data(),
                         static_cast<int>(copy.size()));
    EXPECT_FALSE(reader.Bad());
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(n++);
      switch (s.read) {
        case Read::kByte: EXPECT_EQ(reader.ReadByte(), s.value); break;
        case Read::kChar: EXPECT_EQ(reader.ReadChar(), s.value); break;
        case Read::kShort: EXPECT_EQ(reader.ReadShort(), s.value); break;
        case Read::kLong: EXPECT_EQ(reader.ReadLong(), s.value); break;
        case Read::kFloat: EXPECT_EQ(Bits(reader.ReadFloat()), s.floatBits); break;
        case Read::kString: EXPECT_EQ(std::string(reader.ReadString()), s.text); break;
      }
      EXPECT_EQ(reader.Bad(), s.badAfter);
    }
  }
}

// A string that fills the limit isn't a bad read, and no byte is lost at the cut. The second read
// gets the remaining 3000 - 2047 = 953 letters and sets the flag because the data ends without a
// terminator.
TEST(MessageReaderTest, LongStringIsCutAt2047AndTheRestReadsNext) {
  std::vector<std::uint8_t> bytes(3000, 'x');
  for (std::size_t i = 2047; i < bytes.size(); ++i) bytes[i] = 'y';
  MessageReader reader("Test", bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(std::string(reader.ReadString()), std::string(2047, 'x'));
  EXPECT_FALSE(reader.Bad());
  EXPECT_EQ(std::string(reader.ReadString()), std::string(3000 - 2047, 'y'));
  EXPECT_TRUE(reader.Bad());
}

// The bytes are there, but the negative size must win over them: the read gives the default 255
// and not 1.
TEST(MessageReaderTest, NegativeSizeReadsAsEmpty) {
  std::uint8_t bytes[4] = {1, 2, 3, 4};
  MessageReader reader("Test", bytes, -4);
  EXPECT_EQ(reader.ReadByte(), 255);
  EXPECT_TRUE(reader.Bad());
}

}  // namespace
