// In-process fixture for the weapon list, crosshairs and pickup history: the
// HUD fixture with a sprite list that holds the buckets and the selection
// frame, weapon sprite lists for an AK47 (slot 0) and two pistols (slot 1),
// the suit worn, FOV 90 and a known frame (640 x 480, digits 20 x 24, HUD
// colour 255 160 0). The predicted-state globals start at rest on the ground.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ammo.h"
#include "hud_draw.h"
#include "hud_fixture.h"
#include "player_move.h"
#include "observer_state.h"
#include "predicted_state.h"

inline constexpr int kFixtureBucket1 = 10;  // list index of "bucket1"; bucket2..5 follow
inline constexpr int kFixtureSelection = 15;
inline constexpr int kFixtureGrenade = 16;

inline std::string AmmoHudTxt() {
  std::string text = "17\n";
  for (int d = 0; d < 10; ++d)
    text += "number_" + std::to_string(d) + " 640 numbers " + std::to_string(20 * d) + " 0 20 24\n";
  for (int b = 1; b <= 5; ++b)
    text += "bucket" + std::to_string(b) + " 640 buckets " + std::to_string(20 * b) + " 0 20 20\n";
  text +=
      "selection 640 selection 0 0 170 45\n"
      "grenade 640 items 0 0 32 24\n";
  return text;
}

// A weapon list as the game ships it: each sprite of its own file, so handles tell them apart.
inline std::string WeaponListTxt(const std::string& w, bool withZoom) {
  std::string text = withZoom ? "10\n" : "8\n";
  text += "weapon_s 320 " + w + "_lo 0 0 10 10\n";  // not the HUD resolution
  text += "crosshair 640 " + w + "_xhair 0 0 24 24\n";
  text += "autoaim 640 " + w + "_auto 0 0 24 24\n";
  if (withZoom) {
    text += "zoom 640 " + w + "_zoom 0 0 256 256\n";
    text += "zoom_autoaim 640 " + w + "_zoomauto 0 0 256 256\n";
  }
  text += "weapon 640 " + w + "_w 0 0 80 20\n";
  text += "weapon_s 640 " + w + "_s 0 0 80 30\n";
  text += "ammo 640 " + w + "_ammo 0 0 18 18\n";
  text += "ammo2 640 " + w + "_ammo2 0 0 16 16\n";
  text += "Weapon 640 " + w + "_case 0 0 1 1\n";  // names compare case-sensitively
  return text;
}

class AmmoFixture : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    host.AddFile("sprites/hud.txt", AmmoHudTxt());
    host.AddFile("sprites/weapon_ak47.txt", WeaponListTxt("ak47", true));
    host.AddFile("sprites/weapon_deagle.txt", WeaponListTxt("deagle", false));
    host.AddFile("sprites/weapon_usp.txt", WeaponListTxt("usp", false));
    g_PickupHistory = PickupHistory{};
    g_LocalShotCount = 0;
    g_PendingWeaponSelect = 0;
    g_CurWeaponState = 0;
    g_PlayerFlags = kFlOnGround;
    g_PlayerSpeed = 0.0f;
    g_ObserverMode = 0;
    g_ObserverTarget = 0;
    g_HostVersion = 0;
    g_Hud.Init();
    g_Hud.VidInit();
    g_Hud.m_WeaponBits = static_cast<int>(0x80000000u);
    g_Hud.m_HudColor = 0xFFA000;
    g_Hud.m_FrameTime = 0.0;
    g_Hud.m_Time = 1.0f;
    g_Hud.m_Fov = 90;
    g_Hud.m_ButtonBits = 0;
    host.ClearCalls();
    host.ClearConsole();
  }

  void TearDown() override {
    g_ObserverMode = 0;
    g_ObserverTarget = 0;
    g_HostVersion = 0;
    HudFixture::TearDown();
  }

  CHudAmmo& Ammo() { return g_Hud.m_Ammo; }

  // "WeaponList": name, ammo type, max, ammo2 type, max2, slot, position, id, flags.
  static std::vector<std::uint8_t> WeaponList(const std::string& name, int ammoType, int maxAmmo,
                                              int ammo2Type, int maxAmmo2, int slot, int position,
                                              int id, int flags) {
    std::vector<std::uint8_t> m(name.begin(), name.end());
    m.push_back(0);
    for (int v : {ammoType, maxAmmo, ammo2Type, maxAmmo2, slot, position, id, flags})
      m.push_back(static_cast<std::uint8_t>(v & 0xFF));
    return m;
  }

  // The AK47 (id 28, slot 0 position 1, type 2 of 90), the Deagle (26, slot 1
  // position 1, type 3 of 35) and the USP (16, slot 1 position 4, type 4 of 100).
  void DescribeWeapons() {
    ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_ak47", 2, 90, -1, 255, 0, 1, 28, 0)), 1);
    ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_deagle", 3, 35, -1, 255, 1, 1, 26, 0)), 1);
    ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_usp", 4, 100, -1, 255, 1, 4, 16, 0)), 1);
  }

  // Owns the weapons of the ids given, through the weapon bits Think applies.
  void Own(std::initializer_list<int> ids) {
    unsigned bits = 0x80000000u;
    for (int id : ids) bits |= 1u << id;
    g_Hud.m_WeaponBits = static_cast<int>(bits);
    Ammo().Think();
  }

  void SetAmmo(int type, int count) {
    ASSERT_EQ(host.SendMessage("AmmoX", {static_cast<std::uint8_t>(type),
                                         static_cast<std::uint8_t>(count)}),
              1);
  }

  int Handle(const std::string& sprite) {
    return g_Engine.LoadSprite(("sprites/" + sprite + ".spr").c_str());
  }

  std::vector<std::string> Texts(const std::string& call) const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls(call)) out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }

  static std::vector<long long> Ints(const HostCall& c) {
    std::vector<long long> out;
    for (const HostArg& a : c.args) out.push_back(std::get<long long>(a));
    return out;
  }

  std::vector<std::vector<long long>> Fills(const std::string& call = "FillRectangle") const {
    std::vector<std::vector<long long>> out;
    for (const HostCall& c : host.Calls(call)) out.push_back(Ints(c));
    return out;
  }
};
