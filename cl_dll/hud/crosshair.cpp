// CHudAmmo's crosshairs: the sprite crosshair of the weapon's list (used while
// zoomed), the dynamic crosshair of four bars whose gap follows the predicted
// movement and the shots fired, and the configurable xhair_ crosshair drawn
// with the triangle interface when the extended renderer is there. Owns the
// remembered setting texts and the configurable crosshair's spread.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ammo.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "module_exports.h"
#include "observer_state.h"
#include "player_move.h"
#include "predicted_state.h"
#include "str_util.h"

namespace {

// Highest id with a row in kDynamicGaps; DynamicGap checks against it before indexing.
constexpr int kMaxCrosshairId = 30;

// gap is the distance of a bar from the screen centre at rest, before scaling to the screen; step
// is what the spread gains when shots were fired since the last drawing.
struct GapStep {
  int gap;
  int step;
};

// Base gap and gap step by weapon id, 0..30.
constexpr GapStep kDynamicGaps[kMaxCrosshairId + 1] = {
    {0, 0}, {8, 3}, {4, 3}, {5, 3}, {8, 3}, {9, 4}, {6, 3}, {9, 3}, {3, 3}, {8, 3}, {4, 3},
    {8, 3}, {6, 3}, {5, 3}, {4, 3}, {4, 3}, {8, 3}, {8, 3}, {8, 3}, {6, 3}, {6, 3}, {8, 6},
    {4, 3}, {7, 3}, {6, 4}, {8, 3}, {8, 3}, {5, 3}, {4, 4}, {7, 3}, {7, 3},
};
constexpr GapStep kOtherWeaponGap = {4, 3};

// Accepts any id: 31 or a negative one gets {4, 3} instead of reading outside the table.
GapStep DynamicGap(int id) {
  return id >= 0 && id <= kMaxCrosshairId ? kDynamicGaps[id] : kOtherWeaponGap;
}

// The configurable crosshair's list differs in two rows.
GapStep XhairWeaponGap(int id) {
  // Id 0 has {0, 0} in the table, which would close the gap completely, so it gets {4, 3} here.
  if (id == 0) return kOtherWeaponGap;
  if (id == 19) return {6, 2};
  return DynamicGap(id);
}

// Player speed from which the moving gap applies. DrawCrosshair accepts a speed equal to the
// threshold, XhairGap only a greater one.
float SpeedThreshold(int id) {
  switch (id) {
    case 8: case 14: case 15: case 20: case 22: case 27: case 28: return 140.0f;
    case 30: return 170.0f;
    default: return 0.0f;
  }
}

// DrawCrosshair draws no bars for these ids and leaves before it touches spread, alpha or shot
// count.
bool IsSniperRifle(int id) { return id == 3 || id == 13 || id == 18 || id == 24; }

float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }
const char* CvarText(const ConsoleVariable* var) {
  return var != nullptr && var->string != nullptr ? var->string : "";
}

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Saturating float to int, so a setting of any size stays defined.
int ToInt(float f) {
  // Only NaN differs from itself. It needs its own answer because it fails both range tests below
  // and would reach the cast, which is undefined for it.
  if (!(f == f)) return 0;
  // As a float this constant is 2147483648, the first value an int can't hold, hence >= and not >.
  if (f >= 2147483647.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(f);
}

// What the Refresh methods last saw. They parse again only on a difference, so these must be reset
// together with the values parsed from them.
char g_LastCrosshairColor[64];
float g_LastCrosshairTranslucent = 1.0f;  // the setting's default
char g_LastCrosshairSize[64];
// No screen has this width, so the first RefreshCrosshairSize always parses.
int g_LastSizeScreenWidth = -1;

// XhairGap keeps its own spread, shot count and clock, apart from m_Spread and m_LastShotCount,
// because its spread shrinks by elapsed time and not by frame.
float g_XhairSpread;
int g_XhairLastShotCount;
float g_XhairLastTime;

// Presets of CmdAdjustCrosshair, picked by index modulo 5; the first is also the default colour.
constexpr int kAdjustColors[5][3] = {
    {50, 250, 50}, {250, 50, 50}, {50, 50, 250}, {250, 250, 50}, {50, 250, 250}};

}  // namespace

