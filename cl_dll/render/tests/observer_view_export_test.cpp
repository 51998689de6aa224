// The observer and third-person views of the built module, driven as the
// engine drives it: the observer mode arrives with the local player's state,
// the third-person camera through its command, and the client table's
// V_CalcRefdef slot hands each frame to its view.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_host.h"
#include "host_world.h"

namespace hs = host_slot;

namespace {

constexpr float kNudge = 1.0f / 32.0f;

TEST(ObserverViewExportTest, CalcRefdefSendsObserverAndThirdPersonFramesToTheirViews) {
  EngineHost host;
  HostWorld world;  // before binding: the module copies the engine table then
  ASSERT_TRUE(host.Load());
  host.Engine().Set(
      hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
  host.Bind();
  host.Client<void (*)()>(hs::HUD_Init)();
  host.Entity(1);
  auto calcRefdef = host.Client<void (*)(ViewParams*)>(hs::V_CalcRefdef);
  auto processState = host.Client<void (*)(EntityState*, const EntityState*)>(hs::HUD_ProcessPlayerState);

  ViewParams params{};
  params.time = 1.0f;
  params.frameTime = 0.1f;
  params.simOrigin[0] = 10;
  params.simOrigin[1] = 20;
  params.simOrigin[2] = 30;
  params.viewHeight[2] = 17;
  params.clientViewAngles[0] = 5;
  params.clientViewAngles[1] = 6;
  params.health = 100;
  params.maxClients = 1;
  params.moveVars = &world.moveVars;

  // Free roaming: the eye is the simulated origin itself, no eye height, no nudge.
  EntityState local{}, state{};
  local.number = 1;
  state.iuser1 = 3;
  processState(&local, &state);
  calcRefdef(&params);
  EXPECT_EQ(params.viewOrigin[0], 10);
  EXPECT_EQ(params.viewOrigin[2], 30);
  EXPECT_EQ(params.viewAngles[1], 6);

  // Playing again, in third person: the camera (30 units at the view's yaw
  // of 90) and cl_chasedist behind the eye.
  state.iuser1 = 0;
  processState(&local, &state);
  host.maxClients = 1;
  host.viewAngles[1] = 90;
  ASSERT_TRUE(host.RunCommand("thirdperson"));
  calcRefdef(&params);
  EXPECT_NEAR(params.viewOrigin[0], 10 + kNudge, 1e-3);
  EXPECT_NEAR(params.viewOrigin[1], 20 + kNudge - 30 - 112, 1e-3);
  EXPECT_NEAR(params.viewOrigin[2], 30 + 17 + kNudge, 1e-3);
  EXPECT_EQ(params.viewAngles[1], 90);
  EXPECT_FALSE(host.Calls("TraceLine").empty());
  EXPECT_EQ(host.TrapCount(), 0);
}

}  // namespace
