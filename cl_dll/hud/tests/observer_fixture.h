// In-process fixture for the spectator element: the HUD fixture with the
// stand-in's player table, a level and the observer globals reset (under Wine
// every case shares one process), and helpers that build director messages
// and watchable players.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "host_world.h"
#include "hud_fixture.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "view.h"

// The bytes of one message, built field by field, little-endian.
class Bytes {
 public:
  Bytes& Byte(int v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& Short(int v) { return Byte(v).Byte(v >> 8); }
  Bytes& Long(std::int32_t v) { return Short(v).Short(v >> 16); }
  Bytes& Float(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, sizeof(v));
    return Long(v);
  }
  Bytes& String(const std::string& s) {
    for (char c : s) Byte(static_cast<unsigned char>(c));
    return Byte(0);
  }
  std::vector<std::uint8_t>& Data() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

class ObserverFixture : public HudFixture {
 protected:
  ObserverFixture() : defaultPlayerInfo_(host.Engine().Get(host_slot::GetPlayerInfo)) {}

  void SetUp() override {
    HudFixture::SetUp();
    host.Engine().SetRaw(host_slot::GetPlayerInfo, defaultPlayerInfo_);
    host.levelName = "maps/de_test.bsp";
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    ResetGlobals();
    g_Hud.m_Spectator = CHudSpectator();
    g_Hud.Init();
    g_Hud.VidInit();
    host.ClearCalls();
    host.ClearConsole();
  }

  void TearDown() override {
    ResetGlobals();
    HudFixture::TearDown();
  }

  static void ResetGlobals() {
    g_ObserverMode = 0;
    g_ObserverTarget = 0;
    g_ObserverTarget2 = 0;
    g_LocalTeam = 0;
    g_SpectatorJumpPending = 0;
    for (int i = 0; i < 3; ++i) {
      g_SpectatorJumpOrigin[i] = g_SpectatorJumpAngles[i] = 0.0f;
      g_ViewOrigin[i] = g_ViewAngles[i] = g_ViewClientAngles[i] = 0.0f;
    }
    g_Hud.m_Intermission = 0;
    g_Hud.m_Health.m_StatusBarPlayer = 0;
  }

  CHudSpectator& Spectator() { return g_Hud.m_Spectator; }

  void Director(Bytes& bytes) {
    Spectator().DirectorMessage(static_cast<int>(bytes.Data().size()), bytes.Data().data());
  }
  void Director(std::vector<std::uint8_t> bytes) {
    Spectator().DirectorMessage(static_cast<int>(bytes.size()), bytes.data());
  }

  // A player the spectator may watch: a solid player entity with a name.
  void Watchable(int index, const std::string& name, float x = 0.0f) {
    host.SetPlayer(index, name, 0, index == host.localPlayerIndex);
    ClientEntity& e = host.Entity(index);
    e.player = 1;
    e.curState.solid = 3;
    e.origin[0] = x;
    e.origin[1] = 2.0f * static_cast<float>(index);
    e.origin[2] = 3.0f;
    e.angles[1] = 10.0f * static_cast<float>(index);
    RefreshPlayerInfo();
  }

  // A watch-only connection with the auto-director as given.
  void WatchOnly(bool autoDirector) {
    host.spectateOnly = 1;
    host.SetCvar("spec_autodirector_internal", autoDirector ? "1" : "0");
  }

  float Cvar(const std::string& name) {
    const HostCvarRecord* r = host.FindCvar(name);
    return r != nullptr ? r->value : -999.0f;
  }
  std::string CvarText(const std::string& name) {
    const HostCvarRecord* r = host.FindCvar(name);
    return r != nullptr ? r->string : "(missing)";
  }

  std::vector<std::string> Texts(const std::string& call) const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls(call)) out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }

 private:
  // An empty world answers the chase cameras' traces of the watch-only modes.
  HostWorld world_;
  void* defaultPlayerInfo_;
};
