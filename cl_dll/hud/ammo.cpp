// CHudAmmo: registration, the weapon tables and their operations, the
// element's messages, the weapon selection (slot keys, invnext/invprev, the
// confirming click in Think), autobuy and rebuy, and the drawing of the
// counters and the weapon menu. Owns the weapon tables declared in ammo.h.
#include "ammo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hud_draw.h"
#include "hud_manager.h"
#include "message_reader.h"
#include "observer_state.h"
#include "predicted_state.h"
#include "str_util.h"

// Records are indexed by weapon id, and an id of 0 marks a free record that the loops below skip.
// g_WeaponSlots and m_CurrentWeapon point into this array, so clearing a record leaves those
// pointers aimed at an empty one unless they are reset too.
HudWeapon g_HudWeapons[kHudWeaponCount];
// A null cell means no weapon is shown at that slot and position. Think fills and clears the cells
// from the weapon bits, while the records stay in g_HudWeapons.
HudWeapon* g_WeaponSlots[kWeaponMenuSlots][kWeaponMenuPositions];
int g_AmmoCounts[kAmmoTypeCount];
// The weapon bits Think last turned into slot entries. It compares against them so that the slot
// table is rebuilt on a change and not in every frame.
int g_AppliedWeaponBits;
int g_LocalShotCount;
// Three states: null is a closed menu, g_WeaponMenuOpenEmpty an open menu without a choice, and
// any other value the chosen record. Test with IsRealWeapon before reading its fields.
HudWeapon* g_WeaponMenuSelection;
int g_PendingWeaponSelect;
int g_BucketWidth;
int g_BucketHeight;
int g_AmmoBarWidth;
int g_AmmoBarHeight;

namespace {

// The menu's "open, nothing chosen" state: an address that is no record.
HudWeapon g_MenuOpenEmptyMark;

// Slot positions 0..21 are cycled; position 22 is reachable only by a list entry.
constexpr int kCycledPositions = 22;
// Slots 0..4 have a column in the menu and take part in invnext and invprev.
constexpr int kCycledSlots = 5;
constexpr int kBucketSprites = 5;
constexpr int kTokenSize = 4096;  // the engine's tokenizer writes up to 4095 characters
constexpr int kBuyLineSize = 1024;
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// A variable that has not been registered reads as 0, which callers treat as switched off.
float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

int RectWidth(const SpriteRect& rc) { return rc.right - rc.left; }
int RectHeight(const SpriteRect& rc) { return rc.bottom - rc.top; }

// The draw call takes no handle or colour. It uses what SetSprite set just before, so the two
// calls must stay together and in this order.
void DrawAdditive(int handle, HudRgb c, int x, int y, const SpriteRect* rc) {
  g_Engine.SetSprite(handle, c.r, c.g, c.b);
  g_Engine.DrawSpriteAdditive(0, x, y, rc);
}

// The open-empty mark is a non-null pointer to a blank record, so a plain null test would let its
// slot 0 and empty name pass for a weapon's.
bool IsRealWeapon(const HudWeapon* w) { return w != nullptr && w != g_WeaponMenuOpenEmpty; }

void CloseMenu() { g_WeaponMenuSelection = nullptr; }

// The weapon's name goes to the server and its id into the next user command.
void SwitchTo(const HudWeapon* w) {
  g_Engine.ServerCommand(w->name);
  g_PendingWeaponSelect = w->id;
}

// Weapon names become file names: "sprites/<name>.txt". A name that could
// leave the sprites directory is refused.
bool IsSafeWeaponName(const char* name) {
  if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr ||
      std::strchr(name, ':') != nullptr)
    return false;
  return std::strstr(name, "..") == nullptr;
}

// The first entry named exactly `name` at the HUD resolution, with its sprite loaded.
bool FindListSprite(const SpriteListEntry* list, int count, const char* name,
                    HudWeaponSprite* out) {
  // The first match wins. When nothing matches, out is left untouched, which is why
  // HudWeapons_LoadSprites zeroes the handles before it searches.
  for (int i = 0; i < count; ++i) {
    const SpriteListEntry& e = list[i];
    if (e.resolution != kHudResolution) continue;
    // The comparison stops at the field's size, so an entry name that fills its field without a
    // terminator is not read past its end.
    if (std::strncmp(e.name, name, sizeof(e.name)) != 0) continue;
    char path[128];
    // The engine's field need not be terminated.
    Str_Format(path, sizeof(path), "sprites/%.*s.spr", static_cast<int>(sizeof(e.sprite)),
               e.sprite);
    out->handle = g_Engine.LoadSprite(path);
    out->rect = e.rect;
    return true;
  }
  return false;
}

// The gap only grows here, so a weapon with a smaller sprite does not shrink the rows that a
// larger one needed.
void GrowRowGap(const HudWeapon* w) {
  const int height = RectHeight(w->active.rect);
  if (height > g_PickupHistory.rowGap) g_PickupHistory.rowGap = height;
}

// Runs the lines of a buy file through the engine's tokenizer; false when the file is missing.
template <class Fn>
bool ForEachToken(const char* file, Fn&& fn) {
  char* data = g_Engine.LoadFile(file, 5, nullptr);
  if (data == nullptr) return false;
  // One buffer serves the whole file. The callback must copy a token before it returns, because
  // the next one overwrites it.
  char token[kTokenSize];
  char* p = data;
  while ((p = g_Engine.ParseToken(p, token)) != nullptr) fn(token);
  // The parse position moves on through the buffer, so the start is kept in data for this release,
  // which comes after the last token has been read.
  g_Engine.FreeFile(data);
  return true;
}

}  // namespace

HudWeapon* const g_WeaponMenuOpenEmpty = &g_MenuOpenEmptyMark;

// ---- weapon table operations --------------------------------------------------

