// Each weapon's event on its first prediction: one attack press by a player
// standing on the ground, the weapon freshly spawned with 5 rounds in its clip.
#include <cmath>

#include "seed_random.h"
#include "weapon_test_fixture.h"

namespace {

// Negative so that it cannot be mistaken for a real spread: 0.0f is a genuine entry, used by the
// UMP45, Galil and MP5N, and still goes through Predict_FireSpread.
constexpr float kNoSpread = -1.0f;  // the event carries no spread: both floats 0

struct EventCase {
  WeaponId id;
  const char* eventFile;  // null: the attack plays no event
  float spread;           // the spread the shot draws from the command's seed
  // Multiplies both components of the drawn spread before they are compared; 1000 for the Scout, 1
  // for the other weapons that draw one.
  float floatScale;
  // The event's last four integers. Many rows carry the punch angle set by the test, scaled by
  // 100: -1.25 gives -125 and 0.5 gives 50. Galil and Famas scale by 10000000, giving -12500000
  // and 5000000; some rows repeat the first angle in i2.
  int i1, i2, b1, b2;
};

// Marks where a double result is rounded to float. The event arguments are compared for equality,
// so the literal suffixes and the nesting count: F(F(0.05) + 0.025) rounds twice and may differ in
// the last bit from rounding the sum once.
float F(double value) { return static_cast<float>(value); }

const EventCase kEventCases[] = {
    {kWeaponP228, "events/p228.sc", F(0.15 * (1.0f - 0.9f)), 1, -125, 50, 0, 0},
    {kWeaponScout, "events/scout.sc", F(F(0.007) + 0.025), 1000, -125, -125, 0, 0},
    {kWeaponHEGrenade, nullptr, 0, 0, 0, 0, 0, 0},
    {kWeaponXM1014, "events/xm1014.sc", kNoSpread, 1, 7, 0, 0, 0},
    {kWeaponC4, nullptr, 0, 0, 0, 0, 0, 0},
    {kWeaponMAC10, "events/mac10.sc", F(0.03 * 0.15f), 1, -125, 50, 0, 0},
    {kWeaponAUG, "events/aug.sc", F(0.02 * 0.2f), 1, -125, 50, 0, 0},
    {kWeaponSmokeGrenade, nullptr, 0, 0, 0, 0, 0, 0},
    // A fresh ELITE fires the right gun first; its second int is the rounds left.
    {kWeaponElite, "events/elite_right.sc", F(0.1 * (1.0f - 0.88f)), 1, -125, 4, 0, 0},
    {kWeaponFiveSeven, "events/fiveseven.sc", F(0.15 * (1.0f - 0.92f)), 1, -125, 50, 0, 0},
    {kWeaponUMP45, "events/ump45.sc", 0.0f, 1, -125, 50, 0, 0},
    {kWeaponSG550, "events/sg550.sc", F(F(0.05) + 0.025), 1, -125, -125, 5, 0},
    {kWeaponGalil, "events/galil.sc", 0.0f, 1, -12500000, 5000000, 0, 0},
    {kWeaponFamas, "events/famas.sc", F(0.01), 1, -12500000, 5000000, 0, 0},
    {kWeaponUSP, "events/usp.sc", F(0.1 * (1.0f - 0.92f)), 1, -125, 0, 0, 0},
    {kWeaponGlock18, "events/glock18.sc", F(0.1 * (1.0f - 0.9f)), 1, -125, 50, 0, 0},
    {kWeaponAWP, "events/awp.sc", F(F(0.001) + 0.08), 1, -125, -125, 0, 0},
    {kWeaponMP5N, "events/mp5n.sc", 0.0f, 1, -125, 50, 0, 0},
    {kWeaponM249, "events/m249.sc", F(0.03 * 0.2f), 1, -125, 50, 0, 0},
    {kWeaponM3, "events/m3.sc", kNoSpread, 1, 0, 0, 0, 0},
    {kWeaponM4A1, "events/m4a1.sc", F(0.02 * 0.2f), 1, -125, 50, 0, 0},
    {kWeaponTMP, "events/tmp.sc", F(0.03 * 0.2f), 1, -125, 50, 5, 0},
    // The first G3SG1 shot has accuracy 0.98: 2 % of the spread.
    {kWeaponG3SG1, "events/g3sg1.sc", F(F(F(0.055) + 0.025) * (1.0 - 0.98f)), 1, -125, -125, 0, 0},
    {kWeaponFlashbang, nullptr, 0, 0, 0, 0, 0, 0},
    {kWeaponDeagle, "events/deagle.sc", F(0.13 * (1.0f - 0.9f)), 1, -125, 50, 0, 0},
    {kWeaponSG552, "events/sg552.sc", F(0.02 * 0.2f), 1, -125, 50, 5, 0},
    {kWeaponAK47, "events/ak47.sc", F(0.0275 * 0.2f), 1, -125, 50, 0, 0},
    {kWeaponKnife, nullptr, 0, 0, 0, 0, 0, 0},
    {kWeaponP90, "events/p90.sc", F(0.045 * 0.2f), 1, -125, 50, 5, 0},
};

using WeaponEventsTest = WeaponFamilyTest;

// An unknown id records a failure without stopping the test; the first weapon is returned only so
// that the reference stays valid.
CBasePlayerWeapon& WeaponOf(WeaponId id) {
  for (CBasePlayerWeapon* weapon : g_PredictionWeapons)
    if (weapon->Traits().id == id) return *weapon;
  ADD_FAILURE() << "no weapon " << id;
  return *g_PredictionWeapons[0];
}

TEST_F(WeaponEventsTest, EachWeaponsEventOnItsFirstPrediction) {
  // Stops the test when a weapon is added without a row, or a row without a weapon. Row order does
  // not matter, since WeaponOf searches by id.
  ASSERT_EQ(std::size(kEventCases), std::size(g_PredictionWeapons));
  for (const EventCase& c : kEventCases) {
    CBasePlayerWeapon& weapon = WeaponOf(c.id);
    Hold(weapon);
    // Weapons without a clip keep -1. The rest get 5 rounds, so that the 4 left at the end prove
    // exactly one was used.
    weapon.clip = weapon.Traits().maxClip == -1 ? -1 : 5;
    weapon.nextPrimaryAttack = weapon.nextSecondaryAttack = 0.0f;
    weapon.shotsFired = 0;
    // Grenades refuse to pull the pin with an empty reserve, and their missing event would then
    // prove nothing.
    weapon.PrimaryReserve() = 1;
    // The two angles differ in size and sign, so a swapped or repeated component shows up in the
    // event's integers.
    playerVars.punchAngle = {-1.25f, 0.5f, 0.0f};
    Frame(weapon, kAttack);
    const std::vector<HostCall> events = Events();
    if (c.eventFile == nullptr) {
      EXPECT_TRUE(events.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << c.id;
    Vec3 shot{0.0f, 0.0f, 0.0f};
    // The seed 1234 has to match the one in the command that the fixture runs, or the expected x
    // and y will not agree with the shot.
    if (c.spread != kNoSpread) shot = Predict_FireSpread(c.spread, true, 1234);
    // The third argument is the host's index for the event file, and the last six come from the
    // table row; the others are the same for every weapon.
    const std::vector<HostArg> expected{
        HostInt(1), HostInt(0), HostInt(host.EventIndex(c.eventFile)), HostFloat(0),
        HostFloat(1), HostFloat(2), HostFloat(3), HostFloat(0), HostFloat(30), HostFloat(0),
        HostFloat(shot.x * c.floatScale), HostFloat(shot.y * c.floatScale), HostInt(c.i1),
        HostInt(c.i2), HostInt(c.b1), HostInt(c.b2)};
    EXPECT_EQ(events[0].args, expected) << c.id;
    // Without this check, a file name that the host reports as 0 could match an event sent with
    // index 0.
    EXPECT_NE(host.EventIndex(c.eventFile), 0) << c.id;
    EXPECT_EQ(weapon.clip, 4) << c.id;
  }
}

// The shot itself must still be predicted: the clip drops from 5 to 4 although the event is held
// back.
TEST_F(WeaponEventsTest, ARePredictionPlaysNoEvent) {
  for (const EventCase& c : kEventCases) {
    if (c.eventFile == nullptr) continue;
    CBasePlayerWeapon& weapon = WeaponOf(c.id);
    Hold(weapon);
    g_FirstPrediction = 0;
    weapon.clip = 5;
    weapon.shotsFired = 0;  // the pistols fire once per trigger pull
    weapon.nextPrimaryAttack = 0.0f;
    weapon.PrimaryReserve() = 1;
    Frame(weapon, kAttack);
    EXPECT_TRUE(Events().empty()) << c.id;
    EXPECT_EQ(weapon.clip, 4) << c.id;
  }
}

TEST_F(WeaponEventsTest, EveryWeaponClassIsPredictedLocally) {
  // Walks the weapon list itself, so a class added there is checked without needing a table row.
  for (CBasePlayerWeapon* weapon : g_PredictionWeapons) {
    EXPECT_EQ(weapon->PredictedLocally(), 1) << weapon->Traits().id;
    EXPECT_EQ(weapon->PlayDryFireSound(), 0);
  }
}

}  // namespace
