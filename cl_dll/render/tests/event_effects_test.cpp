// The shared event effects in process: bullet traces and penetration in the
// movement world, impact sounds by material, decals, sparks and wall smoke,
// gun origin, shell ejection and corpses.
#include <climits>
#include <cmath>

#include "event_fixture.h"

namespace {

using EffectsTest = EventFixture;

const float kNoSpread[2] = {0.0f, 0.0f};
// Right is -y here, as a viewer facing +x has it, so an offset along right shows up with its sign
// turned in every y value the tests expect.
const Vec3 kForward{1, 0, 0}, kRight{0, -1, 0}, kUp{0, 0, 1};

// Fires a single bullet for shooter 1 from (0, 0, 17) straight along +x. With no spread and a
// start at x = 0, the x of a wall face is also the distance the bullet has flown, which is what
// lets the expected numbers be read off the walls.
void TraceOne(int bulletType, int penetration, float distance = 8192.0f) {
  EV_TraceBullets(1, kForward, kRight, kUp, 1, Vec3{0, 0, 17}, kForward, kNoSpread, distance,
                  bulletType, penetration);
}

// Keeps the order of the calls, so index 0 is the first surface marked. An exit hole counts as an
// entry of its own.
std::vector<double> ImpactXs(const EngineHost& host) {
  std::vector<double> xs;
  for (const HostCall& c : host.Calls("BulletImpactParticles")) xs.push_back(std::get<double>(c.args[0]));
  return xs;
}

// Types that give 0 and 0 are the ones without penetration, whether they lie inside the table (4),
// past its end (16) or below it (0, -3).
TEST_F(EffectsTest, PenetrationTable) {
  struct Case {
    int type, power;
    float distance;
  };
  const Case kCases[] = {{1, 21, 800},   {4, 0, 0},      {9, 15, 500},   {10, 45, 8000},
                         {11, 39, 5000}, {12, 35, 4000}, {13, 30, 1000}, {14, 30, 2000},
                         {15, 25, 800},  {16, 0, 0},     {0, 0, 0},      {-3, 0, 0}};
  for (const Case& c : kCases) {
    // Both results start at -1, a value no row expects, so a type that left its outputs unwritten
    // would fail instead of passing on a leftover 0.
    int power = -1;
    float distance = -1;
    EV_BulletPenetration(c.type, power, distance);
    EXPECT_EQ(power, c.power) << c.type;
    EXPECT_EQ(distance, c.distance) << c.type;
  }
}

// Type 11 has power 39 and the walls are 10 thick, so the point 39 units past the first hit, about
// 138.97, lies in the open behind wall 1. The trace back from there finds the exit face.
// Penetration 2 allows two entries, which is why wall 3 stays unmarked although the last trace,
// ending near 4185, would reach it.
TEST_F(EffectsTest, ThinWallIsPenetratedAndTheExitHoleMarked) {
  Wall(100, 110);
  Wall(300, 310);
  Wall(500, 510);
  TraceOne(11, 2);
  // Entry of wall 1, its exit hole, entry of wall 2; the bullet ends there.
  const std::vector<double> xs = ImpactXs(host);
  ASSERT_EQ(xs.size(), 3u);
  // A trace stops 1/32 of a unit in front of the face it hits. The forward hit is therefore at
  // 99.97 and the backward one, coming from the far side, at 110.03.
  EXPECT_NEAR(xs[0], 100.0 - 1.0 / 32, 1e-3);
  EXPECT_NEAR(xs[1], 110.0 + 1.0 / 32, 1e-3);
  EXPECT_NEAR(xs[2], 300.0 - 1.0 / 32, 1e-3);
  EXPECT_EQ(ImpactSounds().size(), 2u);  // the exit hole makes no sound

  const std::vector<HostCall> traces = host.Calls("PlayerTrace");
  // The three are forward to wall 1, back to find its exit, and forward to wall 2. Arguments 0 to
  // 2 hold the start of a trace and 3 to 5 its end.
  ASSERT_EQ(traces.size(), 3u);
  // 39 units past the hit, half the remaining distance on, then back to the gun.
  const double travelled = (100.0 - 1.0 / 32);
  EXPECT_NEAR(D(traces[1].args[0]), travelled + 39, 1e-3);
  EXPECT_NEAR(D(traces[1].args[3]), 0.0, 1e-6);
  EXPECT_NEAR(D(traces[1].args[5]), 17.0, 1e-6);
  EXPECT_NEAR(D(traces[2].args[0]), travelled + 39, 1e-3);
  EXPECT_NEAR(D(traces[2].args[3]), travelled + 39 + (8192 - travelled) * 0.5, 0.05);
  // One setup and one pop serve the whole call, however many traces it makes. A pop per wall would
  // upset the balance of the saved states.
  EXPECT_EQ(host.Calls("SetupPlayerPrediction").size(), 1u);
  EXPECT_EQ(host.Calls("PopMoveStates").size(), 1u);
  ASSERT_EQ(host.Calls("SetSolidPlayers").size(), 1u);
  // Shooter 1 is passed on as 0, since this call counts players from zero while entity numbers
  // count them from one.
  EXPECT_EQ(host.Calls("SetSolidPlayers")[0].args[0], HostInt(0));
  for (const HostCall& c : host.Calls("SetTraceHull")) EXPECT_EQ(c.args[0], HostInt(2));
}

TEST_F(EffectsTest, BulletStopsWhereItCannotGoOn) {
  struct Case {
    const char* what;
    float wallFrom, wallTo;
    int type, penetration;
    float distance;
    std::size_t impacts;
  };
  // In the first row the hit at 99.97 plus the power of 39 gives 138.97, still inside a wall that
  // ends at 150. In the second, a power of 21 would clear the 5 units, but type 1 penetrates only
  // up to 800 and the hit is near 1000. The third has a power of 0, so its entry is also its end.
  const Case kCases[] = {
      {"wall thicker than the power", 100, 150, 11, 2, 8192, 1},
      {"first hit beyond the penetration distance", 1000, 1005, 1, 2, 4096, 1},
      {"type outside the table", 100, 105, 16, 2, 36 + 100, 1},
      {"penetration 0 traces nothing", 100, 105, 11, 0, 8192, 0},
      {"nothing in reach", 100, 105, 11, 2, 50, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    world.Reset();
    Wall(c.wallFrom, c.wallTo);
    host.ClearCalls();
    TraceOne(c.type, c.penetration, c.distance);
    EXPECT_EQ(ImpactXs(host).size(), c.impacts);
    EXPECT_EQ(ImpactSounds().size(), c.impacts);
    // The pop is expected even for the row with penetration 0, which makes no trace: an early way
    // out must still restore the move states.
    EXPECT_EQ(host.Calls("PopMoveStates").size(), 1u);
  }
}

TEST_F(EffectsTest, ShooterThatIsNoPlayerLeavesEveryPlayerSolid) {
  // A shooter number is turned into a player index by subtracting one, which overflows for
  // INT_MIN. The range has to be checked before the sum, and -1 then stands for excluding nobody.
  for (int shooter : {0, 17, INT_MIN, INT_MAX}) {
    host.ClearCalls();
    EV_TraceBullets(shooter, kForward, kRight, kUp, 1, Vec3{0, 0, 17}, kForward, kNoSpread, 100,
                    11, 1);
    ASSERT_EQ(host.Calls("SetSolidPlayers").size(), 1u);
    EXPECT_EQ(host.Calls("SetSolidPlayers")[0].args[0], HostInt(-1)) << shooter;
  }
}

TEST_F(EffectsTest, ShotFromInsideSolidMakesNoImpact) {
  // This box surrounds the muzzle at (0, 0, 17). The wall behind it is there to show that the
  // bullet is given up at once and does not carry on to the next surface.
  world.AddBox({-10, -10, 0}, {10, 10, 40});
  Wall(100, 110);
  TraceOne(11, 2);
  EXPECT_TRUE(host.Calls("PlayerTrace").empty());
  EXPECT_TRUE(ImpactSounds().empty());
}

TEST_F(EffectsTest, ImpactSoundFollowsTheMaterial) {
  struct Case {
    std::string texture;
    char letter;
    std::vector<std::string> samples;  // by the index draw
    float volume, attenuation;
  };
  // A leading "{", "+0" or "-1" is skipped before the name is looked up, so "+0metalwall" sounds
  // like "metalwall". A bare "+" or "-" has nothing after the prefix and falls back to 'C', like
  // an unknown name. An empty name returns letter 0 but still plays the step sounds.
  const Case kCases[] = {
      {"concwall", 'C', {"player/pl_step1.wav", "player/pl_step2.wav"}, 0.9f, 0.8f},
      {"xwall", 'X', {"player/pl_step1.wav", "player/pl_step2.wav"}, 0.9f, 0.8f},
      {"unknown", 'C', {"player/pl_step1.wav", "player/pl_step2.wav"}, 0.9f, 0.8f},
      {"dirtwall", 'D', {"player/pl_dirt1.wav", "player/pl_dirt3.wav"}, 0.9f, 0.8f},
      {"gratewall", 'G', {"player/pl_grate1.wav", "player/pl_grate4.wav"}, 0.9f, 0.8f},
      {"metalwall", 'M', {"player/pl_metal1.wav", "player/pl_metal2.wav"}, 0.9f, 0.8f},
      {"snowwall", 'N', {"player/pl_snow1.wav", "player/pl_snow6.wav"}, 0.7f, 0.8f},
      {"glasswall", 'P', {"debris/glass1.wav", "debris/glass3.wav"}, 0.8f, 0.8f},
      {"glass2wall", 'Y', {"debris/glass1.wav", "debris/glass3.wav"}, 0.8f, 0.8f},
      {"sloshwall", 'S', {"player/pl_slosh1.wav", "player/pl_slosh4.wav"}, 0.9f, 0.8f},
      {"tilewall", 'T', {"player/pl_tile1.wav", "player/pl_tile4.wav"}, 0.8f, 0.8f},
      {"ventwall", 'V', {"player/pl_duct1.wav", "player/pl_duct1.wav"}, 0.5f, 0.8f},
      {"woodwall", 'W', {"debris/wood1.wav", "debris/wood3.wav"}, 0.9f, 0.8f},
      {"{woodwall", 'W', {"debris/wood1.wav", "debris/wood3.wav"}, 0.9f, 0.8f},
      {"+0metalwall", 'M', {"player/pl_metal1.wav", "player/pl_metal2.wav"}, 0.9f, 0.8f},
      {"-1metalwall", 'M', {"player/pl_metal1.wav", "player/pl_metal2.wav"}, 0.9f, 0.8f},
      {"+", 'C', {"player/pl_step1.wav", "player/pl_step2.wav"}, 0.9f, 0.8f},
      {"-", 'C', {"player/pl_step1.wav", "player/pl_step2.wav"}, 0.9f, 0.8f},
      {"", 0, {"player/pl_step1.wav", "player/pl_step2.wav"}, 0.9f, 0.8f},
  };
  // The number of samples each row draws from, in the order of kCases, so a row added there needs
  // an entry here. It can't be taken from the sample pair, which names just the first and last:
  // snow draws among 6, and vent draws among 2 that both end in the same file here.
  const std::vector<int> counts = {2, 2, 2, 3, 2, 2, 6, 3, 3, 4, 4, 2, 3, 3, 2, 2, 2, 2, 2};
  for (std::size_t k = 0; k < std::size(kCases); ++k) {
    const Case& c = kCases[k];
    // Runs each material with the lowest and the highest draw, which covers both ends of its
    // sample list.
    for (int last = 0; last < 2; ++last) {
      SCOPED_TRACE(c.texture + (last ? " last sample" : " first sample"));
      world.Reset();
      Wall(100, 110, c.texture);
      host.ClearCalls();
      // Queued draws are used up in order, so the pitch has to be queued before the sample index.
      // Swapped, a 7 would be taken as the index.
      host.QueueRandomLong(7);                  // pitch 96 + 7
      host.QueueRandomLong(last ? counts[k] - 1 : 0);
      TraceResult tr{};
      const float start[3] = {0, 0, 17}, end[3] = {200, 0, 17};
      tr = world.TraceHull(start, end, 2);
      // Starts as true so that the check below proves the call clears it for an ordinary surface.
      bool sky = true;
      EXPECT_EQ(EV_ImpactTextureSound(1, tr, Vec3{0, 0, 17}, Vec3{200, 0, 17}, 11, sky), c.letter);
      EXPECT_FALSE(sky);
      const std::vector<HostCall> sounds = ImpactSounds();
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0].args[0], HostInt(0));
      EXPECT_EQ(S(sounds[0].args[5]), c.samples[static_cast<std::size_t>(last)]);
      EXPECT_EQ(sounds[0].args[6], HostFloat(c.volume));
      EXPECT_EQ(sounds[0].args[7], HostFloat(c.attenuation));
      EXPECT_EQ(sounds[0].args[9], HostInt(103));
      const std::vector<HostCall> draws = host.Calls("RandomLong");
      ASSERT_EQ(draws.size(), 2u);
      // Checks the upper bound that was asked for, not just the result. A wrong sample count would
      // otherwise go unnoticed, because the queued value decides the sample whatever the bound is.
      EXPECT_EQ(draws[1].args[1], HostInt(counts[k] - 1));
    }
  }
}