int HudWeapons_AmmoCount(int ammoType) {
  // Out-of-range types read as 0, so callers may pass the -1 of a weapon without that ammo type
  // and need no test of their own.
  return ammoType >= 0 && ammoType < kAmmoTypeCount ? g_AmmoCounts[ammoType] : 0;
}

void HudWeapons_SetAmmo(int ammoType, int count) {
  // The type comes straight from a message byte, which can exceed the table. Such a count is
  // dropped.
  if (ammoType >= 0 && ammoType < kAmmoTypeCount) g_AmmoCounts[ammoType] = count;
}

bool HudWeapons_HasAmmo(const HudWeapon* w) {
  if (w == nullptr) return false;
  // A maximum or a type of -1 means the weapon does not run on counted ammo. Otherwise one
  // non-empty source is enough: clip 0, primary 0 and secondary 2 still counts as having ammo. A
  // clip of -1 adds nothing here, so the reserves decide.
  return w->maxAmmo == -1 || w->ammoType == -1 || w->clip > 0 ||
         HudWeapons_AmmoCount(w->ammoType) != 0 || HudWeapons_AmmoCount(w->ammo2Type) != 0 ||
         (w->flags & kHudWeaponSelectOnEmpty) != 0;
}

HudWeapon* HudWeapons_ById(int id) {
  // The record is returned even when it is free, which HudWeapons_Add needs to fill it. Null means
  // that the id itself is out of range.
  return id >= 0 && id < kHudWeaponCount ? &g_HudWeapons[id] : nullptr;
}

HudWeapon* HudWeapons_SlotEntry(int slot, int position) {
  if (slot < 0 || slot >= kWeaponMenuSlots || position < 0 || position >= kWeaponMenuPositions)
    return nullptr;
  return g_WeaponSlots[slot][position];
}

HudWeapon* HudWeapons_FirstInSlot(int slot) {
  // Ammo plays no part here, unlike in HudWeapons_NextInSlot, so an empty weapon can be the first.
  // A slot whose sole weapon sits at position 22 yields null.
  for (int p = 0; p < kCycledPositions; ++p)
    if (HudWeapon* w = HudWeapons_SlotEntry(slot, p)) return w;
  return nullptr;
}

HudWeapon* HudWeapons_NextInSlot(int slot, int position) {
  if (slot < 0) return nullptr;
  // The cell looked at is p + 1, so the search starts after the given position: from 3 it begins
  // at 4, and from 21 it still reaches 22. A negative position is treated as 0, and slots from 5
  // up yield null.
  for (int p = position < 0 ? 0 : position; p < kCycledPositions && slot < kCycledSlots; ++p) {
    HudWeapon* w = g_WeaponSlots[slot][p + 1];
    if (w != nullptr && HudWeapons_HasAmmo(w)) return w;
  }
  return nullptr;
}

// Slot and position are used as indexes without a check. OnWeaponList refuses values outside the
// table before a record is stored, and a zeroed record points at cell 0, 0.
void HudWeapons_PickupWeapon(HudWeapon* w) { g_WeaponSlots[w->slot][w->position] = w; }

void HudWeapons_DropWeapon(HudWeapon* w) {
  // The cell is cleared only while it still holds this weapon, so another weapon that has taken
  // the same position stays in the menu.
  if (g_WeaponSlots[w->slot][w->position] == w) g_WeaponSlots[w->slot][w->position] = nullptr;
}

void HudWeapons_Add(const HudWeapon& weapon) {
  HudWeapon* w = HudWeapons_ById(weapon.id);
  if (w == nullptr) return;
  *w = weapon;
  // The copy has just replaced the sprite fields along with the rest, so the sprites must be
  // looked up after it.
  HudWeapons_LoadSprites(w);
}

void HudWeapons_Reset(bool full) {
  std::memset(g_WeaponSlots, 0, sizeof(g_WeaponSlots));
  std::memset(g_AmmoCounts, 0, sizeof(g_AmmoCounts));
  // With the slots emptied, the applied bits must be forgotten as well. Otherwise Think would see
  // unchanged bits and leave the menu empty although weapons are owned.
  g_AppliedWeaponBits = 0;
  // A full reset zeroes the ids too, which frees the records. After a partial one they remain, and
  // the slots can be refilled without a new weapon list.
  if (full) std::memset(g_HudWeapons, 0, sizeof(g_HudWeapons));
}

// Records are searched in id order, and within a record the primary type is tested before the
// secondary. Without a match the result is 0 and out is not written.
int HudWeapons_AmmoPicture(int ammoType, SpriteRect* out) {
  for (const HudWeapon& w : g_HudWeapons) {
    // A free record's zeroed types would answer for type 0 with no icon.
    if (w.id == 0) continue;
    if (w.ammoType == ammoType) {
      *out = w.ammo.rect;
      return w.ammo.handle;
    }
    if (w.ammo2Type == ammoType) {
      *out = w.ammo2.rect;
      return w.ammo2.handle;
    }
  }
  return 0;
}

