// The particle system with the module's code linked in and g_Engine bound to
// the engine stand-in's tables: a particle's update steps, collisions and rest
// over the movement world, culling and the far-to-near draw, the exact
// triangle calls of one particle, forces, the list's ownership and its cap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"
#include "entity_hooks.h"
#include "host_world.h"
#include "module_exports.h"
#include "particle_manager.h"
#include "weather.h"
#include "weather_particles.h"

namespace hs = host_slot;

namespace {

// TriangleCalls compares logged names with this list and drops the rest without a word. A slot
// that the draw starts to use has to be added here, or the call sequences expected below will not
// notice it.
const std::vector<std::string> kTriangleSlots = {
    "SetRenderMode", "BeginPrimitive", "EndPrimitive", "SetColor4f", "SetTexCoord", "AddVertexV",
    "SetCullMode",   "BindSpriteFrame", "GetMatrix", "IsBoxVisible", "LightAtPoint"};

// Each test gets its own EngineHost, but g_Engine, g_ParticleMan, the particle list and the forces
// are globals that outlive a test. SetUp and TearDown therefore put that shared state back, and
// the tests do not depend on the order they run in.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { Bind(); }
  // Existing is asked first, as a test may end without a list, and the particles go before the
  // list that holds them. The trap count comes last, so it also covers calls made during this
  // clean-up.
  void TearDown() override {
    if (CParticleList* list = CParticleList::Existing()) list->DeleteAll();
    CParticleList::DestroyInstance();
    ParticleMan_Destroy();
    g_ParticleForces.clear();
    EXPECT_EQ(host.TrapCount(), 0);
  }

  // Initialize copies EngineApi: a test with a world binds again after making it.
  void Bind() {
    // Destroying the manager first lets Bind run again on a module that is already bound.
    ParticleMan_Destroy();
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    ASSERT_NE(g_ParticleMan, nullptr);
    // The next frame's step counts from this value, not from the time a particle was spawned. At 0
    // a first frame at client time 1.0 is a step of a whole second; tests that need a shorter one
    // set it themselves.
    g_ParticleLastTime = 0.0f;
    g_ParticleGravity = 0.0f;
    g_ParticleViewAngles = {};
    const float origin[3] = {0, 0, 0};
    const float angles[3] = {0, 0, 0};  // looking along +x
    host.SetView(origin, angles);
    host.Entity(1);  // the local player at the origin
    // Clearing comes last, so the log starts empty and the calls made while binding are not
    // counted by a test.
    host.ClearCalls();
  }

  // The expected numbers below rest on these defaults: size 10 gives a quad reaching 5 units each
  // way, and brightness 128 gives an alpha of 128 / 255.
  CBaseParticle* Spawn(Vec3 origin, float size = 10.0f, float brightness = 128.0f) {
    return g_ParticleMan->SpawnParticle(origin, {0, 0, 0}, Sprite(), size, brightness, "test");
  }

  Model* Sprite() {
    const int handle = g_Engine.LoadSprite("sprites/test.spr");
    return g_Engine.GetSpritePointer(handle);
  }

  // The clock is set before the frame, which reads its time from it. Giving the same time twice
  // makes a frame with no step, in which nothing moves.
  void FrameAt(float time) {
    host.clientTime = time;
    g_ParticleMan->Frame();
  }

  CParticleList& List() { return *CParticleList::Instance(); }

  // The triangle-slot calls of the log, by name.
  std::vector<std::string> TriangleCalls() const {
    // The outer loop runs over the log, so the result keeps the order of the calls. Names in the
    // list are unique, so one call adds at most one entry.
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls())
      for (const std::string& name : kTriangleSlots)
        if (c.name == name) out.push_back(c.name);
    return out;
  }

  // The x of the first vertex of each quad drawn, in drawing order.
  std::vector<double> DrawnX() const {
    // A quad is four AddVertexV calls, hence the stride of 4. With the view along +x the four
    // corners share one x, so the first vertex gives the particle's depth: quads at 300 and 50
    // yield {300, 50}.
    std::vector<double> out;
    std::vector<HostCall> vertices = host.Calls("AddVertexV");
    for (std::size_t i = 0; i < vertices.size(); i += 4) out.push_back(std::get<double>(vertices[i].args[0]));
    return out;
  }

  // A fixture member is built before SetUp and destroyed after TearDown, so the tables bound to
  // the module stay valid through the whole clean-up.
  EngineHost host;
};

