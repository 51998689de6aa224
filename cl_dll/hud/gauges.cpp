// The five small gauges: secondary ammunition, armour, flashlight, geiger
// counter and train, with their messages and drawing. Positions follow the
// screen size and the digit sprites' size kept by g_Hud.
#include "gauges.h"

#include <ctime>

#include "hud_draw.h"
#include "hud_manager.h"
#include "hud_random.h"
#include "message_reader.h"
#include "observer_state.h"
#include "str_util.h"

namespace {

// Turns small server messages into gauges drawn each frame. Each Init hooks its messages and adds
// the element to g_Hud; the hooks forward to the instance inside g_Hud, whose handlers store the
// values that Draw later reads. Secondary ammunition, geiger and train switch kHudDrawn on and off
// from their messages, armour only switches it on, and the flashlight sets it once in Init. Armour
// and flashlight need VidInit before drawing, since it loads their sprites. The fade counters run
// down inside Draw by the frame time.
int RectWidth(const SpriteRect& rc) { return rc.right - rc.left; }
int RectHeight(const SpriteRect& rc) { return rc.bottom - rc.top; }

// SetSprite chooses the sprite and colour that the following draw call uses, so the two calls must
// stay together.
void DrawAdditive(int handle, HudRgb color, int frame, int x, int y, const SpriteRect* rc) {
  g_Engine.SetSprite(handle, color.r, color.g, color.b);
  g_Engine.DrawSpriteAdditive(frame, x, y, rc);
}

int ScreenWidth() { return g_Hud.m_ScreenInfo.width; }
int ScreenHeight() { return g_Hud.m_ScreenInfo.height; }

// 7 gives 1, 42 gives 2 and 255 gives 3. Three is enough because the values come from single
// message bytes, and the caller skips negative ones.
int DigitCount(int value) { return value < 10 ? 1 : (value < 100 ? 2 : 3); }

// The train sprite has one frame per speed position: reverse, stop and three
// forward speeds. The position comes from the server; one past them draws nothing.
constexpr int kTrainFrames = 5;

}  // namespace

void HudSprite_Load(HudSpriteTriple* sprite, const char* name) {
  sprite->index = g_Hud.GetSpriteIndex(name);
  // Handle and rectangle are both looked up through the index, so it has to be set first.
  sprite->handle = HudSprite_GetHandle(sprite->index);
  HudSprite_GetRect(&sprite->rect, sprite->index);
}

// ---- CHudAmmoSecondary --------------------------------------------------------

int CHudAmmoSecondary::Init() {
  // The lambdas capture nothing and find their object through g_Hud. The other Init methods here
  // work the same way.
  g_Engine.HookUserMessage("SecAmmoVal", [](const char* n, int s, void* d) {
    return g_Hud.m_AmmoSecondary.OnSecAmmoVal(n, s, d);
  });
  g_Engine.HookUserMessage("SecAmmoIcon", [](const char* n, int s, void* d) {
    return g_Hud.m_AmmoSecondary.OnSecAmmoIcon(n, s, d);
  });
  g_Hud.AddElement(this);
  m_Icon = 0;
  for (int& value : m_Values) value = -1;
  Reset();
  return 1;
}

int CHudAmmoSecondary::VidInit() { return 1; }

// Drops only the highlight. The counters, the icon and the drawn flag stay as the last messages
// left them.
void CHudAmmoSecondary::Reset() { m_Fade = 0.0f; }

int CHudAmmoSecondary::OnSecAmmoVal(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  const int value = reader.ReadByte();
  // Checked before m_Values is written, as the index comes from the message and the array has
  // kSecondaryAmmoCount entries.
  if (index >= kSecondaryAmmoCount) return 1;
  m_Values[index] = value;
  m_Flags |= kHudDrawn;
  // Unused counters hold -1 and must not lower the sum. With 30 in one slot the gauge is shown and
  // highlighted; when that slot drops to 0 and no other is positive, the whole gauge is hidden.
  int sum = 0;
  for (int v : m_Values)
    if (v > 0) sum += v;
  if (sum > 0)
    m_Fade = 200.0f;
  else
    m_Flags &= ~kHudDrawn;
  return 1;
}

int CHudAmmoSecondary::OnSecAmmoIcon(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_Icon = g_Hud.GetSpriteIndex(reader.ReadString());
  return 1;
}