void HudWeapons_LoadSprites(HudWeapon* w) {
  HudWeaponSprite* const all[] = {&w->active,    &w->inactive, &w->ammo, &w->ammo2,
                                  &w->crosshair, &w->autoaim,  &w->zoom, &w->zoomAutoaim};
  // Handles are cleared first so that a sprite missing from the new list reads as 0 and does not
  // keep the handle of an earlier load.
  for (HudWeaponSprite* s : all) s->handle = 0;
  // The first four rectangles are cleared too; the crosshairs' keep theirs until found.
  for (int i = 0; i < 4; ++i) all[i]->rect = {};

  // "sprites/", ".txt" and the terminator take 8 + 4 + 1 = 13 bytes and the name at most
  // kHudWeaponNameSize - 1, which makes kHudWeaponNameSize + 12 and fits.
  char path[kHudWeaponNameSize + 16];
  // Bounded: the name came from the server.
  Str_Format(path, sizeof(path), "sprites/%.*s.txt", kHudWeaponNameSize - 1, w->name);
  int count = 0;
  const SpriteListEntry* list = g_Engine.GetSpriteList(path, &count);
  if (list == nullptr) return;

  FindListSprite(list, count, "crosshair", &w->crosshair);
  FindListSprite(list, count, "autoaim", &w->autoaim);
  // The fallbacks form a chain, so the order of these lookups matters: zoom takes over crosshair,
  // and zoom_autoaim takes over whatever zoom ended up with. A weapon that lists only "crosshair"
  // shows it in all three places.
  if (!FindListSprite(list, count, "zoom", &w->zoom)) w->zoom = w->crosshair;
  if (!FindListSprite(list, count, "zoom_autoaim", &w->zoomAutoaim)) w->zoomAutoaim = w->zoom;
  if (FindListSprite(list, count, "weapon", &w->inactive)) GrowRowGap(w);
  FindListSprite(list, count, "weapon_s", &w->active);
  if (FindListSprite(list, count, "ammo", &w->ammo)) GrowRowGap(w);
  if (FindListSprite(list, count, "ammo2", &w->ammo2)) GrowRowGap(w);
}

void HudWeapons_LoadAllSprites() {
  for (HudWeapon& w : g_HudWeapons)
    if (w.id != 0) HudWeapons_LoadSprites(&w);
}

// Ids 15, 16, 17 and 22 also depend on the current weapon state. Id 16 gives 7, or 15 while state
// bit 1 is set; id 15 gives 3, or 3 | 0x10 = 19 while bit 0x10 is set. An unlisted id gives 0.
int HudWeapons_AccuracyFlags(int id) {
  const int state = g_CurWeaponState;
  switch (id) {
    case 1: case 11: case 26: return 7;
    case 7: case 12: case 19: case 23: return 1;
    case 8: case 14: case 20: case 27: case 28: case 30: return 3;
    case 15: return (state & 0x10) != 0 ? 3 | 0x10 : 3;
    case 16: return (state & 1) != 0 ? 15 : 7;
    case 17: return (state & 2) != 0 ? 23 : 7;
    case 22: return (state & 4) != 0 ? 11 : 3;
    default: return 0;
  }
}

// The index is 1-based like an entity index, while the engine's local-player test counts from 0,
// hence the minus 1 in the last line.
bool UTIL_IsViewPlayer(int index) {
  if (g_ObserverMode == 4) return index == g_ObserverTarget;
  // The spectator's inset mode 3 is in-eye too.
  if (g_ObserverMode != 0 && g_Engine.GetCvarFloat("spec_pip_internal") == 3.0f)
    return index == g_ObserverTarget;
  return g_Engine.EventApi->IsLocalPlayer(index - 1) != 0;
}

// ---- bars -----------------------------------------------------------------------

int HudDraw_Bar(int x, int y, int width, int height, float fraction) {
  const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
  if (fraction >= 0.0f && fraction > 1.0f) fraction = 1.0f;
  int rest = width;
  int left = x;
  if (fraction != 0.0f) {
    // The filled part is cut to whole pixels: width 20 at 0.33 gives 6 green pixels and leaves 14
    // for the rest.
    int filled = static_cast<int>(static_cast<float>(width) * fraction);
    // A fraction that is not zero shows at least one pixel: width 20 at 0.02 would be cut to 0,
    // and ammo that is nearly gone would look like none.
    if (filled < 1) filled = 1;
    g_Engine.FillRectangle(left, y, filled, height, 0, 160, 0, 255);
    left += filled;
    rest -= filled;
  }
  g_Engine.FillRectangle(left, y, rest, height, hud.r, hud.g, hud.b, 128);
  return x + width;
}

// A maximum of 0 or less reads as an empty bar rather than a division by it.
static float AmmoFraction(int count, int maximum) {
  return maximum > 0 ? static_cast<float>(count) / static_cast<float>(maximum) : 0.0f;
}

void HudDraw_AmmoBar(const HudWeapon* w, int x, int y, int width, int height) {
  // A primary reserve of 0 ends the call here, so the secondary bar is not drawn either.
  if (w == nullptr || w->ammoType == -1 || HudWeapons_AmmoCount(w->ammoType) == 0) return;
  x = HudDraw_Bar(x, y, width, height, AmmoFraction(HudWeapons_AmmoCount(w->ammoType), w->maxAmmo));
  // x now holds the right end of the first bar. For a first bar at 100 with width 20 the second
  // starts at 125.
  if (w->ammo2Type != -1)
    HudDraw_Bar(x + 5, y, width, height,
                AmmoFraction(HudWeapons_AmmoCount(w->ammo2Type), w->maxAmmo2));
}

// ---- CHudAmmo: registration and lifecycle ------------------------------------------

namespace {

struct AmmoMessage {
  const char* name;
  UserMessageFunc handler;
};

// The engine takes plain functions, so captureless lambdas forward the calls to the one element in
// g_Hud. A new message needs a row here and a handler with the same three parameters.
constexpr AmmoMessage kAmmoMessages[] = {
    {"CurWeapon", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnCurWeapon(n, s, d); }},
    {"WeaponList", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnWeaponList(n, s, d); }},
    {"AmmoPickup", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnAmmoPickup(n, s, d); }},
    {"WeapPickup", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnWeapPickup(n, s, d); }},
    {"ItemPickup", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnItemPickup(n, s, d); }},
    {"HideWeapon", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnHideWeapon(n, s, d); }},
    {"AmmoX", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnAmmoX(n, s, d); }},
    {"Crosshair", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnCrosshair(n, s, d); }},
    {"Brass", [](const char* n, int s, void* d) { return g_Hud.m_Ammo.OnBrass(n, s, d); }},
};

