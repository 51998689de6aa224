// The spectator bar of the built module, driven through the engine stand-in as
// the engine drives it: HUD_Init registers it only with a build number and
// outside game type 2; then the observer state from HUD_ProcessPlayerState,
// "SpecHealth" through the hook, HUD_Redraw's bars and target text, and the
// textures of HUD_VidInit freed by HUD_Shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

constexpr char kHudTxt[] =
    "10\n"
    "number_0 640 numbers 0 0 20 24\n"
    "number_1 640 numbers 20 0 20 24\n"
    "number_2 640 numbers 40 0 20 24\n"
    "number_3 640 numbers 60 0 20 24\n"
    "number_4 640 numbers 80 0 20 24\n"
    "number_5 640 numbers 100 0 20 24\n"
    "number_6 640 numbers 120 0 20 24\n"
    "number_7 640 numbers 140 0 20 24\n"
    "number_8 640 numbers 160 0 20 24\n"
    "number_9 640 numbers 180 0 20 24\n";

const std::vector<std::string> kTextures = {
    "gfx/form/timer.tga",          "gfx/form/640_checked.tga",   "gfx/form/1920_arrowdown.tga",
    "gfx/form/1920_arrowup.tga",   "gfx/form/1920_arrowleft.tga", "gfx/form/1920_arrowright.tga"};

const std::vector<std::string> kCommands = {
    "_spec_toggle_menu",        "_spec_toggle_menu_options",
    "_spec_toggle_menu_options_settings", "_spec_toggle_menu_spectate_options",
    "_spec_find_next_player_reverse",     "_spec_find_next_player"};

long long Int(const HostArg& a) { return std::get<long long>(a); }
std::string Str(const HostArg& a) { return std::get<std::string>(a); }

class ObserverBarModuleTest : public ::testing::Test {
 protected:
  void Start(const std::string& hostVersion, const std::string& gameDirectory) {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.SetPlayer(1, "Alice", 10, true);
    host.SetPlayer(2, "Bob", 20);
    host.Entity(1);
    host.localPlayerIndex = 1;
    host.SetCvar("host_ver", hostVersion);
    host.gameDirectory = gameDirectory;
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // The local player observes player 2 in the first-person mode.
  void Observe() {
    EntityState src{};
    src.number = 1;
    src.iuser1 = 4;
    src.iuser2 = 2;
    EntityState dst{};
    dst.number = 1;
    host.Client<void (*)(EntityState*, const EntityState*)>(hs::HUD_ProcessPlayerState)(&dst, &src);
  }

  void Redraw(float time) {
    host.ClearCalls();
    host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, 0);
  }

  std::vector<std::vector<long long>> Blends() const {
    std::vector<std::vector<long long>> out;
    for (const HostCall& c : host.Calls("FillRectangleBlend")) {
      std::vector<long long> args;
      for (const HostArg& a : c.args) args.push_back(Int(a));
      out.push_back(args);
    }
    return out;
  }

  // The characters drawn on one line, in drawing order.
  std::string Line(long long y) const {
    std::string out;
    for (const HostCall& c : host.Calls("DrawCharacter"))
      if (Int(c.args[1]) == y) out += static_cast<char>(Int(c.args[2]));
    return out;
  }

  EngineHost host;
};

TEST_F(ObserverBarModuleTest, RegistersDrawsWhileObservingAndFreesItsTextures) {
  Start("4190", "tzone");
  EXPECT_TRUE(host.HasMessage("SpecHealth"));
  EXPECT_TRUE(host.HasMessage("SpecHealth2"));
  for (const std::string& command : kCommands) EXPECT_TRUE(host.HasCommand(command)) << command;
  std::vector<std::string> loaded;
  for (const HostCall& c : host.Calls("LoadTexture")) {
    if (Str(c.args[0]).rfind("gfx/form/", 0) != 0 ||
        Str(c.args[0]).find("icntlk") != std::string::npos ||
        Str(c.args[0]).find("speaker") != std::string::npos)
      continue;
    loaded.push_back(Str(c.args[0]));
    EXPECT_EQ(Int(c.args[1]), 0);
    EXPECT_EQ(Int(c.args[2]), 0x1801);
  }
  EXPECT_EQ(loaded, kTextures);

  // Not observing: no bars.
  Redraw(2.0f);
  for (const std::vector<long long>& b : Blends())
    EXPECT_NE(b, (std::vector<long long>{0, 0, 640, 96, 0, 0, 0, 153}));

  Observe();
  EXPECT_EQ(host.SendMessage("SpecHealth", {87}), 1);
  Redraw(2.1f);
  const std::vector<std::vector<long long>> blends = Blends();
  EXPECT_NE(std::find(blends.begin(), blends.end(),
                      std::vector<long long>{0, 0, 640, 96, 0, 0, 0, 153}),
            blends.end());
  EXPECT_NE(std::find(blends.begin(), blends.end(),
                      std::vector<long long>{0, 384, 640, 96, 0, 0, 0, 153}),
            blends.end());
  // Under the bottom row, at 432 - 16 / 2.
  EXPECT_EQ(Line(424), "Bob (87)");

  EXPECT_TRUE(host.RunCommand("_spec_find_next_player"));
  EXPECT_TRUE(host.RunCommand("_spec_find_next_player_reverse"));

  host.ClearCalls();
  host.Client<void (*)()>(hs::HUD_Shutdown)();
  std::vector<std::string> freed;
  for (const HostCall& c : host.Calls("FreeTexture")) {
    const std::string name = host.TextureName(static_cast<int>(Int(c.args[0])));
    if (std::find(kTextures.begin(), kTextures.end(), name) != kTextures.end())
      freed.push_back(name);
  }
  EXPECT_EQ(freed, kTextures);
}

struct SkipCase {
  const char* hostVersion;
  const char* gameDirectory;
};

class ObserverBarSkipTest : public ObserverBarModuleTest,
                            public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ObserverBarSkipTest, IsLeftOutWithoutABuildNumberAndForGameTypeTwo) {
  Start(GetParam().hostVersion, GetParam().gameDirectory);
  EXPECT_FALSE(host.HasMessage("SpecHealth"));
  EXPECT_FALSE(host.HasMessage("SpecHealth2"));
  for (const std::string& command : kCommands) EXPECT_FALSE(host.HasCommand(command)) << command;
  for (const HostCall& call : host.Calls("LoadTexture"))
    EXPECT_EQ(std::find(kTextures.begin(), kTextures.end(), Str(call.args[0])), kTextures.end());
  Observe();
  Redraw(2.0f);
  for (const std::vector<long long>& b : Blends())
    EXPECT_NE(b, (std::vector<long long>{0, 0, 640, 96, 0, 0, 0, 153}));
  EXPECT_EQ(Line(424), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ObserverBarSkipTest,
                         ::testing::Values(SkipCase{"0", "tzone"}, SkipCase{"4190", "tzoner"},
                                           SkipCase{"4190", "TZONER"}));

}  // namespace
