// The player renderer's choice of minimal team models, with the module's code
// linked in so that the per-player records and the HUD's settings can be set
// directly (no server message carries the VIP flag yet).
#include <gtest/gtest.h>

#include <cstring>

#include "engine_host.h"
#include "game_studio_renderer.h"
#include "hud_manager.h"
#include "player_hud_info.h"

namespace {

TEST(StudioMinimalModels, TeamVipAndSettingsPickTheTableEntry) {
  EngineHost host;
  struct Case {
    int team;
    int vip;
    const char* minT;  // null: the setting is missing
    const char* minCt;
    int expected;
  };
  const Case kCases[] = {
      {kTeamTerrorist, 0, "7", "2", 1},   {kTeamTerrorist, 0, "11", "2", 11},
      {kTeamTerrorist, 0, nullptr, "2", 1}, {kTeamTerrorist, 1, "8", "2", 8},
      {kTeamCt, 0, "1", "4", 4},          {kTeamCt, 0, "1", "0", 2},
      {kTeamCt, 1, "1", "10", 3},         {kTeamCt, 0, "1", nullptr, 2},
      {kTeamUnassigned, 0, "1", "2", -1}, {kTeamSpectator, 0, "1", "2", -1},
  };
  for (const Case& c : kCases) {
    std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));
    g_PlayerHudInfo[5].team = static_cast<std::int16_t>(c.team);
    g_PlayerHudInfo[5].isVip = c.vip;
    g_Hud.m_MinT = c.minT != nullptr
                       ? reinterpret_cast<ConsoleVariable*>(host.SetCvar("cl_min_t", c.minT))
                       : nullptr;
    g_Hud.m_MinCt = c.minCt != nullptr
                        ? reinterpret_cast<ConsoleVariable*>(host.SetCvar("cl_min_ct", c.minCt))
                        : nullptr;
    EXPECT_EQ(CGameStudioModelRenderer::MinimalModelIndex(5), c.expected)
        << c.team << " vip " << c.vip << " " << (c.minT ? c.minT : "-") << " "
        << (c.minCt ? c.minCt : "-");
  }
  for (int number : {0, -1, 65}) EXPECT_EQ(CGameStudioModelRenderer::MinimalModelIndex(number), -1);
  g_Hud.m_MinT = nullptr;
  g_Hud.m_MinCt = nullptr;
  EXPECT_STREQ(kMinimalModelPaths[3], "models/player/vip/vip.mdl");
}

}  // namespace