TEST_F(ParticleTest, OneParticleDrawsTheseTriangleCalls) {
  host.clientTime = 1.0f;
  CBaseParticle* p = Spawn({100, 0, 0});
  ASSERT_NE(p, nullptr);
  // No culling bit is set, so the particle is drawn whatever the frustum says, and with its own
  // colour no light is looked up: LightAtPoint is missing from the sequence below.
  p->m_CullFlags = kDrawOwnColor;
  p->m_RenderMode = 5;
  p->m_Color = {255, 51, 0};
  p->m_Frame = 2;
  // Spawning and loading the sprite make calls of their own; they are dropped so that the log
  // holds one frame.
  host.ClearCalls();
  g_ParticleMan->Frame();
  // Two matrix reads for the frustum and one visibility test come before the drawing. The sprite
  // frame is bound before the render state is set, each texture coordinate comes before its
  // vertex, and the render and cull modes are put back after the primitive.
  EXPECT_EQ(TriangleCalls(),
            (std::vector<std::string>{"GetMatrix", "GetMatrix", "IsBoxVisible", "BindSpriteFrame",
                                      "SetRenderMode", "SetCullMode", "BeginPrimitive", "SetColor4f",
                                      "SetTexCoord", "AddVertexV", "SetTexCoord", "AddVertexV",
                                      "SetTexCoord", "AddVertexV", "SetTexCoord", "AddVertexV",
                                      "EndPrimitive", "SetRenderMode", "SetCullMode"}));
  EXPECT_EQ(host.Calls("GetMatrix")[0].args, (std::vector<HostArg>{HostInt(0x0BA7)}));
  EXPECT_EQ(host.Calls("GetMatrix")[1].args, (std::vector<HostArg>{HostInt(0x0BA6)}));
  // The tested box reaches 2 units each way from the origin (100, 0, 0), less than the 5 of the
  // drawn quad.
  EXPECT_EQ(host.Calls("IsBoxVisible")[0].args,
            (std::vector<HostArg>{HostFloat(98), HostFloat(-2), HostFloat(-2), HostFloat(102),
                                  HostFloat(2), HostFloat(2)}));
  EXPECT_EQ(host.Calls("BindSpriteFrame")[0].args, (std::vector<HostArg>{HostInt(1), HostInt(2)}));
  EXPECT_EQ(host.Calls("SetRenderMode")[0].args, (std::vector<HostArg>{HostInt(5)}));
  // The second call puts the mode back to 0, so the particle's mode 5 does not leak into what is
  // drawn next.
  EXPECT_EQ(host.Calls("SetRenderMode")[1].args, (std::vector<HostArg>{HostInt(0)}));
  EXPECT_EQ(host.Calls("SetCullMode")[0].args, (std::vector<HostArg>{HostInt(1)}));
  EXPECT_EQ(host.Calls("SetCullMode")[1].args, (std::vector<HostArg>{HostInt(0)}));
  EXPECT_EQ(host.Calls("BeginPrimitive")[0].args, (std::vector<HostArg>{HostInt(2)}));
  // Colour channels of 0 to 255 are divided by 255, so 51 becomes 0.2, and the brightness takes
  // the place of alpha.
  EXPECT_EQ(host.Calls("SetColor4f")[0].args,
            (std::vector<HostArg>{HostFloat(1.0f), HostFloat(51.0f / 255.0f), HostFloat(0.0f),
                                  HostFloat(128.0f / 255.0f)}));
  // Right is -y and up +z at angles 0: the corners (0,0) A + U, (0,1) A, (1,1) A + R, (1,0) A + R + U.
  const float kCorners[4][3] = {{100, 5, 5}, {100, 5, -5}, {100, -5, -5}, {100, -5, 5}};
  // With size 10, A is (100, 5, -5), R is (0, -10, 0) and U is (0, 0, 10). The first corner, A +
  // U, is then (100, 5, 5), and the last, A + R + U, is (100, -5, 5).
  const float kTex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const std::vector<HostCall> vertices = host.Calls("AddVertexV");
  const std::vector<HostCall> texCoords = host.Calls("SetTexCoord");
  for (int i = 0; i < 4; ++i) {
    const std::vector<HostArg>& v = vertices[static_cast<std::size_t>(i)].args;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::get<double>(v[static_cast<std::size_t>(k)]), kCorners[i][k], 1e-4) << i;
    EXPECT_EQ(texCoords[static_cast<std::size_t>(i)].args,
              (std::vector<HostArg>{HostFloat(kTex[i][0]), HostFloat(kTex[i][1])}));
  }
  EXPECT_STREQ(p->m_Name, "test");
  EXPECT_FLOAT_EQ(p->m_Mass, 1.0f);
}

