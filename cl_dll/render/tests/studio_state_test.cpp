// The player renderer's choice of minimal team models, with the module's code
// linked in so that the per-player records and the HUD's settings can be set
// directly (no server message carries the VIP flag yet).
#include <gtest/gtest.h>

#include <cstring>

#include "engine_host.h"
#include "game_studio_renderer.h"
#include "host_studio.h"
#include "hud_manager.h"
#include "model_builder.h"
#include "module_exports.h"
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

// The general renderer's own player operations, which the game's renderer
// replaces: an instance of its own against the stand-in's tables.
class GeneralRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_Engine, 0, sizeof(g_Engine));
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    std::memcpy(&g_StudioApi, host.Studio().Data(), sizeof(g_StudioApi));
    renderer.Init();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  EngineHost host;
  CStudioModelRenderer renderer;
};

TEST_F(GeneralRendererTest, PitchBlendMapsTheFirstBlendRange) {
  struct Case {
    float start, end, pitch;
    int blend;
    float pitchAfter;
  };
  const Case kCases[] = {
      {-90, 90, 0, 127, 0},  {-90, 90, 15, 191, 0},    {-90, 90, 40, 255, 10},
      {-90, 90, -40, 0, -10}, {0, 0.05f, 12, 127, 12},
  };
  for (const Case& c : kCases) {
    StudioSequence seq{};
    seq.blend_start[0] = c.start;
    seq.blend_end[0] = c.end;
    int blend = -1;
    float pitch = c.pitch;
    renderer.ComputePitchBlend(&seq, &blend, &pitch);
    EXPECT_EQ(blend, c.blend) << c.pitch;
    EXPECT_FLOAT_EQ(pitch, c.pitchAfter) << c.pitch;
  }
}

TEST_F(GeneralRendererTest, PlayerIsCulledAndTurnsItsControllersTowardsTheGait) {
  HostStudio& st = host.StudioHost();
  MbModelDesc d;
  MbBone root;
  root.name = "root";
  d.bones = {root};
  MbSequence idle;
  idle.frame_count = 10;
  idle.fps = 10;
  d.sequences = {idle, idle};
  MbBodyPart part;
  part.models.resize(1);
  d.bodyparts = {part};
  const int model = st.AddModel("models/player.mdl", mb_build(d).main);
  st.playerModel[0] = model;
  ClientEntity& e = host.Entity(1);
  e.model = st.ModelByIndex(model);
  e.angles[1] = 40.0f;
  st.current = &e;
  st.now = 2.0;
  st.previous = 1.5;
  st.playerInfo[0].renderFrame = st.frameCount;  // no gait movement estimated this frame
  EntityState player{};
  player.number = 1;
  player.gaitSequence = 1;

  st.visible = 0;
  EXPECT_EQ(renderer.DrawPlayer(kStudioRender, &player), 0);
  st.visible = 1;
  ASSERT_EQ(renderer.DrawPlayer(kStudioRender, &player), 1);
  // d = 40 degrees from the gait yaw: trunc((40 / 4 + 30) * 255 / 60).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.curState.controllers[i], 170) << i;
  EXPECT_EQ(e.curState.body, 1);  // the entity's own model on a multiplayer server
  // The gait frame moves by dt x fps alone: two draws of half a second at 10
  // fps make the sequence's 10 frames, wrapped round to 0.
  EXPECT_FLOAT_EQ(st.playerInfo[0].gaitFrame, 0.0f);
  EXPECT_EQ(host.Calls("SetupPlayerModel").size(), 2u);
  EXPECT_EQ(host.Calls("DrawPoints").size(), 1u);
}
