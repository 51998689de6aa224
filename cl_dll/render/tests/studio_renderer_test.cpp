// The studio model renderer end to end: the stand-in loads the module, binds
// the studio table and draws fixture models built with the decompiler's model
// builder through the StudioInterface the module handed over; the results are
// read from the engine's matrices, entities and call log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"
#include "host_studio.h"
#include "model_builder.h"

namespace hs = host_slot;

namespace {

// Absolute tolerance for a single matrix element. Checks that go through blending, trigonometry or
// a slope projection pass a wider tolerance of their own.
constexpr float kTolerance = 1e-4f;

// The minimal team models in the order of their table index.
constexpr const char* kMinimalModelPathsForTest[] = {
    "models/player.mdl",
    "models/player/leet/leet.mdl",
    "models/player/gign/gign.mdl",
    "models/player/vip/vip.mdl",
    "models/player/gsg9/gsg9.mdl",
    "models/player/guerilla/guerilla.mdl",
    "models/player/arctic/arctic.mdl",
    "models/player/sas/sas.mdl",
    "models/player/terror/terror.mdl",
    "models/player/urban/urban.mdl",
    "models/player/spetsnaz/spetsnaz.mdl",
    "models/player/militia/militia.mdl",
};

// Values 0 to 2 are the position and 3 to 5 the rotation in radians, so x moves the bone along its
// parent's x axis. A parent of -1 makes a root; any other parent is an index into the same list
// and has to come before its child.
MbBone Bone(const std::string& name, int parent, float x = 0.0f) {
  MbBone b;
  b.name = name;
  b.parent = parent;
  b.value[0] = x;
  return b;
}

// A model of the given bones with one body part, so that every draw reaches
// the bone transforms, and one unanimated one-frame sequence.
MbModelDesc Skeleton(std::vector<MbBone> bones) {
  // The idle sequence has to stay first: tests append theirs from index 1 on, and a sequence
  // number outside the table is reset to 0, which lands here.
  MbModelDesc d;
  d.bones = std::move(bones);
  MbSequence idle;
  idle.label = "idle";
  d.sequences = {idle};
  MbBodyPart part;
  part.name = "body";
  MbModel model;
  model.name = "body_ref";
  part.models = {model};
  d.bodyparts = {part};
  return d;
}

// A channel holding one constant value.
std::vector<MbRun> Constant(int16_t value, int frames = 1) { return {MbRun{frames, {value}}}; }

// The five-bone skeleton of a player: legs below "Bip01 Spine" come from the gait.
MbModelDesc PlayerSkeleton() {
  // Tests address these bones by position, 3 for "Bip01 Spine3" and 4 for "Bip01 L Thigh", so the
  // order must not change. All offsets are zero, so an animated x shows up unchanged in the bone's
  // matrix. The thigh hangs from the pelvis and not from the spine, which lets the legs and the
  // upper body move apart.
  return Skeleton({Bone("Bip01", -1), Bone("Bip01 Pelvis", 0), Bone("Bip01 Spine", 1),
                   Bone("Bip01 Spine3", 2), Bone("Bip01 L Thigh", 1)});
}

// Compares three rows of four, where column 3 is the translation. The checks do not stop at the
// first mismatch, so one failure prints each element that is off.
void ExpectMatrix(const float (*actual)[4], const float (*expected)[4], const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual[r][c], expected[r][c], kTolerance) << what << " [" << r << "][" << c << "]";
}

// Angle of a rotation about z, in degrees, from a bone matrix.
double ZDegrees(const float (*m)[4]) {
  // For a turn about z the first column is (cos, sin), so atan2 gives an angle from -180 to 180,
  // and a positive uniform scale cancels out. It needs world-space bones and so does not work on
  // the software renderer's view-space ones.
  return std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[0][0])) * 180.0 /
         3.14159265358979323846;
}

// One loaded and bound module with the HUD initialised, as the engine has it
// when it starts drawing models.
class StudioSession {
 public:
  // The order matters: the game directory is set before Bind and HUD_Init run, and the log is
  // cleared last, so call counts in a test start from zero after the set-up.
  explicit StudioSession(const std::string& gameDirectory = "tacops") {
    // After a failed load nothing is bound and studio stays null.
    if (!host.Load()) return;
    host.gameDirectory = gameDirectory;
    host.Bind();
    EXPECT_EQ(host.BindStudio(1, &studio), 1);
    host.Client<void (*)()>(hs::HUD_Init)();
    host.ClearCalls();
  }
  // Runs when the session leaves its scope, so a loop that makes a session for each case gets this
  // check for each case too.
  ~StudioSession() { EXPECT_EQ(host.TrapCount(), 0); }

  // Registers the main file only. A model whose animation lies in another sequence group also
  // needs AddGroupFile, otherwise that group cannot be loaded.
  int AddModel(const std::string& name, const MbModelDesc& desc) {
    return st.AddModel(name, mb_build(desc).main);
  }
  // Also makes the entity the current one, so Draw takes whichever was placed last. To draw an
  // earlier entity again, a test sets st.current itself. Nothing else in the entity is cleared
  // here.
  ClientEntity& Place(int index, int model) {
    ClientEntity& e = host.Entity(index);
    e.model = st.ModelByIndex(model);
    e.curState.number = index;
    e.curState.frameRate = 1.0f;
    st.current = &e;
    return e;
  }
  // A player entity drawn from the engine's player model of its slot.
  ClientEntity& PlacePlayer(int number, int model, EntityState* state) {
    // Player numbers start at 1 while the engine's player arrays start at 0, hence number - 1. The
    // number also serves as the entity index.
    ClientEntity& e = Place(number, model);
    e.player = 1;
    st.playerModel[number - 1] = model;
    *state = EntityState{};
    // The state is zeroed first, so a weapon model or other player field has to be set after this
    // call and before DrawPlayer.
    state->number = number;
    return e;
  }
  // The default 3 joins bit 1, which renders, and bit 2, which runs attachments and events.
  // Passing 2 alone draws no points.
  int Draw(int flags = 3) { return HostStudioDrawModel(studio, flags); }
  int DrawPlayer(EntityState* state, int flags = 3) {
    return HostStudioDrawPlayer(studio, flags, state);
  }

  EngineHost host;
  // A reference into host, so host has to be declared above it: members are initialised in the
  // order of declaration.
  HostStudio& st = host.StudioHost();
  // Filled in by BindStudio and passed to both draw calls.
  void* studio = nullptr;
};

// ---- bone matrices -----------------------------------------------------------

