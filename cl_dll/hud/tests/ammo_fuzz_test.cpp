// Random payloads to every message of the weapon list, crosshair and pickup
// history, each round followed by the element's commands and a frame of the
// whole HUD: nothing may crash or read past a message (the sanitizers watch).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ammo_fixture.h"

namespace {

class AmmoFuzzTest : public AmmoFixture {};

TEST_F(AmmoFuzzTest, RandomPayloadsNeverCrash) {
  struct Message {
    const char* name;
    int answer;  // -1: 0 or 1 by content
  };
  const Message kMessages[] = {{"WeaponList", -1}, {"CurWeapon", -1},  {"AmmoX", 1},
                               {"AmmoPickup", 1},  {"WeapPickup", 1}, {"ItemPickup", 1},
                               {"HideWeapon", 1},  {"Crosshair", 0},  {"Brass", 1}};
  const char* const kCommands[] = {"slot1", "slot2", "slot6", "slot10", "invnext", "invprev",
                                   "cancelselect", "adjust_crosshair", "autobuy", "rebuy"};
  host.AddFile("autobuy.txt", "m4a1 \"a b\" {");
  host.AddFile("rebuy.txt", "deagle");
  g_HostVersion = 4190;
  std::mt19937 random(20261227);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  float time = 1.0f;
  for (int round = 0; round < 300; ++round) {
    for (const Message& m : kMessages) {
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length(random)));
      for (std::uint8_t& b : payload) b = static_cast<std::uint8_t>(byte(random));
      // Small values now and then, so that ids, slots and types hit their ranges.
      if (round % 3 == 0)
        for (std::size_t i = 0; i < payload.size(); ++i)
          if (i != 0 || std::string(m.name) != "WeaponList") payload[i] %= 32;
      if (std::string(m.name) == "HideWeapon" && round % 2 == 0 && !payload.empty()) payload[0] = 0;
      const int answer = host.SendMessage(m.name, payload);
      if (m.answer >= 0)
        ASSERT_EQ(answer, m.answer) << m.name;
      else
        ASSERT_TRUE(answer == 0 || answer == 1) << m.name;
    }
    host.RunCommand(kCommands[round % 10]);
    time += 0.37f;
    g_Hud.m_Fov = round % 4 == 0 ? 30 : 90;
    g_Hud.m_ButtonBits = round % 5 == 0 ? 1 : 0;
    g_Hud.m_WeaponBits = static_cast<int>(static_cast<unsigned>(random()) | 0x80000000u);
    g_LocalShotCount += round % 3;
    g_PlayerFlags = round % 2 == 0 ? kFlOnGround : kFlDucking;
    g_PlayerSpeed = static_cast<float>(round % 300);
    host.SetCvar("xhair_enable", round % 7 == 0 ? "1" : "0");
    host.SetCvar("xhair_pad", round % 2 == 0 ? "2" : "0");
    Ammo().Think();
    g_Hud.Redraw(time, 0);
    host.ClearCalls();
  }
}

}  // namespace
