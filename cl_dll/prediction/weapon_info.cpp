// The per-weapon constants and the info and object tables indexed by id.
#include "weapon_info.h"

// Keeps the data that weapon prediction looks up by weapon id. The info table and the object table
// start zeroed and are indexed by the raw id, while g_WeaponTraits is constant, has no row for the
// unused id 2 and so is read through Predict_WeaponTraits. Predict_PrepareWeapon asks each weapon
// object for its info and then writes both zeroed tables at the id found there, so their entries
// for one id belong together. In the traits table the row order is part of the lookup, which works
// out a position and does not compare the id stored in the row.
WeaponInfo g_WeaponInfoTable[kWeaponSlots] = {};
// A slot stays null until a weapon that reports its id has been prepared, which makes this the
// table to test for whether an id has an object. An unfilled info record can't answer that, as it
// merely reads as zeros. The pointers refer to the objects listed in g_PredictionWeapons and are
// not owned here, so nothing may be deleted through them.
CBasePlayerWeapon* g_WeaponsById[kWeaponSlots] = {};

namespace {

using R = WeaponSpeedRule;
// Used in the reserveCounter column, where the other values index ammoCounters. It has to stay
// negative: CPistol::ReloadPistol takes a counter of 0 or more as an index and skips the reserve
// test for anything lower. The plain -1 in the maxClip column is a separate rule, meaning that the
// weapon has no clip.
constexpr int kNone = -1;

}  // namespace

