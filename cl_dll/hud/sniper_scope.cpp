// CHudSniperScope: the black mask of a zoomed view, a circle of four arc
// textures with black side bands and a cross of two one-pixel lines, drawn
// through the triangle interface in vid_width x vid_height pixels. Owns the
// four arc textures from VidInit to Shutdown.
#include "hud_draw.h"
#include "hud_manager.h"
#include "overlays.h"

namespace {

constexpr int kMaxScopeFov = 40;
constexpr int kArcTextureFlags = 0x1801;

int LoadArc(const char* path) { return g_RenderApi.LoadTexture(path, nullptr, 0, kArcTextureFlags); }

void FreeArc(std::int32_t& texture) {
  // 0 is a load that failed: nothing of ours to free.
  if (texture != 0) g_RenderApi.FreeTexture(texture);
  texture = 0;
}

}  // namespace

int CHudSniperScope::Init() {
  if (g_HostVersion != 0) g_Hud.AddElement(this);
  m_Flags = kHudDrawn;
  m_ArcNorthWest = m_ArcNorthEast = m_ArcSouthEast = m_ArcSouthWest = 0;
  return 1;
}

int CHudSniperScope::VidInit() {
  m_ArcNorthWest = LoadArc("sprites/scope_arc_nw.tga");
  m_ArcNorthEast = LoadArc("sprites/scope_arc_ne.tga");
  m_ArcSouthEast = LoadArc("sprites/scope_arc.tga");
  m_ArcSouthWest = LoadArc("sprites/scope_arc_sw.tga");
  if (m_ArcNorthWest == 0 || m_ArcNorthEast == 0 || m_ArcSouthEast == 0 || m_ArcSouthWest == 0)
    g_RenderApi.ReportError(
        "^3Error^7: Cannot load Sniper Scope arcs. Check sprites/scope_arc*.tga files\n");
  const float width = static_cast<float>(g_Hud.m_VidWidth);
  const float height = static_cast<float>(g_Hud.m_VidHeight);
  m_Left = (width - height) * 0.5f;
  m_Right = height + m_Left;
  m_CenterX = width * 0.5f;
  m_CenterY = height * 0.5f;
  return 1;
}

void CHudSniperScope::Shutdown() {
  FreeArc(m_ArcNorthWest);
  FreeArc(m_ArcNorthEast);
  FreeArc(m_ArcSouthEast);
  FreeArc(m_ArcSouthWest);
}

int CHudSniperScope::Draw(float time) {
  // FOV 0 is no zoom but a HUD that has not had its first client data yet.
  if (g_Hud.m_Fov > kMaxScopeFov || g_Hud.m_Fov <= 0) return 1;
  TriangleApi* tri = g_Engine.TriangleApi;
  tri->SetRenderMode(1);
  tri->SetBrightness(1.0f);
  tri->SetColor4ub(0, 0, 0, 255);
  tri->SetCullMode(1);
  g_RenderApi.SelectTextureUnit(0);

  const float height = static_cast<float>(g_Hud.m_VidHeight);
  const float width = static_cast<float>(g_Hud.m_VidWidth);
  g_RenderApi.BindTexture(0, m_ArcNorthWest);
  HudDraw_FillRect(m_Left, 0.0f, m_CenterX, m_CenterY);
  g_RenderApi.BindTexture(0, m_ArcNorthEast);
  HudDraw_FillRect(m_CenterX, 0.0f, m_Right, m_CenterY);
  g_RenderApi.BindTexture(0, m_ArcSouthEast);
  HudDraw_FillRect(m_CenterX, m_CenterY, m_Right, height);
  g_RenderApi.BindTexture(0, m_ArcSouthWest);
  HudDraw_FillRect(m_Left, m_CenterY, m_CenterX, height);

  g_RenderApi.BindTexture(0, g_Hud.m_WhiteTexture);
  HudDraw_FillRect(0.0f, 0.0f, m_Left + 2.0f, height);
  HudDraw_FillRect(m_Right, 0.0f, width, height);
  HudDraw_FillRect(m_Left, m_CenterY + 1.0f, m_Right, m_CenterY + 2.0f);
  HudDraw_FillRect(m_CenterX - 1.0f, 0.0f, m_CenterX, height);
  return 0;
}