// A console command handler receives no argument, so the slot number is fixed at compile time,
// with one function for each key.
template <int Slot>
void CmdSlot() {
  g_Hud.m_Ammo.SelectSlot(Slot);
}

constexpr CommandFunc kSlotCommands[10] = {CmdSlot<0>, CmdSlot<1>, CmdSlot<2>, CmdSlot<3>,
                                           CmdSlot<4>, CmdSlot<5>, CmdSlot<6>, CmdSlot<7>,
                                           CmdSlot<8>, CmdSlot<9>};

struct AmmoSetting {
  const char* name;
  const char* value;
  int flags;
  // Names the member that receives the registered variable, which lets Init fill the fields in a
  // loop over the table.
  ConsoleVariable* CHudAmmo::*kept;
};

constexpr AmmoSetting kClassicSettings[] = {
    {"hud_drawhistory_time", "5", 0, &CHudAmmo::m_DrawHistoryTime},
    {"hud_fastswitch", "0", 1, &CHudAmmo::m_FastSwitch},
    {"cl_crosshair_color", "50 250 50", 1, &CHudAmmo::m_CrosshairColor},
    {"cl_crosshair_translucent", "1", 1, &CHudAmmo::m_CrosshairTranslucent},
    {"cl_crosshair_size", "auto", 1, &CHudAmmo::m_CrosshairSize},
    {"cl_dynamiccrosshair", "1", 1, &CHudAmmo::m_DynamicCrosshair},
};

constexpr AmmoSetting kXhairSettings[] = {
    {"xhair_enable", "0", 1, &CHudAmmo::m_XhairEnable},
    {"xhair_gap", "0", 1, &CHudAmmo::m_XhairGap},
    {"xhair_size", "4", 1, &CHudAmmo::m_XhairSize},
    {"xhair_thick", "0", 1, &CHudAmmo::m_XhairThick},
    {"xhair_pad", "0", 1, &CHudAmmo::m_XhairPad},
    {"xhair_dot", "0", 1, &CHudAmmo::m_XhairDot},
    {"xhair_t", "0", 1, &CHudAmmo::m_XhairT},
    {"xhair_dynamic_scale", "0", 1, &CHudAmmo::m_XhairDynamicScale},
    {"xhair_gap_useweaponvalue", "0", 1, &CHudAmmo::m_XhairGapUseWeaponValue},
    {"xhair_dynamic_move", "1", 1, &CHudAmmo::m_XhairDynamicMove},
    {"xhair_color", "0 255 0 255", 1, &CHudAmmo::m_XhairColor},
    {"xhair_additive", "0", 1, &CHudAmmo::m_XhairAdditive},
};

}  // namespace

int CHudAmmo::Init() {
  g_Hud.AddElement(this);
  for (const AmmoMessage& m : kAmmoMessages) g_Engine.HookUserMessage(m.name, m.handler);
  for (int i = 0; i < 10; ++i) {
    char command[8];
    // Command names count from 1 and slots from 0: "slot1" runs CmdSlot<0> and "slot10" runs
    // CmdSlot<9>. The longest name needs 7 bytes with its terminator.
    Str_Format(command, sizeof(command), "slot%d", i + 1);
    g_Engine.AddCommand(command, kSlotCommands[i]);
  }
  g_Engine.AddCommand("cancelselect", CmdCancelSelect);
  g_Engine.AddCommand("invnext", CmdInvNext);
  g_Engine.AddCommand("invprev", CmdInvPrev);
  g_Engine.AddCommand("adjust_crosshair", CmdAdjustCrosshair);
  g_Engine.AddCommand("rebuy", CmdRebuy);
  g_Engine.AddCommand("autobuy", CmdAutobuy);
  m_Flags = kHudDrawn | kHudThinks;

  Reset();
  for (const AmmoSetting& s : kClassicSettings)
    this->*s.kept = g_Engine.RegisterVariable(s.name, s.value, s.flags);
  // Reset above has cleared the slots and counts and kept the records. This call clears the
  // records as well.
  HudWeapons_Reset(true);
  // The pointer aims into the table that was just zeroed, so it is dropped along with it.
  m_CurrentWeapon = nullptr;
  ResetCrosshairs();
  for (const AmmoSetting& s : kXhairSettings)
    this->*s.kept = g_Engine.RegisterVariable(s.name, s.value, s.flags);
  return 1;
}

int CHudAmmo::VidInit() {
  m_BucketSprite = g_Hud.GetSpriteIndex("bucket1");
  m_SelectionSprite = g_Hud.GetSpriteIndex("selection");
  SpriteRect bucket;
  // The size of "bucket1" stands for all five buckets: it sets the column width, the boxes of the
  // closed columns and the smallest row gap of the pickup history.
  HudSprite_GetRect(&bucket, m_BucketSprite);
  g_BucketWidth = RectWidth(bucket);
  g_BucketHeight = RectHeight(bucket);
  if (g_BucketHeight > g_PickupHistory.rowGap) g_PickupHistory.rowGap = g_BucketHeight;
  // Records that the server has already announced keep their data. Only their sprites are looked
  // up again.
  HudWeapons_LoadAllSprites();
  g_AmmoBarWidth = 20;
  g_AmmoBarHeight = 4;
  return 1;
}

// Weapon records survive this reset, so the next Think can rebuild the slots from the weapon bits
// alone.
void CHudAmmo::Reset() {
  m_Fade = 0.0f;
  CloseMenu();
  g_Hud.m_HideFlags = 0;
  HudWeapons_Reset(false);
  g_PickupHistory.Reset();
}