// Members and remembered texts go back together. If only the parsed colour returned to -1 while
// the old text was kept, RefreshCrosshairColor would see no change and clamp -1 to 0, giving black
// bars.
void CHudAmmo::ResetCrosshairs() {
  m_CrosshairAlpha = 200;
  m_CrosshairR = 50;
  m_CrosshairG = 250;
  m_CrosshairB = 50;
  m_ParsedR = m_ParsedG = m_ParsedB = -1;
  m_AdjustIndex = 0;
  m_SizeBase = -1;
  m_Spread = 0.0f;
  m_Translucent = 1;
  m_CrosshairEnabled = 1;
  m_LastShotCount = 0;
  SpriteCrosshairOff();
  g_LastCrosshairColor[0] = '\0';
  g_LastCrosshairTranslucent = 1.0f;
  g_LastCrosshairSize[0] = '\0';
  g_LastSizeScreenWidth = -1;
  g_XhairSpread = 0.0f;
  g_XhairLastShotCount = 0;
  g_XhairLastTime = 0.0f;
}

// A handle of 0 turns the sprite crosshair off, which is how SpriteCrosshairOff works. Colours are
// narrowed to bytes without clamping, so callers must pass 0..255.
void CHudAmmo::SetSpriteCrosshair(const HudWeaponSprite& sprite, int r, int g, int b) {
  m_SpriteCrosshair = sprite.handle;
  m_SpriteCrosshairRect = sprite.rect;
  m_SpriteCrosshairColor[0] = static_cast<unsigned char>(r);
  m_SpriteCrosshairColor[1] = static_cast<unsigned char>(g);
  m_SpriteCrosshairColor[2] = static_cast<unsigned char>(b);
  m_SpriteCrosshairColor[3] = 255;
}

void CHudAmmo::DrawSpriteCrosshair() {
  if (g_ObserverMode != 0 && g_ObserverMode != 4) return;
  if (m_SpriteCrosshair == 0) return;
  const SpriteRect& rc = m_SpriteCrosshairRect;
  g_Engine.SetSprite(m_SpriteCrosshair, m_SpriteCrosshairColor[0], m_SpriteCrosshairColor[1],
                     m_SpriteCrosshairColor[2]);
  // Half of the screen size minus the sprite size centres it: with a width of 640 and a rectangle
  // from 0 to 24, x is (640 + 0 - 24) / 2 = 308, so the sprite spans 308 to 332 around 320.
  g_Engine.DrawSpriteHoles(0, (g_Hud.m_ScreenInfo.width + rc.left - rc.right) / 2,
                           (g_Hud.m_ScreenInfo.height + rc.top - rc.bottom) / 2, &rc);
}

void CHudAmmo::RefreshCrosshairColor() {
  const char* text = CvarText(m_CrosshairColor);
  // Compares no more than the 63 characters the buffer can hold; otherwise a longer text would
  // differ from its cut copy on every call.
  if (std::strncmp(text, g_LastCrosshairColor, sizeof(g_LastCrosshairColor) - 1) != 0) {
    Str_CopyBounded(g_LastCrosshairColor, text, sizeof(g_LastCrosshairColor));
    // Components missing from the text keep their former value: after "10 20 30", the text "200
    // 100" gives 200 100 30.
    std::sscanf(text, "%d %d %d", &m_ParsedR, &m_ParsedG, &m_ParsedB);
    m_ParsedR = ClampByte(m_ParsedR);
    m_ParsedG = ClampByte(m_ParsedG);
    m_ParsedB = ClampByte(m_ParsedB);
  }
  // Copied on every call, not just after a change, because night vision overwrites the drawn
  // colour and this brings the configured one back.
  m_CrosshairR = ClampByte(m_ParsedR);
  m_CrosshairG = ClampByte(m_ParsedG);
  m_CrosshairB = ClampByte(m_ParsedB);
}

