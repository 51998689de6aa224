// Weapon events end to end: the built module's hooks, registered at
// Initialize and played through the engine stand-in over its movement world.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine_host.h"
#include "host_effects.h"
#include "host_world.h"

namespace {

namespace hs = host_slot;

// The registration test compares this list with the recorded hooks by ==, so the order of the
// names matters as well as the set. A hook added to or moved in the module needs the same change
// here.
const std::vector<std::string> kCommonEvents = {
    "events/ak47.sc",       "events/aug.sc",        "events/awp.sc",
    "events/createexplo.sc", "events/createsmoke.sc", "events/deagle.sc",
    "events/decal_reset.sc", "events/elite_left.sc", "events/elite_right.sc",
    "events/famas.sc",      "events/fiveseven.sc",  "events/g3sg1.sc",
    "events/galil.sc",      "events/glock18.sc",    "events/knife.sc",
    "events/m249.sc",       "events/m3.sc",         "events/m4a1.sc",
    "events/mac10.sc",      "events/mp5n.sc",       "events/p228.sc",
    "events/p90.sc",        "events/scout.sc",      "events/sg550.sc",
    "events/sg552.sc",      "events/tmp.sc",        "events/ump45.sc",
    "events/usp.sc",        "events/vehicle.sc",    "events/xm1014.sc"};
// These are expected after the common names, in this order, when the game directory matches
// "tzoner". The random test also appends them, to play both groups.
const std::vector<std::string> kSiblingEvents = {
    "events/m60.sc",        "events/camera.sc",         "events/fiberopticcamera.sc",
    "events/shieldgun.sc",  "events/blowtorchholster.sc", "events/blowtorchidle.sc",
    "events/blowtorch.sc",  "events/laws.sc",           "events/briefcase.sc",
    "events/medkit.sc",     "events/syringe.sc",        "events/radio.sc",
    "events/zipline.sc",    "events/create_glass.sc",   "events/explosion.sc"};

class WeaponEventsTest : public ::testing::Test {
 protected:
  // The directory is set before the module loads because registration depends on it. The closing
  // ClearCalls drops what start-up recorded, including hook registrations, so a test counts only
  // its own calls. A failed ASSERT here leaves this helper, not the calling test.
  void Start(const std::string& gameDirectory = "tzone") {
    host.gameDirectory = gameDirectory;
    ASSERT_TRUE(host.Load());
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    host.SetCvar("r_decals", "1");
    host.ClearCalls();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }
  // Reads the hook names in call order from the first argument of each recorded call. It sees only
  // calls made since the last ClearCalls, so it has to run before the log is cleared again.
  std::vector<std::string> Hooked() const {
    std::vector<std::string> names;
    for (const HostCall& c : host.Calls("HookEvent")) names.push_back(std::get<std::string>(c.args[0]));
    return names;
  }

