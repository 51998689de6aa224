// The built module's movement driven through its three exports in the engine
// stand-in's movement world, as the engine drives it for every command.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "movement_fixture.h"

namespace {

// Loads the module, feeds its exported functions a PlayerMove record and checks the record, the
// logged engine calls and the world's console text. Tests add geometry and files first, then call
// NewPlayer, Init and Run in that order, because Init reads the material file and Run works on the
// current record. Velocity, timers and old buttons carry over from one Run to the next, and tests
// write to the record in between to stage a state. A command runs as the client unless the server
// argument is 1.
class Movement : public MoveWorld {
 protected:
  // A fatal failure here keeps the test body from running, so the bodies can call the three
  // pointers without checking them.
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    init_ = host.ExportAs<void (*)(PlayerMove*)>("HUD_PlayerMoveInit");
    move_ = host.ExportAs<void (*)(PlayerMove*, int)>("HUD_PlayerMove");
    texture_ = host.ExportAs<char (*)(const char*)>("HUD_PlayerMoveTexture");
    ASSERT_NE(init_, nullptr);
    ASSERT_NE(move_, nullptr);
    ASSERT_NE(texture_, nullptr);
  }
  void Init() { init_(pm.get()); }
  // Rewrites the whole command except the view angles: a call with default arguments releases
  // every button, while angles a test has set stay in force.
  void Run(int msec, int buttons = 0, float forward = 0, float side = 0, float up = 0, int server = 0) {
    SetCommand(msec, buttons, forward, side, up);
    move_(pm.get(), server);
  }
  char Texture(const char* name) { return texture_(name); }

  void (*init_)(PlayerMove*) = nullptr;
  void (*move_)(PlayerMove*, int) = nullptr;
  char (*texture_)(const char*) = nullptr;
};

// Each odd line is a parser case: indentation before M is accepted, a lowercase type letter is
// raised to upper case, and lines starting with a slash or a digit are skipped. The missing line
// end after the last entry is deliberate; LastLineWithALineEndIsRead adds it.
constexpr const char* kMaterials =
    "// materials of the test world\n"
    "C concretefloor\n"
    "  M metalfloor\n"
    "D dirtfloor\n"
    "V ductwork_of_a_31_character_name\n"
    "T tilefloor\n"
    "G grate\n"
    "N snow\n"
    "S slosh\n"
    "/M slashed\n"
    "5 digit\n"
    "   \t \n"
    "m lowercase\n"
    "X lastline";

// ---- entry points and the frame ----------------------------------------------

TEST_F(Movement, OnGroundFlagFollowsTheGroundEntity) {
  AddFloor();
  NewPlayer();
  Init();
  Run(10);
  // Index 0 is valid ground, so code must compare with -1 and not test for non-zero.
  EXPECT_EQ(pm->groundEntity, 0);
  EXPECT_NE(pm->flags & 0x200, 0);

  // Lifted clear of the floor by hand; the next command has to drop both the ground entity and the
  // 0x200 flag.
  pm->origin[2] = 300.0f;
  Run(10);
  EXPECT_EQ(pm->groundEntity, -1);
  EXPECT_EQ(pm->flags & 0x200, 0);
}

TEST_F(Movement, SinglePlayerWalkResetsFrictionMultiplayerKeepsIt) {
  AddFloor();
  for (int multiplayer : {0, 1}) {
    NewPlayer();
    Init();
    pm->isMultiplayer = multiplayer;
    // Set after Init and different from 1, so that both a reset and a kept value show.
    pm->friction = 0.5f;
    Run(10);
    EXPECT_EQ(pm->friction, multiplayer ? 0.5f : 1.0f) << multiplayer;
  }
}

TEST_F(Movement, BogusMoveTypeIsReportedAndNothingMoves) {
  AddFloor();
  for (int type : {1, 2, 4, 7, 9}) {
    for (int server : {0, 1}) {
      NewPlayer();
      Init();
      pm->dead = 1;  // a living player's odd move type becomes walking
      pm->moveType = type;
      pm->velocity[0] = 100.0f;
      // With the logs emptied, the comparison below also proves that the message is printed
      // exactly once per command.
      world.ClearLogs();
      Run(10, 0, 0, 0, 0, server);
      EXPECT_EQ(world.Developer(), "Bogus pmove player movetype " + std::to_string(type) + " on (" +
                                       std::to_string(server) + ") 0=cl 1=sv\n");
      // At speed 100 a 10 ms command that moved would have reached x = 1.
      EXPECT_EQ(pm->origin[0], 0.0f);
    }
  }
}

TEST_F(Movement, LivingPlayerWithOddMoveTypeWalks) {
  AddFloor();
  NewPlayer();
  Init();
  // The same type 7 is refused in the test above; the difference is that this player is alive, so
  // the type is changed to 3 before the move is chosen.
  pm->moveType = 7;
  Run(10, 0, 250);
  EXPECT_EQ(pm->moveType, 3);
  EXPECT_GT(pm->origin[0], 0.0f);
}

TEST_F(Movement, SpectatorWhoseObserverTestFailsRunsTheStuckTest) {
  AddFloor();
  NewPlayer(0, 0, 20);  // sunk into the floor
  Init();
  pm->spectator = 1;
  pm->userInt3 = 1;
  Run(10, 0, 0, 0, 0, 1);
  // With its origin at 20 the hull reaches down to -16, inside the floor. The one report shows
  // that the stuck test ran although the spectator field is set.
  EXPECT_EQ(host.Calls("ReportStuck").size(), 1u);
}

// ---- ground, air and jump -------------------------------------------------------

TEST_F(Movement, AcceleratesFromRest) {
  AddFloor();
  NewPlayer();
  Init();
  Run(10, 0, 250);
  // One command adds 5 x 250 x 0.01 = 12.5, and the new speed already moves the player in the same
  // command: 12.5 x 0.01 = 0.125.
  EXPECT_FLOAT_EQ(pm->velocity[0], 12.5f);
  EXPECT_EQ(pm->velocity[2], 0.0f);
  EXPECT_FLOAT_EQ(pm->origin[0], 0.125f);
  EXPECT_EQ(pm->origin[2], kStandZ);
}