void CHudAmmo::Think() {
  const int bits = g_Hud.m_WeaponBits;
  if (bits != g_AppliedWeaponBits) {
    g_AppliedWeaponBits = bits;
    // The bit number is the weapon id: bits of 0x12 put ids 1 and 4 into the menu. The shift is
    // unsigned so that the highest bit is well defined, and the last id of the table is not
    // visited.
    for (int id = 0; id < kHudWeaponCount - 1; ++id) {
      HudWeapon* w = &g_HudWeapons[id];
      if (w->id == 0) continue;
      if ((static_cast<unsigned>(bits) & (1u << id)) != 0)
        HudWeapons_PickupWeapon(w);
      else if (g_Hud.m_GameType != 2)  // the sibling game keeps weapons no longer owned
        HudWeapons_DropWeapon(w);
    }
  }

  if (g_WeaponMenuSelection != nullptr && (g_Hud.m_ButtonBits & 1) != 0) {
    // A click on an open menu without a choice merely closes it, and the click is used up all the
    // same.
    if (IsRealWeapon(g_WeaponMenuSelection)) SwitchTo(g_WeaponMenuSelection);
    CloseMenu();
    // Handed back to the input by CHud::UpdateClientData, so the click does not fire.
    g_Hud.m_ButtonBits &= ~1;
    g_Engine.PlaySoundByName("common/wpn_select.wav", 1.0f);
  }
}

// ---- messages -----------------------------------------------------------------------

int CHudAmmo::OnWeaponList(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  HudWeapon w = {};
  Str_CopyBounded(w.name, reader.ReadString(), sizeof(w.name));
  // Read as a signed value, so that -1 can arrive as "no ammo type". The reads must follow the
  // order of the fields in the message, since each one advances the reader.
  w.ammoType = reader.ReadChar();
  const int rawMax = reader.ReadByte();
  // 255 stands for no maximum and becomes -1, which HudWeapons_HasAmmo takes as never running out.
  // A value such as 90 is kept as it is.
  w.maxAmmo = rawMax == 255 ? -1 : rawMax;
  w.ammo2Type = reader.ReadChar();
  const int rawMax2 = reader.ReadByte();
  w.maxAmmo2 = rawMax2 == 255 ? -1 : rawMax2;
  w.slot = reader.ReadChar();
  w.position = reader.ReadChar();
  w.id = reader.ReadChar();
  w.flags = reader.ReadByte();
  w.clip = 0;

  // Type -1 passes with any maximum. A real type needs a non-zero one: (3, 0) is refused, while
  // (3, 90) and (3, 255) pass.
  auto typeOk = [](int type, int raw) {
    return type >= -1 && type < kAmmoTypeCount && !(type >= 0 && raw == 0);
  };
  // Everything is checked before the record is stored, because later code indexes the slot and
  // ammo tables with these values. A refused message leaves the earlier record as it was.
  if (w.id < 0 || w.id >= kHudWeaponCount || w.slot < 0 || w.slot >= kWeaponMenuSlots ||
      w.position < 0 || w.position >= kWeaponMenuPositions || !typeOk(w.ammoType, rawMax) ||
      !typeOk(w.ammo2Type, rawMax2) || !IsSafeWeaponName(w.name))
    return 0;
  HudWeapons_Add(w);
  return 1;
}

int CHudAmmo::OnCurWeapon(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int state = reader.ReadByte();
  const int id = reader.ReadChar();
  const int clip = reader.ReadChar();
  // An id below 1 means no weapon is named. Record 0 is never chosen this way, which fits its use
  // as the free id.
  if (size < 2 || id < 1) {
    SpriteCrosshairOff();
    return 0;
  }
  if (id >= kHudWeaponCount) return 0;
  HudWeapon* w = &g_HudWeapons[id];
  // Values below -1 are made positive, so -30 becomes 30. The value -1 is kept because Draw takes
  // a negative clip as a weapon without one.
  w->clip = clip < -1 ? std::abs(clip) : clip;
  // State 0 updates the clip of a weapon that is not in hand, so the current weapon, crosshair and
  // fade stay unchanged.
  if (state == 0) return 1;

  m_CurrentWeapon = w;
  // A field of view below 90 counts as zoomed. The autoaim picture needs both a state above 1 and
  // a loaded sprite; otherwise the plain zoom one is used.
  if (g_Hud.m_Fov < 90) {
    if (state > 1 && w->zoomAutoaim.handle != 0)
      SetSpriteCrosshair(w->zoomAutoaim, 255, 255, 255);
    else
      SetSpriteCrosshair(w->zoom, 255, 255, 255);
  } else {
    SpriteCrosshairOff();
  }
  m_Fade = 200.0f;
  return 1;
}

int CHudAmmo::OnAmmoX(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int type = reader.ReadByte();
  const int count = reader.ReadByte();
  HudWeapons_SetAmmo(type, count);
  return 1;
}

int CHudAmmo::OnHideWeapon(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // The byte replaces the whole set of flags, so a message with 0 shows everything again.
  g_Hud.m_HideFlags = reader.ReadByte();
  if (!g_Engine.IsSpectateOnly() &&
      (g_Hud.m_HideFlags & (kHideWeapons | kHideFlashlight | kHideAll | kHideCrosshair)) != 0) {
    CloseMenu();
    SpriteCrosshairOff();
  }
  return 1;
}

