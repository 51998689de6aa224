// The entity hooks of the built module through the engine stand-in: the
// player-state and prediction-data transfers field by field, the observer
// state they derive, the draw decision and the studio model events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"
#include "studio_format.h"

namespace {

using ProcessFn = void (*)(EntityState*, const EntityState*);
using OverridesFn = void (*)(EntityState*, const ClientData*);
using TxferFn = void (*)(EntityState*, const EntityState*, ClientData*, const ClientData*,
                         WeaponData*, const WeaponData*);
using AddEntityFn = int (*)(int, ClientEntity*, const char*);
using StudioEventFn = void (*)(const StudioEvent*, const ClientEntity*);

// Fills every byte of a record with a pattern that differs per offset.
template <class T>
void Pattern(T& record, unsigned seed) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + seed);
}

struct Range {
  std::size_t offset, size;
};

// Byte ranges of a record at which a and b differ.
template <class T>
std::vector<std::size_t> DifferingBytes(const T& a, const T& b) {
  std::vector<std::size_t> out;
  const unsigned char* x = reinterpret_cast<const unsigned char*>(&a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(&b);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    if (x[i] != y[i]) out.push_back(i);
  return out;
}

template <class T>
std::vector<std::size_t> BytesOf(std::initializer_list<Range> ranges) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    for (const Range& r : ranges)
      if (i >= r.offset && i < r.offset + r.size) out.push_back(i);
  return out;
}

class EntityHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.Bind();
    host.Engine().Set(host_slot::GetMaxClients, +[]() { return 32; });
    process_ = host.Client<ProcessFn>(host_slot::HUD_ProcessPlayerState);
    overrides_ = host.Client<OverridesFn>(host_slot::HUD_TxferLocalOverrides);
    txfer_ = host.Client<TxferFn>(host_slot::HUD_TxferPredictionData);
    addEntity_ = host.Client<AddEntityFn>(host_slot::HUD_AddEntity);
    studioEvent_ = host.Client<StudioEventFn>(host_slot::HUD_StudioEvent);
    host.Entity(1);
    host.localPlayerIndex = 1;
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // A player state of the given number with its observer and no-interp ints.
  static EntityState PlayerState(int number, int mode, int target, int target2, int noInterp) {
    EntityState s{};
    s.number = number;
    s.iuser1 = mode;
    s.iuser2 = target;
    s.iuser3 = target2;
    s.iuser4 = noInterp;
    return s;
  }
  void Receive(const EntityState& src) {
    EntityState dst{};
    dst.number = src.number;
    process_(&dst, &src);
  }
  // The observer state as a spectate-only prediction transfer reports it.
  std::vector<int> Observer() {
    host.spectateOnly = 1;
    EntityState ps{}, pps{};
    ClientData pcd{}, ppcd{};
    txfer_(&ps, &pps, &pcd, &ppcd, nullptr, nullptr);
    host.spectateOnly = 0;
    return {pcd.userInt1, pcd.userInt2, pcd.userInt3};
  }

  EngineHost host;
  ProcessFn process_ = nullptr;
  OverridesFn overrides_ = nullptr;
  TxferFn txfer_ = nullptr;
  AddEntityFn addEntity_ = nullptr;
  StudioEventFn studioEvent_ = nullptr;
};

TEST_F(EntityHooks, PlayerStateCopiesTheListedFieldsOnly) {
  EntityState src, dst, before;
  Pattern(src, 1);
  Pattern(dst, 100);
  src.number = 5;
  dst.number = 5;  // not the local player
  before = dst;
  process_(&dst, &src);
  // origin, angles, model index, sequence, frame, colour map, skin, solid,
  // effects, render mode/amount/colour/fx, move type, anim time, frame rate,
  // body, controllers, two blends, velocity, friction, gravity, team, player
  // class, spectator, weapon model, gait sequence, base velocity, use hull,
  // user float 2; not the scale, not the user ints of another player.
  const std::vector<std::size_t> expected = BytesOf<EntityState>({
      {16, 24}, {40, 24}, {72, 11}, {84, 24}, {108, 2}, {112, 12}, {156, 16}, {176, 28},
      {280, 4}});
  std::vector<std::size_t> changed = DifferingBytes(before, dst);
  EXPECT_EQ(changed, expected);
  for (std::size_t i : expected)
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&dst)[i], reinterpret_cast<unsigned char*>(&src)[i])
        << "byte " << i;
}

