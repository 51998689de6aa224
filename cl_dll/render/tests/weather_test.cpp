// Weather end to end: the stand-in loads the module over a movement world,
// the server's "Rain", "Snow", "WeatherPos" and "ReceiveW" messages define
// emitters, and HUD_DrawTransparentTriangles runs the frames. Particle counts
// come from the cl_pmanstats overlay lines, spawn details from the call log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine_host.h"
#include "host_studio.h"
#include "host_world.h"

namespace hs = host_slot;

namespace {

// A user message as the server writes it, little-endian.
class Msg {
 public:
  // The writers copy the value's bytes as they lie in memory, so the little-endian layout relies
  // on a little-endian host. Each returns the message itself, which lets calls be chained in wire
  // order.
  Msg& Long(std::int32_t v) { return Raw(&v, 4); }
  Msg& Short(std::int16_t v) { return Raw(&v, 2); }
  Msg& Byte(std::uint8_t v) { return Raw(&v, 1); }
  Msg& Float(float v) { return Raw(&v, 4); }
  Msg& Bytes(int n, std::uint8_t v = 0) {
    for (int i = 0; i < n; ++i) Byte(v);
    return *this;
  }
  Msg& String(const std::string& s) {
    Raw(s.data(), s.size());
    return Byte(0);
  }
  // Public because some tests cut the front off one message and splice the rest onto another.
  std::vector<std::uint8_t> bytes;