TEST_F(Movement, CoastingLosesSpeedToFrictionAndMoreAtALedge) {
  AddFloor();
  struct Case {
    float x;
    float speedAfter;
  } const cases[] = {
      {0.0f, 192.0f},     // 200 - 200 x 4 x 0.01
      {1030.0f, 184.0f},  // nothing under the point 16 ahead: edge friction 2
  };
  for (const Case& c : cases) {
    // The floor ends at 1024. At 1030 the hull spans 1014 to 1046, so the player still stands on
    // it while the point ahead hangs over nothing, and the loss doubles from 8 to 16.
    NewPlayer(c.x);
    Init();
    pm->velocity[0] = 200.0f;
    Run(10);
    EXPECT_NEAR(pm->velocity[0], c.speedAfter, 1e-3) << c.x;
  }
}

TEST_F(Movement, AirStrafingAddsAtMostThirtyAlongTheWishDirection) {
  // No floor is added, so the player stays in the air and ground friction never applies.
  NewPlayer(0, 0, 500);
  Init();
  pm->velocity[0] = 300.0f;
  Run(10, 0, 0, 250);  // right of yaw 0 is -y
  EXPECT_NEAR(pm->velocity[1], -25.0f, 1e-4);  // 10 x 250 x 0.01 < 30
  // The limit of 30 counts just the speed along the wish direction. Forward speed is at right
  // angles to it and stays at 300, however far above the limit.
  EXPECT_NEAR(pm->velocity[0], 300.0f, 1e-4);
  Run(10, 0, 0, 250);
  EXPECT_NEAR(pm->velocity[1], -30.0f, 1e-4);  // only 5 more to 30
}

TEST_F(Movement, JumpTakesTwoHalfGravityStepsAndNeedsARelease) {
  AddFloor();
  NewPlayer();
  Init();
  Run(10, 0x2);
  // Half a gravity step is 4. Taken before and after the move, it leaves 268.33 - 8 = 260.33 of
  // the launch speed.
  const float half = 800.0f * 0.5f * 0.01f;
  EXPECT_NEAR(pm->velocity[2], std::sqrt(72000.0f) - 2 * half, 1e-3);
  EXPECT_EQ(pm->groundEntity, -1);
  EXPECT_NE(pm->oldButtons & 0x2, 0);
  // This timer scales later jumps and loses each command's msec. Three more 10 ms commands follow,
  // the jumping one included, which leaves 1285.7894.
  EXPECT_NEAR(pm->userFloat2, 1315.7894f, 1e-3);

  // Land again, still holding jump: no second jump until released.
  pm->origin[2] = kStandZ;
  // Height and vertical speed are both put back, so the next command finds the floor and the held
  // button alone must prevent the jump.
  pm->velocity[2] = 0.0f;
  Run(10, 0x2);
  EXPECT_EQ(pm->groundEntity, 0);
  EXPECT_EQ(pm->velocity[2], 0.0f);
  // A command without the button clears its bit in oldButtons; the press after it then counts as
  // new.
  Run(10, 0);
  EXPECT_EQ(pm->oldButtons & 0x2, 0);
  Run(10, 0x2);  // 1285 ms of slow-down left: x 0.756
  // 268.33 x 0.7557 - 8 is about 194.8: the slow-down scales the launch speed and the two gravity
  // halves come off afterwards.
  EXPECT_NEAR(pm->velocity[2], std::sqrt(72000.0) * (100.0 - 1285.7894 * 0.019) * 0.01 - 8.0, 1e-2);
}

TEST_F(Movement, JumpSpeedIsLimitedToEightyPercentOfTheLimit) {
  AddFloor();
  NewPlayer();
  Init();
  // Well above 1.2 x 250 = 300, so the limit applies. The -4 in the length below is the first half
  // of gravity, taken before the jump; the result is about 239.99.
  pm->velocity[0] = 400.0f;
  Run(10, 0x2);
  // The jump leaves the ground before friction; |(400, 0, -4)| > 1.2 x 250: scaled to 300 x 0.8.
  EXPECT_NEAR(pm->velocity[0], 400.0 * (300.0 / std::hypot(400.0, 4.0)) * 0.8, 1e-3);
}

TEST_F(Movement, WalksUpAStepOfStepSizeButNotAHigherOne) {
  struct Case {
    float height;
    bool climbs;
  } const cases[] = {{18.0f, true}, {19.0f, false}};
  for (const Case& c : cases) {
    // Clears the previous case's step; without it the boxes of both heights would overlap.
    world.Reset();
    AddFloor();
    world.AddBox({40, -256, 0}, {256, 256, c.height});
    NewPlayer();
    Init();
    // One second of walking: the step's face is 24 units from the hull's front, so both outcomes
    // have settled by the end.
    for (int i = 0; i < 20; ++i) Run(50, 0, 250);
    if (c.climbs) {
      EXPECT_GT(pm->origin[0], 60.0f);
      EXPECT_NEAR(pm->origin[2], c.height + kStandZ, 1e-3);
    } else {
      // The hull is 16 wide on each side and stops 1/32 short of the wall, at 23.96875.
      EXPECT_NEAR(pm->origin[0], 40.0f - 16.0f - 0.03125f, 1e-3);
      EXPECT_EQ(pm->origin[2], kStandZ);
    }
    EXPECT_EQ(pm->groundEntity, 0) << c.height;
  }
}