TEST_F(EffectsTest, HitOnAPlayerSoundsAsFlesh) {
  const int player = world.AddEntity(3, true);
  world.AddBox({100, -16, -36}, {132, 16, 36}, kHostSolid, "", player);
  TraceOne(11, 2);
  const std::vector<HostCall> sounds = ImpactSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(S(sounds[0].args[5]), "weapons/bullet_hit1.wav");
  EXPECT_EQ(sounds[0].args[6], HostFloat(1.0f));
  EXPECT_EQ(sounds[0].args[7], HostFloat(1.0f));
  EXPECT_TRUE(host.Calls("ShootDecal").empty());  // not a brush
}

TEST_F(EffectsTest, SkyPlaysAStepButLeavesNoMark) {
  Wall(100, 110, "sky");
  TraceOne(11, 2);
  ASSERT_EQ(ImpactSounds().size(), 1u);
  EXPECT_EQ(S(ImpactSounds()[0].args[5]), "player/pl_step1.wav");
  // The sky silences every visible trace of the hit (particles, decal, sparks and smoke), while
  // the sound above goes by the texture as usual.
  EXPECT_TRUE(host.Calls("BulletImpactParticles").empty());
  EXPECT_TRUE(host.Calls("ShootDecal").empty());
  EXPECT_TRUE(host.Calls("StreakSplash").empty());
  EXPECT_TRUE(host.Calls("SpawnTempSprite").empty());
}