TEST_F(ParticleTest, AViewWithoutMatricesCullsByThePointWithoutDividingByZero) {
  // All-zero matrices give planes whose normals have length 0. Normalizing them blindly would be 0
  // / 0, and the NaN would fail the comparison with 0 below.
  std::memset(host.projection, 0, sizeof(host.projection));
  std::memset(host.modelView, 0, sizeof(host.modelView));
  host.clientTime = 1.0f;
  Spawn({100, 0, 0})->m_CullFlags = kCullPoint;
  Spawn({100, 0, 0})->m_CullFlags = kDrawOwnColor;
  FrameAt(1.0f);
  for (const float* plane : g_ParticleFrustum)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plane[i], 0.0f);
  // Both particles stand in front of the viewer. Against zero planes each point has distance 0,
  // which counts as outside, so the one with kCullPoint is dropped and the one without a culling
  // bit is drawn.
  EXPECT_EQ(List().Drawn(), 1);
}

TEST_F(ParticleTest, ColourComesFromTheLightAsTheDrawFlagsSay) {
  struct Case {
    int flags;
    float expected[3];
  };
  const Case kCases[] = {
      {kDrawOwnColor, {200, 100, 50}},
      {kDrawColorTimesLight, {200 * 0.5f, 100 * 0.25f, 50 * 1.0f}},
      {kDrawColorTimesIntensity, {200 * (148.75f / 255), 100 * (148.75f / 255), 50 * (148.75f / 255)}},
      {0, {127.5f, 63.75f, 255}},
  };
  // Divided by 255 the light gives the factors 0.5, 0.25 and 1. The intensity is the mean of the
  // three, (127.5 + 63.75 + 255) / 3 = 148.75, which scales the channels alike: 200 becomes about
  // 116.7. Without a flag the light's colour replaces the particle's.
  host.lightColor[0] = 127.5f;
  host.lightColor[1] = 63.75f;
  host.lightColor[2] = 255.0f;
  float time = 1.0f;
  for (const Case& c : kCases) {
    // The particle of the case before must go, or the frame would log two SetColor4f calls and the
    // size check would fail.
    if (CParticleList* list = CParticleList::Existing()) list->DeleteAll();
    host.clientTime = time;
    CBaseParticle* p = Spawn({100, 0, 0});
    p->m_CullFlags = c.flags;
    p->m_Color = {200, 100, 50};
    host.ClearCalls();
    FrameAt(time);
    ASSERT_EQ(host.Calls("SetColor4f").size(), 1u) << c.flags;
    const std::vector<HostArg> got = host.Calls("SetColor4f")[0].args;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(std::get<double>(got[static_cast<std::size_t>(k)]) * 255.0, c.expected[k], 1e-3) << c.flags << " " << k;
    // The light is looked up once per particle, and not at all when the particle keeps its own
    // colour.
    EXPECT_EQ(host.Calls("LightAtPoint").size(), c.flags == kDrawOwnColor ? 0u : 1u);
    time += 1.0f;
  }
}

