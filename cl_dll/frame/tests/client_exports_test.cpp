// The built module's interface registry and exports object through the engine
// stand-in: CreateInterface by name, the object's operations by raw slot as the
// menu library calls them, and the menu library's connection, frame and keys.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

using CreateInterfaceFn = void* (*)(const char* name, int* returnCode);

constexpr char kMissingMenu[] = "Error: native object \"MenuFactory\" is unavailable\n";

// Slots of the exports object in the menu library's layout.
enum ExportsSlot : int {
  kDestructor = 0, kServerName = 1, kIsPlayerMuted = 2, kMutePlayer = 3, kUnmutePlayer = 4,
  kMapName = 5, kLocalTeam = 6,
};

std::vector<std::uint8_t> Text(const std::string& s) {
  std::vector<std::uint8_t> bytes(s.begin(), s.end());
  bytes.push_back(0);
  return bytes;
}

class ClientExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.Engine().Set(
        hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  CreateInterfaceFn Factory() const { return host.ExportAs<CreateInterfaceFn>("CreateInterface"); }
  void* Exports() {
    int rc = -1;
    void* object = Factory()(kName, &rc);
    EXPECT_EQ(rc, 0);
    return object;
  }
  void Init() { host.Client<void (*)()>(hs::HUD_Init)(); }

  static constexpr char kName[] = "GameClientExports001";
  EngineHost host;
};

TEST_F(ClientExportsTest, CreateInterfaceFindsOnlyTheExactName) {
  ASSERT_NE(Factory(), nullptr);
  int rc = -1;
  void* first = Factory()(kName, &rc);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(rc, 0);
  rc = -1;
  EXPECT_EQ(Factory()(kName, &rc), first);  // the one static object, every time
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Factory()(kName, nullptr), first);

  for (const char* wrong : {"gameclientexports001", "GameClientExports00", "GameClientExports0011",
                            "", "GameMenuExports001"}) {
    SCOPED_TRACE(wrong);
    rc = -1;
    EXPECT_EQ(Factory()(wrong, &rc), nullptr);
    EXPECT_EQ(rc, 1);
  }
  rc = -1;
  EXPECT_EQ(Factory()(nullptr, &rc), nullptr);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(host.Calls().size(), 0u);  // nothing of the engine is needed before binding
}