TEST_F(Movement, FloorSteeperThanPointSevenIsNotGround) {
  struct Case {
    float normalZ;
    int ground;
  } const cases[] = {{0.69f, -1}, {0.7f, 0}};
  // The two values sit on either side of the limit: a normal of exactly 0.7 still counts as
  // ground.
  for (const Case& c : cases) {
    world.Reset();
    // Completes the normal to unit length; for 0.7 it is about 0.714.
    const float s = std::sqrt(1.0f - c.normalZ * c.normalZ);
    world.AddBrush({-500, -100, -500}, {500, 100, 1000}, {{{s, 0, c.normalZ}, 0.0f}});
    // The slope is highest under the hull's edge at x = -16, where it reaches 16 x s / normalZ.
    // For 0.7 that is 16.32, so an origin of 53.32 leaves that edge one unit above the surface.
    NewPlayer(0, 0, 36.0f + 16.0f * s / c.normalZ + 1.0f);
    Init();
    // A command of 0 ms gives gravity no time to act, so the result comes from the ground check
    // alone.
    Run(0);
    EXPECT_EQ(pm->groundEntity, c.ground) << c.normalZ;
  }
}

// ---- materials and footsteps --------------------------------------------------

TEST_F(Movement, MaterialTableFromTheFile) {
  // Added before Init, which is the call that reads it.
  host.AddFile("sound/materials.txt", kMaterials);
  NewPlayer();
  Init();
  struct Case {
    const char* name;
    char type;
  } const cases[] = {
      {"concretefloor", 'C'}, {"METALFLOOR", 'M'}, {"dirtfloor", 'D'},
      {"ductwork_of_a_31_character_name", 'V'},  // only 16 characters count
      {"ductwork_of_a_31", 'V'}, {"ductwork_of_a_3", 'C'}, {"tilefloor", 'T'}, {"lowercase", 'M'},
      {"slashed", 'C'}, {"digit", 'C'}, {"lastline", 'C'},  // no line end after the last line
      {"unknown", 'C'}, {"", 'C'},
  };
  // Lookups ignore case and compare 16 characters: ductwork_of_a_31 matches the longer entry,
  // while the 15-character name falls back to C, the answer for unknown names.
  for (const Case& c : cases) EXPECT_EQ(Texture(c.name), c.type) << c.name;
  EXPECT_EQ(Texture(nullptr), 'C');
  // One read for all these lookups: they use the table that Init built and do not go back to the
  // file.
  EXPECT_EQ(host.Calls("LoadFile").size(), 1u);
  EXPECT_EQ(host.LoadedFileCount(), 0);  // freed
}

TEST_F(Movement, LastLineWithALineEndIsRead) {
  host.AddFile("sound/materials.txt", std::string(kMaterials) + "\n");
  NewPlayer();
  Init();
  // X has no sound of its own in these tests, yet it is stored as it stands: the parser accepts a
  // letter without checking it against the known materials.
  EXPECT_EQ(Texture("lastline"), 'X');
}

TEST_F(Movement, MissingMaterialFileIsTriedAgainAndALoadedOneIsNot) {
  NewPlayer();
  Init();
  // The failed load leaves an empty table, so every name gives C and a later Init may try again.
  EXPECT_EQ(Texture("metalfloor"), 'C');
  host.AddFile("sound/materials.txt", kMaterials);
  Init();
  EXPECT_EQ(Texture("metalfloor"), 'M');
  // The changed file must have no effect, since the table is already filled; a second read would
  // turn M into D.
  host.AddFile("sound/materials.txt", "D metalfloor\n");
  Init();
  EXPECT_EQ(Texture("metalfloor"), 'M');
  // The failed attempt and the successful one; the third Init does not ask for the file.
  EXPECT_EQ(host.Calls("LoadFile").size(), 2u);
}

TEST_F(Movement, TableHoldsAtMost1024Entries) {
  std::string file;
  // Five digits keep every name distinct and under 16 characters. Entries 0 to 1023 are tex10000
  // to tex11023, so tex11024 is the first one left out.
  for (int i = 0; i < 1100; ++i) file += "M tex" + std::to_string(10000 + i) + "\n";
  host.AddFile("sound/materials.txt", file);
  NewPlayer();
  Init();
  EXPECT_EQ(Texture("tex11023"), 'M');
  EXPECT_EQ(Texture("tex11024"), 'C');
}

TEST_F(Movement, FootstepsByMaterialAtTheirVolumes) {
  host.AddFile("sound/materials.txt", kMaterials);
  struct Case {
    const char* texture;
    const char* sample;  // RandomLong gives 0, the first step is a left step: choice 2
    float volume;
  } const cases[] = {
      {"concretefloor", "player/pl_step2.wav", 0.5f}, {"metalfloor", "player/pl_metal2.wav", 0.5f},
      {"dirtfloor", "player/pl_dirt2.wav", 0.55f},    {"ductwork_of_a_31_character_name", "player/pl_duct2.wav", 0.7f},
      {"grate", "player/pl_grate2.wav", 0.5f},        {"snow", "player/pl_snow2.wav", 0.5f},
      {"slosh", "player/pl_slosh2.wav", 0.5f},        {"+0metalfloor", "player/pl_metal2.wav", 0.5f},
      {"{metalfloor", "player/pl_metal2.wav", 0.5f},  {"-1~metalfloor", "player/pl_metal2.wav", 0.5f},
      {"+", "player/pl_step2.wav", 0.5f},             {"-", "player/pl_step2.wav", 0.5f},
  };
  // The texture name on the floor selects the material. Prefixes such as +0, { and -1~ come off
  // before the lookup, and a lone + or - ends as an empty name, which gives concrete.
  for (const Case& c : cases) {
    world.Reset();
    AddFloor(c.texture);
    NewPlayer();
    Init();
    // Drops the calls made during set-up so that the sound count covers a single command.
    host.ClearCalls();
    // Just over the running limit of 150. Friction takes this to about 145 in the same command, so
    // the step must be chosen from the speed before friction.
    pm->velocity[0] = 151.0f;
    Run(10);
    const std::vector<HostCall> sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u) << c.texture;
    EXPECT_EQ(Sample(sounds[0]), c.sample) << c.texture;
    // The call log holds doubles, so the expected float is widened: 0.55f as a double is not equal
    // to 0.55.
    EXPECT_EQ(Volume(sounds[0]), static_cast<double>(c.volume)) << c.texture;
    EXPECT_EQ(std::get<long long>(sounds[0].args[0]), 4);
    EXPECT_EQ(std::get<double>(sounds[0].args[3]), static_cast<double>(0.8f));
    EXPECT_EQ(std::get<long long>(sounds[0].args[5]), 100);
    EXPECT_EQ(pm->stepSoundTime, 300);
  }
}