int CHudAmmoSecondary::Draw(float time) {
  if ((g_Hud.m_HideFlags & (kHideWeapons | kHideAll)) != 0) return 1;

  // m_Fade starts at 200 and loses 20 per second, but alpha stops at 100. After three seconds both
  // are 140; after five the counters have their resting brightness, and the rest of the countdown
  // is not visible.
  const int alpha = m_Fade > 100.0f ? static_cast<int>(m_Fade) : 100;
  if (m_Fade > 0.0f) m_Fade -= static_cast<float>(g_Hud.m_FrameTime * 20.0);
  const HudRgb color = HudColor_Scale(HudColor_Unpack(g_Hud.m_HudColor), alpha);

  const int digitWidth = g_Hud.m_DigitWidth;
  const int digitHeight = g_Hud.m_DigitHeight;
  int x, y;
  if (m_Icon != 0) {
    SpriteRect rc;
    HudSprite_GetRect(&rc, m_Icon);
    // The icon stands one digit width from the right edge, and its left side becomes the starting
    // x for the counters.
    x = ScreenWidth() - digitWidth - RectWidth(rc);
    y = ScreenHeight() - 4 * digitHeight + RectHeight(rc);
    DrawAdditive(HudSprite_GetHandle(m_Icon), color, 0, x, y, &rc);
  } else {
    x = ScreenWidth() - 2 * digitWidth;
    y = ScreenHeight() - 3 * digitHeight;
  }

  // Runs from the last slot to the first because x moves left, so slot 0 ends up leftmost.
  for (int i = kSecondaryAmmoCount - 1; i >= 0; --i) {
    const int value = m_Values[i];
    if (value < 0) continue;
    // x becomes the left edge of the number, with half a digit of space to its right. With digits
    // 20 wide, 42 moves x by 10 + 40 = 50.
    x -= digitWidth / 2 + digitWidth * DigitCount(value);
    HudDraw_NumberFlags(x, y, kNumberDrawZero, value, color.r, color.g, color.b);
    // A thin bar separates a counter from the slots to its left. Slot 0 has none there and gets no
    // bar.
    if (i > 0) {
      x -= digitWidth / 2;
      g_Engine.FillRectangle(x, y, digitWidth / 10, digitHeight, color.r, color.g, color.b, alpha);
    }
  }
  return 1;
}

// ---- CHudBattery --------------------------------------------------------------

int CHudBattery::Init() {
  m_Value = 0;
  m_Fade = 0.0f;
  m_Flags = 0;
  m_Kind = kArmorSuit;
  g_Engine.HookUserMessage("Battery", [](const char* n, int s, void* d) {
    return g_Hud.m_Battery.OnBattery(n, s, d);
  });
  g_Engine.HookUserMessage("ArmorType", [](const char* n, int s, void* d) {
    return g_Hud.m_Battery.OnArmorType(n, s, d);
  });
  g_Hud.AddElement(this);
  return 1;
}

int CHudBattery::VidInit() {
  HudSprite_Load(&m_Empty[kArmorSuit], "suit_empty");
  HudSprite_Load(&m_Empty[kArmorSuitHelmet], "suithelmet_empty");
  HudSprite_Load(&m_Full[kArmorSuit], "suit_full");
  HudSprite_Load(&m_Full[kArmorSuitHelmet], "suithelmet_full");
  // Taken from the plain suit only, yet Draw uses it as the full scale for both armour kinds.
  m_IconHeight = RectHeight(m_Full[kArmorSuit].rect);
  m_Fade = 0.0f;
  return 1;
}

int CHudBattery::OnBattery(const char* name, int size, void* data) {
  // Set before the comparison, because the first message may carry 0, which equals the value from
  // Init and returns early.
  m_Flags |= kHudDrawn;
  MessageReader reader(name, data, size);
  const int value = reader.ReadShort();
  if (value == m_Value) return 1;
  m_Value = value;
  m_Fade = 100.0f;
  // A negative value also puts the icon back to the plain suit.
  if (value < 0) m_Kind = kArmorSuit;
  return 1;
}

// Kinds index the two icon pairs; any other value (a missing byte reads 255)
// keeps the kind shown.
int CHudBattery::OnArmorType(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int kind = reader.ReadByte();
  if (kind >= 0 && kind < kArmorKindCount) m_Kind = kind;
  return 1;
}

