// Weapon ids and info: every weapon object describes itself as the server's
// weapon table says (ids, menu slots and positions, ammunition and its limits,
// clip sizes, flags, weights, inventory categories, speeds, event files), and
// the spawn sets class name, event indices and id.
#include "weapon_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine_host.h"
#include "prediction_entities.h"
#include "weapon_classes.h"

namespace {

// A null className or ammo is a value to be matched, not a gap, since Str turns both sides into
// the same text. In rows with shield set, speed and zoomedSpeed stay 0 and are not compared.
struct Expected {
  int id;
  const char* className;
  const char* ammo;
  // The inventory number is compared with InventorySlot() and also decides whether MayBeDropped()
  // is expected to be 1. A slot and position pair occurs in one row at most.
  int maxAmmo, maxClip, slot, position, flags, weight, inventory;
  float speed, zoomedSpeed;  // zoomedSpeed 0: the same at any field of view
  bool shield;               // speed follows the weapon's speed member
  const char* events[2];
  const char* viewModel;
};

// There are 29 rows, for ids 1 and 3 to 30; id 2 has no weapon. Names are compared with case, so
// "45acp" in row 7 and "45ACP" in rows 12 and 16 are different values and must not be made alike.
const Expected kWeapons[] = {
    {1, "weapon_p228", "357SIG", 52, 13, 1, 3, 0, 5, 2, 0, 0, true, {"events/p228.sc"}, "models/v_p228.mdl"},
    {3, "weapon_scout", "762Nato", 90, 10, 0, 9, 0, 30, 1, 260, 220, false, {"events/scout.sc"}, "models/v_scout.mdl"},
    {4, nullptr, "HEGrenade", 1, -1, 3, 1, 24, 2, 4, 0, 0, true, {"events/createexplo.sc"}, "models/v_hegrenade.mdl"},
    {5, nullptr, "buckshot", 32, 7, 0, 12, 0, 20, 1, 240, 0, false, {"events/xm1014.sc"}, "models/v_xm1014.mdl"},
    {6, nullptr, "C4", 1, -1, 4, 3, 24, 3, 5, 250, 0, false, {}, "models/v_c4.mdl"},
    {7, "weapon_mac10", "45acp", 100, 30, 0, 13, 0, 25, 1, 250, 0, false, {"events/mac10.sc"}, "models/v_mac10.mdl"},
    {8, "weapon_aug", "556Nato", 90, 30, 0, 14, 0, 25, 1, 240, 0, false, {"events/aug.sc"}, "models/v_aug.mdl"},
    {9, "weapon_smokegrenade", "SmokeGrenade", 1, -1, 3, 3, 24, 1, 4, 0, 0, true, {"events/createsmoke.sc"}, "models/v_smokegrenade.mdl"},
    {10, "weapon_elite", "9mm", 120, 30, 1, 5, 0, 5, 2, 250, 0, false, {"events/elite_left.sc", "events/elite_right.sc"}, "models/v_elite.mdl"},
    {11, "weapon_fiveseven", "57mm", 100, 20, 1, 6, 0, 5, 2, 0, 0, true, {"events/fiveseven.sc"}, "models/v_fiveseven.mdl"},
    {12, "weapon_ump45", "45ACP", 100, 25, 0, 15, 0, 25, 1, 250, 0, false, {"events/ump45.sc"}, "models/v_ump45.mdl"},
    {13, "weapon_sg550", "556Nato", 90, 30, 0, 16, 0, 20, 1, 210, 150, false, {"events/sg550.sc"}, "models/v_sg550.mdl"},
    {14, "weapon_galil", "556Nato", 90, 35, 0, 17, 0, 25, 1, 240, 0, false, {"events/galil.sc"}, "models/v_galil.mdl"},
    {15, "weapon_famas", "556Nato", 90, 25, 0, 18, 0, 75, 1, 240, 0, false, {"events/famas.sc"}, "models/v_famas.mdl"},
    {16, "weapon_usp", "45ACP", 100, 12, 1, 4, 0, 5, 2, 0, 0, true, {"events/usp.sc"}, "models/v_usp.mdl"},
    {17, "weapon_glock18", "9mm", 120, 20, 1, 2, 0, 5, 2, 0, 0, true, {"events/glock18.sc"}, "models/v_glock18.mdl"},
    {18, "weapon_awp", "338Magnum", 30, 10, 0, 2, 0, 30, 1, 210, 150, false, {"events/awp.sc"}, "models/v_awp.mdl"},
    {19, "weapon_mp5navy", "9mm", 120, 30, 0, 7, 0, 25, 1, 250, 0, false, {"events/mp5n.sc"}, "models/v_mp5.mdl"},
    {20, "weapon_m249", "556NatoBox", 200, 100, 0, 4, 0, 25, 1, 220, 0, false, {"events/m249.sc"}, "models/v_m249.mdl"},
    {21, "weapon_m3", "buckshot", 32, 8, 0, 5, 0, 20, 1, 230, 0, false, {"events/m3.sc"}, "models/v_m3.mdl"},
    {22, "weapon_m4a1", "556Nato", 90, 30, 0, 6, 0, 25, 1, 230, 0, false, {"events/m4a1.sc"}, "models/v_m4a1.mdl"},
    {23, "weapon_tmp", "9mm", 120, 30, 0, 11, 0, 25, 1, 250, 0, false, {"events/tmp.sc"}, "models/v_tmp.mdl"},
    {24, "weapon_g3sg1", "762Nato", 90, 20, 0, 3, 0, 20, 1, 210, 150, false, {"events/g3sg1.sc"}, "models/v_g3sg1.mdl"},
    {25, "weapon_flashbang", "Flashbang", 2, -1, 3, 2, 24, 1, 4, 0, 0, true, {}, "models/v_flashbang.mdl"},
    {26, "weapon_deagle", "50AE", 35, 7, 1, 1, 0, 7, 2, 0, 0, true, {"events/deagle.sc"}, "models/v_deagle.mdl"},
    {27, "weapon_sg552", "556Nato", 90, 30, 0, 10, 0, 25, 1, 235, 200, false, {"events/sg552.sc"}, "models/v_sg552.mdl"},
    {28, "weapon_ak47", "762Nato", 90, 30, 0, 1, 0, 25, 1, 221, 0, false, {"events/ak47.sc"}, "models/v_ak47.mdl"},
    {29, nullptr, nullptr, -1, -1, 2, 1, 0, 0, 3, 0, 0, true, {"events/knife.sc"}, "models/v_knife.mdl"},
    {30, "weapon_p90", "57mm", 100, 50, 0, 8, 0, 26, 1, 245, 0, false, {"events/p90.sc"}, "models/v_p90.mdl"},
};

// Building a std::string from a null pointer is undefined, so null becomes a text of its own. Two
// nulls then compare equal, a null never equals a real name, and names are compared by content
// instead of by address.
std::string Str(const char* s) { return s != nullptr ? s : "(none)"; }

// Searches by the id in Traits(), not by the weapon's id member, because that member is written by
// FillWeaponInfo and by the spawn and may not be set yet. Returns null when no object has the id.
CBasePlayerWeapon* ObjectFor(int id) {
  for (CBasePlayerWeapon* w : g_PredictionWeapons)
    if (w->Traits().id == id) return w;
  return nullptr;
}

// Walks the expected rows, asks each object for its info and compares field by field. The row's id
// is streamed into the failures, as the loop would otherwise hide which weapon failed.
TEST(WeaponInfoTest, EveryWeaponFillsItsInfoAsTheServerTableGives) {
  std::set<int> seen;
  for (const Expected& e : kWeapons) {
    CBasePlayerWeapon* weapon = ObjectFor(e.id);
    ASSERT_NE(weapon, nullptr) << e.id;
    seen.insert(e.id);
    // Starts at zero, so an expected value such as maxAmmo2 at -1 can come only from the call.
    WeaponInfo info{};
    // FillWeaponInfo also writes the weapon's own id. The objects are shared through
    // g_PredictionWeapons, so the old value is put back once the write has been checked.
    const int savedId = weapon->id;
    EXPECT_EQ(weapon->FillWeaponInfo(&info), 1);
    EXPECT_EQ(weapon->id, e.id);
    weapon->id = savedId;
    EXPECT_EQ(info.id, e.id);
    EXPECT_EQ(info.slot, e.slot) << e.id;
    EXPECT_EQ(info.position, e.position) << e.id;
    EXPECT_EQ(Str(info.ammoName), Str(e.ammo)) << e.id;
    EXPECT_EQ(info.maxAmmo, e.maxAmmo) << e.id;
    EXPECT_EQ(info.ammo2Name, nullptr) << e.id;
    EXPECT_EQ(info.maxAmmo2, -1) << e.id;
    EXPECT_EQ(Str(info.name), Str(e.className)) << e.id;
    EXPECT_EQ(info.maxClip, e.maxClip) << e.id;
    EXPECT_EQ(info.flags, e.flags) << e.id;
    EXPECT_EQ(info.weight, e.weight) << e.id;
    EXPECT_EQ(weapon->InventorySlot(), e.inventory) << e.id;
    EXPECT_EQ(Str(weapon->Traits().viewModel), Str(e.viewModel)) << e.id;
    // The same table flag covers two things: a weapon whose speed follows its speed member also
    // has a view model for use with the shield.
    EXPECT_EQ(weapon->Traits().shieldViewModel != nullptr, e.shield) << e.id;
    // Categories 3 (id 29) and 4 (ids 4, 9 and 25) cannot be dropped. Category 5, id 6, can.
    const bool droppable = e.inventory != 3 && e.inventory != 4;
    EXPECT_EQ(weapon->MayBeDropped(), droppable ? 1 : 0) << e.id;
    EXPECT_EQ(weapon->IsWeaponItem(), 1);
    EXPECT_EQ(weapon->AsWeapon(), weapon);
  }
  // The set absorbs repeated ids, so a row copied by mistake leaves it short of the 29 weapons.
  // Adding a predicted weapon without a row here fails at this point too.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kPredictedWeapons));
}

TEST(WeaponInfoTest, IdsWithoutAWeaponFindNothing) {
  // Covers both sides of the id range: below it, the gaps 0, 2 and 31 inside it, the first id past
  // it and one far away. Each must give null.
  for (int id : {-1, 0, 2, 31, 32, 1000}) EXPECT_EQ(Predict_WeaponTraits(id), nullptr) << id;
  for (const Expected& e : kWeapons) {
    ASSERT_NE(Predict_WeaponTraits(e.id), nullptr);
    EXPECT_EQ(Predict_WeaponTraits(e.id)->id, e.id);
  }
  // Slots without a weapon stay zero until the driver fills the others.
  for (int id : {0, 2, 31}) {
    // The whole record is compared as bytes, so a single field filled for an id without a weapon
    // is enough to fail.
    const WeaponInfo zero{};
    EXPECT_EQ(std::memcmp(&g_WeaponInfoTable[id], &zero, sizeof(zero)), 0) << id;
    EXPECT_EQ(g_WeaponsById[id], nullptr);
  }
}

// Reads MaxSpeed() twice per weapon, at fields of view 90 and 40. Id 3 must give 260 and then 220,
// id 7 must give 250 both times, and a shield weapon must give its speed member both times.
TEST(WeaponInfoTest, MaxSpeedIsFixedByZoomOrTheShieldSpeed) {
  CBasePlayer owner;
  for (const Expected& e : kWeapons) {
    CBasePlayerWeapon* weapon = ObjectFor(e.id);
    // The owner is a local of this test while the weapon objects outlive it. Without putting the
    // pointer back they would point at a dead object.
    CBasePlayer* const savedOwner = weapon->owner;
    const int savedSpeed = weapon->speed;
    weapon->owner = &owner;
    owner.fov = 90;
    // 180 is none of the fixed speeds in the table, so a weapon that wrongly reads its speed
    // member cannot pass by chance.
    weapon->speed = 180;
    const float unzoomed = weapon->MaxSpeed();
    owner.fov = 40;
    const float zoomed = weapon->MaxSpeed();
    weapon->owner = savedOwner;
    weapon->speed = savedSpeed;
    if (e.shield) {
      EXPECT_EQ(unzoomed, 180.0f) << e.id;
      EXPECT_EQ(zoomed, 180.0f) << e.id;
    } else {
      EXPECT_EQ(unzoomed, e.speed) << e.id;
      EXPECT_EQ(zoomed, e.zoomedSpeed != 0 ? e.zoomedSpeed : e.speed) << e.id;
    }
  }
  // The plain base item supplies the fallbacks: speed 260, inventory slot 0, and 0 from
  // FillWeaponInfo where the weapons return 1.
  CBasePlayerItem item;
  EXPECT_EQ(item.MaxSpeed(), 260.0f);
  EXPECT_EQ(item.InventorySlot(), 0);
  WeaponInfo info{};
  EXPECT_EQ(item.FillWeaponInfo(&info), 0);
}

TEST(WeaponInfoTest, ReserveCountersAndSecondaryActionsFollowTheWeapon) {
  struct Case {
    int id, counter;
  };
  // The counter does not follow from the ammunition name: ids 10, 17 and 19 use 1 for "9mm", but
  // id 23 with the same ammunition has -1. Ids 4, 6, 9, 25 and 29 have no case here.
  const Case kCounters[] = {{10, 1}, {17, 1}, {19, 1}, {8, 2},  {15, 2}, {14, 2}, {22, 2},
                            {13, 2}, {27, 2}, {28, 4}, {24, 4}, {7, 5},  {12, 5}, {16, 5},
                            {26, 6}, {18, 7}, {11, 8}, {30, 8}, {1, 9},  {3, -1}, {23, -1},
                            {20, -1}, {5, -1}, {21, -1}};
  for (const Case& c : kCounters) EXPECT_EQ(Predict_WeaponTraits(c.id)->reserveCounter, c.counter) << c.id;
  // Each id left out of this set must report a secondary action, which includes the grenades 4, 9
  // and 25. A new weapon therefore has to be placed on one side or the other.
  const std::set<int> kNoSecondary = {1, 5, 6, 7, 10, 11, 12, 14, 19, 20, 21, 23, 26, 28, 30};
  for (const Expected& e : kWeapons)
    EXPECT_EQ(Predict_WeaponTraits(e.id)->hasSecondary, kNoSecondary.count(e.id) == 0) << e.id;
}

class WeaponSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine table is copied in first, so that it is in place when the bind call runs.
    std::memcpy(&g_Engine, host.Engine().Data(), sizeof(g_Engine));
    Predict_BindEngineFuncs();
  }
  void TearDown() override {
    g_PredictionEngineFuncs = {};
    std::memset(&g_Engine, 0, sizeof(g_Engine));
    EXPECT_EQ(host.TrapCount(), 0);
  }
  EngineHost host;
};