TEST_F(EffectsTest, WallSmokeColourAndSparksByMaterial) {
  struct Case {
    const char* texture;
    int grey[3];
    bool sparks;
  };
  const Case kCases[] = {{"woodwall", {75, 42, 15}, false},
                         {"concwall", {65, 65, 65}, true},
                         {"metalwall", {40, 40, 40}, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.texture);
    world.Reset();
    // The wall is 100 thick against a power of 39, so the bullet ends in it and there is exactly
    // one hit, hence one puff to look at.
    Wall(100, 200, c.texture);
    host.ClearCalls();
    // The list of spawned effects is kept apart from the recorded calls, so clearing the calls
    // alone would leave the puffs of earlier rows in it.
    Host_Effects().spawned.clear();
    TraceOne(11, 2);
    ASSERT_EQ(host.Calls("SpawnTempSprite").size(), 1u);
    const TempEntity* puff = Host_Effects().spawned.back();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(puff->entity.curState.renderColor[i], c.grey[i]);
    EXPECT_EQ(puff->entity.curState.renderMode, 5);
    EXPECT_EQ(puff->entity.curState.scale, 0.5f);
    // Compared under a mask: both bits must be set, and other flags are left open.
    EXPECT_EQ(puff->flags & 0x81000, 0x81000);
    // The baseline origin of a temporary entity carries its velocity, not a place. The wall faces
    // -x, so 25 units a second away from it is -25.
    EXPECT_EQ(puff->entity.baseline.origin[0], -25.0f);  // out of the wall at speed 25
    EXPECT_EQ(host.Calls("StreakSplash").size(), c.sparks ? 1u : 0u);
  }
}

