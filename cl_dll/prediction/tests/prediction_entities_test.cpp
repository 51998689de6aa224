// The prediction entity model: the virtual slot order of the class tree, the
// entity operations, the first-prediction gates of events and view-model
// animations, the alert printer, the saturating conversions and the exported
// members' behaviour.
#include "prediction_entities.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine_host.h"
#include "prediction_helpers.h"
#include "view.h"
#include "weapon_classes.h"

namespace {

namespace hs = host_slot;

// Slot of a virtual member in the Itanium C++ ABI that both builds use: the
// pointer word holds 1 + the byte offset in the virtual table.
template <class M>
long SlotOf(M member) {
  // Mirrors the two words of a pointer to member function: the function word and the adjustment
  // applied to the object pointer. The adjustment is not needed for the slot, but it has to be
  // here so that the sizes match.
  struct Rep {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  };
  // Member pointers differ in size between C++ ABIs, so a compiler with another layout stops here
  // instead of copying the wrong number of bytes into rep.
  static_assert(sizeof(M) == sizeof(Rep));
  Rep rep;
  std::memcpy(&rep, &member, sizeof(rep));
  // Function addresses are taken to be even, so a set low bit can only be the 1 added to a virtual
  // table offset.
  if ((rep.ptr & 1u) == 0) return -1;  // not virtual
  // With 8-byte pointers, slot 3 lies at byte offset 24 and is stored as 25, and (25 - 1) / 8
  // gives back 3.
  return static_cast<long>((rep.ptr - 1) / sizeof(void*));
}

// Pins the table position of each listed virtual function, so adding, removing or reordering one
// in a class declaration fails here. The tree forks after slot 23: CBaseMonster and CBasePlayer
// continue with 24 to 26, while CBasePlayerItem starts again at 24 and CBasePlayerWeapon follows
// at 35. One extra virtual function in CBaseEntity would therefore shift both branches.
TEST(PredictionClassesTest, VirtualOperationsSitInTheEngineSlotOrder) {
  struct Case {
    const char* name;
    long slot;
    long expected;
  };
  const Case kCases[] = {
      {"InitInstance", SlotOf(&CBaseEntity::InitInstance), 0},
      {"LoadResources", SlotOf(&CBaseEntity::LoadResources), 1},
      {"Category", SlotOf(&CBaseEntity::Category), 2},
      {"ReceiveTraceHit", SlotOf(&CBaseEntity::ReceiveTraceHit), 3},
      {"HandleDeath", SlotOf(&CBaseEntity::HandleDeath), 4},
      {"HasVelocity", SlotOf(&CBaseEntity::HasVelocity), 5},
      {"ExpireDeadline", SlotOf(&CBaseEntity::ExpireDeadline), 6},
      {"ArmDeadline", SlotOf(&CBaseEntity::ArmDeadline), 7},
      {"DeadlinePassed", SlotOf(&CBaseEntity::DeadlinePassed), 8},
      {"IsLiving", SlotOf(&CBaseEntity::IsLiving), 9},
      {"IsBrushSolid", SlotOf(&CBaseEntity::IsBrushSolid), 10},
      {"IsStaticBrush", SlotOf(&CBaseEntity::IsStaticBrush), 11},
      {"HasTargetName", SlotOf(&CBaseEntity::HasTargetName), 12},
      {"IsPlayerEntity", SlotOf(&CBaseEntity::IsPlayerEntity), 13},
      {"IsLocalClient", SlotOf(&CBaseEntity::IsLocalClient), 14},
      {"TeamName", SlotOf(&CBaseEntity::TeamName), 15},
      {"CallThink", SlotOf(&CBaseEntity::CallThink), 16},
      {"CallTouch", SlotOf(&CBaseEntity::CallTouch), 17},
      {"CallUse", SlotOf(&CBaseEntity::CallUse), 18},
      {"CallBlocked", SlotOf(&CBaseEntity::CallBlocked), 19},
      {"BoxCenter", SlotOf(&CBaseEntity::BoxCenter), 20},
      {"EyePoint", SlotOf(&CBaseEntity::EyePoint), 21},
      {"HearingPoint", SlotOf(&CBaseEntity::HearingPoint), 22},
      {"AimTarget", SlotOf(&CBaseEntity::AimTarget), 23},
      {"SpeedChanged", SlotOf(&CBaseMonster::SpeedChanged), 24},
      {"GunPosition", SlotOf(&CBasePlayer::GunPosition), 25},
      {"AutoAimVector", SlotOf(&CBasePlayer::AutoAimVector), 26},
      {"FillWeaponInfo", SlotOf(&CBasePlayerItem::FillWeaponInfo), 24},
      {"CanEquip", SlotOf(&CBasePlayerItem::CanEquip), 25},
      {"MayBeDropped", SlotOf(&CBasePlayerItem::MayBeDropped), 26},
      {"Equip", SlotOf(&CBasePlayerItem::Equip), 27},
      {"IsWeaponItem", SlotOf(&CBasePlayerItem::IsWeaponItem), 28},
      {"CanPutAway", SlotOf(&CBasePlayerItem::CanPutAway), 29},
      {"PutAway", SlotOf(&CBasePlayerItem::PutAway), 30},
      {"PostFrame", SlotOf(&CBasePlayerItem::PostFrame), 31},
      {"AsWeapon", SlotOf(&CBasePlayerItem::AsWeapon), 32},
      {"MaxSpeed", SlotOf(&CBasePlayerItem::MaxSpeed), 33},
      {"InventorySlot", SlotOf(&CBasePlayerItem::InventorySlot), 34},
      {"PlayDryFireSound", SlotOf(&CBasePlayerWeapon::PlayDryFireSound), 35},
      {"ClearEmptySoundLatch", SlotOf(&CBasePlayerWeapon::ClearEmptySoundLatch), 36},
      {"SendViewAnim", SlotOf(&CBasePlayerWeapon::SendViewAnim), 37},
      {"PrimaryAction", SlotOf(&CBasePlayerWeapon::PrimaryAction), 38},
      {"SecondaryAction", SlotOf(&CBasePlayerWeapon::SecondaryAction), 39},
      {"StartReload", SlotOf(&CBasePlayerWeapon::StartReload), 40},
      {"IdleTick", SlotOf(&CBasePlayerWeapon::IdleTick), 41},
      {"AfterLastUse", SlotOf(&CBasePlayerWeapon::AfterLastUse), 42},
      {"PredictedLocally", SlotOf(&CBasePlayerWeapon::PredictedLocally), 43},
      // Overrides keep their base's slot.
      {"CBasePlayer::HandleDeath", SlotOf(&CBasePlayer::HandleDeath), 4},
      {"CBasePlayerWeapon::PostFrame", SlotOf(&CBasePlayerWeapon::PostFrame), 31},
  };
  // The check does not stop the test, so one misplaced declaration shows up as a run of shifted
  // names, and the first of them marks the place.
  for (const Case& c : kCases) EXPECT_EQ(c.slot, c.expected) << c.name;
  // Non-virtual: the exported members are plain functions of their class.
  EXPECT_EQ(SlotOf(&CBaseEntity::SUB_Remove), -1);
  EXPECT_EQ(SlotOf(&CKnife::SwingAgain), -1);
}

// An entity with a record of its own.
struct Fixture {
  EntityVarsRecord vars{};
  // The entity points at the record beside it, so use a Fixture in place: a copy's entity would
  // still point at the record of the original.
  Fixture() { entity.entityVars = &vars; }
  CBaseEntity entity;
};

// Entity and player need deadFlag 0 and health above 0. A monster follows a looser rule: it still
// lives at health 0 and with deadFlag 1, and only the row with deadFlag 2 makes it dead.
TEST(PredictionClassesTest, LivingNeedsNoDeadFlagAndPositiveHealth) {
  struct Case {
    int deadFlag;
    float health;
    bool entity, monster;
  };
  const Case kCases[] = {
      {0, 10.0f, true, true}, {0, 0.0f, false, true}, {1, 10.0f, false, true}, {2, 10.0f, false, false},
  };
  for (const Case& c : kCases) {
    EntityVarsRecord vars{};
    vars.deadFlag = c.deadFlag;
    vars.health = c.health;
    CBaseEntity entity;
    CBaseMonster monster;
    CBasePlayer player;
    // One shared record gives the three classes the same input, so a difference between their
    // answers can only come from their own IsLiving.
    entity.entityVars = monster.entityVars = player.entityVars = &vars;
    EXPECT_EQ(entity.IsLiving(), c.entity) << c.deadFlag << " " << c.health;
    EXPECT_EQ(monster.IsLiving(), c.monster) << c.deadFlag << " " << c.health;
    EXPECT_EQ(player.IsLiving(), c.entity) << c.deadFlag << " " << c.health;
  }
}

TEST(PredictionClassesTest, BoxCenterEyesAndBrushes) {
  Fixture f;
  // absMin stays zero, so the centre is half of absMax: (2, 4, 6) gives (1, 2, 3). Eye and hearing
  // points instead add viewOffset to origin, which is 1 + 17 = 18 in z.
  f.vars.absMax = {2, 4, 6};
  f.vars.origin = {1, 1, 1};
  f.vars.viewOffset = {0, 0, 17};
  const Vec3 c = f.entity.BoxCenter();
  EXPECT_EQ(c.x, 1.0f);
  EXPECT_EQ(c.y, 2.0f);
  EXPECT_EQ(c.z, 3.0f);
  EXPECT_EQ(f.entity.EyePoint().z, 18.0f);
  EXPECT_EQ(f.entity.HearingPoint().z, 18.0f);
  // The base class aims at the box centre, whose y is 2, and not at the origin, whose y is 1. The
  // player's override, tested further down, adds a random height.
  EXPECT_EQ(f.entity.AimTarget(&f.vars.origin).y, 2.0f);

  EXPECT_FALSE(f.entity.HasVelocity());
  // A small negative value on the vertical axis alone has to count, so neither the sign nor the
  // horizontal speed may decide the answer.
  f.vars.velocity.z = -0.5f;
  EXPECT_TRUE(f.entity.HasVelocity());

  EXPECT_FALSE(f.entity.IsBrushSolid());
  f.vars.moveType = 13;
  EXPECT_TRUE(f.entity.IsStaticBrush());
  // moveType is still 13 here, so the answer changes because of takeDamage alone: a brush that
  // takes damage is not static.
  f.vars.takeDamage = 1.0f;
  EXPECT_FALSE(f.entity.IsStaticBrush());
  // Clearing moveType leaves solid as the only reason for the next answer, which shows that either
  // field is enough for IsBrushSolid.
  f.vars.moveType = 0;
  f.vars.solid = 4;
  EXPECT_TRUE(f.entity.IsBrushSolid());
}

// An entity without a name matches both an empty and a null argument. Once a name is set, the
// comparison is case sensitive and null no longer matches.
TEST(PredictionClassesTest, TargetNameComparesBytesAndTreatsNoneAsEmpty) {
  Fixture f;
  EXPECT_TRUE(f.entity.HasTargetName(""));
  EXPECT_TRUE(f.entity.HasTargetName(nullptr));
  f.vars.targetName = "door1";
  EXPECT_TRUE(f.entity.HasTargetName("door1"));
  EXPECT_FALSE(f.entity.HasTargetName("Door1"));
  EXPECT_FALSE(f.entity.HasTargetName(nullptr));
}

TEST(PredictionClassesTest, PlayerAndEntityAnswersDiffer) {
  Fixture f;
  CBasePlayer player;
  player.entityVars = &f.vars;
  EXPECT_EQ(f.entity.IsPlayerEntity(), 0);
  EXPECT_EQ(player.IsPlayerEntity(), 1);
  EXPECT_EQ(player.IsLocalClient(), 1);
  EXPECT_STREQ(f.entity.TeamName(), "");
  // The player returns a null team name where the plain entity returns an empty string, so a
  // caller has to check before it reads the text.
  EXPECT_EQ(player.TeamName(), nullptr);
  EXPECT_EQ(player.Category(), 0);
  const Vec3 aim = player.AutoAimVector(10.0f);
  EXPECT_EQ(aim.x + aim.y + aim.z, 0.0f);

  f.entity.HandleDeath();
  EXPECT_EQ(f.vars.effects, 128);

  g_PredictionGlobals.time = 5.0f;
  // The deadline of this entity was never armed, and it must not count as passed even though the
  // clock already stands at 5.
  EXPECT_EQ(f.entity.DeadlinePassed(), 0);
  // Arming sets the deadline to the current time plus 30, so 5 becomes 35. Expiring sets it to the
  // current time minus 1, so 4 lies behind the clock at 5 and counts as passed at once.
  player.ArmDeadline();
  EXPECT_EQ(player.deadline, 35.0f);
  EXPECT_EQ(player.DeadlinePassed(), 0);
  player.ExpireDeadline();
  EXPECT_EQ(player.deadline, 4.0f);
  EXPECT_EQ(player.DeadlinePassed(), 1);
  // The clock is global and outlives this test, so it goes back to 0 for the cases that run after
  // it.
  g_PredictionGlobals.time = 0.0f;
}

// A use handler that counts what it was given.
struct UseProbe : CBaseEntity {
  void OnUse(CBaseEntity* activator, CBaseEntity* caller, int useType, float value) {
    ++calls;
    lastActivator = activator;
    lastCaller = caller;
    lastType = useType;
    lastValue = value;
  }
  int calls = 0;
  CBaseEntity* lastActivator = nullptr;
  CBaseEntity* lastCaller = nullptr;
  // The starting values of -1 differ from the 3 and 0 expected later, so a handler that failed to
  // store its arguments could not pass by chance.
  int lastType = -1;
  float lastValue = -1.0f;
};

// With no handler set, each call must return without doing anything. The probe counts only what
// arrives through its use pointer, so a call sent to the wrong handler would show as well.
TEST(PredictionClassesTest, HandlersRunOnlyWhenSet) {
  UseProbe probe;
  probe.CallThink();
  probe.CallTouch(&probe);
  probe.CallBlocked(&probe);
  probe.SUB_CallUseToggle();
  EXPECT_EQ(probe.calls, 0);

  // The cast stores a member of UseProbe in a pointer to a CBaseEntity member. Calling through it
  // is valid only because the object really is a UseProbe; on a plain CBaseEntity it would be
  // undefined behaviour.
  probe.use = static_cast<CBaseEntity::UseHandler>(&UseProbe::OnUse);
  // The entity passes itself as both activator and caller, with use type 3 and value 0.
  probe.SUB_CallUseToggle();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.lastActivator, &probe);
  EXPECT_EQ(probe.lastCaller, &probe);
  EXPECT_EQ(probe.lastType, 3);
  EXPECT_EQ(probe.lastValue, 0.0f);
  // The use handler is still set here, so the unchanged count shows that removal does not run it.
  probe.SUB_Remove();
  EXPECT_EQ(probe.calls, 1);
}