// The ammunition names "45acp" (MAC10) and "45ACP" (UMP45, USP) differ in case
// as the server names them.
const WeaponTraits g_WeaponTraits[kPredictedWeapons] = {
    {kWeaponP228, "weapon_p228", "357SIG", 52, 13, 1, 3, 0, 5, kInventoryPistol, R::kShield, 250, 0,
     {"events/p228.sc", nullptr}, "models/v_p228.mdl", "models/shield/v_shield_p228.mdl", 9, false, true},
    {kWeaponScout, "weapon_scout", "762Nato", 90, 10, 0, 9, 0, 30, kInventoryPrimary, R::kZoom, 260, 220,
     {"events/scout.sc", nullptr}, "models/v_scout.mdl", nullptr, kNone, true, true},
    {kWeaponHEGrenade, nullptr, "HEGrenade", 1, -1, 3, 1, 24, 2, kInventoryGrenade, R::kShield, 250, 0,
     {"events/createexplo.sc", nullptr}, "models/v_hegrenade.mdl", "models/shield/v_shield_hegrenade.mdl",
     kNone, true, false},
    {kWeaponXM1014, nullptr, "buckshot", 32, 7, 0, 12, 0, 20, kInventoryPrimary, R::kFixed, 240, 0,
     {"events/xm1014.sc", nullptr}, "models/v_xm1014.mdl", nullptr, kNone, false, true},
    {kWeaponC4, nullptr, "C4", 1, -1, 4, 3, 24, 3, kInventoryC4, R::kFixed, 250, 0,
     {nullptr, nullptr}, "models/v_c4.mdl", nullptr, kNone, false, true},
    {kWeaponMAC10, "weapon_mac10", "45acp", 100, 30, 0, 13, 0, 25, kInventoryPrimary, R::kFixed, 250, 0,
     {"events/mac10.sc", nullptr}, "models/v_mac10.mdl", nullptr, 5, false, true},
    {kWeaponAUG, "weapon_aug", "556Nato", 90, 30, 0, 14, 0, 25, kInventoryPrimary, R::kFixed, 240, 0,
     {"events/aug.sc", nullptr}, "models/v_aug.mdl", nullptr, 2, true, true},
    {kWeaponSmokeGrenade, "weapon_smokegrenade", "SmokeGrenade", 1, -1, 3, 3, 24, 1, kInventoryGrenade,
     R::kShield, 250, 0, {"events/createsmoke.sc", nullptr}, "models/v_smokegrenade.mdl",
     "models/shield/v_shield_smokegrenade.mdl", kNone, true, false},
    {kWeaponElite, "weapon_elite", "9mm", 120, 30, 1, 5, 0, 5, kInventoryPistol, R::kFixed, 250, 0,
     {"events/elite_left.sc", "events/elite_right.sc"}, "models/v_elite.mdl", nullptr, 1, false, true},
    {kWeaponFiveSeven, "weapon_fiveseven", "57mm", 100, 20, 1, 6, 0, 5, kInventoryPistol, R::kShield, 250, 0,
     {"events/fiveseven.sc", nullptr}, "models/v_fiveseven.mdl", "models/shield/v_shield_fiveseven.mdl", 8,
     false, true},
    // The UMP45 has no secondary action either, like the other submachine guns.
    {kWeaponUMP45, "weapon_ump45", "45ACP", 100, 25, 0, 15, 0, 25, kInventoryPrimary, R::kFixed, 250, 0,
     {"events/ump45.sc", nullptr}, "models/v_ump45.mdl", nullptr, 5, false, true},
    {kWeaponSG550, "weapon_sg550", "556Nato", 90, 30, 0, 16, 0, 20, kInventoryPrimary, R::kZoom, 210, 150,
     {"events/sg550.sc", nullptr}, "models/v_sg550.mdl", nullptr, 2, true, true},
    {kWeaponGalil, "weapon_galil", "556Nato", 90, 35, 0, 17, 0, 25, kInventoryPrimary, R::kFixed, 240, 0,
     {"events/galil.sc", nullptr}, "models/v_galil.mdl", nullptr, 2, false, true},
    {kWeaponFamas, "weapon_famas", "556Nato", 90, 25, 0, 18, 0, 75, kInventoryPrimary, R::kFixed, 240, 0,
     {"events/famas.sc", nullptr}, "models/v_famas.mdl", nullptr, 2, true, true},
    {kWeaponUSP, "weapon_usp", "45ACP", 100, 12, 1, 4, 0, 5, kInventoryPistol, R::kShield, 250, 0,
     {"events/usp.sc", nullptr}, "models/v_usp.mdl", "models/shield/v_shield_usp.mdl", 5, true, true},
    {kWeaponGlock18, "weapon_glock18", "9mm", 120, 20, 1, 2, 0, 5, kInventoryPistol, R::kShield, 250, 0,
     {"events/glock18.sc", nullptr}, "models/v_glock18.mdl", "models/shield/v_shield_glock18.mdl", 1, true,
     true},
    {kWeaponAWP, "weapon_awp", "338Magnum", 30, 10, 0, 2, 0, 30, kInventoryPrimary, R::kZoom, 210, 150,
     {"events/awp.sc", nullptr}, "models/v_awp.mdl", nullptr, 7, true, true},
    {kWeaponMP5N, "weapon_mp5navy", "9mm", 120, 30, 0, 7, 0, 25, kInventoryPrimary, R::kFixed, 250, 0,
     {"events/mp5n.sc", nullptr}, "models/v_mp5.mdl", nullptr, 1, false, true},
    {kWeaponM249, "weapon_m249", "556NatoBox", 200, 100, 0, 4, 0, 25, kInventoryPrimary, R::kFixed, 220, 0,
     {"events/m249.sc", nullptr}, "models/v_m249.mdl", nullptr, kNone, false, true},
    {kWeaponM3, "weapon_m3", "buckshot", 32, 8, 0, 5, 0, 20, kInventoryPrimary, R::kFixed, 230, 0,
     {"events/m3.sc", nullptr}, "models/v_m3.mdl", nullptr, kNone, false, true},
    {kWeaponM4A1, "weapon_m4a1", "556Nato", 90, 30, 0, 6, 0, 25, kInventoryPrimary, R::kFixed, 230, 0,
     {"events/m4a1.sc", nullptr}, "models/v_m4a1.mdl", nullptr, 2, true, true},
    {kWeaponTMP, "weapon_tmp", "9mm", 120, 30, 0, 11, 0, 25, kInventoryPrimary, R::kFixed, 250, 0,
     {"events/tmp.sc", nullptr}, "models/v_tmp.mdl", nullptr, kNone, false, true},
    {kWeaponG3SG1, "weapon_g3sg1", "762Nato", 90, 20, 0, 3, 0, 20, kInventoryPrimary, R::kZoom, 210, 150,
     {"events/g3sg1.sc", nullptr}, "models/v_g3sg1.mdl", nullptr, 4, true, true},
    {kWeaponFlashbang, "weapon_flashbang", "Flashbang", 2, -1, 3, 2, 24, 1, kInventoryGrenade, R::kShield,
     250, 0, {nullptr, nullptr}, "models/v_flashbang.mdl", "models/shield/v_shield_flashbang.mdl", kNone,
     true, false},
    {kWeaponDeagle, "weapon_deagle", "50AE", 35, 7, 1, 1, 0, 7, kInventoryPistol, R::kShield, 250, 0,
     {"events/deagle.sc", nullptr}, "models/v_deagle.mdl", "models/shield/v_shield_deagle.mdl", 6, false,
     true},
    {kWeaponSG552, "weapon_sg552", "556Nato", 90, 30, 0, 10, 0, 25, kInventoryPrimary, R::kZoom, 235, 200,
     {"events/sg552.sc", nullptr}, "models/v_sg552.mdl", nullptr, 2, true, true},
    {kWeaponAK47, "weapon_ak47", "762Nato", 90, 30, 0, 1, 0, 25, kInventoryPrimary, R::kFixed, 221, 0,
     {"events/ak47.sc", nullptr}, "models/v_ak47.mdl", nullptr, 4, false, true},
    {kWeaponKnife, nullptr, nullptr, -1, -1, 2, 1, 0, 0, kInventoryKnife, R::kShield, 250, 0,
     {"events/knife.sc", nullptr}, "models/v_knife.mdl", "models/shield/v_shield_knife.mdl", kNone, true,
     false},
    {kWeaponP90, "weapon_p90", "57mm", 100, 50, 0, 8, 0, 26, kInventoryPrimary, R::kFixed, 245, 0,
     {"events/p90.sc", nullptr}, "models/v_p90.mdl", nullptr, 8, false, true},
};

// Turns an id into a row position by arithmetic, so a row added, removed or moved in
// g_WeaponTraits shifts the result for the ids after it. Id 1 gives row 0, id 3 gives row 1 and id
// 30 gives row 28, the last of the 29. The result points into the constant table, so it stays
// valid and must not be freed. Callers that pass an id from outside have to test for null.
const WeaponTraits* Predict_WeaponTraits(int id) {
  // The first test also turns away 0 and negative ids, since kWeaponP228 is 1. Id 2 needs its own
  // test because it lies inside the range: the subtraction below would give 0 for it and hand out
  // the P228's constants.
  if (id < kWeaponP228 || id > kMaxWeaponId || id == 2) return nullptr;
  // Ids from 3 on sit one place lower in the table: id 2 has no weapon.
  return &g_WeaponTraits[id == kWeaponP228 ? 0 : id - 2];
}