int CHudAmmo::OnBrass(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  reader.ReadByte();
  float origin[3], velocity[3];
  // Positions and speeds arrive as whole eighths: 804 becomes 100.5.
  for (float& v : origin) v = static_cast<float>(reader.ReadShort()) / 8.0f;
  // These three values are not used, but they must be read because the velocity follows them in
  // the message.
  for (int i = 0; i < 3; ++i) reader.ReadShort();
  for (float& v : velocity) v = static_cast<float>(reader.ReadShort()) / 8.0f;
  // A full turn is 256 steps: 64 becomes 90 degrees, which is about 1.571 radians in r.
  const float degrees = static_cast<float>(reader.ReadChar()) * 360.0f / 256.0f;
  const float r = degrees * kRadiansPerDegree;
  const int model = reader.ReadShort();
  const int soundType = reader.ReadByte();
  const int life = reader.ReadByte();
  const int shooter = reader.ReadByte();

  // The shifts below scale with the size of the angle and ignore its sign. At 1.571 radians the
  // origin moves by about 14.1 on each axis, and in the right-handed own view the velocity changes
  // by about 188.5. An angle of 0 shifts nothing.
  const float a = std::fabs(r);
  if (CvarValue(g_Hud.m_RightHand) != 0.0f && UTIL_IsViewPlayer(shooter)) {
    velocity[0] -= 120.0f * a;
    velocity[1] += 120.0f * a;
    origin[0] += 9.0f * a;
    origin[1] -= 9.0f * a;
  } else {
    origin[0] -= 9.0f * a;
    origin[1] += 9.0f * a;
  }
  const float angles[3] = {0.0f, 0.0f, r};
  g_Engine.EffectsApi->SpawnTempModel(origin, velocity, angles, static_cast<float>(life), model,
                                      soundType);
  return 1;
}

// Adds a row to the pickup history and leaves the reserve count alone, which OnAmmoX sets.
int CHudAmmo::OnAmmoPickup(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int type = reader.ReadByte();
  const int count = reader.ReadByte();
  g_PickupHistory.Add(PickupHistory::kAmmo, type, count);
  return 1;
}

int CHudAmmo::OnWeapPickup(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int id = reader.ReadByte();
  g_PickupHistory.Add(PickupHistory::kWeapon, id, 0);
  // In this game type Think does not drop weapons, and a picked-up one enters the menu at once.
  // The id was read as an unsigned byte, so the upper bound is enough.
  if (g_Hud.m_GameType == 2 && id < kHudWeaponCount && g_HudWeapons[id].id != 0)
    HudWeapons_PickupWeapon(&g_HudWeapons[id]);
  return 1;
}

int CHudAmmo::OnItemPickup(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  g_PickupHistory.AddItem(reader.ReadString(), 0);
  return 1;
}

int CHudAmmo::OnCrosshair(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_CrosshairEnabled = reader.ReadByte() != 0 ? 1 : 0;
  return 0;
}

// ---- selection ------------------------------------------------------------------------

void CHudAmmo::SelectSlot(int slot) {
  if (slot < 0 || slot >= kWeaponMenuSlots) return;
  // A text menu on screen takes the key.
  if (g_Hud.m_Menu.m_Shown != 0) {
    // Menu items count from 1, so slot 0 picks item 1.
    g_Hud.m_Menu.ChooseItem(slot + 1);
    return;
  }
  if ((g_Hud.m_HideFlags & (kHideWeapons | kHideAll)) != 0) return;
  const unsigned bits = static_cast<unsigned>(g_Hud.m_WeaponBits);
  // The suit bit must be set together with at least one other bit. With the suit alone there is
  // nothing to choose.
  if ((bits & kWeaponBitSuit) == 0 || (bits & ~kWeaponBitSuit) == 0) return;
  const bool fast = CvarValue(m_FastSwitch) != 0.0f;

  HudWeapon* choice = g_WeaponMenuSelection;
  // Pressing the key of the open slot again moves on within it. With loaded weapons at positions
  // 0, 2 and 5, a choice at 5 goes back to 0, since the search after it finds nothing.
  if (IsRealWeapon(choice) && choice->slot == slot) {
    g_Engine.PlaySoundByName("common/wpn_moveselect.wav", 1.0f);
    HudWeapon* next = HudWeapons_NextInSlot(slot, choice->position);
    if (next == nullptr) next = HudWeapons_FirstInSlot(slot);
    g_WeaponMenuSelection = next != nullptr ? next : (fast ? nullptr : g_WeaponMenuOpenEmpty);
    return;
  }

  g_Engine.PlaySoundByName("common/wpn_hudon.wav", 1.0f);
  HudWeapon* first = HudWeapons_FirstInSlot(slot);
  if (first == nullptr) {
    // An empty slot opens the menu without a choice, but in fast mode it closes the menu.
    g_WeaponMenuSelection = fast ? nullptr : g_WeaponMenuOpenEmpty;
  } else if (!fast || HudWeapons_NextInSlot(slot, first->position) != nullptr) {
    g_WeaponMenuSelection = first;
  } else {
    // Fast mode with no loaded weapon after the first: there is nothing to pick between, so the
    // switch is made without waiting for a click.
    SwitchTo(first);
  }
}

void CHudAmmo::CmdCancelSelect() {
  // With no menu open the key keeps its usual effect and is passed on as "escape".
  if (g_WeaponMenuSelection == nullptr) {
    g_Engine.ClientCommand("escape");
    return;
  }
  CloseMenu();
  g_Engine.PlaySoundByName("common/wpn_hudoff.wav", 1.0f);
}

// Steps through the cycled slots from (slot, position) by step (+1 or -1);
// the first entry found becomes the choice; the second wrap closes the menu.
static void CycleWeapons(int slot, int position, int step) {
  const int lastPosition = kCycledPositions - 1;
  const int lastSlot = kCycledSlots - 1;
  for (int wraps = 0; wraps < 2; ++wraps) {
    for (; slot >= 0 && slot <= lastSlot; slot += step) {
      // The start may lie just outside the range: invnext from position 21 passes 22, so this loop
      // does not run and the scan moves to the next slot. Ammo is not tested, so empty weapons are
      // cycled too.
      for (; position >= 0 && position <= lastPosition; position += step) {
        if (HudWeapon* w = g_WeaponSlots[slot][position]) {
          g_WeaponMenuSelection = w;
          return;
        }
      }
      // Only the starting slot is entered midway. The slots after it are scanned from their near
      // end.
      position = step > 0 ? 0 : lastPosition;
    }
    // The second pass comes back to the starting slot in full, so a player with a single weapon
    // gets that weapon as the choice again.
    slot = step > 0 ? 0 : lastSlot;
  }
  CloseMenu();
}

