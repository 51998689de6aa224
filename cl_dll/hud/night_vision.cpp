// CHudNVG: the night-vision wash over the whole screen, its brightness
// commands and its green light at the player. In the plain mode one light is
// held across frames and moved with the player; in the cl_fancy_nvg mode a
// short-lived light is asked for every frame and never held.
#include <algorithm>

#include "hud_manager.h"
#include "message_reader.h"
#include "overlays.h"

namespace {

constexpr int kBrightnessStep = 20;
constexpr int kBrightnessMin = 30;
constexpr int kBrightnessMax = 220;
constexpr float kHeldLightLife = 9999.0f;  // seconds; renewed once the engine lets it die
constexpr float kFancyLightLife = 0.1f;

float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

float LightRadius() { return static_cast<float>(g_Engine.RandomLong(750, 800)); }

}  // namespace

int CHudNVG::Init() {
  g_Engine.HookUserMessage("NVGToggle", [](const char* n, int s, void* d) {
    return g_Hud.m_NVG.OnNVGToggle(n, s, d);
  });
  g_Engine.AddCommand("+nvgadjust", CmdNvgAdjustUp);
  g_Engine.AddCommand("-nvgadjust", CmdNvgAdjustDown);
  g_Engine.AddCommand("nvgadjustup", CmdNvgAdjustUp);
  g_Engine.AddCommand("nvgadjustdown", CmdNvgAdjustDown);
  m_FancyNvg = g_Engine.RegisterVariable("cl_fancy_nvg", "0", 1);
  g_Hud.AddElement(this);
  m_Flags = 0;
  m_Brightness = 110;
  return 0;
}

void CHudNVG::ReleaseLight() {
  if (m_Light == nullptr) return;
  DynamicLight_SetDie(m_Light, 0.0f);
  m_Light = nullptr;
}

void CHudNVG::Reset() {
  m_Flags = 0;
  ReleaseLight();
}

int CHudNVG::OnNVGToggle(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_Flags = reader.ReadByte() != 0 ? kHudDrawn : 0;
  ReleaseLight();
  return 1;
}

void CHudNVG::CmdNvgAdjustUp() {
  std::int32_t& b = g_Hud.m_NVG.m_Brightness;
  b = std::min(b + kBrightnessStep, kBrightnessMax);
}

void CHudNVG::CmdNvgAdjustDown() {
  std::int32_t& b = g_Hud.m_NVG.m_Brightness;
  b = std::max(b - kBrightnessStep, kBrightnessMin);
}

int CHudNVG::Draw(float time) {
  if (g_Engine.IsSpectateOnly()) return 1;
  g_Engine.FillRectangleBlend(0, 0, g_Hud.m_ScreenInfo.width, g_Hud.m_ScreenInfo.height, 50, 225, 50,
                              m_Brightness);
  const float* origin = g_Hud.m_Origin;
  if (CvarValue(m_FancyNvg) == 0.0f) {
    if (m_Light == nullptr || time > DynamicLight_Die(m_Light)) {
      m_Light = g_Engine.EffectsApi->AllocDynamicLight(0);
      if (m_Light != nullptr) DynamicLight_Set(m_Light, origin, 0.0f, 50, 255, 50, time + kHeldLightLife);
    }
    if (m_Light != nullptr) DynamicLight_Place(m_Light, origin, LightRadius());
  } else {
    // A light held from the plain mode would stay lit where it was for hours.
    ReleaseLight();
    // Key 0: the engine gives each frame a free light; each dies after
    // kFancyLightLife, so about frame rate x kFancyLightLife of them are lit at
    // once. None when the engine has no light to spare.
    DynamicLight* light = g_Engine.EffectsApi->AllocDynamicLight(0);
    if (light != nullptr)
      DynamicLight_Set(light, origin, LightRadius(), 50, 255, 50, time + kFancyLightLife);
  }
  return 1;
}
