// The driver linked in: what it publishes per command for the HUD, the view
// and the renderer, the owner's field of view the zoom rules start from, and
// the HUD's InitHUD clearing the status flag. The prediction objects are set
// up once per process, so every case starts from its own command records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine_host.h"
#include "hud_manager.h"
#include "module_exports.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "predicted_state.h"
#include "view.h"
#include "prediction_helpers.h"
#include "weapon_prediction.h"

namespace {

constexpr int kAug = 8;
constexpr int kKnife = 29;
constexpr int kGlock = 17;
constexpr int kAk47 = 28;

class PredictedState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    host.Entity(1);
    g_ObserverMode = 0;
    ClientData& c = from->client;
    c.viewModel = 7;
    c.health = 100.0f;
    c.fov = 90.0f;
    cmd.msec = 10;
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void Hold(int id) {
    from->client.weaponId = id;
    from->weapons[id].weaponId = id;
    from->weapons[id].clip = 10;
  }
  void Run(int runFuncs) {
    std::memcpy(to.get(), from.get(), sizeof(LocalState));
    HUD_PostRunCmd(from.get(), to.get(), &cmd, runFuncs, 10.0, 5);
  }

  EngineHost host;
  std::unique_ptr<LocalState> from = std::make_unique<LocalState>();
  std::unique_ptr<LocalState> to = std::make_unique<LocalState>();
  UserCommand cmd{};
};

TEST_F(PredictedState, CommandGlobalsOfEveryCommand) {
  struct Case {
    int id;
    int status;  // client user int 3
    int statusBit1Clear, inBombZone;
    bool shield, knife;
  };
  const Case kCases[] = {
      {kAk47, 0, 1, 0, false, false},  {kAk47, 2, 0, 0, false, false},
      {kAk47, 4, 1, 1, false, false},  {kAk47, 8, 1, 0, false, false},  // no shield with a rifle
      {kGlock, 8, 1, 0, true, false},  {kKnife, 8 | 2, 0, 0, true, true},
      {kKnife, 0, 1, 0, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id * 100 + c.status);
    Hold(c.id);
    from->client.userInt3 = c.status;
    from->client.flags = 0x4000 | c.status;
    from->client.waterLevel = 2;
    from->client.velocity[0] = 3.0f;
    from->client.velocity[1] = 4.0f;
    from->client.velocity[2] = 12.0f;
    from->weapons[c.id].stateBits = 16 + c.status;
    Run(0);
    EXPECT_EQ(g_CurWeaponState, 16 + c.status);
    EXPECT_EQ(g_PlayerFlags, 0x4000 | c.status);
    EXPECT_EQ(g_PlayerWaterLevel, 2);
    EXPECT_EQ(g_PlayerVelocity[2], 12.0f);
    EXPECT_EQ(g_PlayerSpeed, 13.0f);
    EXPECT_EQ(g_StatusBit1Clear, c.statusBit1Clear);
    EXPECT_EQ(g_InBombZone, c.inBombZone);
    EXPECT_EQ(g_HoldingShield, c.shield);
    EXPECT_EQ(g_HoldingKnife, c.knife);
    EXPECT_EQ(g_PredictedState, nullptr);
  }
}

TEST_F(PredictedState, RendererStateOnTheFirstPredictionOnly) {
  Hold(kAk47);
  to->playerState.origin[0] = 0.0f;
  from->playerState.origin[0] = 5.0f;
  from->playerState.sequence = 6;
  from->playerState.gaitSequence = 4;
  cmd.viewAngles[1] = 33.0f;
  Run(1);
  EXPECT_EQ(g_PredictedOrigin[0], 5.0f);
  EXPECT_EQ(g_PredictedSequence, 6);
  EXPECT_EQ(g_PredictedGaitSequence, 4);
  EXPECT_EQ(g_PredictedViewAngles[1], 33.0f);
  from->playerState.origin[0] = 9.0f;
  from->playerState.sequence = 1;
  cmd.viewAngles[1] = 1.0f;
  Run(0);
  EXPECT_EQ(g_PredictedOrigin[0], 5.0f);
  EXPECT_EQ(g_PredictedSequence, 6);
  EXPECT_EQ(g_PredictedViewAngles[1], 33.0f);
}

TEST_F(PredictedState, ZoomStartsFromTheFieldOfViewOfTheCommand) {
  // A zoomed AUG unzooms with its secondary action, whatever the last command left.
  Hold(kAug);
  from->weapons[kAug].nextSecondaryAttack = -1.0f;
  cmd.buttons = 0x800;
  for (float fov : {90.0f, 90.0f, 55.0f, 55.0f}) {
    from->client.fov = fov;
    std::memcpy(to.get(), from.get(), sizeof(LocalState));
    g_FirstPrediction = 0;
    Predict_RunWeapons(from.get(), to.get(), &cmd, 10.0, 5);
    EXPECT_EQ(to->client.fov, fov == 55.0f ? 90.0f : 55.0f);
  }
}

TEST_F(PredictedState, WeaponsAimWithTheViewsAnglesNotTheCommands) {
  Hold(kAk47);
  from->client.userInt3 = 1;  // may fire
  cmd.viewAngles[1] = 30.0f;
  const float view[3] = {-5.0f, 120.0f, 0.0f};
  std::memcpy(g_ViewAngles, view, sizeof(view));
  Run(1);
  host.ClearCalls();
  cmd.buttons = 0x1;
  Run(1);
  const std::vector<HostCall> events = host.Calls("PlaybackEvent");
  ASSERT_EQ(events.size(), 1u);
  // flags, invoker, index, delay, origin, then the angles.
  EXPECT_EQ(std::vector<HostArg>(events[0].args.begin() + 7, events[0].args.begin() + 10),
            (std::vector<HostArg>{HostFloat(-5.0f), HostFloat(120.0f), HostFloat(0.0f)}));
  std::memset(g_ViewAngles, 0, sizeof(g_ViewAngles));
}

TEST_F(PredictedState, InitHudClearsTheStatusFlag) {
  Hold(kAk47);
  Run(0);
  ASSERT_EQ(g_StatusBit1Clear, 1);
  g_Hud.OnInitHUD("InitHUD", 0, nullptr);
  EXPECT_EQ(g_StatusBit1Clear, 0);
}

TEST_F(PredictedState, LocalPlayerStateSetsTheTeam) {
  g_PlayerHudInfo[1].team = 2;
  EntityState src{}, dst{};
  src.number = dst.number = 1;
  HUD_ProcessPlayerState(&dst, &src);
  EXPECT_EQ(g_LocalTeam, 2);
  g_PlayerHudInfo[1].team = 0;
  // The engine's local entity at an index past the records gives no team.
  host.localPlayerIndex = 70;
  host.Entity(70);
  src.number = dst.number = 70;
  HUD_ProcessPlayerState(&dst, &src);
  EXPECT_EQ(g_LocalTeam, 0);
}

}  // namespace