TEST(PredictionClassesTest, TracesNeverHit) {
  PredictionTrace trace;
  // Filling the result with a non-zero pattern first exposes any checked field that
  // Predict_TraceLine leaves unwritten.
  std::memset(&trace, 0x5a, sizeof(trace));
  const Vec3 a{0, 0, 0}, b{0, 0, 100};
  Predict_TraceLine(&a, &b, 0, nullptr, &trace);
  EXPECT_EQ(trace.fraction, 1.0f);
  EXPECT_EQ(trace.hit, nullptr);
  EXPECT_EQ(trace.startSolid, 0);
  // The fraction is 1, yet endPos.z is 0 and not the 100 of the line's end. Code that needs the
  // far point has to take it from its own end vector.
  EXPECT_EQ(trace.endPos.z, 0.0f);
}

TEST(PredictionClassesTest, LocalPlayerIsTheOneObjectForAnyIndex) {
  // The comparison is by address: the index does not select anything, and 0 and 17 both lead to
  // the same global player.
  EXPECT_EQ(Predict_LocalPlayer(0), &g_LocalPlayer);
  EXPECT_EQ(Predict_LocalPlayer(17), &g_LocalPlayer);
  EXPECT_EQ(Predict_TimeBase(0.25f), 0.25f);
}

// In-range values are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Converting a NaN or an
// out-of-range float with a plain cast is undefined in C++, so these inputs need a fixed answer of
// their own.
TEST(PredictionConversionsTest, FloatToIntSaturatesAndNaNIsZero) {
  struct Case {
    float in;
    int out;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case kCases[] = {
      {2.9f, 2},         {-2.9f, -2},        {3e9f, std::numeric_limits<int>::max()},
      {-3e9f, std::numeric_limits<int>::min()}, {inf, std::numeric_limits<int>::max()},
      {-inf, std::numeric_limits<int>::min()},  {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(Predict_FloatToInt(c.in), c.out) << c.in;
  EXPECT_EQ(Predict_FloatToInt64(1e30f), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Predict_FloatToInt64(-1e30f), std::numeric_limits<std::int64_t>::min());
  // 2^40 is 1099511627776. Keeping only its low 32 bits would give 0, while saturation gives the
  // largest int.
  EXPECT_EQ(Predict_SaturateInt(std::int64_t{1} << 40), std::numeric_limits<int>::max());
}

// The result is shots raised to power, divided by divisor and cut to a whole number: 5 cubed is
// 125, and 125 / 200 gives 0, while 6 cubed is 216 and gives 1. The cube of INT_MAX does not fit
// 64 bits, so the power is held at the limit before the division, and for INT_MIN at the same
// limit with a minus sign.
TEST(PredictionConversionsTest, ShotsPowerIsTheIntegerRuleWithoutOverflow) {
  struct Case {
    int shots, power, divisor;
    std::int64_t expected;
  };
  const Case kCases[] = {
      {5, 3, 200, 0},   {6, 3, 200, 1},    {10, 2, 175, 0},   {14, 2, 175, 1},  {0, 3, 215, 0},
      {1290, 3, 220, 9757677},  // the largest count whose cube fits 32 bits
      {INT_MAX, 3, 200, std::numeric_limits<std::int64_t>::max() / 200},
      {INT_MIN, 3, 200, -(std::numeric_limits<std::int64_t>::max() / 200)},
      {-3, 2, 1, 9},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Predict_ShotsPowerQuotient(c.shots, c.power, c.divisor), c.expected) << c.shots;
}

// Helpers that reach the engine: its table is the stand-in's.
class PredictionEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's table goes into g_Engine before Predict_BindEngineFuncs runs, so entries taken
    // from it while binding are the host's.
    std::memcpy(&g_Engine, host.Engine().Data(), sizeof(g_Engine));
    Predict_BindEngineFuncs();
    vars.origin = {100, 200, 300};
    vars.viewAngles = {10, 20, 0};
    g_ViewAngles[0] = -7.5f;  // the view's angles, not the entity's, go with the event
    g_ViewAngles[1] = 135.0f;
    g_ViewAngles[2] = 2.0f;
    // The predicted origin differs from vars.origin on each axis, so the arguments of a recorded
    // event show which of the two was used.
    state.playerState.origin[0] = 1.5f;
    state.playerState.origin[1] = 2.5f;
    state.playerState.origin[2] = 3.5f;
    g_LocalPlayer.entityVars = &vars;
  }
  void TearDown() override {
    // The globals point at members of this fixture, which are destroyed after each test. Left set,
    // they would dangle in the next one.
    g_LocalPlayer.entityVars = nullptr;
    g_FirstPrediction = 0;
    g_PredictedState = nullptr;
    g_PredictionEngineFuncs = {};
    std::memset(g_ViewAngles, 0, sizeof(g_ViewAngles));
    std::memset(&g_Engine, 0, sizeof(g_Engine));
    EXPECT_EQ(host.TrapCount(), 0);
  }
  void Play() {
    // Both vectors are passed as zero, so a non-zero origin or angle in the recorded call must
    // have been put in by the wrapper. The other arguments mostly differ from each other, which
    // makes a swapped pair visible.
    g_PredictionEngineFuncs.PlaybackEvent(1, nullptr, 7, 0.25f, &g_PredictionZeroVector,
                                          &g_PredictionZeroVector, 0.5f, -0.5f, 3, -4, 1, 0);
  }

  EngineHost host;
  EntityVarsRecord vars{};
  LocalState state{};
};

TEST_F(PredictionEngineTest, EventsPlayOnlyOnTheFirstPredictionWithAState) {
  struct Case {
    int first;
    bool withState;
    std::size_t events;
  };
  // An event needs both conditions, so three of the four combinations stay silent. The row that
  // plays must stay last: calls are cleared at the start of each pass, and the check after the
  // loop reads the call it leaves behind.
  const Case kCases[] = {{0, true, 0}, {1, false, 0}, {0, false, 0}, {1, true, 1}};
  for (const Case& c : kCases) {
    host.ClearCalls();
    g_FirstPrediction = c.first;
    g_PredictedState = c.withState ? &state : nullptr;
    Play();
    EXPECT_EQ(host.Calls("PlaybackEvent").size(), c.events) << c.first << c.withState;
  }
  // The predicted origin and the view's angles replace the zero vectors given.
  const std::vector<HostArg> expected{HostInt(1),      HostInt(0),       HostInt(7),
                                      HostFloat(0.25f), HostFloat(1.5f),  HostFloat(2.5f),
                                      HostFloat(3.5f), HostFloat(-7.5f), HostFloat(135),
                                      HostFloat(2),    HostFloat(0.5f),  HostFloat(-0.5f),
                                      HostInt(3),      HostInt(-4),     HostInt(1),
                                      HostInt(0)};
  EXPECT_EQ(host.Calls("PlaybackEvent").at(0).args, expected);
}

TEST_F(PredictionEngineTest, ViewAnimationsGoOutOnFirstPredictionOrWhenForced) {
  g_FirstPrediction = 1;
  Predict_SetViewAnim(3, kWeaponAK47, 0, false);
  EXPECT_EQ(Predict_ViewAnim(), 3);
  EXPECT_EQ(Predict_ViewAnimWeaponId(), kWeaponAK47);
  g_FirstPrediction = 0;
  // Unforced requests outside the first prediction change neither the remembered animation nor its
  // weapon id, and repeating them makes no difference.
  for (int i = 0; i < 3; ++i) Predict_SetViewAnim(5, kWeaponKnife, 0, false);
  EXPECT_EQ(Predict_ViewAnim(), 3);
  EXPECT_EQ(Predict_ViewAnimWeaponId(), kWeaponAK47);
  // The last argument forces the animation through although g_FirstPrediction is still 0, and the
  // remembered animation and weapon id follow it.
  Predict_SetViewAnim(6, kWeaponKnife, 2, true);
  EXPECT_EQ(Predict_ViewAnim(), 6);
  EXPECT_EQ(Predict_ViewAnimWeaponId(), kWeaponKnife);
  const std::vector<HostCall> anims = host.Calls("WeaponAnimation");
  ASSERT_EQ(anims.size(), 2u);
  EXPECT_EQ(anims[0].args, (std::vector<HostArg>{HostInt(3), HostInt(0)}));
  EXPECT_EQ(anims[1].args, (std::vector<HostArg>{HostInt(6), HostInt(2)}));
}

TEST_F(PredictionEngineTest, AlertPrintsItsPrefixAndTheFormattedText) {
  g_PredictionEngineFuncs.Alert(2, "shot %d of %s\n", 3, "ak47");
  EXPECT_EQ(host.Console(HostChannel::kConsole), "cl:  shot 3 of ak47\n");
  host.ClearConsole();
  // The text is bounded, and a percent sign in it is printed as is.
  const std::string longText(2000, 'x');
  g_PredictionEngineFuncs.Alert(0, "%s%%", longText.c_str());
  // The limit of 1023 characters covers the formatted text only; the prefix comes on top of it.
  EXPECT_EQ(host.Console(HostChannel::kConsole), "cl:  " + std::string(1023, 'x'));
}

TEST_F(PredictionEngineTest, EmitSoundPlaysTheRadioSampleWhateverThePrediction) {
  for (int first : {1, 0}) {
    host.ClearCalls();
    g_FirstPrediction = first;
    // The leading percent sign is stripped from the sample name, and the second text does not
    // appear in the engine call. The volume is fixed at 1 and the pitch is passed on.
    Predict_EmitSound("%!MRAD_FIREINHOLE", "#Fire_in_the_hole", 100);
    const std::vector<HostCall> sounds = host.Calls("PlayVoiceSound");
    ASSERT_EQ(sounds.size(), 1u) << first;
    EXPECT_EQ(sounds[0].args, (std::vector<HostArg>{HostText("!MRAD_FIREINHOLE"), HostFloat(1.0f),
                                                    HostInt(100)}));
  }
}

TEST_F(PredictionEngineTest, EnginePrecacheAndRandomEntriesAreTheEngines) {
  EXPECT_EQ(g_PredictionEngineFuncs.PrecacheEvent(1, "events/ak47.sc"), 1);
  EXPECT_EQ(g_PredictionEngineFuncs.PrecacheEvent(1, "events/m4a1.sc"), 2);
  // Asking again for a known name returns its first index instead of using up a new one.
  EXPECT_EQ(g_PredictionEngineFuncs.PrecacheEvent(1, "events/ak47.sc"), 1);
  host.QueueRandomLong(4);
  EXPECT_EQ(g_PredictionEngineFuncs.RandomLong(0, 9), 4);
}

TEST_F(PredictionEngineTest, PlayerAimsAtTheBoxCenterRaisedByARandomEyeHeight) {
  CBasePlayer player;
  player.entityVars = &vars;
  vars.absMin = {0, 0, 0};
  vars.absMax = {2, 2, 2};
  vars.viewOffset = {0, 0, 10};
  host.QueueRandomFloat(0.75f);
  const Vec3 aim = player.AimTarget(&vars.origin);
  // The box centre lies at z 1, and the view offset of 10 times the drawn 0.75 adds 7.5, which
  // gives 8.5. The draw is asked for between 0.5 and 1.1.
  EXPECT_EQ(aim.z, 1.0f + 7.5f);
  EXPECT_EQ(host.Calls("RandomFloat").at(0).args,
            (std::vector<HostArg>{HostFloat(0.5f), HostFloat(1.1f)}));
}

TEST_F(PredictionEngineTest, GunPositionAddsTheEnginesViewHeight) {
  // The plus sign turns the lambda into a plain function pointer, which works only while it
  // captures nothing. The gun height is then 300 + 12 = 312.
  host.Event().Set(hs::EvGetLocalViewHeight, +[](float* ofs) {
    ofs[0] = 0;
    ofs[1] = 0;
    ofs[2] = 12;
  });
  CBasePlayer player;
  player.entityVars = &vars;
  const Vec3 gun = player.GunPosition();
  EXPECT_EQ(gun.x, 100.0f);
  EXPECT_EQ(gun.z, 312.0f);
}

TEST_F(PredictionEngineTest, KnifeSwingAgainAimsAlongTheViewAndHitsNothing) {
  host.Event().Set(hs::EvGetLocalViewHeight, +[](float* ofs) { ofs[0] = ofs[1] = ofs[2] = 0; });
  CBasePlayer player;
  player.entityVars = &vars;
  // A yaw of 90 degrees points the forward vector along y. The check allows a small error because
  // the cosine of 90 degrees does not come out as exactly 0 in floating point.
  vars.viewAngles = {0, 90, 0};
  CKnife knife;
  EntityVarsRecord knifeVars{};
  knife.entityVars = &knifeVars;
  knife.owner = &player;
  knife.SwingAgain();
  knife.Smack();
  EXPECT_NEAR(g_PredictionGlobals.forward.y, 1.0f, 1e-6f);
  EXPECT_NEAR(g_PredictionGlobals.forward.x, 0.0f, 1e-6f);
  EXPECT_TRUE(host.Calls("PlaybackEvent").empty());
  EXPECT_TRUE(host.Calls("WeaponAnimation").empty());
  // Traces do not hit anything during prediction, so both knife calls work out their aim, send
  // nothing to the engine and leave the swing count alone.
  EXPECT_EQ(knife.swingCount, 0);
}

}  // namespace