TEST(StudioBones, SkeletonChainsOnHardwareAndSoftwareRenderers) {
  for (int hardware : {1, 0}) {
    StudioSession s;
    MbModelDesc d = Skeleton({Bone("root", -1), Bone("child", 0, 10.0f)});
    // Bone rotations are in radians, whereas the entity angles set below are in degrees.
    d.bones[1].value[5] = static_cast<float>(3.14159265358979323846 / 2);
    const int model = s.AddModel("models/chain.mdl", d);
    ClientEntity& e = s.Place(7, model);
    const float origin[3] = {1, 2, 3};
    std::memcpy(e.origin, origin, sizeof(origin));
    e.curState.angles[1] = 90.0f;
    s.st.hardware = hardware;
    ASSERT_EQ(s.Draw(), 1);

    // Yaw 90 turns x into y; the child turns a further 90 degrees about z.
    const float root[3][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}};
    // The child lies 10 units along the root's x axis, which now points along world y, so it ends
    // up at (1, 2 + 10, 3). The two quarter turns add up to 180 degrees, which negates both x and
    // y.
    const float child[3][4] = {{-1, 0, 0, 1}, {0, -1, 0, 12}, {0, 0, 1, 3}};
    // The light matrices stay in world space on both renderers, so they are checked before the
    // split.
    ExpectMatrix(s.st.lights[0], root, "light 0");
    ExpectMatrix(s.st.lights[1], child, "light 1");
    if (hardware) {
      ExpectMatrix(s.st.bones[0], root, "bone 0");
      ExpectMatrix(s.st.bones[1], child, "bone 1");
    } else {
      // Software bones are in view space: rows right, -up, forward of the view.
      const float view[3][3] = {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}};
      // Each expected matrix is the view rotation times the world matrix, with the viewer at the
      // origin. The child's position (1, 12, 3) becomes (-12, -3, 1): right is -y, down is -z and
      // forward is x.
      for (int b = 0; b < 2; ++b) {
        const float(*world)[4] = b == 0 ? root : child;
        float expected[3][4];
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c)
            expected[r][c] =
                view[r][0] * world[0][c] + view[r][1] * world[1][c] + view[r][2] * world[2][c];
        ExpectMatrix(s.st.bones[b], expected, b == 0 ? "software bone 0" : "software bone 1");
      }
    }
    EXPECT_EQ(s.host.Calls("DrawPoints").size(), 1u);
    EXPECT_EQ(s.st.counters[0], 1);
    EXPECT_EQ(s.st.counters[1], 1);
  }
}

TEST(StudioBones, CulledModelDrawsNothing) {
  StudioSession s;
  s.Place(7, s.AddModel("models/chain.mdl", Skeleton({Bone("root", -1)})));
  // With the visibility check failing, the draw has to return 0 before it counts the model or
  // submits any points.
  s.st.visible = 0;
  EXPECT_EQ(s.Draw(), 0);
  EXPECT_TRUE(s.host.Calls("DrawPoints").empty());
  EXPECT_EQ(s.st.counters[0], 0);
}

// ---- controllers ---------------------------------------------------------------