TEST_F(Movement, GroundTexturePrefixesAreStripped) {
  struct Case {
    const char* texture;
    const char* name;
  } const cases[] = {
      {"+0metalfloor", "metalfloor"}, {"{metalfloor", "metalfloor"}, {"+", ""}, {"-", ""},
      {"!water", "water"}, {"a_texture_name_longer_than_sixteen", "a_texture_name_l"},
  };
  for (const Case& c : cases) {
    world.Reset();
    AddFloor(c.texture);
    NewPlayer();
    Init();
    pm->velocity[0] = 151.0f;
    Run(10);
    // The name is cut to 16 characters after the prefix is removed. No material file is loaded
    // here, so the name is stored whether or not the table knows it.
    EXPECT_STREQ(pm->textureName, c.name) << c.texture;
  }
}

TEST_F(Movement, TileSometimesPlaysItsFifthSound) {
  host.AddFile("sound/materials.txt", kMaterials);
  AddFloor("tilefloor");
  NewPlayer();
  Init();
  pm->velocity[0] = 151.0f;
  // The queue is used in order: the first draw picks the sample, the second decides whether a tile
  // floor replaces it with the fifth one.
  host.QueueRandomLong(1);  // choice 1 + 2
  host.QueueRandomLong(0);  // tile 5
  Run(10);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sample(Sounds()[0]), "player/pl_tile5.wav");
  std::vector<HostCall> draws = host.Calls("RandomLong");
  ASSERT_EQ(draws.size(), 2u);
  // The upper bound of the second draw is 4, and the queued 0 is the value that selects the fifth
  // sample.
  EXPECT_EQ(std::get<long long>(draws[1].args[1]), 4);
}

TEST_F(Movement, RunningJustOver150StepsEvery300Milliseconds) {
  AddFloor();
  struct Case {
    float speed;
    std::size_t steps;
    int timer;
  } const cases[] = {{151.0f, 3, 300}, {150.0f, 0, 200}};  // 400 again whenever it runs out
  for (const Case& c : cases) {
    NewPlayer();
    Init();
    host.ClearCalls();
    pm->friction = 0.0f;  // no friction, no acceleration: the speed holds
    pm->velocity[0] = c.speed;
    // Thirteen commands start at 0 to 600 ms. At 151 the last one has just stepped and set 300. At
    // 150 the timer is set to 400 at 0 and at 400 ms, and four more commands bring it to 200.
    for (int i = 0; i < 13; ++i) Run(50);  // steps at 0, 300 and 600 ms
    EXPECT_EQ(Sounds().size(), c.steps) << c.speed;
    EXPECT_EQ(pm->stepSoundTime, c.timer) << c.speed;
  }
}

TEST_F(Movement, NoFootstepsWhenTheServerTurnsThemOffOrEffectsAreOff) {
  AddFloor();
  for (int variant : {0, 1}) {
    NewPlayer();
    Init();
    host.ClearCalls();
    // Variant 0 turns off the server's variable, variant 1 the record's effects switch; either one
    // alone must silence the step.
    if (variant == 0)
      world.moveVars.footsteps = 0;
    else
      pm->runFuncs = 0;
    pm->velocity[0] = 151.0f;
    Run(10);
    EXPECT_TRUE(Sounds().empty()) << variant;
    EXPECT_EQ(pm->stepLeft, 1) << variant;  // the foot still alternates
    // The world outlives the record. Left at 0, this would silence the second variant too, and its
    // own switch would go untested.
    world.moveVars.footsteps = 1;
  }
}

TEST_F(Movement, DuckedWalkIsQuieterAndSlower) {
  AddFloor();
  // The ducked hull reaches 18 down instead of 36, so this height rests it on the floor.
  NewPlayer(0, 0, 18.03125f);
  Init();
  // The flag and the hull number describe the same state and are set together; the held button in
  // the command keeps the player down.
  pm->flags |= 0x4000;
  pm->useHull = 1;
  pm->friction = 0.0f;
  pm->velocity[0] = 160.0f;
  Run(10, 0x4);
  ASSERT_EQ(Sounds().size(), 1u);
  // Ducking scales the concrete volume by 0.35. The product is formed in float before it is
  // widened, to match a single-precision result exactly.
  EXPECT_EQ(Volume(Sounds()[0]), static_cast<double>(0.5f * 0.35f));
  // The running interval of 300 plus 100 for being ducked.
  EXPECT_EQ(pm->stepSoundTime, 400);
}

TEST_F(Movement, WadingPlaysThreeStepsInFour) {
  AddFloor();
  world.AddBox({-1024, -1024, 0}, {1024, 1024, 25}, kHostWater);  // above the knee, below the waist
  NewPlayer();
  Init();
  pm->friction = 0.0f;
  pm->velocity[0] = 151.0f;
  // 2400 ms holds four steps, at 0, 600, 1200 and 1800 ms, and one of the four is silent.
  for (int i = 0; i < 24; ++i) Run(100);  // a step every 600 ms
  EXPECT_EQ(pm->waterLevel, 1);
  const std::vector<HostCall> sounds = Sounds();
  ASSERT_EQ(sounds.size(), 3u);
  for (const HostCall& s : sounds) {
    // A search that may match just at position 0 is a prefix test; which of the wading samples
    // plays is left open.
    EXPECT_EQ(Sample(s).rfind("player/pl_wade", 0), 0u) << Sample(s);
    EXPECT_EQ(Volume(s), static_cast<double>(0.65f));
  }
}