void CHudAmmo::CmdInvNext() {
  if ((g_Hud.m_HideFlags & (kHideWeapons | kHideAll)) != 0) return;
  HudWeapon* choice = g_WeaponMenuSelection;
  // With no choice in the menu, stepping starts from the weapon in hand.
  if (!IsRealWeapon(choice)) choice = g_Hud.m_Ammo.m_CurrentWeapon;
  if (choice == nullptr)
    CycleWeapons(0, 0, 1);
  else
    CycleWeapons(choice->slot, choice->position + 1, 1);
}

void CHudAmmo::CmdInvPrev() {
  if ((g_Hud.m_HideFlags & (kHideWeapons | kHideAll)) != 0) return;
  HudWeapon* choice = g_WeaponMenuSelection;
  if (!IsRealWeapon(choice)) choice = g_Hud.m_Ammo.m_CurrentWeapon;
  // A weapon of slot 5 is never cycled: the scan starts at the end of slot 4.
  if (choice == nullptr || choice->slot >= kCycledSlots)
    CycleWeapons(kCycledSlots - 1, kCycledPositions - 1, -1);
  else
    CycleWeapons(choice->slot, choice->position - 1, -1);
}

void CHudAmmo::CmdAutobuy() {
  char line[kBuyLineSize];
  Str_CopyBounded(line, "cl_setautobuy", sizeof(line));
  // A blank goes before each token, so tokens a and b give: cl_setautobuy a b
  const bool found = ForEachToken("autobuy.txt", [&line](const char* token) {
    Str_AppendBounded(line, " ", sizeof(line));
    Str_AppendBounded(line, token, sizeof(line));
  });
  if (!found) {
    g_Engine.ConsolePrint("Can't open autobuy.txt file.\n");
    return;
  }
  g_Engine.ServerCommand(line);
}

void CHudAmmo::CmdRebuy() {
  char line[kBuyLineSize];
  Str_CopyBounded(line, "cl_setrebuy \"", sizeof(line));
  // Here the blank follows each token, and the quote opened above is closed after the loop: tokens
  // a and b end as cl_setrebuy "a b"
  const bool found = ForEachToken("rebuy.txt", [&line](const char* token) {
    Str_AppendBounded(line, token, sizeof(line));
    Str_AppendBounded(line, " ", sizeof(line));
  });
  if (!found) {
    g_Engine.ConsolePrint("Can't open rebuy.txt file.\n");
    return;
  }
  // The blank after the last token becomes the closing quote.
  const std::size_t length = std::strlen(line);
  if (length >= 1 && length <= kBuyLineSize - 2) line[length - 1] = '"';
  g_Engine.ServerCommand(line);
}

// ---- drawing ---------------------------------------------------------------------------

int CHudAmmo::Draw(float time) {
  // At this zoom the weapon's own zoom sprite replaces the drawn crosshair. It is set again in
  // each frame, whatever the last weapon message chose.
  if (g_Hud.m_Fov <= 40) {
    if (m_CurrentWeapon != nullptr) {
      SetSpriteCrosshair(m_CurrentWeapon->zoom, 255, 255, 255);
      DrawSpriteCrosshair();
    }
  } else {
    if ((g_Hud.m_HideFlags & kHideCrosshair) == 0) DrawCrosshair();
    DrawSpriteCrosshair();
  }

  // The crosshairs are already drawn at this point, so a missing suit or these hide flags affect
  // the menu, history and counters only.
  if (!g_Hud.HasSuit() || (g_Hud.m_HideFlags & (kHideWeapons | kHideAll)) != 0) return 1;

  DrawWeaponMenu();
  g_PickupHistory.Draw(time);

  const HudWeapon* w = m_CurrentWeapon;
  if (w == nullptr || (w->ammoType < 0 && w->ammo2Type < 0)) return 0;

  // The fade starts at 200 when a weapon message arrives and loses 20 per unit of frame time, so
  // the counters dim for 5 units and then stay at 100 while m_Fade runs on towards 0.
  const int alpha = static_cast<int>(m_Fade > 100.0f ? m_Fade : 100.0f);
  if (m_Fade > 0.0f) m_Fade -= static_cast<float>(g_Hud.m_FrameTime * 20.0);
  const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
  const HudRgb color = HudColor_Scale(hud, alpha);
  const int dw = g_Hud.m_DigitWidth;
  const int dh = g_Hud.m_DigitHeight;
  const int sw = g_Hud.m_ScreenInfo.width;
  // The baseline leaves one and a half digit heights below it: with height 600 and digits of 20, y
  // is 570.
  int y = g_Hud.m_ScreenInfo.height - (dh + dh / 2);
  constexpr int kCounterFlags = kNumberDrawZero | kNumberThreeDigits;

  if (w->ammoType >= 1) {
    const int iconWidth = RectWidth(w->ammo.rect);
    int x;
    // Without a clip one number is drawn, starting four digit widths plus the icon from the right
    // edge: 640 - 80 - 24 = 536 for digits of 20 and an icon of 24. With a clip eight widths are
    // reserved, and the start is 456.
    if (w->clip < 0) {
      x = HudDraw_NumberFlags(sw - 4 * dw - iconWidth, y, kCounterFlags,
                              HudWeapons_AmmoCount(w->ammoType), color.r, color.g, color.b);
    } else {
      x = HudDraw_NumberFlags(sw - 8 * dw - iconWidth, y, kCounterFlags, w->clip, color.r,
                              color.g, color.b);
      x += dw / 2;
      // The divider takes the unscaled colour because the fill call applies alpha itself. The
      // digits and icons get a colour already scaled by it.
      g_Engine.FillRectangle(x, y, dw / 10, dh, hud.r, hud.g, hud.b, alpha);
      x += dw / 10 + dw / 2;
      x = HudDraw_NumberFlags(x, y, kCounterFlags, HudWeapons_AmmoCount(w->ammoType), color.r,
                              color.g, color.b);
    }
    DrawAdditive(w->ammo.handle, color, x, y - RectHeight(w->ammo.rect) / 8, &w->ammo.rect);
  }

  // The secondary row disappears at 0, unlike the primary one. It sits one and a quarter digit
  // heights higher, which is 25 pixels for digits of 20.
  if (w->ammo2Type >= 1 && HudWeapons_AmmoCount(w->ammo2Type) > 0) {
    y -= dh + dh / 4;
    const int x = HudDraw_NumberFlags(sw - 4 * dw - RectWidth(w->ammo2.rect), y, kCounterFlags,
                                      HudWeapons_AmmoCount(w->ammo2Type), color.r, color.g,
                                      color.b);
    DrawAdditive(w->ammo2.handle, color, x, y - RectHeight(w->ammo2.rect) / 8, &w->ammo2.rect);
  }
  return 1;
}