TEST_F(EffectsTest, SettingsTurnSparksAndSmokeOff) {
  Wall(100, 200);
  host.SetCvar("cl_weapon_sparks", "0");
  host.SetCvar("cl_weapon_wallpuff", "0");
  TraceOne(11, 2);
  EXPECT_TRUE(host.Calls("StreakSplash").empty());
  EXPECT_TRUE(host.Calls("SpawnTempSprite").empty());
  // The particles depend on neither setting and must survive both being off.
  EXPECT_EQ(host.Calls("BulletImpactParticles").size(), 1u);
}

TEST_F(EffectsTest, SparksScaleWithTheNormal) {
  Wall(100, 200);
  // Floats and integers are queued separately, so these three keep their order whatever integer
  // draws fall between them. They scale the x, y and z parts of the streak's direction.
  host.QueueRandomFloat(10.0f);
  host.QueueRandomFloat(5.0f);
  host.QueueRandomFloat(6.0f);
  for (int v : {0, 0, 1, 0, 6}) host.QueueRandomLong(v);  // pitch, sound, decal, ricochet, sparks
  TraceOne(11, 2);
  const std::vector<HostCall> streaks = host.Calls("StreakSplash");
  ASSERT_EQ(streaks.size(), 1u);
  // The wall's normal is (-1, 0, 0), yet the x part is +10: the sign of the normal does not carry
  // over. The draws 5 and 6 vanish against its zero y and z.
  const std::vector<HostArg> expected = {
      HostFloat(100.0f - 1.0f / 32), HostFloat(0), HostFloat(17), HostFloat(10.0f), HostFloat(0),
      HostFloat(0), HostInt(4), HostInt(6), HostFloat(0), HostInt(-75), HostInt(75)};
  EXPECT_EQ(streaks[0].args, expected);
}