 private:
  Msg& Raw(const void* p, std::size_t n) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
};

// A "Rain" message that keeps every default after its header: flags without
// 0x1008 carry radius and heights, here all 0 (not applied).
Msg RainMessage(int index, int flags, int count = 0, int dropSize = 0, int dropLength = 0) {
  Msg m;
  // The header takes 10 bytes and the three area shorts after it 6. Tests that write their own
  // area erase exactly these 16 bytes, so a field added or resized before the drop size must
  // change that number too.
  m.Long(index).Short(static_cast<std::int16_t>(flags)).Short(static_cast<std::int16_t>(count)).Short(0);
  m.Short(0).Short(0).Short(0);
  m.Short(static_cast<std::int16_t>(dropSize)).Short(static_cast<std::int16_t>(dropLength));
  m.Bytes(6).Short(0).Short(0).Short(0);  // drop looks, fall speeds, life
  m.Short(0).Short(0).Bytes(6).Short(0);  // wind puff
  m.Short(0).Short(0).Bytes(6);           // splash
  m.Short(0).Bytes(6);                    // ripple
  return m.String("").String("").String("").String("");
}

class WeatherTest : public ::testing::Test {
 protected:
  // The world is built first, then the module is loaded, bound and initialized, and the HUD is
  // reset by message. BindStudio also provides the studio host whose hardware flag one test
  // switches off. The logs are cleared last, so start-up calls do not enter any count.
  void SetUp() override {
    world.AddBox({-4000, -4000, -16}, {4000, 4000, 0}, kHostSolid, "floor");
    ceiling = world.AddBox({-4000, -4000, 4000}, {4000, 4000, 4016}, kHostSolid, "sky");
    ASSERT_TRUE(host.Load());
    host.Bind();
    void* studio = nullptr;
    ASSERT_EQ(host.BindStudio(1, &studio), 1);
    host.Client<void (*)()>(hs::HUD_Init)();
    host.Entity(1);
    ASSERT_EQ(host.SendMessage("InitHUD", {}), 1);
    // Particles() reads the overlay lines this setting turns on; without them it would return -1.
    host.SetCvar("cl_pmanstats", "1");
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override {
    // Shutdown runs before the trap count is checked, so a trap raised while shutting down fails
    // the test as well.
    host.Client<void (*)()>(hs::HUD_Shutdown)();
    EXPECT_EQ(host.TrapCount(), 0);
  }

  // The time is absolute client time, not a step, and must be set before the draw call that reads
  // it. Tests pass growing values.
  void Frame(float time) {
    host.clientTime = time;
    host.Client<void (*)()>(hs::HUD_DrawTransparentTriangles)();
  }

  // The particle count of the last frame's statistics line; the overlay is cleared.
  int Particles() {
    // Reading also clears the overlay, so a second call without a frame in between returns -1. If
    // several frames have drawn, rfind picks the newest line.
    const std::string overlay = host.Console(HostChannel::kOverlay);
    host.ClearConsole();
    const std::string key = "15: Number of Particles: ";
    const std::size_t at = overlay.rfind(key);
    if (at == std::string::npos) return -1;
    // The lines carry no newline: the count runs up to line 16.
    const std::size_t from = at + key.size();
    // Cutting at the next line's number is essential: a count of 159 appears as "15916: ", which
    // atoi alone would read as 15916.
    return std::atoi(overlay.substr(from, overlay.find("16: ", from) - from).c_str());
  }

  // RandomFloat draws with this range so far.
  int Draws(float low, float high) const {
    // Both bounds must match exactly, so a range acts as the fingerprint of one kind of draw: 2 to
    // 2 stands for drop sizes. The count runs from the last ClearCalls, over as many frames as
    // were drawn since.
    int n = 0;
    for (const HostCall& c : host.Calls("RandomFloat"))
      if (c.args == std::vector<HostArg>{HostFloat(low), HostFloat(high)}) ++n;
    return n;
  }

  int Send(const std::string& name, const Msg& m) { return host.SendMessage(name, m.bytes); }

  EngineHost host;
  HostWorld world;
  int ceiling = 0;
};

// The count field is 0, which keeps the default of 150 drops. Puffs come from drops 16, 31, 46 and
// so on up to 136, which makes 9; the next would be drop 151. The second frame therefore reports
// 150 + 9 = 159 particles.
TEST_F(WeatherTest, ARainMessageAndOneFrameGive150DropsAnd9Puffs) {
  ASSERT_EQ(Send("Rain", RainMessage(7, 0x1 | 0x2)), 1);
  Frame(1.0f);
  EXPECT_EQ(Particles(), 0);  // spawned after the particle frame
  EXPECT_EQ(Draws(2, 2), 150);    // drop sizes
  EXPECT_EQ(Draws(50, 75), 9);    // puff sizes: the 16th passing drop, then every 15th
  Frame(1.01f);
  EXPECT_EQ(Particles(), 159);
  EXPECT_EQ(host.Calls("LoadSprite")[0].args, (std::vector<HostArg>{HostText("sprites/effects/rain.spr")}));
}

// Flag 0x2 is what skips the sky test: under "roof" or with no ceiling, 0x20 alone gives no drops
// and 0x22 gives all 150. "skybox_a" shows that the texture name need not be exactly "sky".
TEST_F(WeatherTest, TheSkyTestLetsDropsFallOnlyFromTheSkyUnlessTheEmitterSkipsIt) {
  struct Case {
    const char* ceiling;  // null: no ceiling at all
    int flags;
    int drops;
  };
  const Case kCases[] = {
      {"sky", 0x1 | 0x20, 150}, {"skybox_a", 0x1 | 0x20, 150}, {"roof", 0x1 | 0x20, 0},
      {"roof", 0x1 | 0x22, 150}, {nullptr, 0x1 | 0x20, 0},       {nullptr, 0x1 | 0x22, 150},
  };
  int index = 0;
  for (const Case& c : kCases) {
    // Reset also removes the floor from SetUp, so it is added again before the ceiling under test.
    world.Reset();
    world.AddBox({-4000, -4000, -16}, {4000, 4000, 0}, kHostSolid, "floor");
    if (c.ceiling != nullptr) world.AddBox({-4000, -4000, 4000}, {4000, 4000, 4016}, kHostSolid, c.ceiling);
    ASSERT_EQ(Send("Rain", RainMessage(100 + index, c.flags)), 1);
    host.ClearCalls();
    // The index is raised inside this call, which is why the removal below subtracts 1. In the
    // first pass emitter 100 is defined, the frame runs at time 10 and emitter 100 is removed, so
    // it adds nothing to the next case.
    Frame(10.0f * static_cast<float>(++index));
    EXPECT_EQ(Draws(2, 2), c.drops) << (c.ceiling ? c.ceiling : "none") << " " << c.flags;
    ASSERT_EQ(Send("Rain", Msg().Long(100 + index - 1).Short(0)), 1);
  }
}

TEST_F(WeatherTest, DuplicateEmittersPrintTheirMessages) {
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(1)), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(1)), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "Rain with index 0 already exists!\n");
  host.ClearConsole();
  // The first "ReceiveW" 2 prints nothing although rain 0 already exists, so rain and snow keep
  // separate indexes. The two lines expected below come from the second "ReceiveW" 2 and from the
  // explicit "Snow" message with index 0.
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(2)), 1);
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(2)), 1);
  Msg snow;
  snow.Long(0).Short(1).Short(0).Short(0).Short(0).Short(0).Short(0);
  snow.Short(0).Short(0).Bytes(6).Short(0).Short(0).Short(0).String("");
  ASSERT_EQ(Send("Snow", snow), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "Snow with index 0 already exists!\nSnow with index 0 already exists!\n");
  // "ReceiveW" 0 removes both defaults; another value changes nothing.
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(0)), 1);
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(9)), 1);
  ASSERT_EQ(Send("ReceiveW", {}), 1);
  host.ClearCalls();
  Frame(1.0f);
  // An emitter that spawns has to trace into the world, so an empty trace log shows that neither
  // default is left.
  EXPECT_TRUE(host.Calls("PlayerTrace").empty());
}

