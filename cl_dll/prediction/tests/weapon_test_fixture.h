// Test support of the weapon families: a stand-in player holding one weapon
// as the prediction driver prepares it, on the ground with the view at field
// of view 90, on the first prediction of a command at time 10.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"
#include "prediction_entities.h"
#include "prediction_helpers.h"
#include "view.h"
#include "weapon_classes.h"

class WeaponFamilyTest : public ::testing::Test {
 protected:
  static constexpr int kAttack = kButtonAttack, kAttack2 = kButtonAttack2, kReload = kButtonReload;
  static constexpr int kOnGround = 0x200, kDucking = 0x4000;

  void SetUp() override {
    host.Event().Set(host_slot::EvGetLocalViewHeight, +[](float* ofs) {
      ofs[0] = ofs[1] = 0.0f;
      ofs[2] = 17.0f;
    });
    std::memcpy(&g_Engine, host.Engine().Data(), sizeof(g_Engine));
    Predict_BindEngineFuncs();
    g_FirstPrediction = 1;
    g_PredictedState = &state;
    g_HoldingShield = false;
    g_PredictionGlobals.time = 10.0f;
    state.playerState.origin[0] = 1.0f;
    state.playerState.origin[1] = 2.0f;
    state.playerState.origin[2] = 3.0f;
    player.entityVars = &playerVars;
    g_LocalPlayer.entityVars = &playerVars;
    player.canShoot = true;
    player.fov = 90;
    player.randomSeed = 1234;
    playerVars.fov = 90.0f;
    playerVars.flags = kOnGround;
    playerVars.viewAngles = {0.0f, 30.0f, 0.0f};
    const float view[3] = {0.0f, 30.0f, 0.0f};  // the view's angles, which the events carry
    std::memcpy(g_ViewAngles, view, sizeof(view));
  }
  void TearDown() override {
    for (WeaponInfo& info : g_WeaponInfoTable) info = WeaponInfo{};
    g_FirstPrediction = 0;
    g_PredictedState = nullptr;
    std::memset(g_ViewAngles, 0, sizeof(g_ViewAngles));
    g_HoldingShield = false;
    g_PredictionGlobals = {};
    g_LocalPlayer.entityVars = nullptr;
    g_PredictionEngineFuncs = {};
    std::memset(&g_Engine, 0, sizeof(g_Engine));
    EXPECT_EQ(host.TrapCount(), 0);
  }

  // Spawned, its info recorded and held, with the call log cleared.
  template <class W>
  W& Hold(W& weapon) {
    weapon.entityVars = &weaponVars;
    weapon.owner = &player;
    weapon.InitInstance();
    weapon.FillWeaponInfo(&g_WeaponInfoTable[weapon.id]);
    player.activeItem = &weapon;
    host.ClearCalls();
    return weapon;
  }
  void Frame(CBasePlayerWeapon& weapon, int buttons) {
    playerVars.buttons = buttons;
    weapon.PostFrame();
  }
  // The sequences sent to the engine since the log was cleared.
  std::vector<long long> Anims() const {
    std::vector<long long> anims;
    for (const HostCall& call : host.Calls("WeaponAnimation"))
      anims.push_back(std::get<long long>(call.args[0]));
    return anims;
  }
  std::vector<HostCall> Events() const { return host.Calls("PlaybackEvent"); }
  // Float parameter i (0 or 1) of a recorded event.
  static float EventFloat(const HostCall& event, int i) {
    return static_cast<float>(std::get<double>(event.args[10 + i]));
  }
  // Int parameter i (0, 1) or bool i (2, 3) of a recorded event.
  static long long EventInt(const HostCall& event, int i) {
    return std::get<long long>(event.args[12 + i]);
  }

  EngineHost host;
  LocalState state{};
  EntityVarsRecord playerVars{};
  EntityVarsRecord weaponVars{};
  CBasePlayer player;
};
