// Random payloads to every message of the round timer, progress bar, money and
// radio, each round followed by a frame of the whole HUD: nothing may crash or
// read past a message (the sanitizers watch), and every handler takes them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "round_fixture.h"

namespace {

class RoundStatusFuzzTest : public RoundFixture {};

TEST_F(RoundStatusFuzzTest, RandomPayloadsNeverCrash) {
  const char* kMessages[] = {"RoundTime", "ShowTimer", "BarTime",   "BarTime2",    "BotProgress",
                             "Money",     "BlinkAcct", "SendAudio", "ReloadSound", "BotVoice"};
  host.levelName = "maps/de_test.bsp";
  host.SetCvar("voice_clientdebug", "1");
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  float time = 1.0f;
  for (int round = 0; round < 300; ++round) {
    for (const char* name : kMessages) {
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length(random)));
      // Long captions and sound names now and then, past every buffer.
      if (round % 50 == 0) payload.resize(3000);
      for (std::uint8_t& b : payload) b = static_cast<std::uint8_t>(byte(random));
      // Small values now and then, so that kinds and indices hit their ranges.
      if (!payload.empty() && round % 3 == 0) payload[0] %= 4;
      ASSERT_EQ(host.SendMessage(name, payload), 1) << name;
    }
    time += round % 4 == 0 ? 7.3f : 0.05f;
    g_ObserverMode = round % 7;
    g_Hud.m_WeaponBits = round % 5 == 0 ? 0 : static_cast<int>(0x80000000u);
    g_Hud.Redraw(time, 0);
    host.ClearCalls();
    host.ClearConsole();
  }
}

}  // namespace