TEST_F(WeatherTest, ClWeatherIsClampedAndZeroStopsSpawningButKeepsTheEmitters) {
  ASSERT_EQ(Send("Rain", RainMessage(1, 0x1 | 0x22)), 1);
  host.SetCvar("cl_weather", "5");
  Frame(1.0f);
  // The clamped value is written back to the cvar, not just used: 5 becomes 3, and the frame makes
  // 3 x 150 = 450 drops.
  EXPECT_EQ(host.FindCvar("cl_weather")->value, 3.0f);
  EXPECT_EQ(Draws(2, 2), 450);
  host.SetCvar("cl_weather", "0");
  host.ClearCalls();
  Frame(2.0f);
  EXPECT_EQ(Draws(2, 2), 0);
  host.SetCvar("cl_weather", "1");
  Frame(3.0f);
  // No new "Rain" message was sent, so these drops come from the emitter that stayed idle at 0.
  // The log was not cleared before this frame, but the idle frame added no drops to it.
  EXPECT_EQ(Draws(2, 2), 150);
}

TEST_F(WeatherTest, AFrameTriesAtMostTheCapOfSpawnPointsOverAllEmitters) {
  world.Reset();  // no sky anywhere: every sky test fails and nothing fills the list
  // Three emitters asking for 32767 drops each at weather level 3 want 294903 spawn points. The
  // cap of 16384 is shared by the whole frame, not granted to each emitter, and failed attempts
  // use it up too.
  for (int index = 0; index < 3; ++index)
    ASSERT_EQ(Send("Rain", RainMessage(index, 0x1 | 0x20, 32767)), 1);
  host.SetCvar("cl_weather", "3");
  Frame(1.0f);
  EXPECT_EQ(host.Calls("RandomLong").size(), 16384u);  // one sky test per spawn point
  EXPECT_EQ(Draws(2, 2), 0);
}

TEST_F(WeatherTest, ASoftwareRendererSpawnsNothing) {
  // The same flags give 150 drops in the cl_weather test, so the zero below is due to this switch
  // alone.
  host.StudioHost().hardware = 0;
  ASSERT_EQ(Send("Rain", RainMessage(1, 0x1 | 0x22)), 1);
  Frame(1.0f);
  EXPECT_EQ(Draws(2, 2), 0);
}

TEST_F(WeatherTest, RainWithoutTheDefineFlagRemovesTheEmitter) {
  ASSERT_EQ(Send("Rain", RainMessage(4, 0x1 | 0x22)), 1);
  // Six bytes: the index and flags 0, nothing more to read.
  ASSERT_EQ(Send("Rain", Msg().Long(4).Short(0)), 1);
  ASSERT_EQ(Send("Rain", Msg().Long(5).Short(0)), 1);  // an unknown index does nothing
  Frame(1.0f);
  EXPECT_EQ(Draws(2, 2), 0);
}