void CHudAmmo::RefreshCrosshairTranslucency() {
  const float value = CvarValue(m_CrosshairTranslucent);
  if (value == g_LastCrosshairTranslucent) return;
  if (value == 0.0f) {
    m_Translucent = 0;
  } else if (value == 1.0f) {
    m_Translucent = 1;
  } else {
    g_Engine.ConsolePrintf("usage: cl_crosshair_translucent <1|0>\n");
    g_Engine.SetCvarString("cl_crosshair_translucent", "1");
  }
  // Remembered even when invalid, so the usage text is printed once. With 5, the setting is put
  // back to "1"; the next call finds 1 different from 5 and sets m_Translucent.
  g_LastCrosshairTranslucent = value;
}

// Read again only when the text or the screen width changed, so that an
// invalid text prints its usage once rather than every frame.
void CHudAmmo::RefreshCrosshairSize() {
  const char* text = CvarText(m_CrosshairSize);
  const int width = g_Hud.m_ScreenInfo.width;
  // The width takes part in the test because "auto" chooses its base by it.
  if (width == g_LastSizeScreenWidth &&
      std::strncmp(text, g_LastCrosshairSize, sizeof(g_LastCrosshairSize) - 1) == 0)
    return;
  Str_CopyBounded(g_LastCrosshairSize, text, sizeof(g_LastCrosshairSize));
  g_LastSizeScreenWidth = width;

  enum { kAuto, kSmall, kMedium, kLarge, kInvalid } size;
  if (Str_CompareNoCase(text, "auto") == 0) {
    size = kAuto;
  } else if (Str_CompareNoCase(text, "small") == 0) {
    size = kSmall;
  } else if (Str_CompareNoCase(text, "medium") == 0) {
    size = kMedium;
  } else if (Str_CompareNoCase(text, "large") == 0) {
    size = kLarge;
  } else {
    // strtol also returns 0 for text that is no number, so 0 counts as auto only when the text is
    // exactly "0"; an empty text or "abc" is invalid. 1, 2 and 3 stand for small, medium and
    // large.
    const long n = std::strtol(text, nullptr, 10);
    if (n > 3 || n == -1 || (n == 0 && std::strcmp(text, "0") != 0))
      size = kInvalid;
    else
      size = n == 0 ? kAuto : n == 1 ? kSmall : n == 2 ? kMedium : kLarge;
  }
  // The screen width is later divided by this base, so a smaller base makes larger bars: at a
  // width of 1600, small scales by 1600 / 1024 = 1.5625 and large by 1600 / 640 = 2.5.
  switch (size) {
    // Widths of 641 to 1023 use 800 and wider ones 640, so 1280 doubles the bars.
    case kAuto:
      // A screen of 640 or less keeps the bars at their own size.
      m_SizeBase = width > 640 ? (width < 1024 ? 800 : 640) : 640;
      break;
    case kSmall: m_SizeBase = 1024; break;
    case kMedium: m_SizeBase = 800; break;
    case kLarge: m_SizeBase = 640; break;
    // m_SizeBase keeps its previous value, so the last valid size stays in use.
    case kInvalid:
      g_Engine.ConsolePrintf("usage: cl_crosshair_size <auto|small|medium|large>\n");
      break;
  }
}

