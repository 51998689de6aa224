// Random payloads to every message of the gauges, health and death notice,
// each followed by a frame of the whole HUD: nothing may crash or read past a
// message (the sanitizers watch), and every handler answers as it always does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gauge_fixture.h"

namespace {

class MessageFuzzTest : public GaugeFixture {};

TEST_F(MessageFuzzTest, RandomPayloadsNeverCrash) {
  struct Message {
    const char* name;
    int answer;
  };
  const Message kMessages[] = {
      {"SecAmmoVal", 1}, {"SecAmmoIcon", 1}, {"Battery", 1},    {"ArmorType", 1},
      {"Flashlight", 1}, {"FlashBat", 1},    {"Geiger", 1},     {"Train", 1},
      {"Health", 1},     {"Damage", 1},      {"ScoreAttrib", 1}, {"ClCorpse", 0},
      {"HealthInfo", 1}, {"Account", 1},     {"DeathMsg", 1},
  };
  host.SetPlayer(1, "Alice", 0, true);
  host.SetPlayer(2, "Bob");
  host.SetSpriteSize("sprites/640_pain.spr", 30, 30);
  host.SetSpriteSize("sprites/640_train.spr", 96, 48);
  host.SetCvar("cl_killsound", "1");
  BindMobile();
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> length(0, 48);
  std::uniform_int_distribution<int> byte(0, 255);
  float time = 1.0f;
  for (int round = 0; round < 300; ++round) {
    for (const Message& m : kMessages) {
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length(random)));
      for (std::uint8_t& b : payload) b = static_cast<std::uint8_t>(byte(random));
      // Small values now and then, so that indices and kinds hit their ranges.
      if (!payload.empty() && round % 3 == 0) payload[0] %= 8;
      ASSERT_EQ(host.SendMessage(m.name, payload), m.answer) << m.name;
    }
    time += 0.37f;
    host.SetCvar("hud_textmode", round % 2 == 0 ? "0" : "1");
    g_ObserverMode = round % 7;
    g_Hud.m_WeaponBits = round % 5 == 0 ? 0 : static_cast<int>(0x80000000u);
    g_Hud.Redraw(time, 0);
    host.ClearCalls();
  }
  g_MobileApiPresent = 0;
}

}  // namespace
