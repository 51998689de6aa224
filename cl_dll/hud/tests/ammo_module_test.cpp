// The weapon list of the built module, driven through the engine stand-in as
// the engine drives it: messages through the hooks the module registered, the
// weapon bits and the attack click through HUD_UpdateClientData, slot keys as
// console commands, and the weapon picked arriving in the next CL_CreateMove.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

constexpr char kHudTxt[] =
    "11\n"
    "number_0 640 numbers 0 0 20 24\n"
    "number_1 640 numbers 20 0 20 24\n"
    "number_2 640 numbers 40 0 20 24\n"
    "number_3 640 numbers 60 0 20 24\n"
    "number_4 640 numbers 80 0 20 24\n"
    "number_5 640 numbers 100 0 20 24\n"
    "number_6 640 numbers 120 0 20 24\n"
    "number_7 640 numbers 140 0 20 24\n"
    "number_8 640 numbers 160 0 20 24\n"
    "number_9 640 numbers 180 0 20 24\n"
    "bucket1 640 buckets 0 0 20 20\n";

std::vector<std::uint8_t> WeaponList(const std::string& name, int ammoType, int maxAmmo, int slot,
                                     int position, int id) {
  std::vector<std::uint8_t> m(name.begin(), name.end());
  m.push_back(0);
  for (int v : {ammoType, maxAmmo, -1, 255, slot, position, id, 0})
    m.push_back(static_cast<std::uint8_t>(v & 0xFF));
  return m;
}

class AmmoModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    host.ClearCalls();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // One frame's client data with the suit and the weapons of the ids given.
  void UpdateClientData(std::initializer_list<int> ids) {
    unsigned bits = 0x80000000u;
    for (int id : ids) bits |= 1u << id;
    HudClientData data = {{}, {}, static_cast<int>(bits), 0.0f};
    EXPECT_EQ(host.Client<int (*)(HudClientData*, float)>(hs::HUD_UpdateClientData)(&data, 1.0f), 1);
  }

  UserCommand CreateMove() {
    UserCommand cmd{};
    host.Client<void (*)(float, UserCommand*, int)>(hs::CL_CreateMove)(0.01f, &cmd, 1);
    return cmd;
  }

  std::vector<std::string> ServerCommands() const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls("ServerCommand")) out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }

  EngineHost host;
};

TEST_F(AmmoModuleTest, WeaponListAndCurWeaponAnswerThroughTheHooks) {
  EXPECT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_ak47", 2, 90, 0, 1, 28)), 1);
  EXPECT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_ak47", 2, 90, 0, 1, 40)), 0);
  EXPECT_EQ(host.SendMessage("WeaponList", WeaponList("../../x", 2, 90, 0, 1, 27)), 0);
  EXPECT_EQ(host.SendMessage("CurWeapon", {1, 28, 30}), 1);
  EXPECT_EQ(host.SendMessage("CurWeapon", {1}), 0);
  EXPECT_EQ(host.SendMessage("CurWeapon", {1, 40, 30}), 0);
  EXPECT_EQ(host.SendMessage("Crosshair", {1}), 0);
}

TEST_F(AmmoModuleTest, ClickedChoiceArrivesInTheNextCommandOnce) {
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_ak47", 2, 90, 0, 1, 28)), 1);
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_m4a1", 2, 90, 0, 6, 22)), 1);
  UpdateClientData({28, 22});
  ASSERT_TRUE(host.RunCommand("slot1"));
  EXPECT_EQ(CreateMove().weaponSelect, 0);  // chosen, not yet confirmed

  // The click confirms the choice and is taken from the command.
  ASSERT_TRUE(host.RunCommand("+attack"));
  host.ClearCalls();
  UpdateClientData({28, 22});
  EXPECT_EQ(ServerCommands(), std::vector<std::string>{"weapon_ak47"});
  const UserCommand first = CreateMove();
  EXPECT_EQ(first.weaponSelect, 28);
  EXPECT_EQ(first.buttons & 1, 0);
  EXPECT_EQ(CreateMove().weaponSelect, 0);
}

TEST_F(AmmoModuleTest, FastSwitchSendsALoneWeaponAtOnce) {
  host.SetCvar("hud_fastswitch", "1");
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_deagle", 3, 35, 1, 1, 26)), 1);
  UpdateClientData({26});
  host.ClearCalls();
  ASSERT_TRUE(host.RunCommand("slot2"));
  EXPECT_EQ(ServerCommands(), std::vector<std::string>{"weapon_deagle"});
  EXPECT_EQ(CreateMove().weaponSelect, 26);
  EXPECT_EQ(CreateMove().weaponSelect, 0);
}

}  // namespace