TEST_F(EntityHooks, LocalPlayerStateSetsTheObserverState) {
  EntityState src = PlayerState(1, 4, 7, 9, 0);
  EntityState dst{};
  dst.number = 1;
  process_(&dst, &src);
  EXPECT_EQ(Observer(), (std::vector<int>{4, 7, 9}));
  EXPECT_EQ(dst.iuser1, 4);
  EXPECT_EQ(dst.iuser2, 7);
  EXPECT_EQ(dst.iuser3, 9);

  // Another player's state leaves the observer state alone.
  Receive(PlayerState(3, 1, 2, 2, 0));
  EXPECT_EQ(Observer(), (std::vector<int>{4, 7, 9}));

  // Without a local player nothing is the local player's.
  host.RemoveEntity(1);
  Receive(PlayerState(1, 0, 0, 0, 0));
  EXPECT_EQ(Observer(), (std::vector<int>{4, 7, 9}));
}

TEST_F(EntityHooks, NoInterpolationDrawsAtTheReceivedPosition) {
  struct Case {
    int number;     // of the player state
    int noInterp;   // its user int 4
    int type;       // of the draw
    int isPlayer;   // the entity's player flag
    bool snapped;
  };
  const Case kCases[] = {
      {2, 1, 0, 1, true},   {2, 1, 1, 1, true},   {2, 0, 0, 1, false},
      {2, 1, 2, 1, false},  // other entity types are never snapped
      {63, 1, 0, 1, true},  {64, 1, 0, 1, false},  // 64 is past the table
      {0, 1, 0, 1, false},  {-3, 1, 0, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    Receive(PlayerState(c.number, 0, 0, 0, c.noInterp));
    ClientEntity ent{};
    ent.index = c.number;
    ent.player = c.isPlayer;
    ent.curState.origin[0] = 10.0f;
    ent.curState.angles[1] = 90.0f;
    ent.origin[0] = 1.0f;
    ent.angles[1] = 2.0f;
    EXPECT_EQ(addEntity_(c.type, &ent, "models/player.mdl"), 1);
    EXPECT_EQ(ent.origin[0], c.snapped ? 10.0f : 1.0f);
    EXPECT_EQ(ent.angles[1], c.snapped ? 90.0f : 2.0f);
    Receive(PlayerState(c.number, 0, 0, 0, 0));
  }
  // An entity index far outside any player slot is drawn untouched.
  ClientEntity far{};
  far.index = 1 << 20;
  far.player = 1;
  EXPECT_EQ(addEntity_(0, &far, ""), 1);
  EXPECT_EQ(addEntity_(0, nullptr, ""), 1);
}

TEST_F(EntityHooks, ObservingInEyeHidesTheObservedPlayer) {
  struct Case {
    int mode;
    const char* pip;  // spec_pip_internal, null when the setting does not exist
    int index;
    int drawn;
  };
  const Case kCases[] = {
      {0, nullptr, 7, 1}, {4, nullptr, 7, 0}, {4, nullptr, 8, 1}, {1, nullptr, 7, 1},
      {2, "3", 7, 0},     {2, "3", 8, 1},     {2, "1", 7, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    if (c.pip != nullptr)
      host.SetCvar("spec_pip_internal", c.pip);
    else
      host.RemoveCvar("spec_pip_internal");
    Receive(PlayerState(1, c.mode, 7, 0, 0));
    ClientEntity ent{};
    ent.index = c.index;
    EXPECT_EQ(addEntity_(0, &ent, "models/player.mdl"), c.drawn);
  }
}

TEST_F(EntityHooks, LocalOverridesTakeOriginAndUserInts) {
  EntityState state, before;
  Pattern(state, 3);
  before = state;
  ClientData client;
  Pattern(client, 50);
  overrides_(&state, &client);
  EXPECT_EQ(DifferingBytes(before, state), BytesOf<EntityState>({{16, 12}, {260, 16}}));
  EXPECT_EQ(0, std::memcmp(state.origin, client.origin, sizeof(state.origin)));
  EXPECT_EQ(state.iuser1, client.userInt1);
  EXPECT_EQ(state.iuser4, client.userInt4);
}

TEST_F(EntityHooks, PredictionDataTransfersTheListedFields) {
  EntityState ps, pps, psBefore;
  ClientData pcd, ppcd, pcdBefore;
  WeaponData wd[64], pwd[64], wdBefore[64];
  Pattern(ps, 1);
  Pattern(pps, 2);
  Pattern(pcd, 3);
  Pattern(ppcd, 4);
  Pattern(wd, 5);
  Pattern(pwd, 6);
  psBefore = ps;
  pcdBefore = pcd;
  std::memcpy(wdBefore, wd, sizeof(wd));
  txfer_(&ps, &pps, &pcd, &ppcd, wd, pwd);

  EXPECT_EQ(DifferingBytes(psBefore, ps),
            BytesOf<EntityState>({{168, 4}, {204, 4}, {212, 8}, {272, 4}}));
  const std::vector<std::size_t> cd = BytesOf<ClientData>(
      {{24, 4}, {92, 40}, {136, 4}, {396, 16}, {416, 8}, {440, 36}});
  EXPECT_EQ(DifferingBytes(pcdBefore, pcd), cd);
  for (std::size_t i : cd)
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&pcd)[i], reinterpret_cast<unsigned char*>(&ppcd)[i]);
  // The 32 entries the module uses, nothing past them.
  EXPECT_EQ(0, std::memcmp(wd, pwd, 32 * sizeof(WeaponData)));
  EXPECT_EQ(0, std::memcmp(wd + 32, wdBefore + 32, 32 * sizeof(WeaponData)));
}