TEST_F(EffectsTest, RicochetSoundAndDecal) {
  struct Case {
    const char* texture;
    int r;
    const char* sound;  // null: none
  };
  // Draws up to 16382 ring and 16383 is the first silent one, so the third and fourth rows sit on
  // either side of that limit. Metal and vent share a set of sounds that concrete does not use.
  const Case kCases[] = {
      {"concwall", 0, "weapons/ric1.wav"},       {"concwall", 5, "weapons/ric_conc-1.wav"},
      {"concwall", 16382, "weapons/ric3.wav"},   {"concwall", 16383, nullptr},
      {"metalwall", 4, "weapons/ric_metal-1.wav"}, {"ventwall", 7, "weapons/ric_metal-2.wav"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.texture << " " << c.r);
    world.Reset();
    Wall(100, 110, c.texture);
    host.ClearCalls();
    for (int v : {0, 0, 2, c.r}) host.QueueRandomLong(v);  // pitch, sound, decal, ricochet
    TraceOne(11, 1);
    // Argument 4 separates the ricochet from the impact sound, as both go through the same engine
    // call.
    const std::vector<HostCall> ric = CallsWith("PlaySound", 4, HostInt(0));
    ASSERT_EQ(ric.size(), c.sound != nullptr ? 1u : 0u);
    if (c.sound != nullptr) {
      EXPECT_EQ(ric[0].args[0], HostInt(-1));
      EXPECT_EQ(S(ric[0].args[5]), c.sound);
      EXPECT_EQ(ric[0].args[9], HostInt(100));
    }
    ASSERT_EQ(host.Calls("GetDecalIndexByName").size(), 1u);
    // The decal draw of 2 gives "{shot3": the names count from 1 and the draw from 0.
    EXPECT_EQ(S(host.Calls("GetDecalIndexByName")[0].args[0]), "{shot3");
    const std::vector<HostCall> decals = host.Calls("ShootDecal");
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_EQ(decals[0].args[0], HostInt(1000 + 1));
    EXPECT_EQ(decals[0].args[1], HostInt(0));
  }
}

TEST_F(EffectsTest, DecalNameByEntityAndTheDecalSetting) {
  struct Case {
    int classNumber, renderMode;
    const char* decals;
    const char* name;  // null: no decal
  };
  // The class number and the render mode each select another set of names. With the decal draw
  // fixed at 1, "{break2" and "{shot2" follow the draw, while "{bproof1" does not. With r_decals
  // at 0 even the name lookup is left out.
  const Case kCases[] = {{1, 0, "1", "{break2"}, {0, 2, "1", "{bproof1"}, {0, 0, "1", "{shot2"},
                         {0, 0, "0", nullptr}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.classNumber << " " << c.renderMode << " " << c.decals);
    world.Reset();
    Wall(100, 110);
    world.Entity(0).classNumber = c.classNumber;
    world.Entity(0).renderMode = c.renderMode;
    host.SetCvar("r_decals", c.decals);
    host.ClearCalls();
    // A ricochet draw of 20000 is above the sounding range, so no ricochet is played in these
    // rows.
    for (int v : {0, 0, 1, 20000}) host.QueueRandomLong(v);  // pitch, sound, decal, ricochet
    TraceOne(11, 1);
    const std::vector<HostCall> names = host.Calls("GetDecalIndexByName");
    ASSERT_EQ(names.size(), c.name != nullptr ? 1u : 0u);
    if (c.name != nullptr) {
      EXPECT_EQ(S(names[0].args[0]), c.name);
    }
    EXPECT_EQ(host.Calls("ShootDecal").size(), names.size());
  }
}

TEST_F(EffectsTest, NonBrushEntityGetsNoImpactEffects) {
  const int door = world.AddEntity(40);
  world.AddBox({100, -64, -64}, {110, 64, 64}, kHostSolid, "concwall", door);
  TraceOne(11, 1);
  // The material sound still plays for such an entity; just the marks on the surface are withheld.
  EXPECT_EQ(ImpactSounds().size(), 1u);
  EXPECT_TRUE(host.Calls("BulletImpactParticles").empty());
  EXPECT_TRUE(host.Calls("ShootDecal").empty());
}

TEST_F(EffectsTest, BuckshotPelletsStayInsideTheSpreadDisc) {
  Wall(1000, 1100);
  // Pellet 1 is rejected once (x 0.9, y 0.9) and then takes (0.3, -0.4).
  for (float v : {0.5f, 0.4f, 0.45f, 0.45f, 0.1f, 0.2f, -0.2f, -0.2f}) host.QueueRandomFloat(v);
  // At 1000 units a spread of 0.1 gives a disc of radius 100, hence the division by 100 further
  // down. The accepted point (0.3, -0.4) lands at y = -30 and z = -40.
  const float spread[2] = {0.1f, 0.1f};
  EV_TraceBullets(1, kForward, kRight, kUp, 3, Vec3{0, 0, 0}, kForward, spread, 1000, 4, 1);
  const std::vector<HostCall> traces = host.Calls("PlayerTrace");
  // Eight floats serve two tries of the first pellet, so the other two run on an empty queue. They
  // still have to be traced once each and end inside the disc.
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_NEAR(D(traces[0].args[4]), -1000 * 0.3 * 0.1, 1e-3);  // right is -y
  EXPECT_NEAR(D(traces[0].args[5]), 1000 * -0.4 * 0.1, 1e-3);
  for (const HostCall& t : traces) {
    const double y = D(t.args[4]) / 100.0, z = D(t.args[5]) / 100.0;
    EXPECT_LE(y * y + z * z, 1.0 + 1e-6);
  }
}

