// The stand-in's counting mode for benchmarks and its list of hooked messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// Exercises the mode in which drawing and setting calls only raise counters, and the listing of
// hooked messages. Sprite sizes and settings are prepared first, then counting is switched on and
// the table entries are fetched, so the calls run in that mode. Answers must still be right while
// nothing is recorded. After switching back, a freshly fetched entry records again and leaves the
// counters as they were.
TEST(HostBench, HudCountingCountsWithoutRecordingAnswersFromCachesAndRestores) {
  EngineHost host;
  host.SetSpriteSize("sprites/a.spr", 30, 40);
  host.SetCvar("hud_test", "2.5");
  auto load = reinterpret_cast<int (*)(const char*)>(host.Engine().Get(hs::LoadSprite));
  const int sprite = load("sprites/a.spr");
  // Loading the sprite happened in recording mode; clearing leaves an empty record for the checks
  // below.
  host.ClearCalls();
  // Comes before the Get calls below, so that the pointers they return belong to counting mode.
  host.SetHudCounting(true);
  auto fill = reinterpret_cast<void (*)(int, int, int, int, int, int, int, int)>(
      host.Engine().Get(hs::FillRectangle));
  auto character = reinterpret_cast<int (*)(int, int, int, int, int, int)>(
      host.Engine().Get(hs::DrawCharacter));
  auto width = reinterpret_cast<int (*)(int, int)>(host.Engine().Get(hs::GetSpriteWidth));
  auto height = reinterpret_cast<int (*)(int, int)>(host.Engine().Get(hs::GetSpriteHeight));
  auto cvar = reinterpret_cast<float (*)(const char*)>(host.Engine().Get(hs::GetCvarFloat));
  auto registerVariable = reinterpret_cast<HostCvarRecord* (*)(const char*, const char*, int)>(
      host.Engine().Get(hs::RegisterVariable));
  fill(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(character(0, 0, 'a', 255, 255, 255), host.charWidth);
  EXPECT_EQ(width(sprite, 0), 30);
  EXPECT_EQ(height(sprite, 0), 40);
  EXPECT_EQ(cvar("hud_test"), 2.5f);
  host.SetCvar("hud_test", "3");  // the same record: the cache sees the new value
  EXPECT_EQ(cvar("hud_test"), 3.0f);
  // A setting missing at the first look-up is seen once registered.
  EXPECT_EQ(cvar("hud_later"), 0.0f);
  registerVariable("hud_later", "4", 0);
  EXPECT_EQ(cvar("hud_later"), 4.0f);
  // One fill, one character, one width, one height and four setting reads make 8; registering the
  // variable is not counted.
  EXPECT_EQ(host.hudCalls, 8);
  EXPECT_EQ(host.HudCallCounts().at("FillRectangle"), 1);
  EXPECT_EQ(host.HudCallCounts().at("GetCvarFloat"), 4);
  EXPECT_EQ(host.Calls("FillRectangle").size(), 0u);
  EXPECT_EQ(host.Calls("DrawCharacter").size(), 0u);

  host.SetHudCounting(false);
  // A pointer fetched earlier may still lead to the counting function, so the entry is read again
  // after the switch.
  fill = reinterpret_cast<void (*)(int, int, int, int, int, int, int, int)>(
      host.Engine().Get(hs::FillRectangle));
  fill(1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(host.hudCalls, 8);
  EXPECT_EQ(host.Calls("FillRectangle").size(), 1u);
}

TEST(HostBench, HookedMessagesListsTheRegistryInNameOrder) {
  EngineHost host;
  auto hook = reinterpret_cast<void (*)(const char*, int (*)(const char*, int, void*))>(
      host.Engine().Get(hs::HookUserMessage));
  auto handler = +[](const char*, int, void*) { return 1; };
  hook("Zeta", handler);
  hook("Alpha", handler);
  hook("Alpha", handler);
  hook("Unset", nullptr);
  // Hooking "Alpha" twice lists it once, and a null handler leaves "Unset" out.
  EXPECT_EQ(host.HookedMessages(), (std::vector<std::string>{"Alpha", "Zeta"}));
}

}  // namespace
