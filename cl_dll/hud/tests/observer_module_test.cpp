// The spectator element of the built module, driven through the engine
// stand-in as the engine drives it: director messages through
// HUD_DirectorMessage and the movement and attack keys through their commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

class ObserverModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    // Must be set before InitHUD is sent, because that message chooses the auto-director and the
    // first mode by the kind of connection.
    host.spectateOnly = 1;
    host.levelName = "maps/de_test.bsp";
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void Director(std::vector<std::uint8_t> bytes) {
    host.Client<void (*)(int, unsigned char*)>(hs::HUD_DirectorMessage)(
        static_cast<int>(bytes.size()), bytes.data());
  }
  // The last mode name shown in the centre.
  std::string ShownMode() {
    // Several mode names can pile up in the centre text, so the last occurrence is the newest:
    // after Spec_Mode2 and then Spec_Mode4, rfind leaves Spec_Mode4.
    const std::string all = host.Console(HostChannel::kCenter);
    const std::size_t at = all.rfind("Spec_Mode");
    return at == std::string::npos ? "" : all.substr(at);
  }
  float Cvar(const std::string& name) {
    const HostCvarRecord* r = host.FindCvar(name);
    return r != nullptr ? r->value : -999.0f;
  }

  EngineHost host;
};

TEST_F(ObserverModuleTest, DirectorMessagesReachTheSpectator) {
  // InitHUD on a watch-only connection starts the auto-director in mode 2.
  EXPECT_EQ(Cvar("spec_autodirector_internal"), 1.0f);
  EXPECT_EQ(ShownMode(), "Spec_Mode2");
  Director({3, 4});
  EXPECT_EQ(ShownMode(), "Spec_Mode4");
  Director({12, 'e', 'c', 'h', 'o', 0});
  ASSERT_EQ(host.Calls("FilteredClientCommand").size(), 1u);
  EXPECT_EQ(host.Calls("FilteredClientCommand")[0].args[0], HostText("echo"));
  host.ClearConsole();
  // With no bytes to read, the command comes out as 255 and is reported instead of acted on.
  Director({});
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic),
            "CHudSpectator::DirectorMessage: unknown command 255.\n");
}

TEST_F(ObserverModuleTest, KeyCommandsChangeTheModeAndTarget) {
  Director({3, 4});
  host.clientTime = 1.0f;
  ASSERT_TRUE(host.RunCommand("+jump"));
  EXPECT_EQ(ShownMode(), "Spec_Mode3");
  ASSERT_TRUE(host.RunCommand("-jump"));
  ASSERT_TRUE(host.RunCommand("+jump"));  // within 0.2 seconds: ignored
  EXPECT_EQ(ShownMode(), "Spec_Mode3");
  host.clientTime = 2.0f;
  ASSERT_TRUE(host.RunCommand("+jump"));
  EXPECT_EQ(ShownMode(), "Spec_Mode5");

  host.clientTime = 3.0f;
  host.ClearConsole();
  // No player was set up, so the search finds nobody, yet the auto-director is still switched off.
  ASSERT_TRUE(host.RunCommand("+attack"));
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "No observer targets.\n");
  EXPECT_EQ(Cvar("spec_autodirector_internal"), 0.0f);
  ASSERT_TRUE(host.RunCommand("-attack"));

  host.clientTime = 4.0f;
  host.SetCvar("spec_pip_internal", "0");
  ASSERT_TRUE(host.RunCommand("+use"));
  EXPECT_EQ(Cvar("spec_pip_internal"), 1.0f);
  for (const char* command : {"+forward", "-forward", "+back", "-back", "+moveleft", "-moveleft",
                              "+moveright", "-moveright", "+duck", "-duck", "+attack2",
                              "-attack2", "-use"})
    EXPECT_TRUE(host.RunCommand(command)) << command;
}

}  // namespace