TEST(StudioControllers, BlendCurrentAndLatchedValues) {
  struct Case {
    const char* name;
    int type;
    float start, end;
    int index;  // controller byte; 4 is the mouth
    int current, previous, mouth;
    double expected;  // degrees for rotations, units for positions
  };
  // The blend is half way in each case. Between 250 and 5 the short way passes through 0: 250
  // counts as -6, the middle is -0.5, and times 360/256 that is -0.703125. Without wrapping the
  // middle is 127.5, and 127.5/255 of 200 is 100. The mouth is not blended: 32 of 64 gives 50, and
  // larger values are cut off at 64.
  const Case kCases[] = {
      {"wrap crosses 0 the short way", STUDIO_ZR | STUDIO_RLOOP, 0, 360, 0, 5, 250, 0, -0.703125},
      {"wrap small step", STUDIO_ZR | STUDIO_RLOOP, 0, 360, 0, 20, 10, 0, 21.09375},
      {"no wrap goes through 128", STUDIO_ZR, 0, 200, 0, 5, 250, 0, 100.0},
      {"translation", STUDIO_X, 0, 100, 1, 255, 0, 0, 50.0},
      {"mouth half open", STUDIO_X, 0, 100, 4, 0, 0, 32, 50.0},
      {"mouth beyond 64", STUDIO_X, 0, 100, 4, 0, 0, 200, 100.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StudioSession s;
    const bool rotation = (c.type & STUDIO_ZR) != 0;
    MbModelDesc d = Skeleton({Bone("root", -1)});
    // The bone channel holds an index into the controller table, here 0, its only entry. Channel 5
    // is the rotation about z and channel 0 the position along x.
    d.bones[0].controller[rotation ? 5 : 0] = 0;
    MbController controller;
    controller.type = c.type;
    controller.start = c.start;
    controller.end = c.end;
    controller.index = c.index;
    d.controllers = {controller};
    ClientEntity& e = s.Place(7, s.AddModel("models/ctrl.mdl", d));
    // Half way between the latched and the current values.
    e.curState.animTime = 1.0f;
    e.prevAnimTime = 0.5f;
    // The draw comes 0.05 s after animTime and counts as half way, so the blend runs over 0.1 s
    // and not over the 0.5 s between the two latched times.
    s.st.now = 1.05;
    // The mouth, index 4, has no controller byte; it is read from mouthOpen, and writing here for
    // it would go past the four controllers.
    if (c.index < 4) {
      e.curState.controllers[c.index] = static_cast<std::uint8_t>(c.current);
      e.prevControllers[c.index] = static_cast<std::uint8_t>(c.previous);
    }
    e.mouthOpen = static_cast<std::uint8_t>(c.mouth);
    ASSERT_EQ(s.Draw(), 1);
    if (rotation)
      EXPECT_NEAR(ZDegrees(s.st.bones[0]), c.expected, 1e-3);
    else
      EXPECT_NEAR(s.st.bones[0][0][3], c.expected, 1e-3);
  }
}

// ---- animation values ------------------------------------------------------------

// The previous sequence, posed at its latched frame, is all that shows right at
// a sequence change; that reaches every frame, the last one included.
TEST(StudioAnimation, DecodesRunsAtEveryFrameIncludingTheLast) {
  // Fractional frames interpolate between neighbours, also across two runs: frame 4.5 lies between
  // the 9 that ends the first run and the 4 that opens the second, giving 6.5. Frame 6.5 lies
  // between two repeats of 4 and stays 4.
  struct Case {
    float frame;
    float expected;
  };
  // Runs (valid 2, total 5: 7 9) and (valid 1, total 3: 4): 7 9 9 9 9 4 4 4.
  const Case kCases[] = {{0, 7},   {1, 9},   {2, 9},   {3, 9},   {4, 9},  {5, 4},
                         {6, 4},   {7, 4},   {0.5f, 8}, {1.5f, 9}, {4.5f, 6.5f}, {6.5f, 4}};
  StudioSession s;
  MbModelDesc d = Skeleton({Bone("root", -1)});
  // The decoded number is multiplied by the channel's scale, so the same runs give 0.07 to 0.09
  // radians here and whole units in channel 0. One set of data thus checks the position and the
  // rotation path.
  d.bones[0].scale[5] = 0.01f;
  MbSequence walk;
  walk.label = "walk";
  walk.frame_count = 8;
  MbBlend blend;
  blend.bones.resize(1);
  const std::vector<MbRun> runs = {MbRun{5, {7, 9}}, MbRun{3, {4}}};
  blend.bones[0].channel[0] = runs;
  blend.bones[0].channel[5] = runs;
  walk.blends = {blend};
  d.sequences.push_back(walk);
  ClientEntity& e = s.Place(7, s.AddModel("models/walk.mdl", d));
  for (const Case& c : kCases) {
    e.curState.sequence = 0;
    e.prevSequence = 1;
    e.prevFrame = c.frame;
    // The change happens at the very moment of the draw, so the old sequence has full weight and
    // the idle one none. The fields are written again for each case so that no case relies on what
    // an earlier draw left in the entity.
    e.sequenceTime = 5.0f;
    s.st.now = 5.0;
    ASSERT_EQ(s.Draw(), 1);
    EXPECT_NEAR(s.st.bones[0][0][3], c.expected, kTolerance) << "frame " << c.frame;
    // Turns the measured degrees back into radians, the unit of the decoded value.
    EXPECT_NEAR(ZDegrees(s.st.bones[0]) * 3.14159265358979323846 / 180.0, c.expected * 0.01,
                1e-5)
        << "frame " << c.frame;
  }
}

TEST(StudioAnimation, LoopingAndNonLoopingFramesStayInside) {
  // A looping one-frame sequence stays at frame 0; a non-looping one stops
  // before its last frame.
  StudioSession s;
  MbModelDesc d = Skeleton({Bone("root", -1)});
  MbSequence once;
  once.label = "once";
  // The last frame index is 2, and the time is held at 1.999 just below it. Interpolating from 100
  // to 200 by 0.999 gives 199.9, and the same 1.999 is then latched as the previous frame.
  once.frame_count = 3;
  MbBlend blend;
  blend.bones.resize(1);
  blend.bones[0].channel[0] = {MbRun{3, {0, 100, 200}}};
  once.blends = {blend};
  d.sequences.push_back(once);
  // With one frame, the span of frame_count - 1 to wrap around is zero. This is the edge case for
  // a looping sequence: the result has to be frame 0 and not a division by zero.
  d.sequences[0].flags = STUDIO_LOOPING;
  MbBlend still;
  still.bones.resize(1);
  still.bones[0].channel[0] = Constant(11);
  d.sequences[0].blends = {still};
  ClientEntity& e = s.Place(7, s.AddModel("models/once.mdl", d));
  e.curState.sequence = 1;
  e.curState.animTime = 0.0f;
  s.st.now = 100.0;  // far past the end
  ASSERT_EQ(s.Draw(), 1);
  EXPECT_NEAR(s.st.bones[0][0][3], 199.9f, 1e-2);
  EXPECT_FLOAT_EQ(e.prevFrame, 1.999f);
  // sequenceTime is left alone, so the switch starts no fade and the position is exactly 11, with
  // nothing of the old sequence mixed in.
  e.curState.sequence = 0;
  ASSERT_EQ(s.Draw(), 1);
  EXPECT_FLOAT_EQ(s.st.bones[0][0][3], 11.0f);
}

TEST(StudioAnimation, OldSequenceFadesOutOverAFifthOfASecond) {
  struct Case {
    double since;  // client time since the sequence changed
    float x;
  };
  // The old sequence weighs 1 - since / 0.2. It holds x at 100 and the new one at 0, so 0.05 s
  // leaves 75. From 0.2 s on the old one must be gone entirely and not go negative.
  const Case kCases[] = {{0.0, 100}, {0.05, 75}, {0.1, 50}, {0.15, 25}, {0.2, 0}, {1.0, 0}};
  StudioSession s;
  MbModelDesc d = Skeleton({Bone("root", -1)});
  MbSequence old;
  old.label = "old";
  MbBlend blend;
  blend.bones.resize(1);
  blend.bones[0].channel[0] = Constant(100);
  old.blends = {blend};
  d.sequences.push_back(old);
  ClientEntity& e = s.Place(7, s.AddModel("models/fade.mdl", d));
  for (const Case& c : kCases) {
    e.curState.sequence = 0;
    // Set again for each case, so that each draw sees a fresh change from sequence 1 to 0.
    e.prevSequence = 1;
    e.sequenceTime = 3.0f;
    s.st.now = 3.0 + c.since;
    ASSERT_EQ(s.Draw(), 1);
    EXPECT_NEAR(s.st.bones[0][0][3], c.x, 1e-3) << c.since;
  }
}

TEST(StudioAnimation, FollowerTakesTheLastModelsBonesByNameInAnyCase) {
  StudioSession s;
  const int leader = s.AddModel("models/leader.mdl", Skeleton({Bone("Root", -1, 5.0f),
                                                               Bone("Hand", 0, 10.0f)}));
  const int follower = s.AddModel("models/follower.mdl", Skeleton({Bone("HAND", -1, 1.0f),
                                                                   Bone("tip", 0, 2.0f)}));
  ClientEntity& a = s.Place(7, leader);
  // The leader has to be drawn before the follower, whose draw picks up the bones left by the
  // model before it. This height shows whether they were taken over: the follower's own origin is
  // never set.
  a.origin[2] = 50.0f;
  ASSERT_EQ(s.Draw(), 1);
  ClientEntity& b = s.Place(8, follower);
  // Move type 12 makes the entity a follower. "HAND" matches the leader's "Hand" at 5 + 10 = 15
  // and drops its own offset of 1. "tip" has no match, so it is built on its parent: 15 + 2 = 17.
  b.curState.moveType = 12;
  // The model has one sequence, so 4 is out of range and the draw has to reset it to 0.
  b.curState.sequence = 4;
  ASSERT_EQ(s.Draw(), 1);
  EXPECT_FLOAT_EQ(s.st.bones[0][0][3], 15.0f);  // the leader's hand
  EXPECT_FLOAT_EQ(s.st.bones[0][2][3], 50.0f);
  EXPECT_FLOAT_EQ(s.st.bones[1][0][3], 17.0f);  // built on it
  EXPECT_EQ(b.curState.sequence, 0);
}

// ---- attachments -------------------------------------------------------------------

TEST(StudioAttachments, FirstFourFollowTheirBoneAndTheRestIsReported) {
  StudioSession s;
  MbModelDesc d = Skeleton({Bone("root", -1), Bone("hand", 0, 10.0f)});
  // The entity takes four attachments and this makes five. Each lies i units further along x from
  // the hand at 10, so 0, 1 and 3 land at 10, 11 and 13.
  for (int i = 0; i < 5; ++i) {
    MbAttachment a;
    a.name = "a" + std::to_string(i);
    a.bone = 1;
    a.origin[0] = static_cast<float>(i);
    d.attachments.push_back(a);
  }
  d.attachments[2].bone = 200;  // names no bone: left as it was
  ClientEntity& e = s.Place(7, s.AddModel("models/gun.mdl", d));
  // A marker value: it survives only if the attachment with the bad bone is skipped and not
  // written as zero or from some other bone.
  e.attachments[2][0] = -5.0f;
  // Even without rendering, the bones have to be set up, because the attachment positions depend
  // on them.
  ASSERT_EQ(s.Draw(2), 1);  // events only
  EXPECT_EQ(s.host.Console(HostChannel::kDiagnostic), "Too many attachments on models/gun.mdl\n");
  EXPECT_FLOAT_EQ(e.attachments[0][0], 10.0f);
  EXPECT_FLOAT_EQ(e.attachments[1][0], 11.0f);
  EXPECT_FLOAT_EQ(e.attachments[2][0], -5.0f);
  EXPECT_FLOAT_EQ(e.attachments[3][0], 13.0f);
  EXPECT_EQ(s.host.Calls("ClientEvents").size(), 1u);
  EXPECT_TRUE(s.host.Calls("DrawPoints").empty());  // events only
}

// ---- models from outside -------------------------------------------------------------

template <class T>
void Patch(std::vector<std::uint8_t>& image, std::size_t at, const T& value) {
  // Copies bytes because a patched field need not be aligned for its type. The offset and the
  // value's size must fit inside the image, and T must have exactly the width of the field it
  // replaces.
  std::memcpy(image.data() + at, &value, sizeof(value));
}

TEST(StudioLimits, ModelsBeyondTheLimitsDrawNothingAndBadIndicesAreSkipped) {
  // A case may damage the model in two ways: desc edits the description before it is built, and
  // image overwrites bytes of the finished file. Null skips that step. An expected 0 means that
  // the whole model is refused, 1 that only the bad part is skipped.
  struct Case {
    const char* name;
    void (*desc)(MbModelDesc& d);
    void (*image)(std::vector<std::uint8_t>& image, const MbLayout& layout);
    int expected;
  };
  const Case kCases[] = {
      {"129 bones",
       [](MbModelDesc& d) {
         for (int i = 1; i < 129; ++i) d.bones.push_back(Bone(std::string("b").append(std::to_string(i)), i - 1));
       },
       nullptr, 0},
      {"9 controllers", [](MbModelDesc& d) { d.controllers.resize(9); }, nullptr, 0},
      {"17 sequence groups", [](MbModelDesc& d) { d.group_count = 17; }, nullptr, 0},
      {"bones past the image", nullptr,
       [](std::vector<std::uint8_t>& im, const MbLayout&) {
         // The table starts inside the image, but only 8 bytes are left for it. Checking the start
         // alone would miss this; the size of all the bones has to count as well.
         Patch(im, offsetof(StudioHeader, bone_offset), static_cast<int32_t>(im.size() - 8));
       },
       0},
      {"length shorter than a header", nullptr,
       [](std::vector<std::uint8_t>& im, const MbLayout&) {
         Patch(im, offsetof(StudioHeader, length), int32_t{100});
       },
       0},
      {"parent after its bone", [](MbModelDesc& d) { d.bones[0].parent = 1; }, nullptr, 1},
      {"channel controller out of range",
       [](MbModelDesc& d) { d.bones[1].controller[3] = 9; }, nullptr, 1},
      {"controller byte out of range",
       [](MbModelDesc& d) {
         MbController c;
         c.index = -3;
         d.controllers = {c};
         d.bones[0].controller[0] = 0;
       },
       nullptr, 1},
      {"attachment bone out of range",
       [](MbModelDesc& d) {
         MbAttachment a;
         a.bone = 1000;
         d.attachments = {a};
       },
       nullptr, 1},
      {"no sequences", [](MbModelDesc& d) { d.sequences.clear(); }, nullptr, 1},
      {"sequence group out of range", [](MbModelDesc& d) { d.sequences[0].group = 0; },
       [](std::vector<std::uint8_t>& im, const MbLayout& l) {
         // Patched after the build, so the animation data itself is written to the main file as
         // usual and only the group number is wrong.
         Patch(im, l.sequences + offsetof(StudioSequence, sequence_group), int32_t{5});
       },
       1},
      {"animation past the image", nullptr,
       [](std::vector<std::uint8_t>& im, const MbLayout& l) {
         // Close to the largest 32-bit integer: adding even 16 to it overflows, so a bounds check
         // that simply adds the size to the offset could wrap to a negative number and pass.
         Patch(im, l.sequences + offsetof(StudioSequence, anim_offset), int32_t{0x7FFFFFF0});
       },
       1},
      {"channel offset past the image", nullptr,
       [](std::vector<std::uint8_t>& im, const MbLayout& l) {
         // The animation starts with 16-bit channel offsets, two bytes each, so this is channel 3
         // of the first bone.
         Patch(im, l.anims[0] + 2 * 3, std::uint16_t{0xFFFF});
       },
       1},
      {"huge frame count", nullptr,
       [](std::vector<std::uint8_t>& im, const MbLayout& l) {
         Patch(im, l.sequences + offsetof(StudioSequence, frame_count), int32_t{0x7FFFFFFF});
       },
       1},
      {"five attachments", [](MbModelDesc& d) { d.attachments.resize(5); }, nullptr, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StudioSession s;
    MbModelDesc d = Skeleton({Bone("root", -1), Bone("child", 0, 1.0f)});
    // Gives the child one animated channel, so the image holds real channel data for the cases
    // that damage offsets or frame counts.
    MbBlend blend;
    blend.bones.resize(2);
    blend.bones[1].channel[3] = Constant(5);
    d.sequences[0].blends = {blend};
    if (c.desc != nullptr) c.desc(d);
    // The layout returned with the files says where the builder put each table; the patches depend
    // on it, so they come after the build.
    MbFiles files = mb_build(d);
    if (c.image != nullptr) c.image(files.main, files.layout);
    ClientEntity& e = s.Place(7, s.st.AddModel("models/server.mdl", files.main));
    e.curState.sequence = 3;  // reset to 0 before use
    EXPECT_EQ(s.Draw(), c.expected);
    EXPECT_EQ(s.host.Calls("DrawPoints").size(), c.expected == 1 ? 1u : 0u);
    // A refused model returns before its sequence is looked at, so the reset is checked only for
    // models that draw.
    if (c.expected == 1) {
      EXPECT_EQ(e.curState.sequence, 0);
    }
  }
}

TEST(StudioLimits, MissingEngineRecordsDrawNothing) {
  StudioSession s;
  const int model = s.AddModel("models/chain.mdl", Skeleton({Bone("root", -1)}));
  s.st.current = nullptr;
  EXPECT_EQ(s.Draw(), 0);
  ClientEntity& e = s.Place(7, model);
  e.model = nullptr;
  EXPECT_EQ(s.Draw(), 0);
  // An empty image registered under a sprite's name: the entity has a model here, but not a studio
  // one.
  e.model = s.st.ModelByIndex(s.st.AddModel("sprites/not_studio.spr", {}));
  EXPECT_EQ(s.Draw(), 0);
  // A weapon model index the engine does not know.
  EntityState player;
  s.PlacePlayer(2, model, &player);
  player.weaponModel = 99;
  // The body is drawn first and the weapon looked up after it, so the result is 0 although the
  // body is already on screen.
  EXPECT_EQ(s.DrawPlayer(&player), 0);
  EXPECT_EQ(s.host.Calls("DrawPoints").size(), 1u);  // the body only
}

// ---- sequence groups -------------------------------------------------------------------

TEST(StudioGroups, GroupFileIsLoadedOnceUnderItsBoundedName) {
  StudioSession s;
  MbModelDesc d = Skeleton({Bone("root", -1)});
  const std::string longName(64, 'g');  // fills its field: no terminator
  d.group_count = 2;
  // Entry 0 stands for the main file and has no name. The name of group 1 takes up its whole
  // 64-byte field, and the loader keeps 63 characters so that there is room for the terminator.
  d.group_names = {"", longName};
  MbSequence far;
  far.label = "far";
  // Moves this sequence's animation out of the main file into files.groups[1], which is registered
  // below under the shortened name.
  far.group = 1;
  MbBlend blend;
  blend.bones.resize(1);
  blend.bones[0].channel[1] = Constant(42);
  far.blends = {blend};
  d.sequences.push_back(far);
  MbFiles files = mb_build(d);
  const std::string path(63, 'g');
  s.st.AddGroupFile(path, files.groups[1]);
  ClientEntity& e = s.Place(7, s.st.AddModel("models/grouped.mdl", files.main));
  e.curState.sequence = 1;
  // The second draw has to find the group already in memory: the pose stays right while the log
  // still shows a single load.
  for (int draw = 0; draw < 2; ++draw) {
    ASSERT_EQ(s.Draw(), 1);
    EXPECT_FLOAT_EQ(s.st.bones[0][1][3], 42.0f) << draw;
  }
  EXPECT_EQ(s.host.Console(HostChannel::kDiagnostic), "loading " + path + "\n");
  ASSERT_EQ(s.host.Calls("LoadCacheFile").size(), 1u);
  EXPECT_EQ(s.host.Calls("LoadCacheFile")[0].args[0], HostText(path));
  // One cleared table of 16 pointers is allocated per model, one slot for each possible group. A
  // model with more than 16 groups is refused before it could index past the end.
  ASSERT_EQ(s.host.Calls("AllocCleared").size(), 1u);
  EXPECT_EQ(s.host.Calls("AllocCleared")[0].args,
            (std::vector<HostArg>{HostInt(16), HostInt(static_cast<long long>(sizeof(void*)))}));
}

TEST(StudioGroups, GroupFileThatCannotBeLoadedKeepsTheDefaults) {
  StudioSession s;
  MbModelDesc d = Skeleton({Bone("root", -1, 3.0f)});
  d.group_count = 2;
  // No file is registered under this name, so the load fails. The draw still succeeds, with the
  // bone at its default x of 3.
  d.group_names = {"", "models/missing01.mdl"};
  d.sequences[0].group = 1;
  ClientEntity& e = s.Place(7, s.AddModel("models/grouped.mdl", d));
  ASSERT_EQ(s.Draw(), 1);
  EXPECT_FLOAT_EQ(s.st.bones[0][0][3], 3.0f);
  EXPECT_EQ(e.curState.sequence, 0);
}

// ---- first-person models ------------------------------------------------------------

std::string g_RightHandDuringDraw;

TEST(StudioViewModel, ShieldModelsDrawOnTheOtherHand) {
  struct Case {
    const char* gameDirectory;
    const char* model;
    const char* rightHand;
    const char* during;
    const char* after;
    bool mirrored;  // the root's second row negated
  };
  // For a shield model in the first game directory the hand setting is flipped for the draw and
  // put back after it. 1 and 0 come back as they were, while 0.5 is 0 both during and after. With
  // another directory or another model it stays as it is. The root is mirrored exactly when the
  // setting reads 1 during the draw.
  const Case kCases[] = {
      {"tacops", "v_shield_usp", "1", "0", "1", false},
      {"tacops", "v_shield_usp", "0", "1", "0", true},
      {"tacops", "v_shield_usp", "0.5", "0", "0", false},
      {"tzone", "v_shield_usp", "1", "1", "1", true},
      {"tacops", "v_ak47", "1", "1", "1", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.gameDirectory) + " " + c.model + " " + c.rightHand);
    StudioSession s(c.gameDirectory);
    MbModelDesc d = Skeleton({Bone("root", -1, 0.0f)});
    // The shield is recognised by the name in the model's header: the path is the same in all
    // cases.
    d.name = c.model;
    // The mirror negates the root's second row, so the y offset of 4 turns into -4.
    d.bones[0].value[1] = 4.0f;
    const int model = s.AddModel("models/view.mdl", d);
    ClientEntity& view = s.host.ViewModel();
    view.model = s.st.ModelByIndex(model);
    s.st.current = &view;
    s.host.SetCvar("cl_righthand", c.rightHand);
    // Cleared so that a draw which never reaches the hook cannot pass on the value of the case
    // before.
    g_RightHandDuringDraw.clear();
    // The hook has to be a plain function pointer, so the lambda captures nothing and hands its
    // result out through the global.
    s.host.Studio().Set(hs::StDrawPoints, +[]() {
      g_RightHandDuringDraw = EngineHost::Current().FindCvar("cl_righthand")->string;
    });
    ASSERT_EQ(s.host.BindStudio(1, &s.studio), 1);  // the module calls through its copy
    ASSERT_EQ(s.Draw(), 1);
    EXPECT_EQ(g_RightHandDuringDraw, c.during);
    EXPECT_STREQ(s.host.FindCvar("cl_righthand")->string, c.after);
    EXPECT_FLOAT_EQ(s.st.bones[0][1][3], c.mirrored ? -4.0f : 4.0f);
  }
}

// ---- render effects ------------------------------------------------------------------

TEST(StudioRenderFx, ShrinkStartsWhenEachEntityFirstShowsIt) {
  StudioSession s;
  const int model = s.AddModel("models/chain.mdl", Skeleton({Bone("root", -1)}));
  ClientEntity& a = s.Place(7, model);
  ClientEntity& b = s.Place(8, model);
  a.curState.renderFx = 18;
  b.curState.renderFx = 18;
  // The root is not rotated, so its first element is the scale itself. The frame number matters as
  // much as the time, because a gap in the frames starts the effect over.
  auto draw = [&](ClientEntity& e, int frame, double now) {
    s.st.current = &e;
    s.st.frameCount = frame;
    s.st.now = now;
    EXPECT_EQ(s.Draw(), 1);
    return s.st.bones[0][0][0];
  };
  // The scale is 1 - 0.5 x seconds since the entity first showed the effect. One second gives 0.5
  // and 1.5 seconds 0.25. The second entity starts at 11.0, so at 11.5 it is at 0.75 whatever the
  // first one does.
  EXPECT_FLOAT_EQ(draw(a, 1, 10.0), 1.0f);
  EXPECT_FLOAT_EQ(draw(a, 2, 11.0), 0.5f);
  EXPECT_FLOAT_EQ(draw(b, 2, 11.0), 1.0f);
  EXPECT_FLOAT_EQ(draw(a, 3, 11.5), 0.25f);
  EXPECT_FLOAT_EQ(draw(b, 3, 11.5), 0.75f);
  // After 3 seconds the formula gives -0.5. The scale is held at 0.001, so the matrix neither
  // turns inside out nor collapses to zero.
  EXPECT_FLOAT_EQ(draw(a, 4, 13.0), 0.001f);
  // Gone for a frame and back: armed again.
  EXPECT_FLOAT_EQ(draw(a, 9, 20.0), 1.0f);
  EXPECT_FLOAT_EQ(draw(a, 10, 21.0), 0.5f);
}

TEST(StudioRenderFx, GlowShellDrawsASecondChromePass) {
  StudioSession s;
  ClientEntity& e = s.Place(7, s.AddModel("models/chain.mdl", Skeleton({Bone("root", -1)})));
  e.curState.renderFx = 19;
  e.curState.renderMode = 2;
  e.curState.renderAmount = 77;
  ASSERT_EQ(s.Draw(), 1);
  const std::vector<HostCall> points = s.host.Calls("DrawPoints");
  ASSERT_EQ(points.size(), 2u);
  // The amount of 77 carries over to both passes, while the first and third logged values go from
  // 2 and 0 to 5 and 2 for the shell.
  EXPECT_EQ(points[0].args, (std::vector<HostArg>{HostInt(2), HostInt(77), HostInt(0)}));
  EXPECT_EQ(points[1].args, (std::vector<HostArg>{HostInt(5), HostInt(77), HostInt(2)}));
  EXPECT_EQ(s.host.Calls("BindSpriteFrame").size(), 1u);
  // The entity has to keep its effect after the two passes, or the shell would be missing from the
  // next frame.
  EXPECT_EQ(e.curState.renderFx, 19);
}

// ---- corpses ------------------------------------------------------------------------

TEST(StudioCorpses, CorpseDrawsItsPlayerAtItsOwnPlace) {
  StudioSession s;
  const int model = s.AddModel("models/player.mdl", PlayerSkeleton());
  s.host.maxClients = 8;
  // The render amount carries the number of the dead player, valid from 1 to maxClients. 0 and 9
  // are the values just outside that range.
  for (int number : {0, 9}) {
    ClientEntity& corpse = s.Place(40, model);
    corpse.curState.renderFx = 17;
    corpse.curState.renderAmount = number;
    EXPECT_EQ(s.Draw(), 0) << number;
  }
  ClientEntity& corpse = s.Place(40, model);
  corpse.curState.renderFx = 17;
  corpse.curState.renderAmount = 3;
  // Only the corpse has this position, so finding 64 in the bone shows that the player's model was
  // drawn at the corpse's place.
  corpse.origin[0] = 64.0f;
  s.st.playerModel[2] = model;
  // Player 3 sits in slot 2. The weapon is set on purpose, to show that a corpse ignores it.
  s.st.playerState[2].weaponModel = 5;
  ASSERT_EQ(s.Draw(), 1);
  EXPECT_EQ(s.host.Calls("SetupPlayerModel").size(), 1u);
  EXPECT_FLOAT_EQ(s.st.bones[0][0][3], 64.0f);
  EXPECT_EQ(s.host.Calls("DrawPoints").size(), 1u);  // no weapon model on a corpse
}

// ---- players --------------------------------------------------------------------------

// Nine blends of the aim sequence put the spine's top bone 10 x blend units along x.
MbModelDesc AimModel() {
  // The blends form a 3 by 3 grid in which yaw picks the column and pitch the row, so blend b is
  // at row b / 3 and column b % 3. With x = 10 x b, the position alone tells which blends were
  // mixed and how much of each.
  MbModelDesc d = PlayerSkeleton();
  MbSequence aim;
  aim.label = "aim";
  for (int b = 0; b < 9; ++b) {
    MbBlend blend;
    blend.bones.resize(4);
    blend.bones[3].channel[0] = Constant(static_cast<int16_t>(10 * b));
    aim.blends.push_back(blend);
  }
  d.sequences.push_back(aim);
  return d;
}

TEST(StudioPlayer, YawAndPitchPickTheNineBlendPose) {
  struct Case {
    float yaw, pitch;  // entity angles; the gait yaw is 0
    int blend0, blend1;
    float x;  // of "Bip01 Spine3"
  };
  // Mixes four corners: s goes from a to b and from c to d along yaw, t goes from the first pair
  // to the second along pitch.
  auto grid = [](float s, float t, float a, float b, float c, float d) {
    return (a * (1 - s) + b * s) * (1 - t) + (c * (1 - s) + d * s) * t;
  };
  // Yaw 90 to -90 and pitch 15 to -15 both cover the bytes 0 to 255. Each byte spans two grid
  // cells: up to 127 the weight is 2 x byte / 255 in the first, above that 2 x (byte - 127) / 255
  // in the second. For yaw 45 and pitch 5 the bytes 64 and 85 give 128/255 and 170/255 between 0,
  // 10, 30 and 40, so x is about 25.02.
  const Case kCases[] = {
      {90, 15, 0, 0, 0},
      {-90, -15, 255, 255, 80},
      {90, -15, 0, 255, 60},
      {-90, 15, 255, 0, 20},
      {0, 0, 128, 127, grid(2 / 255.0f, 254 / 255.0f, 10, 20, 40, 50)},
      {45, 5, 64, 85, grid(128 / 255.0f, 170 / 255.0f, 0, 10, 30, 40)},
      {-45, -5, 192, 170, grid(130 / 255.0f, 86 / 255.0f, 40, 50, 70, 80)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
    StudioSession s;
    EntityState player;
    ClientEntity& e = s.PlacePlayer(2, s.AddModel("models/player.mdl", AimModel()), &player);
    e.curState.sequence = 1;
    e.angles[0] = c.pitch;
    e.angles[1] = c.yaw;
    ASSERT_EQ(s.DrawPlayer(&player), 1);
    EXPECT_EQ(e.curState.blends[0], c.blend0);
    EXPECT_EQ(e.curState.blends[1], c.blend1);
    // The latched copies have to match the new blends, or the next frame would interpolate towards
    // the pose from an outdated one.
    EXPECT_EQ(e.prevSeqBlends[0], c.blend0);
    EXPECT_EQ(e.prevBlends[1], c.blend1);
    // The pitch has gone into the blend, so it is taken off the entity. Otherwise the whole body
    // would tilt as well.
    EXPECT_EQ(e.angles[0], 0.0f);
    EXPECT_NEAR(s.st.bones[3][0][3], c.x, 1e-3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.curState.controllers[i], 127);
  }
}

TEST(StudioPlayer, TurningPast120DegreesFlipsTheGaitYaw) {
  StudioSession s;
  EntityState player;
  ClientEntity& e = s.PlacePlayer(2, s.AddModel("models/player.mdl", AimModel()), &player);
  // 150 degrees is more than the torso may turn against the legs, so the gait yaw goes from 0 to
  // -180. That leaves a turn of -30 degrees, which is blend 170. The entity then faces along the
  // gait, with -180 written as 180.
  e.angles[1] = 150.0f;
  ASSERT_EQ(s.DrawPlayer(&player), 1);
  EXPECT_FLOAT_EQ(s.st.playerInfo[1].gaitYaw, -180.0f);
  EXPECT_FLOAT_EQ(e.angles[1], 180.0f);
  EXPECT_FLOAT_EQ(e.prevAngles[1], 180.0f);
  EXPECT_EQ(e.curState.blends[0], 170);
  EXPECT_EQ(s.st.playerInfo[1].renderFrame, s.st.frameCount);
}

TEST(StudioPlayer, LegsComeFromTheGaitExceptForOwnLegSequences) {
  StudioSession s;
  MbModelDesc d = PlayerSkeleton();
  // Sequence 0 is the gait; 1..9 carry the thigh at 99.
  MbBlend gait;
  // The thigh is bone 4, so the list must reach that far. The gait leaves bone 3 unanimated, so a
  // 5 there can only come from the sequence itself.
  gait.bones.resize(5);
  gait.bones[4].channel[0] = Constant(7);
  d.sequences[0].blends = {gait};
  for (int i = 1; i <= 9; ++i) {
    MbSequence seq;
    seq.label = "s" + std::to_string(i);
    MbBlend blend;
    blend.bones.resize(5);
    blend.bones[4].channel[0] = Constant(99);
    blend.bones[3].channel[0] = Constant(5);
    seq.blends = {blend};
    d.sequences.push_back(seq);
  }
  const int model = s.AddModel("models/player.mdl", d);
  // 7 and 8 lie on either side of the boundary: up to 7 the thigh follows the gait, while 8 and 9
  // keep their own legs.
  for (int sequence : {1, 7, 8, 9}) {
    EntityState player;
    ClientEntity& e = s.PlacePlayer(2, model, &player);
    e.curState.sequence = sequence;
    ASSERT_EQ(s.DrawPlayer(&player), 1);
    const bool ownLegs = sequence == 8 || sequence == 9;
    EXPECT_FLOAT_EQ(s.st.bones[4][0][3], ownLegs ? 99.0f : 7.0f) << sequence;
    EXPECT_FLOAT_EQ(s.st.bones[3][0][3], 5.0f) << sequence;  // above the spine: the sequence's
  }
}

TEST(StudioPlayer, InvalidPlayerNumbersDrawNothing) {
  StudioSession s;
  const int model = s.AddModel("models/player.mdl", PlayerSkeleton());
  s.host.maxClients = 4;
  for (int number : {0, 5, -3}) {
    EntityState player;
    // Placed with a valid number first, because the helper uses it as an array index. Only then is
    // the number in the state made invalid.
    s.PlacePlayer(1, model, &player);
    player.number = number;
    EXPECT_EQ(s.DrawPlayer(&player), 0) << number;
  }
  EXPECT_TRUE(s.host.Calls("DrawPoints").empty());
}

// The path of x: the body's spine bone is at 3, the weapon's root takes that over, the muzzle adds
// 20 for 23, and the attachment adds 1 for 24. The y of 100 comes along from the player's origin.
// The attachment is written to the player's entity, since the weapon has none of its own.
TEST(StudioPlayer, WeaponTakesThePlayersBonesAndGivesItsAttachments) {
  StudioSession s;
  MbModelDesc body = PlayerSkeleton();
  body.bones[3].value[0] = 3.0f;
  MbModelDesc gun = Skeleton({Bone("bip01 spine3", -1), Bone("muzzle", 0, 20.0f)});
  gun.name = "p_gun";
  MbAttachment tip;
  tip.bone = 1;
  tip.origin[0] = 1.0f;
  gun.attachments = {tip};
  const int model = s.AddModel("models/player.mdl", body);
  const int weapon = s.AddModel("models/p_gun.mdl", gun);
  EntityState player;
  ClientEntity& e = s.PlacePlayer(2, model, &player);
  player.weaponModel = weapon;
  e.origin[1] = 100.0f;
  ASSERT_EQ(s.DrawPlayer(&player), 1);
  EXPECT_EQ(s.host.Calls("DrawPoints").size(), 2u);
  // The weapon's root took the player's "Bip01 Spine3" by name, any case.
  EXPECT_FLOAT_EQ(s.st.bones[0][0][3], 3.0f);
  EXPECT_FLOAT_EQ(s.st.bones[1][0][3], 23.0f);
  EXPECT_FLOAT_EQ(e.attachments[0][0], 24.0f);
  EXPECT_FLOAT_EQ(e.attachments[0][1], 100.0f);
  // The player and the weapon are two draws, but the events run only once.
  ASSERT_EQ(s.host.Calls("ClientEvents").size(), 1u);
  const std::vector<HostCall> headers = s.host.Calls("SetHeader");
  // The header goes from body to weapon and back to body, so what follows the weapon works on the
  // player's model again. "fixture" is the name the body has when the test sets none.
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[1].args[0], HostText("p_gun"));
  EXPECT_EQ(headers[2].args[0], HostText("fixture"));
}

TEST(StudioPlayer, TeamColoursAreClampedTo360) {
  StudioSession s;
  EntityState player;
  s.PlacePlayer(2, s.AddModel("models/player.mdl", PlayerSkeleton()), &player);
  // Player 2 uses slot 1. 500 is cut to 360 and -4 raised to 0.
  s.st.playerInfo[1].topColor = 500;
  s.st.playerInfo[1].bottomColor = -4;
  ASSERT_EQ(s.DrawPlayer(&player), 1);
  ASSERT_EQ(s.host.Calls("SetRemapColors").size(), 1u);
  EXPECT_EQ(s.host.Calls("SetRemapColors")[0].args,
            (std::vector<HostArg>{HostInt(360), HostInt(0)}));
}

TEST(StudioPlayer, MinimalModelsFollowTheTeamSettings) {
  struct Case {
    const char* team;
    const char* minT;
    const char* minCt;
    const char* path;
  };
  // The settings are indices into the path list at the top. 5 and 4 are allowed for their teams
  // and give guerilla and gsg9. 7 is sas, not a terrorist model, and falls back to leet; 3 is vip
  // and falls back to gign.
  const Case kCases[] = {
      {"TERRORIST", "7", "2", "models/player/leet/leet.mdl"},
      {"TERRORIST", "5", "2", "models/player/guerilla/guerilla.mdl"},
      {"CT", "1", "4", "models/player/gsg9/gsg9.mdl"},
      {"CT", "1", "3", "models/player/gign/gign.mdl"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.team) + " " + c.minT + " " + c.minCt);
    StudioSession s;
    // All the paths are registered, so a wrong choice still loads and shows up as a wrong name in
    // the log.
    for (const char* path : kMinimalModelPathsForTest) s.AddModel(path, PlayerSkeleton());
    EntityState player;
    s.PlacePlayer(2, 1, &player);
    s.host.SetCvar("cl_minmodels", "1");
    s.host.SetCvar("cl_min_t", c.minT);
    s.host.SetCvar("cl_min_ct", c.minCt);
    // The message is the player number as one byte, followed by the team name with its terminating
    // zero.
    std::vector<std::uint8_t> team = {2};
    for (const char* p = c.team; *p != '\0'; ++p) team.push_back(static_cast<std::uint8_t>(*p));
    team.push_back(0);
    ASSERT_EQ(s.host.SendMessage("TeamInfo", team), 1);
    ASSERT_EQ(s.DrawPlayer(&player), 1);
    ASSERT_EQ(s.host.Calls("LoadModel").size(), 1u);
    EXPECT_EQ(s.host.Calls("LoadModel")[0].args[0], HostText(c.path));
    // A minimal model takes the place of the player's own, so the engine must not be asked for
    // that one.
    EXPECT_TRUE(s.host.Calls("SetupPlayerModel").empty());
  }
}