  EngineHost host;
  HostWorld world;
};

// One loaded module is initialized again for each directory, so a repeated registration must give
// the full list, neither doubled nor shortened. "TZoneR" shows that letter case is ignored: it
// expects 30 + 15 = 45 names, while "valve" expects the 30 common ones.
TEST_F(WeaponEventsTest, RegistrationFollowsTheGameDirectory) {
  struct Case {
    const char* directory;
    bool sibling;
  };
  ASSERT_TRUE(host.Load());
  for (const Case& c : {Case{"tzone", false}, Case{"TZoneR", true}, Case{"tzoner", true},
                        Case{"valve", false}, Case{"", false}}) {
    SCOPED_TRACE(c.directory);
    host.gameDirectory = c.directory;
    host.ClearCalls();
    host.CallF();
    ASSERT_EQ(host.Initialize(7), 1);
    std::vector<std::string> expected = kCommonEvents;
    if (c.sibling) expected.insert(expected.end(), kSiblingEvents.begin(), kSiblingEvents.end());
    EXPECT_EQ(Hooked(), expected);
  }
}

TEST_F(WeaponEventsTest, LocalAk47ThroughTheHook) {
  Start();
  // The wall is 10 units thick and crosses the line of fire: with zero angles the shot runs along
  // +x from the origin at height 10 and meets the wall at x = 200. It is thin enough for the
  // bullet to leave on the far side, hence two decals and two impacts below.
  world.AddBox({200, -512, -512}, {210, 512, 512}, kHostSolid, "wall");
  EventArgs args{};
  args.entityIndex = 1;
  args.origin[2] = 10.0f;
  ASSERT_TRUE(Host_PlayEvent(host, "events/ak47.sc", args));
  EXPECT_EQ(host.Calls("EventWeaponAnimation").size(), 1u);
  EXPECT_EQ(host.ViewModel().curState.effects & 2, 2);
  // This has to be an ASSERT because the next line indexes the first call. Argument 10 of that
  // call is the model index, which the corpse test reads as well.
  ASSERT_EQ(host.Calls("SpawnTempModel").size(), 1u);
  EXPECT_EQ(host.Calls("SpawnTempModel")[0].args[10], HostInt(host.ModelIndex("models/rshell.mdl")));
  EXPECT_EQ(host.Calls("ShootDecal").size(), 2u);  // the entry and the exit hole
  EXPECT_EQ(host.Calls("BulletImpactParticles").size(), 2u);
}

TEST_F(WeaponEventsTest, ClCorpseSpawnsACorpse) {
  Start();
  std::vector<std::uint8_t> m;
  for (char ch : std::string("sas")) m.push_back(static_cast<std::uint8_t>(ch));
  m.push_back(0);
  // These 22 bytes stay zero, so the checks below depend only on the name in front and the four
  // bytes that follow. The whole message is 4 + 22 + 4 = 30 bytes.
  for (int i = 0; i < 12 + 6 + 4; ++i) m.push_back(0);
  for (int b : {5, 2, 2, 1}) m.push_back(static_cast<std::uint8_t>(b));
  EXPECT_EQ(host.SendMessage("ClCorpse", m), 0);
  const std::vector<HostCall> spawn = host.Calls("SpawnTempModel");
  ASSERT_EQ(spawn.size(), 1u);
  // The name from the message is used twice in the path, as folder and as file: "sas" becomes
  // models/player/sas/sas.mdl.
  EXPECT_EQ(spawn[0].args[10], HostInt(host.ModelIndex("models/player/sas/sas.mdl")));
  ASSERT_EQ(Host_Effects().spawned.size(), 1u);
  EXPECT_EQ(Host_Effects().spawned[0]->entity.curState.sequence, 5);
  EXPECT_EQ(Host_Effects().spawned[0]->entity.curState.body, 2);
}

// Server-made records of any content: every hook must cope, sanitizers watching.
TEST_F(WeaponEventsTest, RandomArgumentsNeverCrash) {
  // The "tzoner" directory is needed because the loop also plays the sibling events, which are not
  // hooked under the default directory.
  Start("tzoner");
  world.AddBox({-512, -512, -64}, {512, 512, 0}, kHostSolid, "floor");
  world.AddBox({100, -512, 0}, {110, 512, 512}, kHostSolid, "+");
  world.AddBox({-300, -512, 0}, {-290, 512, 512}, kHostSolid, "sky");
  // A fixed seed repeats the same argument sequence on each run with the same standard library, so
  // a failure can be reproduced.
  std::mt19937 rng(19);
  std::uniform_int_distribution<int> anyInt(INT32_MIN, INT32_MAX);
  std::uniform_real_distribution<float> coordinate(-600.0f, 600.0f);
  const float specials[] = {0.0f, -0.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1e-30f};
  std::vector<std::string> names = kCommonEvents;
  names.insert(names.end(), kSiblingEvents.begin(), kSiblingEvents.end());
  for (int round = 0; round < 40; ++round) {
    for (const std::string& name : names) {
      EventArgs a{};
      a.flags = anyInt(rng);
      // The mask gives 0 to 3 for negative numbers too. The entity index is then any integer, one
      // of the eight edge values, 0, or a number from 0 to 63.
      const int pick = anyInt(rng) & 3;
      const int edges[] = {INT_MIN, INT_MAX, -1, 0, 1, 2, 32, 33};
      a.entityIndex = pick == 0   ? anyInt(rng)
                      : pick == 1 ? edges[anyInt(rng) & 7]
                      : pick == 2 ? 0
                                  : (anyInt(rng) & 63);
      float* floats[] = {&a.origin[0], &a.origin[1], &a.origin[2], &a.angles[0], &a.angles[1],
                         &a.angles[2], &a.velocity[0], &a.velocity[1], &a.velocity[2],
                         &a.floatParam1, &a.floatParam2};
      // About one float in eight takes a special value. The cast to unsigned comes before the
      // remainder because a negative int would give a negative array index, for example -3 % 7 =
      // -3.
      for (float* f : floats)
        *f = (anyInt(rng) & 7) == 0 ? specials[static_cast<unsigned>(anyInt(rng)) % 7] : coordinate(rng);
      a.ducking = anyInt(rng) & 1 ? 1 : anyInt(rng);
      // Half the values span the whole int range; the others stay within -999 to 999, where
      // small-number branches are more likely to be reached.
      a.intParam1 = anyInt(rng) & 1 ? anyInt(rng) : anyInt(rng) % 1000;
      a.intParam2 = anyInt(rng) & 1 ? anyInt(rng) : anyInt(rng) % 1000;
      a.boolParam1 = anyInt(rng) & 1;
      a.boolParam2 = anyInt(rng) & 3;
      // One arbitrary integer and one float between -600 and 600 are queued for each event, with
      // no regard to the range the event may ask for.
      host.QueueRandomLong(anyInt(rng));
      host.QueueRandomFloat(coordinate(rng));
      ASSERT_TRUE(Host_PlayEvent(host, name, a)) << name;
    }
    // The log is emptied once per round, after 45 events, so it does not grow over all 1800.
    host.ClearCalls();
  }
}

}  // namespace