TEST_F(WeatherTest, BoxEmittersCarryTwoBoxesWhereOthersCarryRadiusAndHeights) {
  Msg box;
  // A count of 1 makes each position draw appear once, so the ranges checked below belong to a
  // single drop.
  box.Long(3).Short(0x1000 | 0x1 | 0x22).Short(1).Short(0);
  box.Float(100).Float(200).Float(300).Float(110).Float(210).Float(390);
  Msg tail = RainMessage(0, 0);
  tail.bytes.erase(tail.bytes.begin(), tail.bytes.begin() + 16);  // the drop group onwards
  box.bytes.insert(box.bytes.end(), tail.bytes.begin(), tail.bytes.end());
  ASSERT_EQ(Send("Rain", box), 1);
  Frame(1.0f);
  EXPECT_EQ(host.Calls("IsBoxVisible")[0].args,
            (std::vector<HostArg>{HostFloat(100), HostFloat(200), HostFloat(300), HostFloat(110),
                                  HostFloat(210), HostFloat(390)}));
  EXPECT_EQ(Draws(100, 110), 1);
  EXPECT_EQ(Draws(200, 210), 1);
  // Across x and y the drop may start anywhere in the box, but its height is drawn only from the
  // upper 60 of the box's 90 units.
  EXPECT_EQ(Draws(330, 390), 1);

  Msg area;
  // Without 0x1000 the three shorts are radius 50 and heights 10 and 20. The radius gives the same
  // range for x and y, hence two draws from -50 to 50. Box emitter 3 still exists, but its ranges
  // differ and do not disturb these counts.
  area.Long(6).Short(0x1 | 0x22).Short(1).Short(0).Short(50).Short(10).Short(20);
  area.bytes.insert(area.bytes.end(), tail.bytes.begin(), tail.bytes.end());
  ASSERT_EQ(Send("Rain", area), 1);
  host.ClearCalls();
  Frame(2.0f);
  EXPECT_EQ(Draws(-50, 50), 2);
  EXPECT_EQ(Draws(10, 20), 1);
}

TEST_F(WeatherTest, WeatherPosMovesAFixedCentreAndFillsWhatItLacks) {
  Msg fixed;
  fixed.Long(5).Short(0x1 | 0x8 | 0x22).Short(1).Short(0).Short(100).Short(10).Short(50);
  // Flag 0x8 adds these three floats, the fixed centre, after the radius and heights. The first
  // "WeatherPos" replaces them before any frame is drawn.
  fixed.Float(1000).Float(2000).Float(3000);
  Msg tail = RainMessage(0, 0);
  tail.bytes.erase(tail.bytes.begin(), tail.bytes.begin() + 16);
  fixed.bytes.insert(fixed.bytes.end(), tail.bytes.begin(), tail.bytes.end());
  ASSERT_EQ(Send("Rain", fixed), 1);
  ASSERT_EQ(Send("WeatherPos", Msg().Long(5).Byte(0).Float(-500).Float(0).Float(64)), 1);
  Frame(1.0f);
  // The box is the new centre -500, 0, 64 widened by radius 100 in x and y. In z it runs from the
  // centre itself up to 64 + 50 = 114; the lower height of 10 plays no part.
  EXPECT_EQ(host.Calls("IsBoxVisible")[0].args,
            (std::vector<HostArg>{HostFloat(-600), HostFloat(-100), HostFloat(64), HostFloat(-400),
                                  HostFloat(100), HostFloat(114)}));
  // Only x is sent. The missing y and z are read as -1 and do not keep their old values, so the
  // box below spans -1 - 100 = -101 to 99 in y and -1 to 49 in z.
  ASSERT_EQ(Send("WeatherPos", Msg().Long(5).Byte(0).Float(7)), 1);
  ASSERT_EQ(Send("WeatherPos", Msg().Long(99).Byte(0).Float(1)), 1);  // no such emitter
  host.ClearCalls();
  Frame(2.0f);
  EXPECT_EQ(host.Calls("IsBoxVisible")[0].args,
            (std::vector<HostArg>{HostFloat(-93), HostFloat(-101), HostFloat(-1), HostFloat(107),
                                  HostFloat(99), HostFloat(49)}));
}