TEST_F(Movement, StepsOnALadderAreLadderSounds) {
  AddFloor();
  // The hull reaches from x = -6 to 26 and so overlaps the ladder's brush.
  world.AddLadder({20, -32, 0}, {24, 32, 400});
  NewPlayer(10, 0, 100);
  Init();
  pm->command.viewAngles[0] = -60.0f;  // looking up the ladder
  // The first command puts the player on the ladder; the checks are about the second one.
  Run(10, 0x8);
  pm->velocity[2] = 200.0f;
  // Makes a step due at once; the climbing speed set above it is what the step code sees.
  pm->stepSoundTime = 0;
  host.ClearCalls();
  Run(10, 0x8);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sample(Sounds()[0]).rfind("player/pl_ladder", 0), 0u);
  EXPECT_EQ(Volume(Sounds()[0]), static_cast<double>(0.35f));
  EXPECT_EQ(pm->stepSoundTime, 450);
}

TEST_F(Movement, EnteringWaterSplashes) {
  AddFloor();
  world.AddBox({-1024, -1024, 0}, {1024, 1024, 10}, kHostWater);
  NewPlayer(0, 0, 60);
  Init();
  pm->velocity[2] = -100.0f;
  host.QueueRandomLong(2);
  // Stops at the first sound, so a footstep after landing cannot add to the count. The feet start
  // at 24 and the surface is at 10, which takes far less than the 400 ms allowed.
  for (int i = 0; i < 20 && Sounds().empty(); ++i) Run(20);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sample(Sounds()[0]), "player/pl_wade3.wav");
  EXPECT_EQ(Volume(Sounds()[0]), 1.0);
}

// ---- duck --------------------------------------------------------------------

TEST_F(Movement, DuckEasesTheViewThenLowersTheHull) {
  AddFloor();
  NewPlayer();
  Init();
  // Expected at 0, 100, 200 and 300 ms. With t as the share of 400 ms, the view goes from 17
  // towards -6 along 3t^2 - 2t^3: at t = 0.25 that is 0.15625, and 17 - 23 x 0.15625 = 13.40625.
  const float views[] = {17.0f, 13.40625f, 5.5f, -2.40625f};
  for (float view : views) {
    Run(100, 0x4);
    EXPECT_NEAR(pm->viewOffset[2], view, 1e-4);
    EXPECT_EQ(pm->useHull, 0);
    EXPECT_EQ(pm->command.forwardMove, 0.0f);
  }
  Run(100, 0x4);  // 400 ms after the press
  EXPECT_EQ(pm->useHull, 1);
  // The jump from -6 to 12 cancels the origin's drop of 18, so the eye stays at 30.03 in the world
  // when the hull changes.
  EXPECT_EQ(pm->viewOffset[2], 12.0f);
  EXPECT_NE(pm->flags & 0x4000, 0);
  EXPECT_EQ(pm->inDuck, 0);
  EXPECT_NEAR(pm->origin[2], 18.03125f, 1e-4);
}

TEST_F(Movement, DuckInTheAirIsImmediateAndKeepsTheOrigin) {
  NewPlayer(0, 0, 500);
  Init();
  Run(1, 0x4);
  EXPECT_EQ(pm->useHull, 1);
  EXPECT_NE(pm->flags & 0x4000, 0);
  // On the ground the hull change would lower the origin by 18, to 482; in the air it must stay
  // where it was, apart from a millisecond of falling.
  EXPECT_GT(pm->origin[2], 499.0f);
}

TEST_F(Movement, DuckedMovesAtAThirdAndStandsUpOnlyWithRoom) {
  AddFloor();
  // The underside at 50 clears the ducked hull, whose top is at about 36, but not the standing
  // one, whose top would be at 72.
  world.AddBox({-64, -64, 50}, {64, 64, 100});  // a low ceiling
  NewPlayer(0, 0, 18.03125f);
  Init();
  pm->flags |= 0x4000;
  pm->useHull = 1;
  // Marks the button as already held, so the command does not count as a new press and start
  // another duck.
  pm->oldButtons = 0x4;
  Run(10, 0x4, 300);
  // The request of 300 is first limited to 250 and then scaled to 83.25.
  EXPECT_NEAR(pm->command.forwardMove, 250.0f * 0.333f, 1e-3);
  Run(10, 0);  // released under the ceiling
  EXPECT_EQ(pm->useHull, 1);
  EXPECT_NE(pm->flags & 0x4000, 0);

  pm->origin[0] = 200.0f;  // out from under it
  pm->stepSoundTime = 150;
  // The button was already up in the command before, so standing up must be tried again in every
  // command and not just on the release.
  Run(10, 0);
  EXPECT_EQ(pm->useHull, 0);
  EXPECT_EQ(pm->flags & 0x4000, 0);
  EXPECT_EQ(pm->viewOffset[2], 17.0f);
  // Standing up raises the origin by 18, the reverse of the drop on ducking, so the feet stay on
  // the floor.
  EXPECT_NEAR(pm->origin[2], kStandZ, 1e-4);
  EXPECT_EQ(pm->stepSoundTime, 40);  // 150 - 10 - 100
}

TEST_F(Movement, DuckForbiddenStandsUpAtOnceAndIgnoresPresses) {
  AddFloor();
  NewPlayer(0, 0, 18.03125f);
  Init();
  pm->flags |= 0x4000;
  pm->useHull = 1;
  // Bit 0x10 of this field forbids ducking.
  pm->userInt3 = 0x10;
  Run(10, 0x4);
  EXPECT_EQ(pm->useHull, 0);
  // The release makes the next command a new press; it must not start a duck either.
  Run(10, 0);
  Run(10, 0x4);
  EXPECT_EQ(pm->inDuck, 0);
  EXPECT_EQ(pm->useHull, 0);
}