int CHudBattery::Draw(float time) {
  if ((g_Hud.m_HideFlags & kHideHealth) != 0 || !g_Hud.HasSuit()) return 1;

  const HudSpriteTriple& empty = m_Empty[m_Kind];
  const HudSpriteTriple& full = m_Full[m_Kind];
  SpriteRect rc = empty.rect;
  // Capped for the icon only; the number at the end shows m_Value as it was sent.
  const int shown = m_Value < 100 ? m_Value : 100;
  // Moves the top edge down by the missing share: with value 75 and an icon 40 rows high, 25
  // percent or 10 rows are cut off. At 0 all 40 go, and the check before the second draw skips it.
  rc.top = static_cast<int>(rc.top + (100 - shown) * 0.01 * m_IconHeight);

  int alpha = 100;
  if (m_Fade != 0.0f) {
    if (m_Fade > 100.0f) m_Fade = 100.0f;
    m_Fade -= static_cast<float>(g_Hud.m_FrameTime * 20.0);
    if (m_Fade <= 0.0f) m_Fade = 0.0f;
    // Maps the fade of 100 down to 0 onto alpha 228 down to 100. At 20 per second the highlight
    // lasts five seconds; at 50 it gives 164.
    alpha = static_cast<int>(m_Fade / 100.0f * 128.0f + 100.0f);
  }
  const HudRgb color = HudColor_Scale(HudColor_Unpack(g_Hud.m_HudColor), alpha);

  const int digitHeight = g_Hud.m_DigitHeight;
  const int x = ScreenWidth() / 5;
  const int y = ScreenHeight() - digitHeight - digitHeight / 2;
  DrawAdditive(full.handle, color, 0, x, y, &full.rect);
  // The drawing position moves down by the same rows that were cut, so the remaining part stays
  // lined up with the icon beneath it.
  if (rc.top < rc.bottom) DrawAdditive(empty.handle, color, 0, x, y + rc.top - empty.rect.top, &rc);

  HudDraw_NumberFlags(x + RectWidth(empty.rect), y, kNumberDrawZero | kNumberThreeDigits, m_Value,
                      color.r, color.g, color.b);
  return 1;
}

// ---- CHudFlashlight -----------------------------------------------------------

int CHudFlashlight::Init() {
  m_On = 0;
  g_Engine.HookUserMessage("Flashlight", [](const char* n, int s, void* d) {
    return g_Hud.m_Flashlight.OnFlashlight(n, s, d);
  });
  g_Engine.HookUserMessage("FlashBat", [](const char* n, int s, void* d) {
    return g_Hud.m_Flashlight.OnFlashBat(n, s, d);
  });
  // Neither message touches this flag, so the gauge stays enabled and Draw decides by itself when
  // to show nothing.
  m_Flags |= kHudDrawn;
  g_Hud.AddElement(this);
  return 1;
}

int CHudFlashlight::VidInit() {
  HudSprite_Load(&m_Empty, "flash_empty");
  HudSprite_Load(&m_Full, "flash_full");
  HudSprite_Load(&m_Beam, "flash_beam");
  m_IconWidth = RectWidth(m_Empty.rect);
  return 1;
}

// Switches the light off but keeps the last battery reading.
void CHudFlashlight::Reset() { m_On = 0; }

// The fraction is kept within 0..1 (a missing byte reads 255), so the bar
// never reaches outside its icon.
void CHudFlashlight::SetBattery(int percent) {
  m_Raw = percent;
  const float fraction = static_cast<float>(percent) / 100.0f;
  m_Fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
}

int CHudFlashlight::OnFlashlight(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_On = reader.ReadByte();
  SetBattery(reader.ReadByte());
  return 1;
}

int CHudFlashlight::OnFlashBat(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  SetBattery(reader.ReadByte());
  return 1;
}

int CHudFlashlight::Draw(float time) {
  if ((g_Hud.m_HideFlags & (kHideFlashlight | kHideAll)) != 0 || !g_Hud.HasSuit() ||
      g_ObserverMode == 4)
    return 1;

  // Red below 20 percent, exactly 20 still has the HUD colour. The lit flashlight is drawn
  // brighter than the unlit one.
  const HudRgb base = m_Fraction < 0.2f ? HudRgb{255, 16, 16} : HudColor_Unpack(g_Hud.m_HudColor);
  const HudRgb color = HudColor_Scale(base, m_On != 0 ? 225 : 100);

  const int w = m_IconWidth;
  const int y = RectHeight(m_Empty.rect) / 2;
  const int width = ScreenWidth();
  // Leaves half an icon width free at the right edge, which is where the beam goes. On a screen
  // 640 wide with a 32 wide icon, the icon starts at 592 and the beam at 624.
  DrawAdditive(m_Empty.handle, color, 0, width - w - w / 2, y, &m_Empty.rect);
  if (m_On != 0) DrawAdditive(m_Beam.handle, color, 0, width - w / 2, y, &m_Beam.rect);

  // Columns to cut from the left: at 75 percent and width 32 this is 8. Rectangle and x both move
  // by 8, so the rest covers the right 24 columns of the empty icon. At 0 percent the cut is the
  // full width and nothing is drawn.
  const int u = static_cast<int>((1.0f - m_Fraction) * static_cast<float>(w));
  if (u < w) {
    SpriteRect rc = m_Full.rect;
    rc.left += u;
    DrawAdditive(m_Full.handle, color, 0, width + u - w / 2 - w, y, &rc);
  }
  return 1;
}

