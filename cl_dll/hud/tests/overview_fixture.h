// In-process fixture for the spectator's overview map: the gauges' fixture
// with a fresh CHudSpectator whose inset and cone settings are the stand-in's,
// its twelve sprites loaded, client time 10, the view looking straight down
// (pitch 90, so heights scale by 0) unless a case turns it, and the triangle
// calls regrouped into primitives with the sprite model bound to each.
#pragma once

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "gauge_fixture.h"
#include "observer_hud.h"
#include "observer_state.h"
#include "observer_view.h"
#include "str_util.h"
#include "view.h"

struct DrawnVertex {
  double u, v, x, y, z;
};

// One BeginPrimitive .. EndPrimitive with the state it was drawn in.
struct DrawnPrimitive {
  long long type = -1;
  std::string sprite;  // the name of the bound sprite model, "(null)" for none
  long long frame = -1;
  long long renderMode = -1;
  std::vector<double> color;  // the last SetColor4f before EndPrimitive
  std::vector<DrawnVertex> vertices;
};

class OverviewFixture : public GaugeFixture {
 protected:
  void SetUp() override {
    GaugeFixture::SetUp();
    g_Hud.m_Spectator = CHudSpectator();
    CHudSpectator& s = Spectator();
    s.m_Pip = reinterpret_cast<ConsoleVariable*>(host.SetCvar("spec_pip_internal", "0"));
    s.m_DrawCone = reinterpret_cast<ConsoleVariable*>(host.SetCvar("spec_drawcone_internal", "1"));
    s.LoadOverviewSprites();
    // The bound model by name, so that a case sees which sprite each quad uses.
    host.Triangle().Set(
        host_slot::BindSpriteFrame, +[](Model* model, int frame) {
          char name[kModelNameSize + 1] = "(null)";
          if (model != nullptr) Model_CopyName(model, name);
          EngineHost::Current().Record("Bind", {HostText(name), HostInt(frame)});
          return 1;
        });
    host.clientTime = 10.0f;
    SetPitch(90.0f);
    g_ObserverMode = 0;
    g_ObserverTarget = 0;
    host.ClearCalls();
    host.ClearConsole();
  }

  void TearDown() override {
    g_Hud.m_Spectator = CHudSpectator();
    SetPitch(0.0f);
    for (float& v : g_ViewClientAngles) v = 0.0f;
    for (float& v : g_ViewSimOrigin) v = 0.0f;
    GaugeFixture::TearDown();
  }

  static CHudSpectator& Spectator() { return g_Hud.m_Spectator; }
  static void SetPitch(float pitch) {
    g_ViewAngles[0] = pitch;
    g_ViewAngles[1] = g_ViewAngles[2] = 0.0f;
  }
  void SetInset(int mode) { host.SetCvar("spec_pip_internal", std::to_string(mode)); }

  // A player entity of the stand-in, alive, at a place.
  ClientEntity& Player(int index, float x, float y, float z, float yaw = 0.0f) {
    ClientEntity& e = host.Entity(index);
    e.player = 1;
    e.curState.solid = 3;
    const float origin[3] = {x, y, z};
    std::memcpy(e.origin, origin, sizeof(origin));
    e.angles[1] = yaw;
    return e;
  }

  std::vector<DrawnPrimitive> Primitives() const {
    std::vector<DrawnPrimitive> out;
    DrawnPrimitive state;
    bool open = false;
    double u = -1.0, v = -1.0;
    for (const HostCall& c : host.Calls()) {
      if (c.name == "Bind") {
        state.sprite = std::get<std::string>(c.args[0]);
        state.frame = std::get<long long>(c.args[1]);
      } else if (c.name == "SetRenderMode") {
        state.renderMode = std::get<long long>(c.args[0]);
      } else if (c.name == "SetColor4f") {
        state.color.clear();
        for (const HostArg& a : c.args) state.color.push_back(std::get<double>(a));
      } else if (c.name == "BeginPrimitive") {
        state.type = std::get<long long>(c.args[0]);
        state.vertices.clear();
        open = true;
      } else if (c.name == "SetTexCoord") {
        u = std::get<double>(c.args[0]);
        v = std::get<double>(c.args[1]);
      } else if (c.name == "AddVertexV" && open) {
        state.vertices.push_back({u, v, std::get<double>(c.args[0]), std::get<double>(c.args[1]),
                                  std::get<double>(c.args[2])});
      } else if (c.name == "EndPrimitive" && open) {
        out.push_back(state);
        open = false;
      }
    }
    return out;
  }

  // The occupied marker slots' entities, in slot order.
  static std::vector<const ClientEntity*> MarkedEntities() {
    std::vector<const ClientEntity*> out;
    for (const OverviewMarker& m : Spectator().m_Markers)
      if (m.entity != nullptr) out.push_back(m.entity);
    return out;
  }
};