// ---- water -------------------------------------------------------------------

TEST_F(Movement, SwimmerWithoutInputSinks) {
  world.AddBox({-1024, -1024, -1024}, {1024, 1024, 1024}, kHostWater);
  NewPlayer(0, 0, 100);
  Init();
  Run(10);
  // Level 3 is a fully submerged player.
  EXPECT_EQ(pm->waterLevel, 3);
  EXPECT_NEAR(pm->velocity[2], -2.4f, 1e-5);  // wish (0, 0, -60) x 0.8 = 48, 5 x 48 x 0.01
}

TEST_F(Movement, SwimmerPressingJumpRisesByLiquid) {
  struct Case {
    int contents;
    float rise;
  } const cases[] = {{kHostWater, 100.0f}, {kHostSlime, 80.0f}, {-5, 50.0f}};
  for (const Case& c : cases) {
    world.Reset();
    world.AddBox({-1024, -1024, -1024}, {1024, 1024, 1024}, c.contents);
    NewPlayer(0, 0, 100);
    Init();
    host.ClearCalls();
    // With a length of 0 neither friction nor acceleration changes the rise, so it can be compared
    // exactly.
    SetCommand(0, 0x2);
    pm->command.msec = 0;
    move_(pm.get(), 0);
    EXPECT_EQ(pm->velocity[2], c.rise) << c.contents;
    EXPECT_EQ(Sounds().size(), 1u) << c.contents;  // the swim sound, then 1000 ms quiet
    EXPECT_EQ(pm->swimTime, 1000.0f);
  }
}

TEST_F(Movement, WaterJumpOutOfAPool) {
  world.AddBox({-1024, -1024, -1024}, {1024, 1024, 40}, kHostWater);
  // The wall starts 4 units in front of the hull and its top is 10 above the water, so swimming
  // alone does not carry the player over it.
  world.AddBox({20, -512, -1024}, {512, 512, 50});  // the pool's edge
  NewPlayer(0, 0, 30);                              // feet and waist in water, eyes out
  Init();
  Run(10, 0, 100);
  // The 0x800 flag marks a water jump in progress.
  EXPECT_EQ(pm->flags & 0x800, 0x800);
  EXPECT_EQ(pm->moveDir[0], 50.0f);
  EXPECT_GT(pm->velocity[2], 200.0f);
  EXPECT_GT(pm->waterJumpTime, 1900.0f);
  // Forward stays pressed for 600 ms, time enough to rise past the edge.
  for (int i = 0; i < 30; ++i) Run(20, 0, 100);
  // With the origin above 86 the feet are higher than the top of the edge.
  EXPECT_GT(pm->origin[2], 50.0f + 36.0f);
}

TEST_F(Movement, CurrentPushesTheSwimmer) {
  world.AddBox({-1024, -1024, -1024}, {1024, 1024, 1024}, -11);
  NewPlayer(0, 0, 100);
  Init();
  Run(10);
  // The current's own contents code is turned into plain water for the record, yet its push must
  // survive that.
  EXPECT_EQ(pm->waterType, kHostWater);
  EXPECT_LT(pm->origin[0], -0.5f);  // -150 along x at water level 3
}

// ---- ladders -----------------------------------------------------------------

TEST_F(Movement, ClimbsALadderAndJumpsOff) {
  AddFloor();
  world.AddLadder({20, -32, 0}, {24, 32, 400});
  NewPlayer(10, 0, kStandZ);
  Init();
  Run(10, 0x8, 250);  // facing the ladder (+x), holding forward
  // Type 5 is the ladder move. Pressing forward into the ladder becomes climbing: 200 upward, or 2
  // units in 10 ms.
  EXPECT_EQ(pm->moveType, 5);
  EXPECT_NEAR(pm->velocity[2], 200.0f, 1e-3);
  EXPECT_NEAR(pm->origin[2], kStandZ + 2.0f, 1e-3);
  EXPECT_EQ(pm->gravity, 0.0f);

  // Moved far above the floor so that the jump can be from the ladder alone.
  pm->origin[2] = 200.0f;
  Run(10, 0x2);
  EXPECT_EQ(pm->moveType, 3);
  // The player is thrown straight away from the ladder, against the x axis, and is back to
  // walking.
  EXPECT_NEAR(pm->velocity[0], -270.0f, 1e-3);
}

TEST_F(Movement, StandingStillOnALadderHolds) {
  world.AddLadder({20, -32, 0}, {24, 32, 400});
  NewPlayer(10, 0, 200);
  Init();
  pm->velocity[2] = -50.0f;
  Run(10);
  EXPECT_EQ(pm->moveType, 5);
  // Without input the ladder replaces the old fall speed by zero, and with no gravity the height
  // stays exactly the same.
  EXPECT_EQ(pm->velocity[2], 0.0f);
  EXPECT_EQ(pm->origin[2], 200.0f);
}

// ---- stuck recovery ------------------------------------------------------------

TEST_F(Movement, ClientIsFreedByTheFirstSmallNudgeThatFits) {
  AddFloor();
  // The hull's bottom is 0.05 below the floor's top: stuck, but within reach of a nudge of 0.125.
  NewPlayer(0, 0, 35.95f);
  Init();
  Run(0);
  // Entry 2 (up 0.125) fits; the ground probe then sets the player on the floor.
  EXPECT_EQ(pm->origin[2], kStandZ);
  EXPECT_EQ(pm->groundEntity, 0);
  EXPECT_TRUE(host.Calls("ReportStuck").empty());
}