TEST_F(EffectsTest, BuckshotWithAStuckRandomSourceStillEnds) {
  // The stand-in's empty queue gives -1 for every coordinate: never in the disc.
  Wall(1000, 1100);
  // Drawing again until a point falls in the disc needs a limit on the tries, or this call would
  // never return. Once the limit is reached the pellet is still fired.
  EV_TraceBullets(1, kForward, kRight, kUp, 2, Vec3{0, 0, 0}, kForward, kNoSpread, 1000, 4, 1);
  EXPECT_EQ(host.Calls("PlayerTrace").size(), 2u);
}

TEST_F(EffectsTest, GunOriginByShooterAndObserver) {
  struct Case {
    int observerMode, target, entity, ducking;
    float z;
  };
  // Set apart from the fixed heights 17 and 12, so the result shows which source was used.
  host.localViewHeight[2] = 28.0f;
  const Case kCases[] = {
      {0, 0, 1, 0, 28},  // local: the local view offset
      {0, 0, 1, 1, 28},
      {0, 0, 2, 0, 17},  // remote standing
      {0, 0, 2, 1, 12},  // remote ducked
      {0, 0, 40, 1, 17},  // not a player
      {4, 2, 2, 0, 17},  // in-eye on the shooter: never the local offset
      {4, 2, 2, 1, 12},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.observerMode << " " << c.entity << " " << c.ducking);
    g_ObserverMode = c.observerMode;
    g_ObserverTarget = c.target;
    EventArgs args = Shot(c.entity);
    args.ducking = c.ducking;
    Vec3 out;
    EV_GunOrigin(args, Vec3{1, 2, 3}, out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 3.0f + c.z);
  }
}

TEST_F(EffectsTest, LocalShooterByObserverMode) {
  struct Case {
    int mode;
    const char* pip;
    int target, entity;
    bool local;
  };
  // In mode 4 the shooter counts as local if it is the observed player, and in mode 2 just when
  // the setting is 3. Otherwise it has to be the local player itself, so a setting of 3 changes
  // nothing in mode 0. The last three rows are numbers that are no player.
  const Case kCases[] = {{0, "3", 5, 1, true},  {0, "3", 5, 5, false}, {4, "0", 5, 5, true},
                         {4, "0", 5, 1, false}, {2, "3", 5, 5, true},  {2, "1", 5, 5, false},
                         {2, "1", 5, 1, true},  {0, "0", 0, 0, false}, {0, "0", 0, INT_MIN, false},
                         {0, "0", 0, 17, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.mode << " pip " << c.pip << " entity " << c.entity);
    g_ObserverMode = c.mode;
    g_ObserverTarget = c.target;
    host.SetCvar("spec_pip_internal", c.pip);
    EXPECT_EQ(EV_IsLocalShooter(c.entity), c.local);
  }
}

TEST_F(EffectsTest, ShellEjectionVelocityAndOrigin) {
  // The draws go to right, up and forward in that order: 60, 100 and 200.
  for (float v : {60.0f, 100.0f, 200.0f}) host.QueueRandomFloat(v);
  EventArgs args = Shot(2);
  Vec3 velocity{}, origin{};
  EV_ComputeShellEject(args, Vec3{10, 0, 0}, Vec3{100, 0, 0}, velocity, origin, kForward, kRight,
                       kUp, 20, -12, 4, false);
  // s = -1 for a positive right scale: a x s along right, right being -y.
  EXPECT_FLOAT_EQ(velocity.x, 50.0f + 200.0f);
  EXPECT_FLOAT_EQ(velocity.y, 60.0f);
  EXPECT_FLOAT_EQ(velocity.z, 100.0f);
  // The start at 10, a tenth of the shooter's velocity of 100, and the forward scale of 20.
  EXPECT_FLOAT_EQ(origin.x, 10.0f + 10.0f + 20.0f);
  EXPECT_FLOAT_EQ(origin.y, -4.0f);
  // Entity 2 is a remote standing shooter, so the gun height is 17 before the up scale of -12 is
  // added.
  EXPECT_FLOAT_EQ(origin.z, 17.0f - 12.0f);
  // The first call used up the queue, so the same three draws are put back. With the last argument
  // true just the sideways throw changes its sign.
  for (float v : {60.0f, 100.0f, 200.0f}) host.QueueRandomFloat(v);
  EV_ComputeShellEject(args, Vec3{10, 0, 0}, Vec3{100, 0, 0}, velocity, origin, kForward, kRight,
                       kUp, 20, -12, 4, true);
  EXPECT_FLOAT_EQ(velocity.y, -60.0f);
}

// ---- corpses ----