void CHudAmmo::DrawCrosshair() {
  if (g_ObserverMode != 0 && g_ObserverMode != 4) return;
  const HudWeapon* w = m_CurrentWeapon;
  // Spread, alpha and the last shot count stand still while nothing is drawn, so several shots
  // fired meanwhile add just one step when drawing resumes.
  if (w == nullptr || IsSniperRifle(w->id) || (g_CurWeaponState & 0x20) != 0) return;

  const GapStep table = DynamicGap(w->id);
  int gap = table.gap;
  const int flags = HudWeapons_AccuracyFlags(w->id);
  // Air, ducking and moving exclude each other in that order, while the two extra widenings
  // multiply on top, truncating each time: a gap of 8 in the air becomes 16, then 22 with flag 8,
  // then 30 with 0x10 as well.
  if (flags != 0 && CvarValue(m_DynamicCrosshair) != 0.0f &&
      (g_Hud.m_HideFlags & kHideWeapons) == 0) {
    if ((g_PlayerFlags & kFlOnGround) == 0 && (flags & 1) != 0)
      gap *= 2;
    else if ((g_PlayerFlags & kFlDucking) != 0 && (flags & 4) != 0)
      gap = static_cast<int>(gap * 0.5);
    else if ((flags & 2) != 0 && g_PlayerSpeed >= SpeedThreshold(w->id))
      gap = static_cast<int>(gap * 1.5);
    if ((flags & 8) != 0) gap = static_cast<int>(gap * 1.4);
    if ((flags & 0x10) != 0) gap = static_cast<int>(gap * 1.4);
  }

  // One step per drawing however many shots came in, up to 15. Without a shot the spread shrinks
  // by 1.3 percent plus 0.1 per drawing, for example from 8 to 7.796, and the alpha climbs back by
  // 2.
  if (g_LocalShotCount > m_LastShotCount) {
    m_Spread += static_cast<float>(table.step);
    if (m_Spread > 15.0f) m_Spread = 15.0f;
    m_CrosshairAlpha = m_CrosshairAlpha - 40 > 120 ? m_CrosshairAlpha - 40 : 120;
  } else {
    m_Spread -= m_Spread * 0.013f + 0.1f;
    m_CrosshairAlpha += 2;
  }
  // Must come before m_LastShotCount is stored below. If 601 were remembered while the counter
  // restarted at 1, new shots would go unnoticed until it passed 601 again.
  if (g_LocalShotCount > 600) g_LocalShotCount = 1;

  // Night vision draws the bars red and opaque. The settings are not read
  // meanwhile, so their colour and translucency come back once it is off.
  const bool nightVision = g_Hud.m_NVG.IsOn();
  if (nightVision) {
    m_CrosshairR = 250;
    m_CrosshairG = 50;
    m_CrosshairB = 50;
  } else {
    RefreshCrosshairColor();
    RefreshCrosshairTranslucency();
  }
  RefreshCrosshairSize();
  m_LastShotCount = g_LocalShotCount;

  // The spread never falls below the gap, so bars are at least 5 long before scaling. With a gap
  // of 4 and a spread of 10 the length is 6 * 0.5 + 5 = 8.
  if (m_Spread < static_cast<float>(gap)) m_Spread = static_cast<float>(gap);
  int length = static_cast<int>((m_Spread - static_cast<float>(gap)) * 0.5f + 5.0f);
  if (m_CrosshairAlpha > 255) m_CrosshairAlpha = 255;

  const int sw = g_Hud.m_ScreenInfo.width;
  const int sh = g_Hud.m_ScreenInfo.height;
  float distance = m_Spread;
  // A base never set (an invalid size text from the start) draws unscaled.
  if (m_SizeBase > 0 && m_SizeBase != sw) {
    length = static_cast<int>(static_cast<long long>(length) * sw / m_SizeBase);
    distance = static_cast<float>(sw) * m_Spread / static_cast<float>(m_SizeBase);
  }

  // Tested after the updates above, so the bars' spread, alpha and settings stay current while the
  // configurable crosshair is shown instead.
  if (g_HostVersion != 0 && CvarValue(m_XhairEnable) != 0.0f) {
    DrawXhair(w->id);
    return;
  }

  const int cx = sw / 2;
  const int cy = sh / 2;
  const float fl = static_cast<float>(length);
  void (*fill)(int, int, int, int, int, int, int, int) =
      m_Translucent != 0 && !nightVision ? g_Engine.FillRectangle : g_Engine.FillRectangleBlend;
  const int r = m_CrosshairR, g = m_CrosshairG, b = m_CrosshairB, a = m_CrosshairAlpha;
  // The + 1 keeps both sides symmetric. With cx 320, distance 8 and length 5, the left bar covers
  // 308 to 312 and the right one 328 to 332, each 8 away from the centre at its inner end.
  fill(static_cast<int>(cx - distance - fl + 1.0f), cy, length, 1, r, g, b, a);
  fill(static_cast<int>(cx + distance), cy, length, 1, r, g, b, a);
  fill(cx, static_cast<int>(cy - distance - fl + 1.0f), 1, length, r, g, b, a);
  fill(cx, static_cast<int>(cy + distance), 1, length, r, g, b, a);
}

