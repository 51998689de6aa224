// The pickup history: one row per ammunition, weapon or item pickup, stacked
// upwards from above the ammunition counters at the right edge, each fading
// out hud_drawhistory_time seconds after it came. Owns g_PickupHistory.
#include <cstdio>

#include "ammo.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "str_util.h"

PickupHistory g_PickupHistory;

namespace {

int RectWidth(const SpriteRect& rc) { return rc.right - rc.left; }

void DrawAdditive(int handle, HudRgb c, int x, int y, const SpriteRect* rc) {
  g_Engine.SetSprite(handle, c.r, c.g, c.b);
  g_Engine.DrawSpriteAdditive(0, x, y, rc);
}

}  // namespace

void PickupHistory::Reset() {
  for (Row& row : rows) row = Row{};
}

// The row the next pickup takes; back to 0 when the column would come within
// 100 pixels of the top of the screen or all rows are used.
int PickupHistory::ChooseRow() {
  int r = nextRow;
  const int height = g_Hud.m_ScreenInfo.height;
  if (3 * g_Hud.m_DigitHeight + r * (rowGap + 5) + 2 * rowGap > height - 100 || r >= kRows ||
      r < 0)
    r = 0;
  nextRow = r + 1;
  const ConsoleVariable* setting = g_Hud.m_Ammo.m_DrawHistoryTime;
  const float seconds = setting != nullptr ? setting->value : 0.0f;
  // Whole seconds, held to a range that keeps the sum with the HUD time finite.
  drawTime = seconds >= 1.0e6f ? 1000000 : (seconds <= -1.0e6f ? -1000000 : static_cast<int>(seconds));
  rows[r].displayUntil = static_cast<float>(drawTime) + g_Hud.m_Time;
  return r;
}

void PickupHistory::Add(int type, int id, int count) {
  if (type == kAmmo && count == 0) return;
  Row& row = rows[ChooseRow()];
  row.type = type;
  row.id = id;
  row.count = count;
}

void PickupHistory::AddItem(const char* name, int count) {
  const int r = ChooseRow();
  const int index = g_Hud.GetSpriteIndex(name);
  if (index < 0) return;
  rows[r].type = kItem;
  rows[r].id = index;
  rows[r].count = count;
}

void PickupHistory::ResetIfEmpty() {
  for (const Row& row : rows)
    if (row.type != kEmpty) return;
  nextRow = 0;
}

int PickupHistory::Draw(float time) {
  const int sw = g_Hud.m_ScreenInfo.width;
  const int sh = g_Hud.m_ScreenInfo.height;
  const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
  for (int i = 0; i < kRows; ++i) {
    Row& row = rows[i];
    if (row.type == kEmpty) continue;
    const float limit = static_cast<float>(drawTime) + g_Hud.m_Time;
    if (row.displayUntil > limit) row.displayUntil = limit;
    if (time >= row.displayUntil) {
      row = Row{};
      ResetIfEmpty();
      continue;
    }
    const float left = (row.displayUntil - time) * 80.0f;
    const int alpha = left < 255.0f ? static_cast<int>(left) : 255;
    const int y = sh - 2 * rowGap - (rowGap + 5) * i - 3 * g_Hud.m_DigitHeight;

    if (row.type == kAmmo) {
      const int x = sw - 24;
      SpriteRect rc = {};
      const int handle = HudWeapons_AmmoPicture(row.id, &rc);
      const HudRgb color = HudColor_Scale(hud, alpha);
      if (handle != 0) DrawAdditive(handle, color, x, y, &rc);
      char text[16];
      Str_Format(text, sizeof(text), "%d", row.count);
      HudDraw_StringRight(x - 10, y, x - 100, text, color.r, color.g, color.b, 0.0f);
    } else if (row.type == kWeapon) {
      const HudWeapon* w = HudWeapons_ById(row.id);
      if (w == nullptr || w->inactive.handle == 0) continue;
      const HudRgb base = HudWeapons_HasAmmo(w) ? hud : HudRgb{255, 16, 16};
      DrawAdditive(w->inactive.handle, HudColor_Scale(base, alpha),
                   sw - RectWidth(w->inactive.rect), y, &w->inactive.rect);
    } else if (row.type == kItem) {
      if (row.id == 0) continue;
      SpriteRect rc;
      HudSprite_GetRect(&rc, row.id);
      DrawAdditive(HudSprite_GetHandle(row.id), HudColor_Scale(hud, alpha),
                   sw - RectWidth(rc) - 10, y, &rc);
    }
  }
  return 1;
}
