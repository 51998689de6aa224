// CHudAmmo: the weapon list the server describes, the ammunition counts, the
// weapon menu at the top left and the counters at the bottom right, the
// crosshairs (crosshair.cpp) and the pickup history (pickup_history.cpp).
// Owns the weapon tables below, zeroed by CHudAmmo::Init; the records survive
// Reset, the slots and counts do not. A weapon picked in the menu travels to
// CL_CreateMove through g_PendingWeaponSelect. Embedded in g_Hud.
#pragma once

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kHudWeaponCount = 32;     // records by weapon id
inline constexpr int kWeaponMenuSlots = 6;     // buckets 0..5; 5 is never drawn or cycled
inline constexpr int kWeaponMenuPositions = 23;
inline constexpr int kAmmoTypeCount = 32;
inline constexpr int kHudWeaponNameSize = 128;

// HudWeapon::flags bit: selectable even without ammunition.
inline constexpr int kHudWeaponSelectOnEmpty = 1;

struct HudWeaponSprite {
  int handle;  // 0 = not loaded
  SpriteRect rect;
};

// One weapon as "WeaponList" describes it.
struct HudWeapon {
  char name[kHudWeaponNameSize];  // class name, also the command that switches to it
  int ammoType;                   // index into g_AmmoCounts; -1 = none
  int ammo2Type;
  int maxAmmo;                    // -1 = unlimited or none
  int maxAmmo2;
  int slot;                       // 0..5
  int position;                   // 0..22
  int flags;
  int id;                         // WeaponId; 0 marks a free record
  int clip;                       // -1 = no magazine
  int count;                      // not used by the client
  HudWeaponSprite active;         // "weapon_s"
  HudWeaponSprite inactive;       // "weapon"
  HudWeaponSprite ammo;           // "ammo"
  HudWeaponSprite ammo2;          // "ammo2"
  HudWeaponSprite crosshair;      // "crosshair"
  HudWeaponSprite autoaim;        // "autoaim"
  HudWeaponSprite zoom;           // "zoom"
  HudWeaponSprite zoomAutoaim;    // "zoom_autoaim"
};

extern HudWeapon g_HudWeapons[kHudWeaponCount];
extern HudWeapon* g_WeaponSlots[kWeaponMenuSlots][kWeaponMenuPositions];
extern int g_AmmoCounts[kAmmoTypeCount];
extern int g_AppliedWeaponBits;  // the weapon bits last applied to g_WeaponSlots
// Shots of the local player, raised by the weapon fire events; the crosshair
// sets it back to 1 once it passes 600.
extern int g_LocalShotCount;
// Null = menu closed; g_WeaponMenuOpenEmpty = open with nothing chosen;
// otherwise the chosen record.
extern HudWeapon* g_WeaponMenuSelection;
extern HudWeapon* const g_WeaponMenuOpenEmpty;
// Weapon id of a confirmed choice, 0 = none; CL_CreateMove reads and clears it.
extern int g_PendingWeaponSelect;
extern int g_BucketWidth;
extern int g_BucketHeight;
extern int g_AmmoBarWidth;
extern int g_AmmoBarHeight;

// ---- weapon table operations ----
bool HudWeapons_HasAmmo(const HudWeapon* weapon);
// The first entry of positions 0..21 of the slot; null for an empty or unknown slot.
HudWeapon* HudWeapons_FirstInSlot(int slot);
// The next entry after position that has ammunition; null when none or slot 5.
HudWeapon* HudWeapons_NextInSlot(int slot, int position);
void HudWeapons_LoadSprites(HudWeapon* weapon);
void HudWeapons_LoadAllSprites();
// The icon of an ammunition type from the first described record that uses
// it; 0 with *out untouched when none does.
int HudWeapons_AmmoPicture(int ammoType, SpriteRect* out);
void HudWeapons_Add(const HudWeapon& weapon);  // copies into its id's record, loads its sprites
void HudWeapons_PickupWeapon(HudWeapon* weapon);
void HudWeapons_DropWeapon(HudWeapon* weapon);
void HudWeapons_SetAmmo(int ammoType, int count);  // types 0..31 only
HudWeapon* HudWeapons_ById(int id);                // null outside 0..31
HudWeapon* HudWeapons_SlotEntry(int slot, int position);
int HudWeapons_AmmoCount(int ammoType);  // 0 outside 0..31
// Clears the slots, the counts and the applied weapon bits; full also frees every record.
void HudWeapons_Reset(bool full);
// Accuracy flags of the crosshairs: 1 wider in the air, 2 wider while moving,
// 4 narrower ducking, 8 and 0x10 extra widening.
int HudWeapons_AccuracyFlags(int id);

// True when the player (index from 1) is the one whose view is shown.
bool UTIL_IsViewPlayer(int index);

// Fills a bar of width x fraction (0..1) in green and the rest in the HUD
// colour at alpha 128; returns x + width.
int HudDraw_Bar(int x, int y, int width, int height, float fraction);
// The weapon's ammunition as one or two bars; nothing without ammunition.
void HudDraw_AmmoBar(const HudWeapon* weapon, int x, int y, int width, int height);