TempEntity* SpawnCorpse(EngineHost& host, float time = 10.0f) {
  const float origin[3] = {1, 2, 3}, angles[3] = {0, 90, 0};
  const std::size_t before = Host_Effects().spawned.size();
  EV_SpawnCorpse(origin, angles, "models/player/sas/sas.mdl", time, 7, 3);
  // Compares the count so that a failed spawn gives null and not the last entity of an earlier
  // one.
  return Host_Effects().spawned.size() > before ? Host_Effects().spawned.back() : nullptr;
}

TEST_F(EffectsTest, CorpseIsSetUpAndTracked) {
  host.clientTime = 50.0f;
  // Differs from the client time on purpose. The spawn record takes 50 from the client clock,
  // while the end of the stay, 649, and the die time, 659, are 600 and 610 past this one.
  g_Hud.m_Time = 49.0f;
  TempEntity* te = SpawnCorpse(host, 51.5f);
  ASSERT_NE(te, nullptr);
  const std::vector<HostCall> spawn = host.Calls("SpawnTempModel");
  ASSERT_EQ(spawn.size(), 1u);
  EXPECT_EQ(spawn[0].args[9], HostFloat(100.0f));
  EXPECT_EQ(spawn[0].args[10], HostInt(host.ModelIndex("models/player/sas/sas.mdl")));
  EXPECT_EQ(te->flags, 0x1821A0);
  EXPECT_EQ(te->frameMax, 255.0f);
  EXPECT_EQ(te->entity.curState.animTime, 51.5f);
  EXPECT_EQ(te->entity.curState.sequence, 7);
  EXPECT_EQ(te->entity.curState.body, 3);
  EXPECT_EQ(te->entity.curState.fuser1, 50.0f);
  EXPECT_EQ(te->entity.curState.fuser2, 649.0f);
  // Replaces the life of 100 that was passed to the engine call.
  EXPECT_EQ(te->dieTime, 659.0f);
  EXPECT_EQ(g_CorpseSlots[0], te);

  // Landing on a floor stops it; a wall does not.
  TraceResult wall{}, floor{};
  wall.planeNormal[0] = 1.0f;
  floor.planeNormal[2] = 0.7f;
  // The wall has to come first, because nothing here clears the flag again once the floor has set
  // it. It is not part of the 0x1821A0 given at spawn.
  te->hitCallback(te, &wall);
  EXPECT_EQ(te->flags & 0x200000, 0);
  te->hitCallback(te, &floor);
  EXPECT_NE(te->flags & 0x200000, 0);
}

TEST_F(EffectsTest, CorpseSinksFiveSecondsAfterItsStay) {
  host.clientTime = 50.0f;
  g_Hud.m_Time = 50.0f;
  TempEntity* te = SpawnCorpse(host);
  ASSERT_NE(te, nullptr);
  te->entity.origin[2] = 100.0f;
  te->thinkCallback(te, 0.1f, 654.9f);  // before 650 + 5
  EXPECT_EQ(te->entity.origin[2], 100.0f);
  te->thinkCallback(te, 0.1f, 655.0f);  // sinks before its die time of 659
  // One step of 0.1 seconds lowers the corpse by half a unit.
  EXPECT_FLOAT_EQ(te->entity.origin[2], 99.5f);
}

TEST_F(EffectsTest, SixtyFifthCorpseLivesUntracked) {
  std::vector<TempEntity*> corpses;
  for (int i = 0; i < 65; ++i) corpses.push_back(SpawnCorpse(host));
  // There are 64 slots, filled from the lowest free one. The next corpse is still spawned, but the
  // table does not know it, so the reset below can't end it.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(g_CorpseSlots[i], corpses[static_cast<std::size_t>(i)]);
  ASSERT_NE(corpses[64], nullptr);
  EV_Handle_decal_reset(nullptr);
  // A die time of 0 lets the engine expire the tracked corpses, and the table is emptied along
  // with them.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(corpses[static_cast<std::size_t>(i)]->dieTime, 0.0f);
  EXPECT_NE(corpses[64]->dieTime, 0.0f);
  for (TempEntity* slot : g_CorpseSlots) EXPECT_EQ(slot, nullptr);
}

TEST_F(EffectsTest, CorpseSlotIsFreedWhenItsRecordGoesToAnotherEffect) {
  TempEntity* te = SpawnCorpse(host);
  ASSERT_NE(te, nullptr);
  // The engine expired it and handed the record to a shell.
  te->thinkCallback = nullptr;
  te->hitCallback = nullptr;
  te->dieTime = 3.0f;
  // The slot still points at the same record, so the pointer alone can't tell. The missing corpse
  // callbacks show that the record now belongs to something else.
  EXPECT_FALSE(EV_CorpseStillTracked(0));
  EV_Handle_decal_reset(nullptr);
  // The reset must leave the new owner's die time alone, or it would cut short an unrelated
  // effect.
  EXPECT_EQ(te->dieTime, 3.0f);
  // A fresh corpse finds the freed slot.
  TempEntity* other = SpawnCorpse(host);
  g_CorpseSlots[1] = nullptr;
  te = SpawnCorpse(host);
  // The callbacks are still the corpse's here, so the moved die time alone has to free slot 1. The
  // next corpse then lands there, while slot 0 keeps its valid one.
  te->dieTime += 1.0f;  // unlinked by the engine: its die time moved
  TempEntity* next = SpawnCorpse(host);
  EXPECT_EQ(g_CorpseSlots[0], other);
  EXPECT_EQ(g_CorpseSlots[1], next);
}

