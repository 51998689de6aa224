// In-process weapon-event fixture: the event code is linked into the test,
// g_Engine and the render table are bound to the engine stand-in, the HUD has
// run Init (its settings and the shell models) and the movement world holds
// the materials of sound/materials.txt. Under Wine every case shares one
// process, so each starts from cleared corpse slots, decal-reset time, shot
// count and observer state.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "ammo.h"
#include "engine_host.h"
#include "host_effects.h"
#include "host_world.h"
#include "hud_manager.h"
#include "module_exports.h"
#include "observer_state.h"
#include "prediction_helpers.h"
#include "predicted_state.h"
#include "weapon_events.h"

inline constexpr char kEventMaterials[] =
    "C concwall\nW woodwall\nM metalwall\nD dirtwall\nN snowwall\nV ventwall\nT tilewall\n"
    "G gratewall\nS sloshwall\nP glasswall\nY glass2wall\nF fleshwall\nX xwall\n";

class EventFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AddFile("sound/materials.txt", kEventMaterials);
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    ASSERT_EQ(
        HUD_GetRenderInterface(37, reinterpret_cast<RenderApi*>(host.Render().Data()), nullptr), 1);
    record = world.NewRecord();
    HUD_PlayerMoveInit(record.get());
    g_Hud.Init();
    host.SetCvar("r_decals", "1");
    for (TempEntity*& slot : g_CorpseSlots) slot = nullptr;
    g_DecalResetTime = 0.0f;
    g_LocalShotCount = 0;
    g_ObserverMode = g_ObserverTarget = 0;
    g_CurWeaponState = 0;
    g_Hud.m_GasPuffSprite = 0;
    g_HoldingShield = false;
    std::memset(g_PlayerVelocity, 0, sizeof(g_PlayerVelocity));
    host.maxClients = 16;
    host.localPlayerIndex = 1;
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  static EventArgs Shot(int entity, float x = 0, float y = 0, float z = 0, float yaw = 0) {
    EventArgs a{};
    a.entityIndex = entity;
    a.origin[0] = x;
    a.origin[1] = y;
    a.origin[2] = z;
    a.angles[1] = yaw;
    return a;
  }
  // A wall across the x axis from x0 to x1.
  void Wall(float x0, float x1, const std::string& texture = "concwall") {
    world.AddBox({x0, -512, -512}, {x1, 512, 512}, kHostSolid, texture);
  }

  // The calls of one name whose argument i is v.
  std::vector<HostCall> CallsWith(const std::string& name, std::size_t i, const HostArg& v) const {
    std::vector<HostCall> out;
    for (const HostCall& c : host.Calls(name))
      if (c.args.size() > i && c.args[i] == v) out.push_back(c);
    return out;
  }
  std::vector<HostCall> ImpactSounds() const { return CallsWith("PlaySound", 4, HostInt(6)); }
  std::vector<HostCall> GunSounds() const { return CallsWith("PlaySound", 4, HostInt(1)); }
  static double D(const HostArg& a) { return std::get<double>(a); }
  static long long I(const HostArg& a) { return std::get<long long>(a); }
  static std::string S(const HostArg& a) { return std::get<std::string>(a); }

  EngineHost host;
  HostWorld world;
  std::unique_ptr<PlayerMove> record;
};