TEST_F(EntityHooks, SpectateOnlyTransfersTheObserverState) {
  Receive(PlayerState(1, 3, 12, 13, 0));
  EntityState ps{}, pps{};
  ClientData pcd{}, ppcd{};
  ppcd.userInt1 = 1;
  ppcd.userInt2 = 2;
  ppcd.userInt3 = 3;
  ppcd.userInt4 = 4;
  txfer_(&ps, &pps, &pcd, &ppcd, nullptr, nullptr);
  EXPECT_EQ((std::vector<int>{pcd.userInt1, pcd.userInt2, pcd.userInt3, pcd.userInt4}),
            (std::vector<int>{1, 2, 3, 4}));
  host.spectateOnly = 1;
  txfer_(&ps, &pps, &pcd, &ppcd, nullptr, nullptr);
  EXPECT_EQ((std::vector<int>{pcd.userInt1, pcd.userInt2, pcd.userInt3, pcd.userInt4}),
            (std::vector<int>{3, 12, 13, 4}));
}

StudioEvent Event(int number, const char* options) {
  StudioEvent e{};
  e.event = number;
  std::strncpy(e.options, options, sizeof(e.options));
  return e;
}

TEST_F(EntityHooks, StudioEventsFlashSparkAndSound) {
  ClientEntity other{};
  other.index = 4;
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 3; ++i) other.attachments[a][i] = static_cast<float>(a * 10 + i);

  struct Case {
    int number;
    const char* options;
    std::string call;
    std::vector<HostArg> args;
  };
  const Case kCases[] = {
      {5001, "2", "MuzzleFlash", {HostFloat(0), HostFloat(1), HostFloat(2), HostInt(2)}},
      {5011, "31", "MuzzleFlash", {HostFloat(10), HostFloat(11), HostFloat(12), HostInt(31)}},
      {5021, "x", "MuzzleFlash", {HostFloat(20), HostFloat(21), HostFloat(22), HostInt(0)}},
      {5031, "99999999999", "MuzzleFlash",
       {HostFloat(30), HostFloat(31), HostFloat(32), HostInt(2147483647)}},
      {5002, "12", "SparkEffect",
       {HostFloat(0), HostFloat(1), HostFloat(2), HostInt(12), HostInt(-100), HostInt(100)}},
      {5004, "weapons/ak47_clipout.wav", "PlaySoundAtLocation",
       {HostText("weapons/ak47_clipout.wav"), HostFloat(1), HostFloat(0), HostFloat(1),
        HostFloat(2)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    host.ClearCalls();
    const StudioEvent e = Event(c.number, c.options);
    studioEvent_(&e, &other);
    const std::vector<HostCall> calls = host.Calls(c.call);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, c.args);
  }

  // The local player's model and the view model play their sounds in 2-D.
  const StudioEvent sound = Event(5004, "weapons/ak47-1.wav");
  for (ClientEntity* ent : {&host.Entity(1), &host.ViewModel()}) {
    host.ClearCalls();
    studioEvent_(&sound, ent);
    EXPECT_EQ(host.Calls("PlaySoundAtLocation").size(), 0u);
    const std::vector<HostCall> calls = host.Calls("PlaySoundByName");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<HostArg>{HostText("weapons/ak47-1.wav"), HostFloat(1)}));
  }

  // Other numbers and missing records do nothing.
  host.ClearCalls();
  const StudioEvent unknown = Event(5003, "1");
  studioEvent_(&unknown, &other);
  studioEvent_(nullptr, &other);
  studioEvent_(&sound, nullptr);
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(EntityHooks, StudioEventOptionsAreCutAtTheirField) {
  // A model file may fill the option text to the end of its field.
  StudioEvent e{};
  e.event = 5004;
  std::memset(e.options, 'a', sizeof(e.options));
  ClientEntity other{};
  other.index = 4;
  studioEvent_(&e, &other);
  const std::vector<HostCall> calls = host.Calls("PlaySoundAtLocation");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], HostText(std::string(64, 'a')));

  std::memset(e.options, '7', sizeof(e.options));
  e.event = 5002;
  studioEvent_(&e, &other);
  const std::vector<HostCall> sparks = host.Calls("SparkEffect");
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].args[3], HostInt(2147483647));
}


}  // namespace