class CHudAmmo : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Think() override;
  void Reset() override;

  int OnCurWeapon(const char* name, int size, void* data);
  int OnWeaponList(const char* name, int size, void* data);
  int OnAmmoPickup(const char* name, int size, void* data);
  int OnWeapPickup(const char* name, int size, void* data);
  int OnItemPickup(const char* name, int size, void* data);
  int OnHideWeapon(const char* name, int size, void* data);
  int OnAmmoX(const char* name, int size, void* data);
  int OnCrosshair(const char* name, int size, void* data);
  int OnBrass(const char* name, int size, void* data);

  void SelectSlot(int slot);
  static void CmdCancelSelect();
  static void CmdInvNext();
  static void CmdInvPrev();
  static void CmdAdjustCrosshair();
  static void CmdRebuy();
  static void CmdAutobuy();

  // Crosshairs (crosshair.cpp).
  // Back to the state of a freshly loaded module: colours, spreads and the remembered settings.
  void ResetCrosshairs();
  void DrawCrosshair();
  void DrawSpriteCrosshair();
  void DrawXhair(int weaponId);
  float XhairGap(int weaponId);
  void SetSpriteCrosshair(const HudWeaponSprite& sprite, int r, int g, int b);
  void SpriteCrosshairOff() { SetSpriteCrosshair(HudWeaponSprite{}, 0, 0, 0); }

  float m_Fade = 0.0f;  // counters' brightness boost; 200 after each accepted "CurWeapon"
  HudWeapon* m_CurrentWeapon = nullptr;
  int m_BucketSprite = -1;     // HUD sprite list index of "bucket1"
  int m_SelectionSprite = -1;  // of "selection"

  int m_CrosshairAlpha = 200;
  int m_CrosshairR = 50, m_CrosshairG = 250, m_CrosshairB = 50;
  int m_ParsedR = -1, m_ParsedG = -1, m_ParsedB = -1;  // last cl_crosshair_color values
  int m_AdjustIndex = 0;
  int m_SizeBase = -1;  // screen width the bar sizes are given for
  float m_Spread = 0.0f;
  unsigned char m_Translucent = 1;
  unsigned char m_CrosshairEnabled = 1;
  int m_LastShotCount = 0;

  ConsoleVariable* m_CrosshairColor = nullptr;
  ConsoleVariable* m_CrosshairTranslucent = nullptr;
  ConsoleVariable* m_CrosshairSize = nullptr;
  ConsoleVariable* m_DynamicCrosshair = nullptr;
  ConsoleVariable* m_FastSwitch = nullptr;
  ConsoleVariable* m_DrawHistoryTime = nullptr;

  int m_SpriteCrosshair = 0;  // 0 = none
  SpriteRect m_SpriteCrosshairRect = {};
  unsigned char m_SpriteCrosshairColor[4] = {0, 0, 0, 255};

  ConsoleVariable* m_XhairEnable = nullptr;
  ConsoleVariable* m_XhairGap = nullptr;
  ConsoleVariable* m_XhairSize = nullptr;
  ConsoleVariable* m_XhairThick = nullptr;
  ConsoleVariable* m_XhairPad = nullptr;
  ConsoleVariable* m_XhairDot = nullptr;
  ConsoleVariable* m_XhairT = nullptr;
  ConsoleVariable* m_XhairDynamicScale = nullptr;
  ConsoleVariable* m_XhairGapUseWeaponValue = nullptr;
  ConsoleVariable* m_XhairDynamicMove = nullptr;
  ConsoleVariable* m_XhairColor = nullptr;
  ConsoleVariable* m_XhairAdditive = nullptr;

 private:
  void DrawWeaponMenu();
  void RefreshCrosshairColor();
  void RefreshCrosshairTranslucency();
  void RefreshCrosshairSize();
};

// The pickup history: a column of icons at the right edge above the counters,
// one row per pickup, fading out after hud_drawhistory_time seconds.
class PickupHistory {
 public:
  static constexpr int kRows = 12;
  enum RowType : int { kEmpty = 0, kAmmo = 1, kWeapon = 2, kItem = 3 };
  struct Row {
    int type;
    float displayUntil;  // HUD time
    int count;
    int id;  // ammunition type, weapon id or HUD sprite list index
  };

  void Add(int type, int id, int count);
  // A name missing from the HUD sprite list prints the not-found message and
  // writes no row; the next row has moved on all the same.
  void AddItem(const char* name, int count);
  void ResetIfEmpty();
  int Draw(float time);
  void Reset();

  Row rows[kRows] = {};
  int rowGap = 0;   // row spacing basis: bucket height and weapons' active sprite heights
  int nextRow = 0;
  int drawTime = 0;  // whole seconds of hud_drawhistory_time at the last add

 private:
  int ChooseRow();
};

extern PickupHistory g_PickupHistory;