// ---- shadow ---------------------------------------------------------------------------

TEST(StudioShadow, QuadLiesInTheGroundPlaneAndShrinksWithHeight) {
  struct Case {
    const char* name;
    int startSolid;
    float fraction;
    float normal[3];
    bool drawn;
    float h, a, b;  // corner offsets
  };
  // The half size is 20 x (1 - fraction), so at half the trace length it is 10 and at the full
  // length it would be 0.
  const float k = 20.0f * (1.0f - 0.5f);
  const Case kCases[] = {
      {"flat", 0, 0.5f, {0, 0, 1}, true, k, 0, 0},
      {"zero normal counts as flat", 0, 0.5f, {0, 0, 0}, true, k, 0, 0},
      {"slope", 0, 0.5f, {0.6f, 0, 0.8f}, true, 0.8f * k, 0.6f * k, 0},
      {"too steep", 0, 0.5f, {0.72f, 0, 0.69f}, false, 0, 0, 0},
      {"nothing below", 0, 1.0f, {0, 0, 1}, false, 0, 0, 0},
      {"starts in solid", 1, 0.5f, {0, 0, 1}, false, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StudioSession s;
    // The sprite index is sent as four bytes, lowest first, so these make 7.
    EXPECT_EQ(s.host.SendMessage("ShadowIdx", {7, 0, 0, 0}), 1);
    MbModelDesc d = PlayerSkeleton();
    // Raises "Bip01 Spine3" to z = 40. The trace starts there and goes 150 units down to -110;
    // half of that way ends at -35, which is the end position set below.
    d.bones[3].value[2] = 40.0f;
    EntityState player;
    ClientEntity& e = s.PlacePlayer(2, s.AddModel("models/player.mdl", d), &player);
    e.origin[0] = 100.0f;
    e.origin[1] = 200.0f;
    s.st.trace.startSolid = c.startSolid;
    s.st.trace.fraction = c.fraction;
    std::memcpy(s.st.trace.planeNormal, c.normal, sizeof(c.normal));
    s.st.trace.endPos[0] = 100.0f;
    s.st.trace.endPos[1] = 200.0f;
    s.st.trace.endPos[2] = -35.0f;
    ASSERT_EQ(s.DrawPlayer(&player), 1);
    const std::vector<HostCall> traces = s.host.Calls("PlayerTrace");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].args,
              (std::vector<HostArg>{HostFloat(100), HostFloat(200), HostFloat(40), HostFloat(100),
                                    HostFloat(200), HostFloat(-110), HostInt(5), HostInt(-1)}));
    const std::vector<HostCall> shadows = s.host.Calls("RenderShadow");
    ASSERT_EQ(shadows.size(), c.drawn ? 1u : 0u);
    // Without a shadow there are no corners to read, and indexing the empty log would be out of
    // range.
    if (!c.drawn) continue;
    EXPECT_EQ(shadows[0].args[0], HostInt(7));
    const float x = 100.0f, y = 200.0f, z = -33.0f;
    // The quad sits 2 units above the hit point, so z is -35 + 2. On the slope the normal (0.6, 0,
    // 0.8) gives h = 8 and a = 6: moving 8 along x changes z by 6, so the edges lie in the plane.
    // b would be the slope along y and is 0 in all the cases.
    const float corners[4][3] = {{x - c.h, y + c.h, z + c.a - c.b},
                                 {x + c.h, y + c.h, z - c.a - c.b},
                                 {x + c.h, y - c.h, z - c.a + c.b},
                                 {x - c.h, y - c.h, z + c.a + c.b}};
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::get<double>(shadows[0].args[1 + 3 * p + i]), corners[p][i], 2e-2)
            << "corner " << p + 1 << " axis " << i;
  }
}

TEST(StudioShadow, ShortShadowIdxMessageSelectsSpriteMinusOne) {
  StudioSession s;
  // One byte short of the four that the index needs. The message is still accepted, and the index
  // becomes -1 and not a value made from the bytes that did arrive.
  EXPECT_EQ(s.host.SendMessage("ShadowIdx", {7, 0, 0}), 1);
  EntityState player;
  s.PlacePlayer(2, s.AddModel("models/player.mdl", PlayerSkeleton()), &player);
  // A hit on flat ground, so that the shadow is really drawn and the index reaches the log.
  s.st.trace.fraction = 0.25f;
  s.st.trace.planeNormal[2] = 1.0f;
  ASSERT_EQ(s.DrawPlayer(&player), 1);
  ASSERT_EQ(s.host.Calls("RenderShadow").size(), 1u);
  EXPECT_EQ(s.host.Calls("RenderShadow")[0].args[0], HostInt(-1));
}

}  // namespace