// The menu starts 10 pixels right of the radar's sprite rectangle.
static int WeaponMenuLeft() { return g_Hud.m_Radar.m_RadarRect.right + 10; }

void CHudAmmo::DrawWeaponMenu() {
  if (g_WeaponMenuSelection == nullptr) return;
  int activeSlot = IsRealWeapon(g_WeaponMenuSelection) ? g_WeaponMenuSelection->slot : -1;
  // The chosen weapon can leave the slot table while the menu is open. If its slot has nothing
  // left in positions 0..21, the menu stays open without a choice.
  if (activeSlot >= 1 && HudWeapons_FirstInSlot(activeSlot) == nullptr) {
    g_WeaponMenuSelection = g_WeaponMenuOpenEmpty;
    activeSlot = -1;
  }
  const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
  const int left = WeaponMenuLeft();

  // The five buckets are the consecutive list entries from "bucket1" on.
  const bool bucketsListed =
      m_BucketSprite >= 0 && m_BucketSprite + kBucketSprites <= g_Hud.m_SpriteCount;
  int x = left;
  for (int slot = 0; slot < kCycledSlots; ++slot) {
    if (bucketsListed) {
      SpriteRect rc;
      HudSprite_GetRect(&rc, m_BucketSprite + slot);
      DrawAdditive(HudSprite_GetHandle(m_BucketSprite + slot), hud, x, 10, &rc);
    }
    const HudWeapon* first = slot == activeSlot ? HudWeapons_FirstInSlot(slot) : nullptr;
    // This step must equal the columnWidth step of the second loop, or the headers drift away from
    // their columns. With left 100, buckets of 20 and slot 1 active with a first sprite of 170,
    // the headers stand at 100, 125 and 300.
    x += 5 + (first != nullptr ? RectWidth(first->active.rect) : g_BucketWidth);
  }

  x = left;
  for (int slot = 0; slot < kCycledSlots; ++slot) {
    int y = g_BucketHeight + 10;
    int columnWidth = g_BucketWidth;
    if (slot == activeSlot) {
      const HudWeapon* first = HudWeapons_FirstInSlot(slot);
      columnWidth = first != nullptr ? RectWidth(first->active.rect) : g_BucketWidth;
      for (int p = 0; p < kWeaponMenuPositions; ++p) {
        const HudWeapon* w = g_WeaponSlots[slot][p];
        if (w == nullptr || w->id == 0) continue;
        // Weapons with ammo take the HUD colour at about three quarters, so 100 becomes 75. Those
        // without any are dark red.
        const HudRgb tint = HudWeapons_HasAmmo(w)
                                ? HudRgb{static_cast<int>(hud.r * 0.7529412f),
                                         static_cast<int>(hud.g * 0.7529412f),
                                         static_cast<int>(hud.b * 0.7529412f)}
                                : HudRgb{128, 8, 8};
        if (w == g_WeaponMenuSelection) {
          DrawAdditive(w->active.handle, tint, x, y, &w->active.rect);
          SpriteRect frame;
          HudSprite_GetRect(&frame, m_SelectionSprite);
          // The frame is added over the active picture at the same corner, so it has to be drawn
          // after it.
          DrawAdditive(HudSprite_GetHandle(m_SelectionSprite), tint, x, y, &frame);
        } else {
          DrawAdditive(w->inactive.handle, tint, x, y, &w->inactive.rect);
        }
        HudDraw_AmmoBar(w, x + g_AmmoBarWidth / 2, y, g_AmmoBarWidth, g_AmmoBarHeight);
        // The row height comes from the active picture for chosen and unchosen weapons alike, so
        // moving the choice does not shift the rows.
        y += RectHeight(w->active.rect) + 5;
      }
    } else {
      for (int p = 0; p < kWeaponMenuPositions; ++p) {
        const HudWeapon* w = g_WeaponSlots[slot][p];
        if (w == nullptr || w->id == 0) continue;
        // Closed columns show one plain box for each owned weapon, in the HUD colour with ammo and
        // red without.
        if (HudWeapons_HasAmmo(w))
          g_Engine.FillRectangle(x, y, g_BucketWidth, g_BucketHeight, hud.r, hud.g, hud.b, 128);
        else
          g_Engine.FillRectangle(x, y, g_BucketWidth, g_BucketHeight, 255, 16, 16, 96);
        y += g_BucketHeight + 5;
      }
    }
    x += columnWidth + 5;
  }
}
