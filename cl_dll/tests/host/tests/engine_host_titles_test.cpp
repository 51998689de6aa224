// The stand-in's titles table, called through its raw engine table as the
// module calls it: records in the engine's layout, found by name in any case,
// null for a missing name, and every lookup recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine_host.h"

namespace {

// Checks title lookup through the raw engine table, reading the answer as plain bytes because the
// caller only gets an untyped pointer. A title is first stored on the host, then the table entry
// is cast to a function type and called. The returned record is taken apart by offset and compared
// with the stored title and with the host's own copy. Lookups are also counted, so their order
// matters to the indices used later.
TEST(HostTitles, GetTextMessageAnswersRecordsInTheEnginesLayout) {
  EngineHost host;
  EngineHost::Title title;
  title.name = "Intro";
  title.effect = 2;
  title.color1[0] = 10;
  title.color2[3] = 40;
  title.x = -1.0f;
  title.y = 0.25f;
  title.fadein = 0.5f;
  title.fxtime = 0.125f;
  title.text = "Welcome";
  host.SetTitle(title);
  auto lookup = reinterpret_cast<const unsigned char* (*)(const char*)>(
      host.Engine().Get(host_slot::GetTextMessage));

  // Stored as "Intro" but asked for in capitals, so a case-sensitive search would fail here.
  const unsigned char* record = lookup("INTRO");
  ASSERT_NE(record, nullptr);
  std::int32_t effect;
  std::memcpy(&effect, record, 4);
  EXPECT_EQ(effect, 2);
  // The effect fills bytes 0 to 3, the first colour 4 to 7 and the second 8 to 11, so color2[3] is
  // byte 11.
  EXPECT_EQ(record[4], 10);
  EXPECT_EQ(record[11], 40);
  // Six floats fill bytes 12 to 35; index 2 is fadein and index 5 is fxtime.
  float floats[6];
  std::memcpy(floats, record + 12, sizeof(floats));
  EXPECT_EQ(floats[0], -1.0f);
  EXPECT_EQ(floats[1], 0.25f);
  EXPECT_EQ(floats[2], 0.5f);
  EXPECT_EQ(floats[5], 0.125f);
  // The pointers follow the floats, aligned as the build aligns pointers.
  const std::size_t names = (36 + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
  const char* name;
  const char* text;
  std::memcpy(&name, record + names, sizeof(name));
  std::memcpy(&text, record + names + sizeof(void*), sizeof(text));
  EXPECT_STREQ(name, "Intro");
  EXPECT_STREQ(text, "Welcome");
  // The two pointers end the record, so its length is names plus two pointer sizes: 56 bytes with
  // 8-byte pointers, 44 with 4-byte ones.
  EXPECT_EQ(host.TitleRecord("intro"), std::vector<std::uint8_t>(record, record + names + 2 * sizeof(void*)));

  EXPECT_EQ(lookup("Missing"), nullptr);
  EXPECT_EQ(lookup(nullptr), nullptr);
  // Failed and null lookups count too; the host's own TitleRecord call adds nothing.
  ASSERT_EQ(host.Calls("GetTextMessage").size(), 3u);
  EXPECT_EQ(host.Calls("GetTextMessage")[0].args[0], HostText("INTRO"));
  EXPECT_EQ(host.Calls("GetTextMessage")[2].args[0], HostText("(null)"));

  host.RemoveTitle("intro");
  EXPECT_EQ(lookup("Intro"), nullptr);
  EXPECT_TRUE(host.TitleRecord("Intro").empty());
}

TEST(HostTitles, NullTextGivesARecordWithoutText) {
  EngineHost host;
  EngineHost::Title title;
  title.name = "Blank";
  title.nullText = true;
  host.SetTitle(title);
  auto lookup = reinterpret_cast<const unsigned char* (*)(const char*)>(
      host.Engine().Get(host_slot::GetTextMessage));
  const unsigned char* record = lookup("Blank");
  ASSERT_NE(record, nullptr);
  // Skips the name pointer: 40 + 8 = 48 with 8-byte pointers, 36 + 4 = 40 with 4-byte ones.
  const std::size_t texts = (36 + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*) + sizeof(void*);
  // Starts as a non-null value, so the null seen below must have come from the record.
  const char* text = reinterpret_cast<const char*>(1);
  std::memcpy(&text, record + texts, sizeof(text));
  EXPECT_EQ(text, nullptr);
}

}  // namespace