TEST_F(Movement, ServerTriesOneOffsetPerTwentiethOfASecond) {
  AddFloor();
  NewPlayer(0, 0, 35.95f);
  Init();
  Run(10, 0, 0, 0, 0, 1);  // entry 0 (down) does not fit
  EXPECT_EQ(host.Calls("ReportStuck").size(), 1u);
  EXPECT_EQ(pm->origin[2], 35.95f);
  world.clock += 0.03;
  Run(10, 0, 0, 0, 0, 1);  // too soon
  EXPECT_EQ(host.Calls("ReportStuck").size(), 1u);
  // 0.06 s since the last real attempt. The refused command in between must not restart the wait,
  // or this one would be refused as well.
  world.clock += 0.03;
  Run(10, 0, 0, 0, 0, 1);  // entry 1 (none)
  world.clock += 0.06;
  Run(0, 0, 0, 0, 0, 1);  // entry 2 fits but is small: not applied, the frame runs
  EXPECT_EQ(host.Calls("ReportStuck").size(), 3u);
  // A small offset that fits ends the stuck state on the server without changing the origin,
  // unlike on the client in the test above.
  EXPECT_EQ(pm->origin[2], 35.95f);
}

TEST_F(Movement, StuckInAPlayerWhileAttackingMovesUpTheGrid) {
  const int other = world.AddEntity(2, true, {0, 0, 500});
  // The box carries the other player's index, so the stuck test reports that player and not the
  // world.
  world.AddBox({-16, -16, 464}, {16, 16, 530}, kHostSolid, "", other);
  NewPlayer(0, 0, 500);
  Init();
  Run(10, 0x1);
  EXPECT_EQ(host.Calls("ReportStuck").size(), 1u);
  // The free spot is offset by (-8, -8, 72): the feet at 536 clear the other box, which ends at
  // 530.
  EXPECT_NEAR(pm->origin[0], -8.0f, 1e-4);
  EXPECT_NEAR(pm->origin[1], -8.0f, 1e-4);
  EXPECT_GT(pm->origin[2], 560.0f);  // placed 72 up, then falls a little
}

TEST_F(Movement, BadEntityIndicesFromTheEngineAreIgnored) {
  AddFloor();
  NewPlayer(0, 0, 35.95f);
  Init();
  // Reports a hit on an entity far outside the list; the index must be checked before it is used
  // to look the entity up.
  pm->TestPosition = +[](const float*, TraceResult* trace) { return 123456; };
  Run(10, 0x1);
  EXPECT_EQ(host.Calls("ReportStuck").size(), 1u);
  pm->playerIndex = 64;  // beyond the stuck tables
  // Advances past the retry delay, so the delay cannot be the reason why no second report appears.
  world.clock += 1.0;
  Run(10, 0x1);
  EXPECT_EQ(host.Calls("ReportStuck").size(), 1u);
  pm->playerIndex = -3;
  // No expectation follows: the negative index passes if the command returns.
  Run(10, 0x1);
}

// ---- observer, no-clip, projectiles --------------------------------------------

TEST_F(Movement, FreeRoamingObserverFlies) {
  NewPlayer(0, 0, 500);
  Init();
  pm->spectator = 1;
  pm->userInt1 = 3;
  // Far above the spectator limit of 400, which shows that the latter is the one that applies to
  // the requested 500.
  pm->maxSpeed = 1000.0f;
  world.moveVars.spectatorMaxSpeed = 400.0f;
  Run(10, 0, 500);
  EXPECT_NEAR(pm->velocity[0], 20.0f, 1e-4);  // 5 x 0.01 x 400
  EXPECT_NEAR(pm->origin[0], 0.2f, 1e-5);
  EXPECT_EQ(pm->origin[2], 500.0f);  // no gravity
}

TEST_F(Movement, ChasingObserverTakesTheTargetsPlace) {
  const int target = world.AddEntity(7, true, {100, 200, 300});
  world.Entity(target).angles[1] = 90.0f;
  // 7 is the entity's number, 8 belongs to nobody and 0 names no target. Without a target the
  // observer stays put, even with the speed of 50 set below.
  for (int wanted : {7, 8, 0}) {
    NewPlayer(0, 0, 500);
    Init();
    pm->userInt1 = 4;
    pm->userInt2 = wanted;
    pm->velocity[0] = 50.0f;
    Run(10);
    if (wanted == 7) {
      EXPECT_EQ(pm->origin[0], 100.0f);
      EXPECT_EQ(pm->origin[2], 300.0f);
      EXPECT_EQ(pm->angles[1], 90.0f);
      EXPECT_EQ(pm->velocity[0], 0.0f);
    } else {
      EXPECT_EQ(pm->origin[0], 0.0f) << wanted;
      EXPECT_EQ(pm->origin[2], 500.0f) << wanted;
    }
  }
}

TEST_F(Movement, NoClipFliesThroughWalls) {
  AddFloor();
  world.AddBox({1, -64, 0}, {2, 64, 200});
  NewPlayer(0, 0, kStandZ);
  Init();
  pm->moveType = 8;
  pm->velocity[0] = 30.0f;
  for (int i = 0; i < 10; ++i) Run(10, 0, 100, 0, 50);
  // 100 x 0.1 s = 10, straight through the wall at x = 1. The earlier speed of 30 adds nothing and
  // is cleared.
  EXPECT_NEAR(pm->origin[0], 10.0f, 1e-4);
  EXPECT_NEAR(pm->origin[2], kStandZ + 5.0f, 1e-4);
  EXPECT_EQ(pm->velocity[0], 0.0f);
}

