// Random payloads to every message of the text elements, each round followed
// by a frame of the whole HUD: nothing may crash or read past a message (the
// sanitizers watch), and every handler answers 1.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

class TextFuzzTest : public TextFixture {};

TEST_F(TextFuzzTest, RandomPayloadsNeverCrash) {
  const char* const kMessages[] = {"TextMsg",    "HudText",     "HudTextPro", "HudTextArgs",
                                   "GameTitle",  "ShowMenu",    "FormMenu",   "BuyClose",
                                   "AllowSpec",  "SayText",     "StatusIcon", "StatusText",
                                   "StatusValue", "Concuss"};
  host.SetPlayer(1, "Alice", 0, true);
  host.Entity(1);
  host.SetTitle({.name = "GAMETITLE", .fadein = 1.0f, .fadeout = 1.0f, .holdtime = 1.0f,
                 .text = "Game"});
  host.SetTitle({.name = "T", .effect = 1, .x = 0.5f, .y = 0.5f, .fadein = 0.1f,
                 .holdtime = 2.0f, .text = "#T2"});
  host.SetTitle({.name = "T2", .effect = -5, .text = "%s1 %s2 %s"});
  Localize_AddString("T", "%s1%s2%s3%s4");
  host.SetPlayer(2, "Bob");
  g_PlayerHudInfo[2].team = kTeamCt;
  BindMobile();
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> length(0, 300);  // long enough to wrap chat lines
  std::uniform_int_distribution<int> byte(0, 255);
  const char kAlphabet[] = "#T%s12\n\r \x01\x02\x03\x04/()pichc4";
  std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof(kAlphabet)) - 2);
  float time = 10.0f;
  for (int round = 0; round < 300; ++round) {
    for (const char* name : kMessages) {
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length(random)));
      for (std::uint8_t& b : payload)
        b = static_cast<std::uint8_t>(round % 2 == 0 ? byte(random) : kAlphabet[letter(random)]);
      // Small values now and then, so that destinations and kinds hit their ranges.
      if (!payload.empty() && round % 3 == 0) payload[0] %= 8;
      ASSERT_EQ(host.SendMessage(name, payload), 1) << name;
    }
    time += 0.37f;
    host.SetCvar("hud_textmode", round % 2 == 0 ? "0" : "1");
    g_ObserverMode = round % 7;
    g_Hud.Redraw(time, round % 11 == 0);
    host.ClearCalls();
  }
}

}  // namespace
