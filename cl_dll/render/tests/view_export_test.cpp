// The view of the built module, driven as the engine drives it: the client
// table's V_CalcRefdef slot, after HUD_Init, over the movement world.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_host.h"
#include "host_world.h"

namespace hs = host_slot;

namespace {

TEST(ViewExportTest, CalcRefdefSlotPlacesTheEyeWithTheViewsSettings) {
  EngineHost host;
  HostWorld world;  // before binding: the module copies the engine table then
  world.AddBox({-512, -512, -16}, {512, 512, 0}, kHostSolid, "floor");
  world.AddBox({-512, -512, 0}, {512, 512, 54.5f}, kHostWater);
  ASSERT_TRUE(host.Load());
  host.Engine().Set(
      hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
  host.Bind();
  host.Client<void (*)()>(hs::HUD_Init)();
  ASSERT_EQ(host.ClientSlot(hs::V_CalcRefdef), host.Export("V_CalcRefdef"));
  host.Entity(1);
  host.SetCvar("cl_waterdist", "3");  // registered by HUD_Init, read by the view
  host.ClearCalls();

  ViewParams params{};
  params.time = 1.0f;
  params.frameTime = 0.2f;
  params.onGround = 1;
  params.waterLevel = 2;
  params.simVelocity[0] = 150;
  params.simVelocity[1] = 200;
  params.simOrigin[2] = 36;
  params.viewHeight[2] = 17;
  params.health = 100;
  params.maxClients = 1;
  params.viewEntity = 1;
  params.maxEntities = 900;
  params.moveVars = &world.moveVars;
  host.Client<void (*)(ViewParams*)>(hs::V_CalcRefdef)(&params);
  // Bob 2.5 puts the eye at 55.53125; the probe starts 3 below it, climbs
  // through the water at 52.53 and 53.53 and stops dry at 54.53: the eye
  // keeps 3 above that.
  EXPECT_NEAR(params.viewOrigin[0], 1.0f / 32.0f, 1e-5);
  EXPECT_NEAR(params.viewOrigin[2], 54.53125f + 3, 1e-5);
  EXPECT_EQ(host.Calls("CalcShake").size(), 1u);
  EXPECT_EQ(host.Calls("ApplyShake").size(), 2u);
  EXPECT_EQ(host.TrapCount(), 0);
}

}  // namespace
