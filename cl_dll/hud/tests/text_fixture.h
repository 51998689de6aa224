// In-process fixture for the HUD's text elements: the HUD fixture with a
// sprite list that holds their sprites, players from the stand-in's player
// table and a known frame (640 x 480, HUD characters 8 x 16, console
// characters 8 wide, HUD time 10).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "hud_draw.h"
#include "hud_fixture.h"
#include "localize.h"
#include "observer_state.h"
#include "player_hud_info.h"

inline constexpr char kTextHudTxt[] =
    "19\n"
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
    "title_left 640 title 0 0 100 40\n"
    "title_right 640 title 100 0 60 40\n"
    "dmg_concuss 640 icons 0 0 32 24\n"
    "c4 640 icons 32 0 32 32\n"
    "icon_a 640 icons 0 32 16 10\n"
    "icon_b 640 icons 16 32 16 11\n"
    "icon_c 640 icons 32 32 16 12\n"
    "icon_d 640 icons 48 32 16 13\n"
    "icon_e 640 icons 64 32 16 14\n";

// Titles are written with designated initializers naming only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

enum TextSprite : int {
  kSpriteTitleLeft = 10, kSpriteTitleRight, kSpriteConcuss, kSpriteC4,
  kSpriteIconA, kSpriteIconB, kSpriteIconC, kSpriteIconD, kSpriteIconE,
};

// prefix followed by the number, built without the string-insert warning of the 32-bit compiler.
inline std::string Numbered(const char* prefix, int i) {
  return std::string(prefix).append(std::to_string(i));
}

// One EngineApi::DrawCharacter call with its place.
struct PlacedChar {
  long long x, y, ch, r, g, b;
  bool operator==(const PlacedChar&) const = default;
};

inline void PrintTo(const PlacedChar& c, std::ostream* os) {
  *os << "{" << c.x << "," << c.y << " '" << static_cast<char>(c.ch) << "' rgb " << c.r << " "
      << c.g << " " << c.b << "}";
}

class TextFixture : public HudFixture {
 protected:
  TextFixture() : defaultPlayerInfo_(host.Engine().Get(host_slot::GetPlayerInfo)) {}

  void SetUp() override {
    HudFixture::SetUp();
    // Back to the stand-in's player table, so that SetPlayer names players.
    host.Engine().SetRaw(host_slot::GetPlayerInfo, defaultPlayerInfo_);
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    host.AddFile("sprites/hud.txt", kTextHudTxt);
    g_Hud.Init();
    g_Hud.VidInit();
    g_Hud.OnInitHUD("InitHUD", 0, nullptr);
    g_Hud.m_Time = 10.0f;
    g_Hud.m_FrameTime = 0.0;
    g_ObserverMode = 0;
    g_LocalTeam = 0;
    // Init leaves the elements' flags as they were; under Wine the cases share one process.
    g_Hud.m_Message.m_Flags = 0;
    g_Hud.m_Menu.m_Flags = 0;
    g_Hud.m_SayText.m_Flags &= ~kHudDrawn;
    g_MenuDisplayText[0] = '\0';
    host.ClearCalls();
    host.ClearConsole();
  }

  void TearDown() override {
    g_ObserverMode = 0;
    g_LocalTeam = 0;
    g_MobileApiPresent = 0;
    Localize_Shutdown();  // the dictionary owns what the cases added
    HudFixture::TearDown();
  }

  // Every DrawCharacter since the last ClearCalls, in order.
  std::vector<PlacedChar> Chars() const {
    std::vector<PlacedChar> out;
    for (const HostCall& c : host.Calls("DrawCharacter"))
      out.push_back({std::get<long long>(c.args[0]), std::get<long long>(c.args[1]),
                     std::get<long long>(c.args[2]), std::get<long long>(c.args[3]),
                     std::get<long long>(c.args[4]), std::get<long long>(c.args[5])});
    return out;
  }
  // The characters drawn, as a text.
  std::string CharText() const {
    std::string s;
    for (const PlacedChar& c : Chars()) s += static_cast<char>(c.ch);
    return s;
  }

  // Redraws the whole HUD at HUD time `time`, with the recorded calls of that frame only.
  void Frame(float time) {
    host.ClearCalls();
    g_Hud.Redraw(time, 0);
  }

  static void AppendString(std::vector<std::uint8_t>& to, const std::string& text) {
    for (char ch : text) to.push_back(static_cast<std::uint8_t>(ch));
    to.push_back(0);
  }
  static std::vector<std::uint8_t> Strings(std::vector<std::uint8_t> head,
                                           const std::vector<std::string>& texts) {
    for (const std::string& t : texts) AppendString(head, t);
    return head;
  }
  static void AppendShort(std::vector<std::uint8_t>& to, int v) {
    to.push_back(static_cast<std::uint8_t>(v & 0xFF));
    to.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }

  void* defaultPlayerInfo_;
};
