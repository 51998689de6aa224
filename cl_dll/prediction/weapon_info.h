// Weapon identifiers, the weapon info record and the per-weapon constants.
// g_WeaponInfoTable and g_WeaponsById are filled by the prediction driver as it
// prepares each weapon object and stay from the first command to unload; the
// constant table g_WeaponTraits is what each weapon class describes itself from.
#pragma once

class CBasePlayerWeapon;

// 1 to 30, 2 unused; 0 means no weapon. Indexes the weapon objects, the info
// table and the engine's WeaponData entries.
enum WeaponId : int {
  kWeaponNone = 0,
  kWeaponP228 = 1,
  kWeaponScout = 3,
  kWeaponHEGrenade = 4,
  kWeaponXM1014 = 5,
  kWeaponC4 = 6,
  kWeaponMAC10 = 7,
  kWeaponAUG = 8,
  kWeaponSmokeGrenade = 9,
  kWeaponElite = 10,
  kWeaponFiveSeven = 11,
  kWeaponUMP45 = 12,
  kWeaponSG550 = 13,
  kWeaponGalil = 14,
  kWeaponFamas = 15,
  kWeaponUSP = 16,
  kWeaponGlock18 = 17,
  kWeaponAWP = 18,
  kWeaponMP5N = 19,
  kWeaponM249 = 20,
  kWeaponM3 = 21,
  kWeaponM4A1 = 22,
  kWeaponTMP = 23,
  kWeaponG3SG1 = 24,
  kWeaponFlashbang = 25,
  kWeaponDeagle = 26,
  kWeaponSG552 = 27,
  kWeaponAK47 = 28,
  kWeaponKnife = 29,
  kWeaponP90 = 30,
};

inline constexpr int kMaxWeaponId = 30;
inline constexpr int kWeaponSlots = 32;  // table size, indexed by id
inline constexpr int kPredictedWeapons = 29;

// Info flag bits.
inline constexpr int kWeaponFlagNoAutoReload = 2;  // honoured, set by no weapon

// What a weapon's item-info operation fills in.
struct WeaponInfo {
  int slot;              // HUD weapon-menu slot, 0-based
  int position;          // position within the slot
  const char* ammoName;  // primary ammunition, null for none
  int maxAmmo;           // carrying capacity of it, -1 for none
  const char* ammo2Name;
  int maxAmmo2;
  const char* name;      // class name as the spawn sets it, null when it sets none
  int maxClip;           // -1: the weapon has no clip
  int id;
  int flags;
  int weight;
};

extern WeaponInfo g_WeaponInfoTable[kWeaponSlots];
extern CBasePlayerWeapon* g_WeaponsById[kWeaponSlots];

// Category that a weapon's InventorySlot operation returns.
enum WeaponInventory : int {
  kInventoryPrimary = 1,
  kInventoryPistol = 2,
  kInventoryKnife = 3,
  kInventoryGrenade = 4,
  kInventoryC4 = 5,
};

// How a weapon's MaxSpeed operation answers.
enum class WeaponSpeedRule {
  kFixed,   // maxSpeed
  kShield,  // the weapon's speed member (250, or 180 with the shield raised)
  kZoom,    // maxSpeed while the player's field of view is 90, else zoomedSpeed
};

// The constants of one weapon.
struct WeaponTraits {
  WeaponId id;
  const char* className;  // null: the spawn sets none
  const char* ammoName;
  int maxAmmo;
  int maxClip;
  int slot;
  int position;
  int flags;
  int weight;
  WeaponInventory inventory;
  WeaponSpeedRule speedRule;
  float maxSpeed;
  float zoomedSpeed;
  const char* eventFiles[2];  // precached in this order; null where there is none
  const char* viewModel;
  const char* shieldViewModel;  // null: the weapon cannot be carried with a shield
  int reserveCounter;           // ammoCounters entry a reload requires, -1 for none
  bool hasSecondary;            // false: only with the command's shield flag
  bool mayBeDropped;
};

// In WeaponId order, one entry per predicted weapon.
extern const WeaponTraits g_WeaponTraits[kPredictedWeapons];

// The constants of an id, null for 0, 2 and ids above 30.
const WeaponTraits* Predict_WeaponTraits(int id);