TEST_F(Movement, ProjectilesBounceAndComeToRest) {
  AddFloor();
  struct Case {
    int moveType;
    float friction;
    float vx, vz;
    bool rests;
  } const cases[] = {
      {10, 1.0f, 10.0f, -20.0f, true},    // slower than 30 after the hit
      {10, 0.5f, 100.0f, -50.0f, false},  // bounces up at 1.5
      {6, 1.0f, 100.0f, -50.0f, true},    // toss stops on the floor
  };
  for (const Case& c : cases) {
    // The feet start 0.2 above the floor, so each case hits it within the single command.
    NewPlayer(0, 0, 36.2f);
    Init();
    pm->dead = 1;  // the frame converts a living player's projectile type to walking
    pm->moveType = c.moveType;
    pm->friction = c.friction;
    pm->velocity[0] = c.vx;
    pm->velocity[2] = c.vz;
    Run(10);
    if (c.rests) {
      EXPECT_EQ(pm->velocity[0], 0.0f) << c.moveType;
      EXPECT_EQ(pm->velocity[2], 0.0f) << c.moveType;
      EXPECT_EQ(pm->groundEntity, 0) << c.moveType;
    } else {
      // Gravity first turns -50 into -58. Taking away 1.5 times that leaves 29 upward; the
      // sideways speed is parallel to the floor and unchanged.
      EXPECT_NEAR(pm->velocity[2], 29.0f, 1e-3);
      EXPECT_EQ(pm->velocity[0], 100.0f);
    }
  }
}

// ---- robustness ----------------------------------------------------------------

TEST_F(Movement, NaNVelocityIsReportedAndCleared) {
  AddFloor();
  NewPlayer();
  Init();
  pm->velocity[1] = std::nanf("");
  Run(10);
  // The message ends with the index of the bad component, here 1 for y.
  EXPECT_NE(world.Console().find("PM  Got a NaN velocity 1\n"), std::string::npos) << world.Console();
  EXPECT_FALSE(std::isnan(pm->velocity[1]));
}

TEST_F(Movement, RandomRecordsNeverCrash) {
  AddFloor();
  world.AddBox({100, -50, 0}, {150, 50, 40}, kHostSolid, "metalfloor");
  world.AddBox({-300, -300, 0}, {-100, -100, 60}, kHostWater);
  world.AddBox({-300, 100, 0}, {-100, 300, 60}, -12);
  world.AddLadder({200, -32, 0}, {204, 32, 400});
  world.AddEntity(5, true, {50, 50, 36});
  host.AddFile("sound/materials.txt", kMaterials);
  // A fixed seed, so a crash comes back in the same round when the same build is run again.
  std::mt19937 random(1234);
  // One value in four is NaN, one in four is 1e30 of either sign, and the rest are whole numbers
  // from -1000 to 999.
  auto anyFloat = [&random]() {
    switch (random() % 4) {
      case 0: return std::nanf("");
      case 1: return static_cast<float>(random() % 2 ? 1e30 : -1e30);
      default: return static_cast<float>(static_cast<int>(random() % 2000) - 1000);
    }
  };
  for (int round = 0; round < 300; ++round) {
    NewPlayer();
    Init();
    float* floats[] = {pm->origin, pm->velocity, pm->angles, pm->baseVelocity, pm->punchAngle,
                       pm->viewOffset, pm->moveDir, pm->oldAngles};
    for (float* v : floats)
      for (int i = 0; i < 3; ++i) v[i] = anyFloat();
    pm->duckTime = anyFloat();
    pm->waterJumpTime = anyFloat();
    pm->userFloat2 = anyFloat();
    pm->fallVelocity = anyFloat();
    pm->gravity = anyFloat();
    pm->friction = anyFloat();
    pm->maxSpeed = anyFloat();
    pm->clientMaxSpeed = anyFloat();
    // From -50 to 149, so both ends of the per-player tables are overrun.
    pm->playerIndex = static_cast<int>(random() % 200) - 50;
    pm->flags = static_cast<int>(random());
    pm->useHull = static_cast<int>(random() % 9) - 2;
    pm->moveType = static_cast<int>(random() % 14) - 1;
    pm->groundEntity = static_cast<int>(random() % 5) - 2;
    pm->waterLevel = static_cast<int>(random() % 6) - 1;
    pm->inDuck = static_cast<int>(random() % 2);
    pm->dead = static_cast<int>(random() % 3 == 0);
    pm->spectator = static_cast<int>(random() % 3 == 0);
    pm->userInt1 = static_cast<int>(random() % 6);
    pm->userInt2 = static_cast<int>(random() % 8);
    pm->userInt3 = static_cast<int>(random() % 40) - 5;
    // The lowest int is included because taking msec off it would overflow.
    pm->stepSoundTime = random() % 8 == 0 ? std::numeric_limits<int>::min() : static_cast<int>(random() % 1000) - 500;
    pm->touchCount = static_cast<int>(random());
    // A third of the counts are arbitrary ints, negative ones among them; list walks must bound
    // them before use.
    pm->physEntityCount = static_cast<int>(random() % 3 == 0 ? random() : random() % 8);
    pm->moveEntityCount = static_cast<int>(random() % 3 == 0 ? random() : random() % 4);
    pm->oldButtons = static_cast<int>(random());
    if (random() % 4 == 0) pm->TestPosition = +[](const float*, TraceResult*) { return 700; };
    if (random() % 4 == 0) pm->RandomLong = +[](int, int) { return std::numeric_limits<int>::max(); };
    if (random() % 4 == 0) {
      // Every trace claims a hit halfway on an entity that does not exist, yet ends where it
      // began: loops that wait for progress must still finish.
      pm->PlayerTrace = +[](const float* s, const float* e, int, int) {
        TraceResult t{};
        t.fraction = 0.5f;
        t.entity = 99999;
        t.planeNormal[2] = 1.0f;
        std::memcpy(t.endPos, s, sizeof(t.endPos));
        return t;
      };
    }
    float angles[3] = {anyFloat(), anyFloat(), anyFloat()};
    // Written straight to the record because SetCommand leaves the view angles alone.
    std::memcpy(pm->command.viewAngles, angles, sizeof(angles));
    SetCommand(static_cast<int>(random() % 256), static_cast<int>(random() % 0x10000), anyFloat(), anyFloat(),
               anyFloat());
    std::memcpy(pm->command.viewAngles, angles, sizeof(angles));
    move_(pm.get(), static_cast<int>(random() % 2));
    // Runs once more on whatever the first command left in the record. Nothing is compared; the
    // test passes if all 300 rounds return.
    move_(pm.get(), 0);
  }
}

}  // namespace
