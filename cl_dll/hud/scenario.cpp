// CHudScenario: the status sprite the server names in "Scenario", drawn in the
// HUD colour just beyond the round timer; a pulse brightens it at the server's
// interval and it fades back to alpha 100 by 20 per frame.
#include "hud_draw.h"
#include "hud_manager.h"
#include "message_reader.h"
#include "observer_state.h"
#include "overlays.h"

namespace {

constexpr int kRestAlpha = 100;
constexpr int kFadePerFrame = 20;
constexpr float kCentisecond = 0.01f;

}  // namespace

int CHudScenario::Init() {
  g_Engine.HookUserMessage("Scenario", [](const char* n, int s, void* d) {
    return g_Hud.m_Scenario.OnScenario(n, s, d);
  });
  m_Flags = 0;
  g_Hud.AddElement(this);
  return 0;
}

int CHudScenario::VidInit() { return 0; }

void CHudScenario::Reset() { m_SpriteHandle = 0; }

int CHudScenario::OnScenario(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  if (reader.ReadByte() == 0) {
    m_Flags = 0;
    return 1;
  }
  m_Flags = kHudDrawn;
  // A name missing from the sprite list leaves handle 0: nothing is drawn.
  m_SpriteIndex = GetSpriteIndex(reader.ReadString());
  m_SpriteHandle = HudSprite_GetHandle(m_SpriteIndex);
  HudSprite_GetRect(&m_SpriteRect, m_SpriteIndex);
  m_PulseAlpha = reader.ReadByte();
  m_PulseInterval = static_cast<float>(reader.ReadShort()) * kCentisecond;
  const int delay = reader.ReadShort();
  m_NextPulse = g_Hud.m_Time + static_cast<float>(delay) * kCentisecond;
  return 1;
}

int CHudScenario::Draw(float time) {
  if ((g_Hud.m_HideFlags & kHideHealth) != 0 || g_ObserverMode != 0 || g_Engine.IsSpectateOnly() ||
      m_SpriteHandle == 0 || !g_Hud.HasSuit())
    return 1;
  if (m_PulseInterval != 0.0f && time > m_NextPulse) {
    m_Alpha = m_PulseAlpha;
    m_NextPulse = time + m_PulseInterval;
  }
  m_Alpha = m_Alpha > kRestAlpha ? m_Alpha - kFadePerFrame : kRestAlpha;

  const HudRgb color = HudColor_Scale(HudColor_Unpack(g_Hud.m_HudColor), m_Alpha);
  g_Engine.SetSprite(m_SpriteHandle, color.r, color.g, color.b);
  const int spriteHeight = m_SpriteRect.bottom - m_SpriteRect.top;
  const int x = static_cast<int>(1.5f * static_cast<float>(g_Hud.m_DigitWidth) +
                                 static_cast<float>(g_Hud.m_Timer.m_RightEdge));
  const int y = static_cast<int>(static_cast<float>(g_Hud.m_ScreenInfo.height) -
                                 1.5f * static_cast<float>(g_Hud.m_DigitHeight) -
                                 static_cast<float>((spriteHeight - g_Hud.m_DigitHeight) / 2));
  g_Engine.DrawSpriteAdditive(0, x, y, &m_SpriteRect);
  return 1;
}