// Returns the gap for a 480-line screen, which DrawXhair scales. Each call also advances the
// spread, clock and shot count, so call it once per drawing.
float CHudAmmo::XhairGap(int id) {
  const GapStep table = XhairWeaponGap(id);
  float g = static_cast<float>(table.gap);
  // Replaces only the base gap; the step per shot still comes from the weapon's row.
  if (CvarValue(m_XhairGapUseWeaponValue) == 0.0f) g = 4.0f;
  const float scale = CvarValue(m_XhairDynamicScale);
  const int flags = HudWeapons_AccuracyFlags(id);
  float moving = g;
  if (CvarValue(m_XhairDynamicMove) != 0.0f && flags != 0) {
    float m;
    if ((g_PlayerFlags & kFlOnGround) == 0 && (flags & 1) != 0)
      m = 2.0f * g;
    else if ((g_PlayerFlags & kFlDucking) != 0 && (flags & 4) != 0)
      m = g / 2.0f;
    else if (g_PlayerSpeed > SpeedThreshold(id) && (flags & 2) != 0)
      m = 1.5f * g;
    else
      m = g;
    if ((flags & 8) != 0) m *= 1.4f;
    if ((flags & 0x10) != 0) m *= 1.4f;
    // The scale acts on the change, not on the gap itself. With g 4 in the air, m is 8 and a scale
    // of 0.5 gives 6. Ducking with a scale of 2 would give 0, so half of g is the lower limit.
    moving = (m - g) * scale + g;
    if (moving < g / 2.0f) moving = g / 2.0f;
  }

  const float t = g_Engine.GetClientTime();
  // If the clock has gone back, elapsed would be negative and the decay below would widen the
  // spread.
  if (g_XhairLastTime > t) g_XhairLastTime = t;
  const float elapsed = t - g_XhairLastTime;
  if (g_LocalShotCount > g_XhairLastShotCount) {
    g_XhairSpread += static_cast<float>(table.step) * scale;
    if (g_XhairSpread > 15.0f) g_XhairSpread = 15.0f;
  } else {
    // At 0.01 seconds per frame the factor is 1, the same decay as one drawing in DrawCrosshair. A
    // long pause can push the result below zero; the lower limit further down corrects that.
    g_XhairSpread -= (g_XhairSpread * 0.013f + 0.1f) * (elapsed * 100.0f);
  }
  g_XhairLastShotCount = g_LocalShotCount > 600 ? 1 : g_LocalShotCount;
  g_XhairLastTime = t;
  if (g_XhairSpread < moving) g_XhairSpread = moving;
  // The configured gap is added on return only, so it neither builds up in the spread nor counts
  // toward its limit of 15.
  return CvarValue(m_XhairGap) + g_XhairSpread;
}

namespace {

struct XhairPiece {
  int left, top, right, bottom;
};

void FillPiece(const XhairPiece& p) {
  HudDraw_FillRect(static_cast<float>(p.left), static_cast<float>(p.top),
                   static_cast<float>(p.right), static_cast<float>(p.bottom));
}

}  // namespace