TEST_F(WeaponSpawnTest, SpawnSetsClassNamePrecachesEventsAndSetsTheId) {
  CAK47 ak47;
  CELITE elite;
  CC4 c4;
  EntityVarsRecord vars[3]{};
  CBasePlayerWeapon* weapons[3] = {&ak47, &elite, &c4};
  for (int i = 0; i < 3; ++i) {
    // The record must be attached before InitInstance, which stores the class name in it.
    weapons[i]->entityVars = &vars[i];
    weapons[i]->InitInstance();
  }
  EXPECT_STREQ(vars[0].className, "weapon_ak47");
  EXPECT_EQ(ak47.id, kWeaponAK47);
  EXPECT_EQ(ak47.eventIndices[0], host.EventIndex("events/ak47.sc"));
  EXPECT_EQ(elite.eventIndices[0], host.EventIndex("events/elite_left.sc"));
  EXPECT_EQ(elite.eventIndices[1], host.EventIndex("events/elite_right.sc"));
  EXPECT_NE(elite.eventIndices[0], elite.eventIndices[1]);
  EXPECT_EQ(vars[2].className, nullptr);
  EXPECT_EQ(c4.id, kWeaponC4);
  EXPECT_EQ(c4.eventIndices[0], 0);
  const std::vector<HostCall> precached = host.Calls("PrecacheEvent");
  // One event for the AK-47, two for the ELITE and none for the C4. The count is asserted because
  // the next lines index into the log, whose order is the spawn order of the array.
  ASSERT_EQ(precached.size(), 3u);
  EXPECT_EQ(precached[0].args, (std::vector<HostArg>{HostInt(1), HostText("events/ak47.sc")}));
  EXPECT_EQ(precached[2].args,
            (std::vector<HostArg>{HostInt(1), HostText("events/elite_right.sc")}));
}

}  // namespace