TEST_F(ParticleTest, UpdateStepsRunInOrderAtTheirRates) {
  struct Case {
    const char* what;
    void (*set)(CBaseParticle& p);
    float size, brightness, frame, roll;
    bool dies;
  };
  // Half a second after set-up at time 1; size 10, brightness 128.
  const Case kCases[] = {
      {"grow", [](CBaseParticle& p) { p.m_GrowRate = 1.0f; }, 25, 128, 0, 0, false},
      {"shrink to nothing", [](CBaseParticle& p) { p.m_ShrinkRate = 1.0f; }, -5, 128, 0, 0, true},
      {"grow runs after shrink", [](CBaseParticle& p) { p.m_GrowRate = p.m_ShrinkRate = 1.0f; }, 25, 128, 0, 0, true},
      {"fade by rate", [](CBaseParticle& p) { p.m_FadeRate = 2.0f; }, 10, 98, 0, 0, false},
      {"fade to the die time", [](CBaseParticle& p) { p.m_FadeRate = 0.0f; p.m_DieTime = 2.0f; }, 10, 64, 0, 0, false},
      {"fade with no die time", [](CBaseParticle& p) { p.m_FadeRate = 0.0f; }, 10, 128, 0, 0, false},
      {"no fading", [](CBaseParticle& p) { p.m_FadeRate = -1.0f; }, 10, 128, 0, 0, false},
      {"animate", [](CBaseParticle& p) { p.m_FrameRate = 10; p.m_FrameCount = 4; }, 10, 128, 1, 0, false},
      {"animate once", [](CBaseParticle& p) { p.m_FrameRate = 10; p.m_FrameCount = 4; p.m_Behaviour = kAnimateOnce; }, 10, 128, 0, 0, true},
      {"rotate with the square of the speed", [](CBaseParticle& p) { p.m_AngularVelocity = {0, 0, 2}; }, 10, 128, 0, 60, false},
  };
  for (const Case& c : kCases) {
    host.clientTime = 1.0f;
    CBaseParticle* p = Spawn({100, 0, 0});
    c.set(*p);
    // Update is called directly, without the list's walk, so a particle that ends here is still
    // there to be examined.
    p->Update(1.5f);
    EXPECT_FLOAT_EQ(p->m_Size, c.size) << c.what;
    EXPECT_FLOAT_EQ(p->m_Brightness, c.brightness) << c.what;
    EXPECT_EQ(p->m_Frame, static_cast<int>(c.frame)) << c.what;
    EXPECT_FLOAT_EQ(p->m_Angles.z, c.roll) << c.what;
    // A step ends a particle by setting its die time to the current time. The case with a die time
    // of 2 therefore does not count as dying.
    EXPECT_EQ(p->m_DieTime == 1.5f, c.dies) << c.what;
    // Deleting a particle takes it off the list, as the count of 0 after the loop shows.
    delete p;
  }
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(ParticleTest, FadeRateZeroReachesNothingAtTheDieTimeAndExpires) {
  host.clientTime = 1.0f;
  CBaseParticle* p = Spawn({100, 0, 0});
  p->m_FadeRate = 0.0f;
  p->m_DieTime = 2.0f;
  // Half of the one second between set-up and the die time has passed, so half of 128 is left.
  FrameAt(1.5f);
  ASSERT_EQ(List().Count(), 1);
  EXPECT_FLOAT_EQ(p->m_Brightness, 64.0f);
  // The frame deletes the expired particle, so p must not be read from here on.
  FrameAt(2.0f);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(ParticleTest, SameClientTimeUpdatesOnceAndKeepsTheViewAngles) {
  host.clientTime = 0.5f;
  CBaseParticle* p = Spawn({100, 0, 0});
  p->m_Velocity = {10, 0, 0};
  g_ParticleMan->SetGravityAndViewAngles(800.0f, {1, 2, 3});
  FrameAt(1.0f);
  // The step is the full second since g_ParticleLastTime, though the particle was spawned at 0.5:
  // 10 units a second moves it from 100 to 110.
  EXPECT_FLOAT_EQ(p->m_Origin.x, 110.0f);
  // No time has passed since the last frame. The gravity is still taken, but the view angles keep
  // the value of the first call.
  g_ParticleMan->SetGravityAndViewAngles(400.0f, {4, 5, 6});
  EXPECT_FLOAT_EQ(g_ParticleGravity, 400.0f);
  EXPECT_FLOAT_EQ(g_ParticleViewAngles.x, 1.0f);
  FrameAt(1.0f);
  EXPECT_FLOAT_EQ(p->m_Origin.x, 110.0f);
}

TEST_F(ParticleTest, DieTimeZeroLivesAndDieTimeNowIsNotDrawn) {
  host.clientTime = 1.0f;
  CBaseParticle* forever = Spawn({100, 0, 0});
  FrameAt(1000.0f);
  EXPECT_EQ(List().Count(), 1);
  // A die time of 0 means no end, as the frame at 1000 showed; any later end has to be set
  // explicitly.
  forever->m_DieTime = 1001.0f;
  host.ClearCalls();
  host.clientTime = 1001.0f;
  // Render is called directly because a frame would remove the particle before drawing it. A die
  // time equal to the current time already counts as dead.
  forever->Render();
  EXPECT_TRUE(host.Calls("BeginPrimitive").empty());
  FrameAt(1001.0f);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(ParticleTest, CullsByFrustumAndPvsAndDrawsFarToNear) {
  host.clientTime = 1.0f;
  struct Placed {
    Vec3 at;
    int flags;
  };
  // The point at x -100 is behind the viewer and the sphere at y 300 is far to the side. The other
  // four are in view but were spawned out of depth order, so the order drawn can only come from
  // sorting.
  const Placed kPlaced[] = {
      {{50, 0, 0}, kCullPoint},   {{300, 0, 0}, kCullPoint},  {{-100, 0, 0}, kCullPoint},
      {{100, 0, 0}, kCullSphere}, {{0, 300, 0}, kCullSphere}, {{200, 0, 0}, kCullBox},
  };
  for (const Placed& p : kPlaced) {
    CBaseParticle* particle = Spawn(p.at);
    particle->m_CullFlags = p.flags | kDrawOwnColor;
  }
  host.ClearCalls();
  FrameAt(1.0f);
  EXPECT_EQ(List().Drawn(), 4);
  EXPECT_EQ(DrawnX(), (std::vector<double>{300, 200, 100, 50}));
  // Culled ones wait behind the drawn ones.
  EXPECT_EQ(List().Particles()[4]->m_Origin.x, -100.0f);
  EXPECT_EQ(List().Particles()[5]->m_Origin.y, 300.0f);
}

TEST_F(ParticleTest, BoxCullingDropsAParticlePartlyOutsideWhereTheSphereKeepsIt) {
  host.clientTime = 1.0f;
  // 45 degrees to the left of the view at distance 100: the 90 degree view's left edge.
  for (int flags : {kCullBox, kCullSphere}) {
    // Both particles share the place, y about 133.3, and the size, so the culling flag alone
    // decides. The sphere is kept while it reaches into the view; the box is dropped once part of
    // it is outside.
    CBaseParticle* p = Spawn({100, 100 * 4.0f / 3.0f, 0}, 50.0f);
    p->m_CullFlags = flags | kDrawOwnColor;
  }
  FrameAt(1.0f);
  EXPECT_EQ(List().Drawn(), 1);
  // The drawn particles come first, so slot 0 tells which of the two survived.
  EXPECT_EQ(List().Particles()[0]->m_CullFlags & kCullSphere, kCullSphere);
}

TEST_F(ParticleTest, PvsTestRunsEveryTenthOfASecondAndHidesFlaggedParticles) {
  host.clientTime = 1.0f;
  CBaseParticle* pvs = Spawn({100, 0, 0});
  pvs->m_CullFlags = kCullPvs | kDrawOwnColor;
  CBaseParticle* free = Spawn({120, 0, 0});
  free->m_CullFlags = kDrawOwnColor;
  host.boxVisible = 0;
  host.ClearCalls();
  FrameAt(1.0f);
  // Both particles are tested, also the one without kCullPvs; the flag decides only whether a
  // negative answer hides the particle.
  EXPECT_EQ(host.Calls("IsBoxVisible").size(), 2u);
  EXPECT_EQ(List().Drawn(), 1);
  host.boxVisible = 1;
  host.ClearCalls();
  FrameAt(1.05f);
  EXPECT_TRUE(host.Calls("IsBoxVisible").empty());
  // Only 0.05 seconds have passed, so the stored answer still hides the flagged particle although
  // the engine would now say visible. The frame at 1.1 asks again.
  EXPECT_EQ(List().Drawn(), 1);
  FrameAt(1.1f);
  EXPECT_EQ(List().Drawn(), 2);
}

TEST_F(ParticleTest, StatisticsLinesWithClPmanstats) {
  host.clientTime = 1.0f;
  Spawn({100, 0, 0})->m_CullFlags = kDrawOwnColor;
  Spawn({-100, 0, 0})->m_CullFlags = kCullPoint;
  FrameAt(1.0f);
  // Without the variable set, the overlay stays empty.
  EXPECT_EQ(host.Console(HostChannel::kOverlay), "");
  host.SetCvar("cl_pmanstats", "1");
  FrameAt(2.0f);
  EXPECT_EQ(host.Console(HostChannel::kOverlay), "15: Number of Particles: 216: Particles Drawn: 1");
}

TEST_F(ParticleTest, ForcesAreCappedAndExpire) {
  host.clientTime = 5.0f;
  // The last two of the 130 are refused rather than pushing out old ones: the first force, with a
  // life of 0, is still there to expire below.
  for (int i = 0; i < 130; ++i) g_ParticleMan->AddForce({0, 0, 0}, {0, 0, 1}, 10, 1, i == 0 ? 0.0f : 100.0f);
  EXPECT_EQ(g_ParticleForces.size(), 128u);
  // A force whose end equals the current time survives the frame and goes in the next later one,
  // unlike a particle, which is dead at its die time.
  FrameAt(5.0f);
  EXPECT_EQ(g_ParticleForces.size(), 128u);
  FrameAt(5.01f);
  EXPECT_EQ(g_ParticleForces.size(), 127u);
  g_ParticleMan->ResetAll();
  EXPECT_TRUE(g_ParticleForces.empty());
}

TEST_F(ParticleTest, ForcesPushOnlyParticlesThatTakeThem) {
  host.clientTime = 1.0f;
  CBaseParticle* taken = Spawn({100, 0, 0});
  CBaseParticle* ignored = Spawn({100, 0, 0});
  taken->m_AffectedByForces = 1;
  // A zero direction makes the force radial. Both particles stand at the same point within its
  // radius of 20, so m_AffectedByForces is the one difference between them.
  g_ParticleMan->AddForce({90, 0, 0}, {0, 0, 0}, 20, 100, 10);  // radial, 10 units away
  FrameAt(1.0f);
  // k = 100 - 10 x 100 / 200 = 95; (unit(0 velocity) = up + unit(o - origin) = -x) x -95.
  EXPECT_FLOAT_EQ(taken->m_Velocity.x, 95.0f);
  EXPECT_FLOAT_EQ(taken->m_Velocity.z, -95.0f);
  EXPECT_FLOAT_EQ(ignored->m_Velocity.x, 0.0f);
}

TEST_F(ParticleTest, RemovingAStrangerIsReportedAndDeleteAllEmptiesTheList) {
  host.clientTime = 1.0f;
  for (int i = 0; i < 3; ++i) Spawn({100, 0, 0});
  void* stranger = ::operator new(sizeof(CBaseParticle));
  List().Remove(stranger);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "Couldn't find a particle in the particles array to erase!\n");
  List().DeleteAll();
  EXPECT_EQ(List().Count(), 0);
  // The console text accumulates, so finding it unchanged shows that DeleteAll removed the three
  // particles without reporting one as missing.
  EXPECT_EQ(host.Console(HostChannel::kConsole), "Couldn't find a particle in the particles array to erase!\n");
}

TEST_F(ParticleTest, TheWeatherSpawnsNothingOnceTheListHoldsItsCap) {
  host.clientTime = 1.0f;
  // The loop stops one short of the cap to check both sides of the limit: at the cap minus one
  // there is room, at the cap there is none.
  for (int i = 0; i < kMaxWeatherParticles - 1; ++i) ASSERT_NE(Spawn({100, 0, 0}), nullptr);
  EXPECT_TRUE(Weather_HasRoom());
  ASSERT_NE(Spawn({100, 0, 0}), nullptr);
  EXPECT_FALSE(Weather_HasRoom());
  // Other particles still come: the cap is the weather's.
  EXPECT_NE(Spawn({100, 0, 0}), nullptr);
}

// Collisions over the movement world: a floor at z 0, a wall at x 200, water beyond x 500.
class ParticleWorldTest : public ParticleTest {
 protected:
  // The base SetUp is not called: it would bind before the world exists, and the module would keep
  // a copy of the table made without it.
  void SetUp() override {
    world = std::make_unique<HostWorld>();
    world->AddBox({-1000, -1000, -16}, {1000, 1000, 0}, kHostSolid, "floor");
    world->AddBox({200, -1000, 0}, {216, 1000, 500}, kHostSolid, "wall");
    world->AddBox({500, -1000, 0}, {1000, 1000, 100}, kHostWater, "water");
    Bind();
  }
  // The module is torn down first, while the world its traces run against still exists.
  void TearDown() override {
    ParticleTest::TearDown();
    world.reset();
  }
  std::unique_ptr<HostWorld> world;
};

TEST_F(ParticleWorldTest, AFallingParticleComesToRestOnFlatGround) {
  host.clientTime = 0.9f;
  // Setting the last time along with the clock makes the frame at 1.0 a step of 0.1 seconds
  // instead of a whole one.
  g_ParticleLastTime = 0.9f;
  CBaseParticle* p = Spawn({0, 0, 1});
  // Even without gravity, 20 units a second for 0.1 seconds is 2 units, more than the 1 unit left
  // to the floor, so the frame is sure to hit it.
  p->m_Velocity = {0, 0, -20};
  p->m_GravityScale = 1.0f;
  p->m_Behaviour = kCollideWorld;
  g_ParticleMan->SetGravityAndViewAngles(800.0f, {0, 0, 0});
  FrameAt(1.0f);
  // Coming to rest clears the behaviour bits. The next frame then makes no trace, and gravity no
  // longer pulls the particle through the floor.
  EXPECT_EQ(p->m_Behaviour, 0);
  EXPECT_FLOAT_EQ(p->m_Velocity.z, 0.0f);
  const Vec3 resting = p->m_Origin;
  host.ClearCalls();
  FrameAt(1.1f);
  EXPECT_FLOAT_EQ(p->m_Origin.z, resting.z);
  EXPECT_TRUE(host.Calls("PlayerTrace").empty());
}

TEST_F(ParticleWorldTest, WallsBounceOrKillAndWaterIsNoticedOnce) {
  host.clientTime = 0.9f;
  g_ParticleLastTime = 0.9f;
  CBaseParticle* bouncer = Spawn({190, 0, 100});
  // At 200 units a second the step of 0.1 seconds covers 20 units, so the wall at x 200 is met
  // halfway. The swimmer likewise goes from 490 to 510 and enters the water at 500.
  bouncer->m_Velocity = {200, 0, 0};
  bouncer->m_Behaviour = kCollideWorld;
  bouncer->m_Bounce = 1.0f;
  bouncer->m_Angles = {10, 20, 30};
  CBaseParticle* dier = Spawn({190, 10, 100});
  dier->m_Velocity = {200, 0, 0};
  dier->m_Behaviour = kCollideWorld | kDieOnCollide;
  CBaseParticle* swimmer = Spawn({490, 0, 50});
  swimmer->m_Velocity = {200, 0, 0};
  swimmer->m_Behaviour = kTestWater | kDieInWater;
  FrameAt(1.0f);
  // The frame deleted the other two, so dier and swimmer are dangling and only the bouncer may be
  // read.
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List().Particles()[0], bouncer);
  // 0.6 of the speed, reflected, then damped by half the bounce; yaw negated, angles x 0.9.
  EXPECT_FLOAT_EQ(bouncer->m_Velocity.x, -60.0f);
  EXPECT_FLOAT_EQ(bouncer->m_Angles.y, -18.0f);
  EXPECT_FLOAT_EQ(bouncer->m_Angles.x, 9.0f);
}

TEST_F(ParticleWorldTest, ARainDropSplashesAfterTheWalkAndRipplesOnWater) {
  host.clientTime = 0.95f;
  g_ParticleLastTime = 0.95f;
  for (float x : {0.0f, 700.0f}) {
    // The test neither adds the drop to the list nor deletes it: after Setup the frame walks it,
    // and the list frees it when it dies.
    CPartRainDrop* drop = new CPartRainDrop();
    ASSERT_NE(drop, nullptr);
    drop->Setup({x, 0, x == 0.0f ? 20.0f : 120.0f}, {0, 0, 0}, Sprite(), 2.0f, 128.0f);
    // In the step of 0.05 seconds a drop falls 50 units: from 20 through the floor at 0, and from
    // 120 through the water's surface at 100.
    drop->m_Velocity = {0, 0, -1000};
    drop->m_Behaviour = kCollideWorld | kDieOnCollide | kTestWater | kDieInWater;
    drop->m_SplashSprite = drop->m_RippleSprite = Sprite();
    drop->m_Splash.sizeMin = 20;
    drop->m_Splash.sizeMax = 25;
    drop->m_Ripple.sizeMin = drop->m_Ripple.sizeMax = 15;
  }
  host.ClearCalls();
  FrameAt(1.0f);
  // Both drops died; the splash and the ripple joined after the walk, not drawn yet.
  ASSERT_EQ(List().Count(), 2);
  EXPECT_EQ(List().Drawn(), 0);
  const CBaseParticle* splash = List().Particles()[0];
  const CBaseParticle* ripple = List().Particles()[1];
  EXPECT_EQ(splash->m_Behaviour, kAnimateOnce);
  // The splash lives 0.3 seconds and the ripple 2 seconds, both counted from the frame at 1.0.
  EXPECT_FLOAT_EQ(splash->m_DieTime, 1.3f);
  EXPECT_FLOAT_EQ(splash->m_Angles.x, 90.0f);
  EXPECT_FLOAT_EQ(ripple->m_DieTime, 3.0f);
  EXPECT_NEAR(ripple->m_Origin.z, 100.0f, 4.0f);
  EXPECT_EQ(host.Calls("RandomLong")[0].args, (std::vector<HostArg>{HostInt(30), HostInt(45)}));
}

TEST_F(ParticleTest, ARainDropAtRestHasARoll) {
  host.clientTime = 1.0f;
  CPartRainDrop* drop = new CPartRainDrop();
  drop->Setup({100, 0, 0}, {0, 0, 0}, Sprite(), 2.0f, 128.0f);
  drop->m_Velocity = {50, 0, 0};
  // The yaw expected below is the view's: the drop turns with the viewer and not with its own
  // velocity along x.
  host.viewAngles[1] = 90.0f;
  drop->Update(1.5f);
  // The vertical speed is zero here. The roll has to come out as a plain 0, since a NaN would fail
  // this comparison as well.
  EXPECT_FLOAT_EQ(drop->m_Angles.z, 0.0f);
  EXPECT_FLOAT_EQ(drop->m_Angles.y, 90.0f);
  EXPECT_FLOAT_EQ(drop->m_Brightness, 134.5f);
}

TEST(WeatherWind, TurnsTheShortWayAtMostTheStep) {
  struct Case {
    float target, current, step, expected;
  };
  // From 350 to 10 the short way leads up through 360, so a step of 5 gives 355. From 88 to 90 the
  // step is cut to 2 and does not overshoot. Targets outside 0 to 360 are wrapped: 720 acts as 0
  // and -90 as 270.
  const Case kCases[] = {
      {90, 80, 5, 85},   {90, 88, 5, 90},   {10, 350, 5, 355},
      {350, 10, 5, 5},   {-90, 0, 5, 355},  {720, 10, 5, 5},
  };
  for (const Case& c : kCases)
    EXPECT_FLOAT_EQ(Weather_AngleMod(Weather_ApproachAngle(c.target, c.current, c.step)), c.expected)
        << c.target << " " << c.current;
}

}  // namespace