void CHudAmmo::DrawXhair(int weaponId) {
  const float s = g_Hud.m_Scale;
  const int screenHeight = ToInt(static_cast<float>(g_Hud.m_ScreenInfo.height) * s);
  // Settings are given for a height of 480 lines: at 1080, a value of 4 becomes 2.25 * 4 = 9
  // pixels.
  auto scaled = [screenHeight](float v) {
    return ToInt(std::nearbyint(static_cast<float>(screenHeight) / 480.0f * v));
  };
  const int gap = scaled(XhairGap(weaponId));
  const int length = scaled(CvarValue(m_XhairSize));
  int thickness = scaled(CvarValue(m_XhairThick));
  // Keeps the pieces visible when a small setting rounds to 0.
  if (thickness < 1) thickness = 1;

  TriangleApi* tri = g_Engine.TriangleApi;
  tri->SetBrightness(1.0f);
  tri->SetCullMode(1);
  g_RenderApi.SelectTextureUnit(0);
  // With a plain white texture, the colour set by SetColor4f alone decides what is seen.
  g_RenderApi.BindTexture(0, g_Hud.m_WhiteTexture);
  const bool additive = CvarValue(m_XhairAdditive) != 0.0f;
  tri->SetRenderMode(additive ? 5 : 4);

  const int x0 = ToInt(static_cast<float>(g_Hud.m_ScreenInfo.width) / 2.0f * s) - thickness / 2;
  const int y0 = ToInt(static_cast<float>(g_Hud.m_ScreenInfo.height) / 2.0f * s) - thickness / 2;
  const int x1 = x0 + thickness;
  const int y1 = y0 + thickness;

  int color[4];
  // All four numbers are required. A shorter text may already have filled some entries, so the
  // other branch sets every one, giving opaque green.
  if (std::sscanf(CvarText(m_XhairColor), "%d %d %d %d", &color[0], &color[1], &color[2],
                  &color[3]) == 4) {
    for (int& c : color) c = ClampByte(c);
  } else {
    color[0] = 0;
    color[1] = 255;
    color[2] = 0;
    color[3] = 255;
  }
  tri->SetColor4f(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f);

  // Room for the optional dot, the optional top bar and the three bars that are always there.
  XhairPiece pieces[5];
  int count = 0;
  if (CvarValue(m_XhairDot) != 0.0f) pieces[count++] = {x0, y0, x1, y1};
  if (CvarValue(m_XhairT) == 0.0f) pieces[count++] = {x0, y0 - gap - length, x1, y0 - gap};
  pieces[count++] = {x0, y1 + gap, x1, y1 + gap + length};
  pieces[count++] = {x0 - gap - length, y0, x0 - gap, y1};
  pieces[count++] = {x1 + gap, y0, x1 + gap + length, y1};
  for (int i = 0; i < count; ++i) FillPiece(pieces[i]);
  // The outline is black, and adding black would change nothing on screen.
  if (additive) tri->SetRenderMode(4);

  const int pad = ToInt(CvarValue(m_XhairPad));
  if (pad == 0) return;
  int alpha = 255;
  // The skipped fields store nothing, so a text without a fourth number leaves 255, matching the
  // opaque fallback above.
  std::sscanf(CvarText(m_XhairColor), "%*d %*d %*d %d", &alpha);
  tri->SetColor4f(0.0f, 0.0f, 0.0f, ClampByte(alpha) / 255.0f);
  // Four strips around each piece, since one larger rectangle drawn now would cover it. The
  // corners belong to the top and bottom strips alone, so a translucent outline isn't darkened
  // twice there.
  for (int i = 0; i < count; ++i) {
    const XhairPiece& p = pieces[i];
    FillPiece({p.left - pad, p.top - pad, p.right + pad, p.top});
    FillPiece({p.left - pad, p.bottom, p.right + pad, p.bottom + pad});
    FillPiece({p.left - pad, p.top, p.left, p.bottom});
    FillPiece({p.right, p.top, p.right + pad, p.bottom});
  }
}

void CHudAmmo::CmdAdjustCrosshair() {
  CHudAmmo& ammo = g_Hud.m_Ammo;
  if (g_Engine.GetArgCount() > 1) {
    // Held to the int range before the remainder.
    const long long n = std::strtoll(g_Engine.GetArgument(1), nullptr, 10);
    // Indices 5 to 9 repeat the presets without translucency: 7 gives the colour of row 2 and
    // m_Translucent 0. A negative remainder keeps the current colour.
    ammo.m_AdjustIndex = static_cast<int>(n % 10);
  } else {
    ammo.m_AdjustIndex = (ammo.m_AdjustIndex + 1) % 5;
  }
  if (ammo.m_AdjustIndex >= 0) {
    const int* c = kAdjustColors[ammo.m_AdjustIndex % 5];
    ammo.m_CrosshairR = c[0];
    ammo.m_CrosshairG = c[1];
    ammo.m_CrosshairB = c[2];
  }
  ammo.m_Translucent = ammo.m_AdjustIndex < 5 ? 1 : 0;
  char text[64];
  Str_Format(text, sizeof(text), "%d %d %d", ammo.m_CrosshairR, ammo.m_CrosshairG,
             ammo.m_CrosshairB);
  // The settings must be written too: the next RefreshCrosshairColor takes the colour from the
  // setting and would undo a change made to the members alone.
  g_Engine.SetCvarString("cl_crosshair_color", text);
  g_Engine.SetCvarString("cl_crosshair_translucent", ammo.m_Translucent ? "1" : "0");
}
