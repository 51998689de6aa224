// In-process fixture for the gauges, health and death notice: the HUD fixture
// with a sprite list that holds their icons, players from the stand-in's
// player table, the suit worn and a known frame (640 x 480, digits 20 x 24,
// HUD colour 255 160 0, console characters 8 pixels wide).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "hud_draw.h"
#include "hud_fixture.h"
#include "observer_state.h"
#include "player_hud_info.h"

// Sprite list indices of the fixture's names.
enum GaugeSprite : int {
  kSpriteSuitEmpty = 10,
  kSpriteSuitHelmetEmpty,
  kSpriteSuitFull,
  kSpriteSuitHelmetFull,
  kSpriteFlashEmpty,
  kSpriteFlashFull,
  kSpriteFlashBeam,
  kSpriteCross,
  kSpriteDmgBio,
  kSpriteDamage0,                   // the twelve damage icons follow
  kSpriteSkull = kSpriteDamage0 + 12,
  kSpriteHeadshot,
  kSpriteAk47,
  kSpriteWorld,
  kSpriteTeammate,
  kSpriteGrenade,
  kGaugeSpriteCount,
};

inline std::string GaugeHudTxt() {
  std::string text = std::to_string(kGaugeSpriteCount) + "\n";
  for (int d = 0; d < 10; ++d)
    text += "number_" + std::to_string(d) + " 640 numbers " + std::to_string(20 * d) + " 0 20 24\n";
  text +=
      "suit_empty 640 suit 0 8 40 40\n"
      "suithelmet_empty 640 suit 40 8 40 40\n"
      "suit_full 640 suit 80 0 40 40\n"
      "suithelmet_full 640 suit 120 0 40 40\n"
      "flash_empty 640 flash 0 0 32 32\n"
      "flash_full 640 flash 32 0 32 32\n"
      "flash_beam 640 flash 64 0 48 32\n"
      "cross 640 cross 0 0 24 24\n"
      "dmg_bio 640 damage 0 0 32 32\n";
  for (int i = 0; i < 12; ++i)
    text += "dmg_icon" + std::to_string(i) + " 640 damage " + std::to_string(32 * i) + " 32 32 32\n";
  text +=
      "d_skull 640 kills 0 0 32 16\n"
      "d_headshot 640 kills 32 0 36 16\n"
      "d_ak47 640 kills 68 0 48 16\n"
      "d_world 640 kills 116 0 32 16\n"
      "d_teammate 640 kills 148 0 32 16\n"
      "grenade 640 ammo 0 0 16 20\n";
  return text;
}

// One sprite drawn additively, with the colour of the SetSprite before it.
struct DrawnSprite {
  long long handle, r, g, b, frame, x, y;
  std::vector<long long> rect;  // left, right, top, bottom; empty for the whole frame
  bool operator==(const DrawnSprite&) const = default;
};

inline void PrintTo(const DrawnSprite& s, std::ostream* os) {
  *os << "{handle " << s.handle << ", rgb " << s.r << " " << s.g << " " << s.b << ", frame "
      << s.frame << " at " << s.x << " " << s.y << ", rect";
  for (long long v : s.rect) *os << " " << v;
  *os << "}";
}

class GaugeFixture : public HudFixture {
 protected:
  GaugeFixture() : defaultPlayerInfo_(host.Engine().Get(host_slot::GetPlayerInfo)) {}

  void SetUp() override {
    HudFixture::SetUp();
    // Back to the stand-in's player table, so that SetPlayer names players.
    host.Engine().SetRaw(host_slot::GetPlayerInfo, defaultPlayerInfo_);
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    host.AddFile("sprites/hud.txt", GaugeHudTxt());
    g_Hud.Init();
    g_Hud.VidInit();
    // A new game: the per-player records and the kill feed start empty.
    g_Hud.OnInitHUD("InitHUD", 0, nullptr);
    g_Hud.m_WeaponBits = static_cast<int>(0x80000000u);
    g_Hud.m_HudColor = 0xFFA000;
    g_Hud.m_FrameTime = 0.0;
    g_Hud.m_Time = 1.0f;
    for (int i = 0; i < 3; ++i) g_Hud.m_Origin[i] = g_Hud.m_Angles[i] = 0.0f;
    g_ObserverMode = 0;
    g_ObserverTarget = 0;
    host.ClearCalls();
    host.ClearConsole();
  }

  void TearDown() override {
    g_ObserverMode = 0;
    g_ObserverTarget = 0;
    HudFixture::TearDown();
  }

  static int Handle(int index) { return HudSprite_GetHandle(index); }

  // Every additive sprite draw since the last ClearCalls, in order.
  std::vector<DrawnSprite> Sprites() const {
    std::vector<DrawnSprite> out;
    long long handle = -1, r = -1, g = -1, b = -1;
    for (const HostCall& c : host.Calls()) {
      if (c.name == "SetSprite") {
        handle = std::get<long long>(c.args[0]);
        r = std::get<long long>(c.args[1]);
        g = std::get<long long>(c.args[2]);
        b = std::get<long long>(c.args[3]);
      } else if (c.name == "DrawSpriteAdditive") {
        DrawnSprite s{handle, r, g, b, std::get<long long>(c.args[0]),
                      std::get<long long>(c.args[1]), std::get<long long>(c.args[2]), {}};
        if (c.args.size() == 7)
          for (int i = 3; i < 7; ++i) s.rect.push_back(std::get<long long>(c.args[i]));
        out.push_back(s);
      }
    }
    return out;
  }

  // The sprite at a list index drawn whole-rectangle in a colour.
  static DrawnSprite Icon(int index, HudRgb c, long long x, long long y) {
    SpriteRect rc;
    HudSprite_GetRect(&rc, index);
    return {Handle(index), c.r, c.g, c.b, 0, x, y, {rc.left, rc.right, rc.top, rc.bottom}};
  }

  // A digit sprite at x, y.
  static DrawnSprite Digit(int d, HudRgb c, long long x, long long y) { return Icon(d, c, x, y); }

  static std::vector<std::uint8_t> Short(int v) {
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
  }
  static std::vector<std::uint8_t> Long(int v) {
    const unsigned u = static_cast<unsigned>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
  }
  static void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
  }
  static void AppendString(std::vector<std::uint8_t>& to, const std::string& text) {
    for (char ch : text) to.push_back(static_cast<std::uint8_t>(ch));
    to.push_back(0);
  }

  void* defaultPlayerInfo_;
};