// ---- CHudGeiger ---------------------------------------------------------------

int CHudGeiger::Init() {
  g_Engine.HookUserMessage("Geiger", [](const char* n, int s, void* d) {
    return g_Hud.m_Geiger.OnGeiger(n, s, d);
  });
  m_Range = 0;
  m_Flags = 0;
  g_Hud.AddElement(this);
  // Draw takes its click chance and sample choice from UTIL_Rand, so the time as seed varies the
  // pattern between starts.
  UTIL_SeedRand(static_cast<unsigned>(std::time(nullptr)));
  return 1;
}

int CHudGeiger::VidInit() { return 1; }

int CHudGeiger::OnGeiger(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int b = reader.ReadByte();
  // Bytes above 250 switch the element off, which includes the 255 of a missing byte. Bytes from
  // 201 to 250 leave it on, but their range exceeds 800 and Draw stays silent.
  m_Range = 4 * b;
  if (b <= 250)
    m_Flags |= kHudDrawn;
  else
    m_Flags &= ~kHudDrawn;
  return 1;
}

int CHudGeiger::Draw(float time) {
  // The lower limit also ends the band search: a range of at least 1 is above the last band's 0,
  // so the loop cannot leave the table.
  if (m_Range < 1 || m_Range > 800) return 1;

  // The bands must stay in falling order of above, an exclusive lower limit. A range of 320 passes
  // over 600, 500 and 400 and stops at 300, giving a chance of 8 in 128 with three samples. A
  // range of exactly 300 goes on to the next band.
  struct Band {
    int above, chance, clicks;  // chance out of 128
  };
  static constexpr Band kBands[] = {
      {600, 2, 2},  {500, 4, 2},  {400, 8, 3},  {300, 8, 3},  {200, 28, 3},
      {150, 40, 3}, {100, 60, 3}, {75, 80, 3},  {50, 90, 2},  {0, 95, 2},
  };
  const Band* band = kBands;
  while (m_Range <= band->above) ++band;

  const float volume = g_Engine.RandomFloat(0.25f, 25.0f);
  // Rolled once per Draw call, so a chance of 8 means one click in 16 drawn frames on average.
  if ((UTIL_Rand() & 127) < band->chance) {
    // Two-sample bands choose geiger1 or geiger2 evenly. With three, two random bits are added, so
    // geiger2 plays half the time and geiger1 and geiger3 a quarter each.
    int n = UTIL_Rand() & 1;
    if (band->clicks > 2) n += UTIL_Rand() & 1;
    char sample[32];
    Str_Format(sample, sizeof(sample), "player/geiger%d.wav", n + 1);
    g_Engine.PlaySoundByName(sample, volume);
  }
  return 1;
}

// ---- CHudTrain ----------------------------------------------------------------

int CHudTrain::Init() {
  g_Engine.HookUserMessage("Train", [](const char* n, int s, void* d) {
    return g_Hud.m_Train.OnTrain(n, s, d);
  });
  m_Position = 0;
  m_Flags = 0;
  g_Hud.AddElement(this);
  return 1;
}

int CHudTrain::VidInit() {
  // Forgets the handle, so that the next Draw loads the sprite again.
  m_Sprite = 0;
  return 1;
}

int CHudTrain::OnTrain(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_Position = reader.ReadByte();
  if (m_Position != 0)
    m_Flags |= kHudDrawn;
  else
    m_Flags &= ~kHudDrawn;
  return 1;
}

int CHudTrain::Draw(float time) {
  // Loaded on first use, and before the position test, as the size calls further down need a
  // handle.
  if (m_Sprite == 0) {
    char path[64];
    Str_Format(path, sizeof(path), "sprites/%d_train.spr", kHudResolution);
    m_Sprite = g_Engine.LoadSprite(path);
  }
  if (m_Position < 1 || m_Position > kTrainFrames) return 1;

  const HudRgb color = HudColor_Unpack(g_Hud.m_HudColor);
  const int x = g_Engine.GetSpriteWidth(m_Sprite, 0) / 4 + ScreenWidth() / 3;
  const int y = ScreenHeight() - g_Hud.m_DigitHeight - g_Engine.GetSpriteHeight(m_Sprite, 0);
  // Positions count from 1 and frames from 0, so position 5 shows frame 4.
  DrawAdditive(m_Sprite, color, m_Position - 1, x, y, nullptr);
  return 1;
}