TEST_F(EffectsTest, NoTemporaryEntityNoEffect) {
  Host_Effects().allocationsLeft = 0;
  Wall(100, 110);
  TraceOne(11, 1);
  // The sprite is asked for but not granted, so the smoke code has to cope with a null entity.
  EXPECT_EQ(host.Calls("SpawnTempSprite").size(), 1u);
  EXPECT_EQ(SpawnCorpse(host), nullptr);
  for (TempEntity* slot : g_CorpseSlots) EXPECT_EQ(slot, nullptr);
}

}  // namespace

namespace {

TempEntity* WallPuff(bool drift) {
  SmokePuff puff{};
  puff.group = 0;
  puff.direction = Vec3{0, 0, 1};
  puff.speed = 10;
  puff.scale = 1.0f;
  puff.drift = drift;
  return EV_SmokePuff(puff);
}

TEST_F(EffectsTest, RisingSmokeSlowsAndClimbsOnceItsFramePassesSeven) {
  TempEntity* te = WallPuff(false);
  ASSERT_NE(te, nullptr);
  float* v = te->entity.baseline.origin;
  struct Step {
    float frame;
    float in[3];
    float out[3];
  };
  // The frame must be above 7, so exactly 7 changes nothing. At 8 each axis keeps 0.97 of its
  // speed and the climb gains 0.7: 69 becomes 67.63. A climb of 80 comes out at 70, the ceiling.
  const Step kSteps[] = {{7.0f, {10, 10, 69}, {10, 10, 69}},
                         {8.0f, {10, 10, 69}, {9.7f, 9.7f, 69 * 0.97f + 0.7f}},
                         {8.0f, {0, 0, 80}, {0, 0, 70}}};
  for (const Step& s : kSteps) {
    te->entity.curState.frame = s.frame;
    for (int i = 0; i < 3; ++i) v[i] = s.in[i];
    te->thinkCallback(te, 0.1f, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v[i], s.out[i]) << s.frame << " axis " << i;
  }
}

TEST_F(EffectsTest, SmokeThatHitsASurfaceSlidesAlongIt) {
  TempEntity* te = WallPuff(true);
  ASSERT_NE(te, nullptr);
  float* v = te->entity.baseline.origin;
  v[0] = 10.0f;
  v[1] = 0.0f;
  v[2] = -10.0f;
  TraceResult floor{};
  floor.planeNormal[2] = 1.0f;
  te->hitCallback(te, &floor);
  // The part going into the floor is dropped, leaving the direction (1, 0, 0). The new speed is
  // 1.5 times the old total of about 14.14, so roughly 21.2, and not 1.5 times the 10 it had along
  // x.
  EXPECT_NEAR(v[0], 1.5 * std::sqrt(200.0), 1e-3);
  EXPECT_NEAR(v[1], 0.0, 1e-5);
  EXPECT_NEAR(v[2], 0.0, 1e-5);
  // Straight into the surface or not moving: it stops.
  v[0] = v[1] = 0.0f;
  v[2] = -10.0f;
  // Nothing is left along the floor here, so there is no direction to scale to unit length. The
  // result has to be a plain zero and not a division by zero.
  te->hitCallback(te, &floor);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
}

TEST_F(EffectsTest, SmokeOfAGunGroupTakesThePlayersVelocity) {
  g_PlayerVelocity[0] = 100.0f;
  g_PlayerVelocity[2] = 10.0f;
  SmokePuff puff{};
  puff.group = 1;
  puff.direction = Vec3{0, 0, 1};
  puff.speed = 10;
  TempEntity* te = EV_SmokePuff(puff);
  ASSERT_NE(te, nullptr);
  // Half of the player's sideways velocity is added to the puff, but nine tenths of the vertical
  // one, as the next check shows.
  EXPECT_FLOAT_EQ(te->entity.baseline.origin[0], 50.0f);
  EXPECT_FLOAT_EQ(te->entity.baseline.origin[2], 10.0f + 9.0f);
  puff.group = 0;  // wall puffs keep their own
  te = EV_SmokePuff(puff);
  EXPECT_FLOAT_EQ(te->entity.baseline.origin[0], 0.0f);
}

}  // namespace