TEST_F(WeatherTest, DropLengthOverSizeIsTheStretchAndASizeOfZeroDividesNothing) {
  struct Case {
    int size, length;
    double height;  // of the drawn quad: size x stretch
  };
  // Size 2 and length 20 give stretch 10 and height 2 x 10 = 20. With size 0 both defaults stay,
  // size 2 and stretch 40, for 80. With length 0 only the stretch keeps its default, for 4 x 40 =
  // 160.
  const Case kCases[] = {{2, 20, 20}, {0, 20, 2 * 40}, {4, 0, 4 * 40}};
  float time = 1.0f;
  int index = 0;
  for (const Case& c : kCases) {
    ASSERT_EQ(Send("Rain", RainMessage(++index, 0x1 | 0x2 | 0x4 | 0x20, 1, c.size, c.length)), 1);
    Frame(time);
    // The first frame only spawns the drop. Clearing here leaves the vertices of the second frame
    // alone in the log: one quad, whose first two vertices differ in z by its full height.
    host.ClearCalls();
    Frame(time + 0.01f);
    std::vector<HostCall> vertices = host.Calls("AddVertexV");
    ASSERT_EQ(vertices.size(), 4u) << c.size << " " << c.length;
    EXPECT_NEAR(std::get<double>(vertices[0].args[2]) - std::get<double>(vertices[1].args[2]), c.height, 1e-3)
        << c.size << " " << c.length;
    ASSERT_EQ(Send("Rain", Msg().Long(index).Short(0)), 1);
    time += 10.0f;
    Frame(time - 5.0f);  // the drop's life is over
  }
}

TEST_F(WeatherTest, SnowSettingsOverrideTheEmissionWithoutChangingTheEmitter) {
  ASSERT_EQ(Send("ReceiveW", Msg().Byte(2)), 1);
  host.SetCvar("gl_snow_rate", "100");
  Frame(1.0f);
  // Per flake: the sky test, then its drift and its first toggle time.
  EXPECT_EQ(host.Calls("RandomLong").size(), 300u);
  EXPECT_EQ(Particles(), 0);
  Frame(1.01f);
  EXPECT_EQ(Particles(), 100);
  // A rate of 0 lifts the override instead of stopping the snow: the emitter's own 512 flakes
  // return, which shows that its settings were left alone.
  host.SetCvar("gl_snow_rate", "0");
  host.ClearCalls();
  Frame(2.0f);
  EXPECT_EQ(Draws(2.1f, 2.6f), 512);
}

TEST_F(WeatherTest, RandomMessagesNeverCrashAndTheParticleCountStaysCapped) {
  std::mt19937 random(20);
  const char* kNames[] = {"Rain", "Snow", "WeatherPos", "ReceiveW"};
  float time = 1.0f;
  int most = 0;
  for (int round = 0; round < 25; ++round) {
    for (int m = 0; m < 5; ++m) {
      std::vector<std::uint8_t> bytes(random() % 96);
      for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
      // Byte 4 is the low byte of the flags in "Rain" and "Snow", and its lowest bit is the define
      // flag. Without it most messages would only remove an emitter and little would spawn.
      if (bytes.size() > 4) bytes[4] |= 0x01;  // mostly definitions
      if (bytes.size() > 6 && m == 0) bytes[6] = bytes[7] = 0x7F;  // the largest counts
      EXPECT_EQ(host.SendMessage(kNames[random() % 4], bytes), 1);
    }
    Frame(time);
    // Steps of 0.05 let particles live on from frame to frame, so the count can build up towards
    // the cap.
    time += 0.05f;
    const int count = Particles();
    EXPECT_LE(count, 16384);  // the weather's cap
    most = std::max(most, count);
    host.ClearCalls();
  }
  // Particles() returns -1 when no line is found, which would pass the cap check. This makes sure
  // that a real count was read and that something did spawn.
  EXPECT_GT(most, 0);
}

}  // namespace