TEST_F(ClientExportsTest, ServerNameMapNameAndTeamBySlot) {
  host.Bind();
  Init();
  void* exports = Exports();
  HostCallSlot<void>(exports, kDestructor);  // the static object stays usable
  EXPECT_EQ(Exports(), exports);

  EXPECT_STREQ(HostCallSlot<const char*>(exports, kServerName), "");
  EXPECT_EQ(host.SendMessage("ServerName", Text("Harbor public #2")), 1);
  EXPECT_STREQ(HostCallSlot<const char*>(exports, kServerName), "Harbor public #2");

  struct Case {
    std::string level, map;
  };
  const Case kCases[] = {
      {"maps/ab_yard.bsp", "ab_yard"},
      {"maps/harbor.bsp", "harbor"},
      {"maps/a.bsp", "a"},
      {"maps/ab", ""},
      {"maps/", ""},
      {"abc", ""},
      {"", ""},
      {"maps/" + std::string(200, 'q') + ".bsp", std::string(59, 'q')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    host.levelName = c.level;
    EXPECT_EQ(HostCallSlot<const char*>(exports, kMapName), c.map);
  }
  host.Engine().Set(
      hs::GetLevelName, +[]() -> const char* { return nullptr; });
  ASSERT_EQ(host.Initialize(7), 1);
  EXPECT_STREQ(HostCallSlot<const char*>(exports, kMapName), "");

  // The team of the local player the scoreboard found at the new game; none
  // when the game finds no local player.
  ASSERT_EQ(host.SendMessage("TeamInfo", {1, 'C', 'T', 0}), 1);
  EXPECT_EQ(HostCallSlot<int>(exports, kLocalTeam), 2);
  host.localPlayerIndex = 0;
  ASSERT_EQ(host.SendMessage("InitHUD", {}), 1);
  EXPECT_EQ(HostCallSlot<int>(exports, kLocalTeam), 0);
}

TEST_F(ClientExportsTest, MuteAndUnmuteBySlotReachTheBanListAndTheServer) {
  host.UseDiskGameDirectory();
  host.Bind();
  host.levelName = "maps/ab_yard.bsp";
  host.SetPlayerUniqueId(3, {7, 7, 7});
  Init();
  void* exports = Exports();
  host.ClearCalls();

  EXPECT_FALSE(HostCallSlot<bool>(exports, kIsPlayerMuted, 3));
  HostCallSlot<void>(exports, kMutePlayer, 3);
  EXPECT_TRUE(HostCallSlot<bool>(exports, kIsPlayerMuted, 3));
  HostCallSlot<void>(exports, kMutePlayer, 5);  // no id: nothing changes
  EXPECT_FALSE(HostCallSlot<bool>(exports, kIsPlayerMuted, 5));
  // The server confirms the mute; the unmute differs from its mask and is sent.
  ASSERT_EQ(host.SendMessage("VoiceMask", {0, 0, 0, 0, 4, 0, 0, 0, 1}), 1);
  HostCallSlot<void>(exports, kUnmutePlayer, 3);
  EXPECT_FALSE(HostCallSlot<bool>(exports, kIsPlayerMuted, 3));

  std::vector<std::string> sent;
  for (const HostCall& c : host.Calls("ServerCommandUnreliable"))
    sent.push_back(std::get<std::string>(c.args[0]));
  EXPECT_EQ(sent, (std::vector<std::string>{"vban 4", "vban 0"}));
}

TEST_F(ClientExportsTest, MissingMenuLibraryIsReportedAtEveryInit) {
  host.Bind();  // the mobile platform is there, its menu factory is not
  Init();
  EXPECT_EQ(host.Console(HostChannel::kConsole).find(kMissingMenu), 0u);
  EXPECT_EQ(host.Console(HostChannel::kWarning), kMissingMenu);
  host.ClearConsole();
  Init();
  EXPECT_EQ(host.Console(HostChannel::kWarning), kMissingMenu);
  EXPECT_EQ(host.Calls("GetNativeObject").size(), 2u);
  EXPECT_EQ(host.Calls("MenuInitialize").size(), 0u);

  // The module works on without it: frames and keys reach no menu.
  host.Client<void (*)(double)>(hs::HUD_Frame)(1.0);
  EXPECT_EQ(host.Client<int (*)(int, int, const char*)>(hs::HUD_Key_Event)(1, 13, ""), 1);
  EXPECT_EQ(host.Calls("MenuKeyEvent").size(), 0u);
}

TEST_F(ClientExportsTest, WithoutAMobilePlatformTheErrorGoesToTheConsoleOnly) {
  host.CallF();
  ASSERT_EQ(host.Initialize(7), 1);
  ASSERT_EQ(host.BindRender(37), 1);
  Init();
  EXPECT_EQ(host.Console(HostChannel::kConsole).find(kMissingMenu), 0u);
  EXPECT_EQ(host.Console(HostChannel::kWarning), "");
  EXPECT_EQ(host.Calls("GetNativeObject").size(), 0u);
}

TEST_F(ClientExportsTest, MenuLibraryIsConnectedOnceAndGivenThisModulesFactory) {
  host.menuPresent = true;
  host.Bind();
  Init();
  ASSERT_EQ(host.Calls("MenuFactory").size(), 1u);
  EXPECT_EQ(host.Calls("MenuFactory")[0].args, (std::vector<HostArg>{HostText("GameMenuExports001")}));
  ASSERT_EQ(host.Calls("MenuInitialize").size(), 1u);
  EXPECT_EQ(host.menuClientFactory, host.Export("CreateInterface"));
  EXPECT_EQ(host.Console(HostChannel::kConsole).find("Error:"), std::string::npos);
  EXPECT_EQ(host.Console(HostChannel::kConsole).find("Warning:"), std::string::npos);

  // The library reaches the exports object through the factory it was given.
  auto factory = reinterpret_cast<CreateInterfaceFn>(host.menuClientFactory);
  EXPECT_EQ(factory(kName, nullptr), Exports());

  // A later HUD_Init keeps the object: no new lookup, a new initialise.
  host.menuInitResult = false;
  Init();
  EXPECT_EQ(host.Calls("GetNativeObject").size(), 1u);
  EXPECT_EQ(host.Calls("MenuInitialize").size(), 2u);
  EXPECT_NE(host.Console(HostChannel::kConsole).find("Warning: Menu initialization failed\n"),
            std::string::npos);
}

TEST_F(ClientExportsTest, FramesMoveTheCursorWhileTheMenuIsActiveAndKeysAlwaysReachIt) {
  host.menuPresent = true;
  host.Bind();
  Init();
  host.mouseX = 123;
  host.mouseY = 45;
  host.ClearCalls();
  host.Client<void (*)(double)>(hs::HUD_Frame)(1.0);
  EXPECT_EQ(host.Calls("MenuIsActive").size(), 1u);
  EXPECT_EQ(host.Calls("MenuCursor").size(), 0u);

  host.menuActive = true;
  host.Client<void (*)(double)>(hs::HUD_Frame)(2.0);
  ASSERT_EQ(host.Calls("MenuCursor").size(), 1u);
  EXPECT_EQ(host.Calls("MenuCursor")[0].args, (std::vector<HostArg>{HostInt(123), HostInt(45)}));

  auto keyEvent = host.Client<int (*)(int, int, const char*)>(hs::HUD_Key_Event);
  EXPECT_EQ(keyEvent(1, 241, "+attack"), 1);
  EXPECT_EQ(keyEvent(0, 27, nullptr), 1);
  const std::vector<HostCall> keys = host.Calls("MenuKeyEvent");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].args, (std::vector<HostArg>{HostInt(241), HostInt(1)}));
  EXPECT_EQ(keys[1].args, (std::vector<HostArg>{HostInt(27), HostInt(0)}));
}

}  // namespace
