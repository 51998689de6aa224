// The spectator bar through the stand-in on a 1024 x 768 screen (bar height
// 153, separator column 800, characters 8 x 16): its texts, the bars and the
// inset, the status block, the touch menus with their boxes and buttons, the
// two health messages and when the element exists at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "scores_fixture.h"

namespace {

using Ints8 = std::vector<std::vector<long long>>;

// One textured quad: the bound texture's name and the quad's corners.
struct Picture {
  std::string texture;
  double x1, y1, x2, y2;
  bool operator==(const Picture&) const = default;
};

void PrintTo(const Picture& p, std::ostream* os) {
  *os << "{" << p.texture << " " << p.x1 << " " << p.y1 << " " << p.x2 << " " << p.y2 << "}";
}

// A touch button as the stand-in recorded it, without its constant tail.
struct Button {
  std::string name, command;
  float x1, y1, x2, y2;
};

class ObserverBarTest : public ScoresFixture {
 protected:
  void SetUp() override {
    ScoresFixture::SetUp();
    host.SetTextureSize("gfx/form/timer.tga", 32, 24);
    host.SetTextureSize("gfx/form/640_checked.tga", 16, 16);
    for (const char* arrow : {"down", "up", "left", "right"})
      host.SetTextureSize(std::string("gfx/form/1920_arrow") + arrow + ".tga", 20, 10);
    CHudSpectator& s = g_Hud.m_Spectator;
    s.m_Pip = &pip_;
    s.m_AutoDirector = &autoDirector_;
    s.m_SayText = &sayText_;
    s.m_DrawStatus = &drawStatus_;
    s.m_DrawCone = &drawCone_;
    s.m_DrawNames = &drawNames_;
    g_Hud.m_VidWidth = 1024;
    g_Hud.m_Scale = 1.0f;
    g_ObserverMode = 1;
  }

  void TearDown() override {
    CHudSpectator& s = g_Hud.m_Spectator;
    s.m_Pip = s.m_AutoDirector = s.m_SayText = s.m_DrawStatus = s.m_DrawCone = s.m_DrawNames =
        nullptr;
    s.m_Overview = {};
    g_Hud.m_SpectatorGui.m_MenuFlags = 0;
    ScoresFixture::TearDown();
  }

  static CHudSpectatorGui& Gui() { return g_Hud.m_SpectatorGui; }

  void Draw() {
    host.ClearCalls();
    EXPECT_EQ(Gui().Draw(1.0f), 1);
  }

  bool Command(const std::string& line) { return host.RunCommand(line); }

  // Every quad drawn with a bound texture since the last ClearCalls.
  std::vector<Picture> Pictures() const {
    std::vector<Picture> out;
    int vertex = 0;
    for (const HostCall& c : host.Calls()) {
      if (c.name == "BindTexture") {
        out.push_back({host.TextureName(static_cast<int>(std::get<long long>(c.args[1]))), 0, 0,
                       0, 0});
        vertex = 0;
      } else if (c.name == "AddVertex" && !out.empty()) {
        const double x = std::get<double>(c.args[0]), y = std::get<double>(c.args[1]);
        if (vertex == 0) out.back().x1 = x, out.back().y1 = y;
        if (vertex == 2) out.back().x2 = x, out.back().y2 = y;
        ++vertex;
      }
    }
    return out;
  }

  std::vector<Button> Buttons() const {
    std::vector<Button> out;
    for (const HostCall& c : host.Calls("TouchAddClientButton")) {
      out.push_back({std::get<std::string>(c.args[0]), std::get<std::string>(c.args[2]),
                     static_cast<float>(std::get<double>(c.args[3])),
                     static_cast<float>(std::get<double>(c.args[4])),
                     static_cast<float>(std::get<double>(c.args[5])),
                     static_cast<float>(std::get<double>(c.args[6]))});
      // Transparent, square, plain, on the white texture.
      EXPECT_EQ(std::get<std::string>(c.args[1]), "*white");
      for (int i = 7; i < 11; ++i) EXPECT_EQ(std::get<long long>(c.args[i]), 0);
      EXPECT_EQ(std::get<long long>(c.args[11]), 0);
      EXPECT_EQ(std::get<double>(c.args[12]), 1.0);
      EXPECT_EQ(std::get<long long>(c.args[13]), 0);
    }
    return out;
  }
  std::vector<std::string> ButtonNames() const {
    std::vector<std::string> out;
    for (const Button& b : Buttons()) out.push_back(b.name);
    return out;
  }
  std::vector<std::string> Removed() const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls("TouchRemoveButton"))
      out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }
  std::vector<long long> ClientOnly() const {
    std::vector<long long> out;
    for (const HostCall& c : host.Calls("TouchSetClientOnly"))
      out.push_back(std::get<long long>(c.args[0]));
    return out;
  }

  static void Set(ConsoleVariable& var, float value) { var.value = value; }

  ConsoleVariable pip_{"spec_pip_internal", "0", 0, 0.0f};
  ConsoleVariable autoDirector_{"spec_autodirector_internal", "0", 0, 0.0f};
  ConsoleVariable sayText_{"hud_saytext_internal", "0", 0, 0.0f};
  ConsoleVariable drawStatus_{"spec_drawstatus_internal", "0", 0, 0.0f};
  ConsoleVariable drawCone_{"spec_drawcone_internal", "0", 0, 0.0f};
  ConsoleVariable drawNames_{"spec_drawnames_internal", "0", 0, 0.0f};
};

constexpr long long kBarHeight = 153;
constexpr long long kOrange[3] = {255, 140, 0};

// ---- texts --------------------------------------------------------------------

TEST_F(ObserverBarTest, MapTextDropsTheDirectoryAndExtensionAndWaitsForALevel) {
  struct Case {
    std::string level, text;
  };
  const Case kCases[] = {
      {"maps/de_dust.bsp", "Map: de_dust"},
      {"maps/a.bsp", "Map: a"},
      // Too short for "maps/" and an extension, or no level: no text yet.
      {"maps/ab", ""},
      {"maps/", ""},
      {"abc", ""},
      {"", ""},
      // At most 55 characters of the name are taken, extension included.
      {"maps/" + std::string(51, 'q') + ".bsp", "Map: " + std::string(51, 'q')},
      {"maps/" + std::string(70, 'q') + ".bsp", "Map: " + std::string(51, 'q')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    host.levelName = c.level;
    Gui().InitHUDData();
    Gui().UpdateTexts();
    EXPECT_EQ(std::string(Gui().m_MapText), c.text);
  }

  g_Engine.GetLevelName = +[]() -> const char* { return nullptr; };
  Gui().InitHUDData();
  Gui().UpdateTexts();
  EXPECT_STREQ(Gui().m_MapText, "");
}

TEST_F(ObserverBarTest, MapTextIsKeptUntilTheNextMapAndBuiltOnceALevelIsThere) {
  host.levelName = "";
  Gui().UpdateTexts();
  EXPECT_STREQ(Gui().m_MapText, "");
  host.levelName = "maps/cs_office.bsp";
  Gui().UpdateTexts();
  EXPECT_STREQ(Gui().m_MapText, "Map: cs_office");
  host.levelName = "maps/de_nuke.bsp";
  Gui().UpdateTexts();
  EXPECT_STREQ(Gui().m_MapText, "Map: cs_office");
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  Gui().UpdateTexts();
  EXPECT_STREQ(Gui().m_MapText, "Map: de_nuke");
}

TEST_F(ObserverBarTest, TimeTextCountsDownAndStopsAtZero) {
  struct Case {
    int roundTime;
    float start, now;
    const char* text;
  };
  const Case kCases[] = {
      {90, 1.0f, 1.0f, "1:30"},  {90, 1.0f, 31.5f, "0:59"}, {600, 0.0f, 0.0f, "10:00"},
      {90, 1.0f, 91.0f, "0:00"}, {90, 1.0f, 121.0f, "0:00"}, {90, 1.0f, 500.0f, "0:00"},
      {-5, 0.0f, 0.0f, "0:00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    g_Hud.m_Timer.m_RoundTime = c.roundTime;
    g_Hud.m_Timer.m_RoundStart = c.start;
    g_Hud.m_Time = c.now;
    Gui().UpdateTexts();
    EXPECT_STREQ(Gui().m_TimeText, c.text);
  }
}

TEST_F(ObserverBarTest, ScoresComeFromTheTeamsByTeamNumber) {
  Player(1, "Alice", 3, 0, 20, "CT");
  Player(2, "Bob", 5, 0, 20, "TERRORIST");
  Player(3, "Sam", 9, 0, 20, "SPECTATOR");
  for (const auto& [team, score] : {std::pair<const char*, int>{"CT", 7}, {"TERRORIST", 12}}) {
    std::vector<std::uint8_t> message;
    AppendString(message, team);
    Append(message, Short(score));
    EXPECT_EQ(host.SendMessage("TeamScore", message), 1);
  }
  Gui().UpdateTexts();
  EXPECT_EQ(Gui().m_CtScore, 7);
  EXPECT_EQ(Gui().m_TScore, 12);

  // A new game without teams shows 0 : 0.
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  Gui().UpdateTexts();
  EXPECT_EQ(Gui().m_CtScore, 0);
  EXPECT_EQ(Gui().m_TScore, 0);
}

TEST_F(ObserverBarTest, TargetTextShowsTheNameWithHealthOrSeenHealth) {
  host.SetPlayer(5, "Eve");
  host.SetPlayer(64, "Zed");
  host.SetPlayer(7, "");
  struct Case {
    int target, health, seen;
    const char* text;
  };
  const Case kCases[] = {
      {5, 300, 40, "Eve (300)"},
      {5, 256, 40, "Eve (256)"},
      {5, 255, 40, "Eve (40)"},
      {5, 100, 40, "Eve (40)"},
      {5, -1, 40, "Eve (40)"},
      {64, 100, 99, "Zed (99)"},
      {0, 100, 40, ""},
      {65, 100, 40, ""},
      {-3, 100, 40, ""},
      {1000000, 100, 40, ""},
      // The engine names nobody in these slots: nothing is shown.
      {7, 100, 40, ""},
      {9, 100, 40, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    g_ObserverTarget = c.target;
    if (c.target >= 1 && c.target <= kMaxPlayers) {
      g_PlayerHudInfo[c.target].health = c.health;
      g_PlayerHudInfo[c.target].seenHealth = c.seen;
    }
    Draw();
    EXPECT_STREQ(Gui().m_TargetText, c.text);
    // Centred under the bottom row: y = 691 - 16 / 2.
    const long long width = 8 * static_cast<long long>(std::strlen(c.text));
    const std::vector<DrawnText> texts = Texts();
    if (c.text[0] == '\0') {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].text, c.text);
      EXPECT_EQ(texts[0].x, 512 - width / 2);
      EXPECT_EQ(texts[0].y, 683);
    }
  }
}

TEST_F(ObserverBarTest, TargetTextIsInTheTeamColour) {
  host.SetPlayer(5, "Eve");
  g_ObserverTarget = 5;
  struct Case {
    int team;
    long long r, g, b;
  };
  const Case kCases[] = {{1, 255, 63, 63},   {2, 153, 204, 255}, {0, 255, 178, 0},
                         {3, 255, 178, 0},   {4, 204, 204, 204}, {-1, 204, 204, 204}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.team);
    g_PlayerHudInfo[5].team = static_cast<std::int16_t>(c.team);
    Draw();
    const DrawnText t = Find("Eve (0)");
    EXPECT_EQ((std::vector<long long>{t.r, t.g, t.b}), (std::vector<long long>{c.r, c.g, c.b}));
  }
}

// ---- bars ---------------------------------------------------------------------

TEST_F(ObserverBarTest, TopBarStartsAtTheInsetsRightEdgeOnlyWhenTheHudIsUnscaled) {
  struct Case {
    const char* name;
    float pip;
    int insetX, insetWidth, vidWidth;
    long long left;
  };
  // Inset x 10 and width 160 of 640 end at 16 + 256 = 272 on 1024 pixels.
  const Case kCases[] = {
      {"inset off", 0.0f, 10, 160, 1024, 0},
      {"unscaled", 1.0f, 10, 160, 1024, 272},
      {"vid_width above W: quotient 0", 4.0f, 10, 160, 2048, 0},
      {"vid_width half of W: twice", 1.0f, 10, 160, 512, 544},
      {"vid_width 0 is unscaled", 1.0f, 10, 160, 0, 272},
      {"negative vid_width is unscaled", 1.0f, 10, 160, -1024, 272},
      {"rounded to the nearest pixel", 1.0f, 5, 100, 1024, 168},  // 8 + 160
      {"an inset past the screen's edge", 1.0f, 600, 600, 1024, 1024},
      {"a negative inset", 1.0f, -700, 0, 1024, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Set(pip_, c.pip);
    g_Hud.m_Spectator.m_Overview.insetX = c.insetX;
    g_Hud.m_Spectator.m_Overview.insetWidth = c.insetWidth;
    g_Hud.m_VidWidth = c.vidWidth;
    Draw();
    EXPECT_EQ(Ints("FillRectangleBlend"),
              (Ints8{{c.left, 0, 1024 - c.left, kBarHeight, 0, 0, 0, 153},
                     {0, 768 - kBarHeight, 1024, kBarHeight, 0, 0, 0, 153}}));
  }
}

TEST_F(ObserverBarTest, NothingIsDrawnWhileNotObserving) {
  g_ObserverMode = 0;
  host.SetPlayer(5, "Eve");
  g_ObserverTarget = 5;
  Set(drawStatus_, 1.0f);
  Draw();
  EXPECT_TRUE(host.Calls().empty());
}

// ---- status block -------------------------------------------------------------

TEST_F(ObserverBarTest, StatusBlockAlignsLabelsAndScoresBesideTheSeparator) {
  host.levelName = "maps/de_dust.bsp";
  Player(1, "Alice", 3, 0, 20, "CT");
  Player(2, "Bob", 5, 0, 20, "TERRORIST");
  for (const auto& [team, points] : {std::pair<const char*, int>{"CT", 3}, {"TERRORIST", 12}}) {
    std::vector<std::uint8_t> score;
    AppendString(score, team);
    Append(score, Short(points));
    EXPECT_EQ(host.SendMessage("TeamScore", score), 1);
  }
  g_Hud.m_Timer.m_RoundTime = 95;
  g_Hud.m_Timer.m_RoundStart = 1.0f;
  Set(drawStatus_, 1.0f);
  Draw();

  // Separator from 38 - 10 down 54 + 2 x 10 pixels; the map text at 38, the time at 76.
  const Ints8 blends = Ints("FillRectangleBlend");
  ASSERT_EQ(blends.size(), 3u);
  EXPECT_EQ(blends[2], (std::vector<long long>{800, 28, 1, 74, 255, 140, 0, 255}));
  const auto at = [](long long x, long long y, const char* text) {
    return DrawnText{x, y, text, kOrange[0], kOrange[1], kOrange[2]};
  };
  // 19 characters of 8 pixels end 50 left of the separator; the scores end 10 left of it.
  EXPECT_EQ(Texts(), (std::vector<DrawnText>{at(810, 38, "Map: de_dust"), at(832, 76, "1:35"),
                                             at(598, 38, "Counter-Terrorists:"),
                                             at(598, 76, "Terrorists:"), at(782, 38, "3"),
                                             at(774, 76, "12")}));
  // The stopwatch at (10 + S, B / 2), its size from the renderer.
  EXPECT_EQ(Pictures(), (std::vector<Picture>{{"gfx/form/timer.tga", 810, 76.5, 842, 100.5}}));
  const std::vector<HostCall> colours = host.Calls("SetColor4f");
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0].args, (std::vector<HostArg>{1.0, 1.0, 1.0, 1.0}));
  EXPECT_EQ(host.Calls("SetRenderMode")[0].args, (std::vector<HostArg>{HostInt(4)}));
  EXPECT_EQ(host.Calls("SelectTextureUnit")[0].args, (std::vector<HostArg>{HostInt(0)}));

  // Scaled twice: the picture's corners double.
  g_Hud.m_Scale = 2.0f;
  Draw();
  EXPECT_EQ(Pictures(), (std::vector<Picture>{{"gfx/form/timer.tga", 1620, 153, 1684, 201}}));
}

TEST_F(ObserverBarTest, SeparatorStaysOnAShortScreen) {
  struct Case {
    int height, charHeight;
    std::vector<long long> separator;
  };
  const Case kCases[] = {
      {768, 16, {800, 28, 1, 74, 255, 140, 0, 255}},
      {768, 1, {800, 37, 1, 41, 255, 140, 0, 255}},   // the pad is at least 1
      {100, 64, {800, 0, 1, 100, 255, 140, 0, 255}},  // 69 + 2 x 42 cut at the bottom
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.height);
    g_Hud.m_ScreenInfo.height = c.height;
    g_Hud.m_ScreenInfo.charHeight = c.charHeight;
    Set(drawStatus_, 1.0f);
    Draw();
    const Ints8 blends = Ints("FillRectangleBlend");
    ASSERT_EQ(blends.size(), 3u);
    EXPECT_EQ(blends[2], c.separator);
  }
}

TEST_F(ObserverBarTest, StatusBlockNeedsItsSettingAndSkipsAMissingTimerTexture) {
  Draw();
  EXPECT_EQ(Ints("FillRectangleBlend").size(), 2u);
  EXPECT_TRUE(Texts().empty());

  g_Hud.m_Spectator.m_DrawStatus = nullptr;
  Draw();
  EXPECT_EQ(Ints("FillRectangleBlend").size(), 2u);

  g_Hud.m_Spectator.m_DrawStatus = &drawStatus_;
  Set(drawStatus_, 1.0f);
  host.Render().Set(host_slot::LoadTexture,
                    +[](const char*, const unsigned char*, int, int) { return 0; });
  ASSERT_EQ(HUD_GetRenderInterface(37, reinterpret_cast<RenderApi*>(host.Render().Data()), nullptr),
            1);
  Gui().VidInit();
  EXPECT_EQ(Gui().m_TimerTexture, 0);
  Draw();
  EXPECT_EQ(Ints("FillRectangleBlend").size(), 3u);
  EXPECT_TRUE(host.Calls("BindTexture").empty());
  EXPECT_NE(Find("0:00").x, -1);
}

// ---- menus --------------------------------------------------------------------

TEST_F(ObserverBarTest, TogglesAddAndRemoveTheirButtons) {
  BindMobile();
  ASSERT_TRUE(Command("_spec_toggle_menu"));
  EXPECT_EQ(ClientOnly(), (std::vector<long long>{1}));
  const std::vector<Button> bottom = Buttons();
  ASSERT_EQ(bottom.size(), 4u);
  const Button kBottom[] = {
      {"_spec_menu_options", "_spec_toggle_menu_options", 0.03125f, 0.85f, 0.28125f, 0.95f},
      {"_spec_menu_find_next_player_reverse", "_spec_find_next_player_reverse", 0.3125f, 0.85f,
       0.375f, 0.95f},
      {"_spec_menu_find_next_player", "_spec_find_next_player", 0.625f, 0.85f, 0.6875f, 0.95f},
      {"_spec_menu_spectate_options", "_spec_toggle_menu_spectate_options", 0.71875f, 0.85f,
       0.96875f, 0.95f},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kBottom[i].name);
    EXPECT_EQ(bottom[i].name, kBottom[i].name);
    EXPECT_EQ(bottom[i].command, kBottom[i].command);
    EXPECT_EQ((std::vector<float>{bottom[i].x1, bottom[i].y1, bottom[i].x2, bottom[i].y2}),
              (std::vector<float>{kBottom[i].x1, kBottom[i].y1, kBottom[i].x2, kBottom[i].y2}));
  }
  EXPECT_EQ(Gui().m_MenuFlags, kObserverMenuOpen);

  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu_options"));
  const std::vector<Button> options = Buttons();
  ASSERT_EQ(options.size(), 6u);
  EXPECT_EQ(ButtonNames(), (std::vector<std::string>{"_spec_opt_close", "_spec_opt_help",
                                                     "_spec_opt_settings", "_spec_opt_pip",
                                                     "_spec_opt_ad", "_spec_opt_showscores"}));
  EXPECT_EQ(options[1].command, "spec_help; _spec_toggle_menu_options");
  EXPECT_EQ(options[5].command, "_spec_toggle_menu_options; scoreboard");
  EXPECT_EQ((std::vector<float>{options[5].x1, options[5].y1, options[5].x2, options[5].y2}),
            (std::vector<float>{0.03125f, 0.75f, 0.28125f, 0.85f}));
  EXPECT_TRUE(ClientOnly().empty());

  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu_options_settings"));
  const std::vector<Button> settings = Buttons();
  const std::vector<std::string> kSettingNames = {"_spec_opt_chat_msgs", "_spec_opt_set_status",
                                                  "_spec_opt_draw_cones", "_spec_opt_draw_names"};
  EXPECT_EQ(ButtonNames(), kSettingNames);
  ASSERT_EQ(settings.size(), 4u);
  EXPECT_EQ(settings[0].command, "hud_saytext t; _spec_toggle_menu_options_settings");
  EXPECT_EQ((std::vector<float>{settings[3].x1, settings[3].y1, settings[3].x2, settings[3].y2}),
            (std::vector<float>{0.28125f, 0.75f, 0.53125f, 0.85f}));
  EXPECT_EQ(Gui().m_MenuFlags, kObserverMenuOpen | kObserverMenuOptions | kObserverMenuSettings);

  // Closing the settings removes their four buttons by name.
  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu_options_settings"));
  EXPECT_EQ(Removed(), kSettingNames);
  EXPECT_EQ(Gui().m_MenuFlags, kObserverMenuOpen | kObserverMenuOptions);

  // Closing the options closes the settings with them.
  ASSERT_TRUE(Command("_spec_toggle_menu_options_settings"));
  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu_options"));
  EXPECT_EQ(Removed(), (std::vector<std::string>{"_spec_opt_*"}));
  EXPECT_EQ(Gui().m_MenuFlags, kObserverMenuOpen);

  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu_spectate_options"));
  const std::vector<Button> modes = Buttons();
  EXPECT_EQ(ButtonNames(), (std::vector<std::string>{"_spec_spec_6", "_spec_spec_5", "_spec_spec_4",
                                                     "_spec_spec_3", "_spec_spec_2", "_spec_spec_1"}));
  ASSERT_EQ(modes.size(), 6u);
  EXPECT_EQ(modes[0].command, "spec_mode 6; _spec_toggle_menu_spectate_options");
  EXPECT_EQ((std::vector<float>{modes[5].x1, modes[5].y1, modes[5].x2, modes[5].y2}),
            (std::vector<float>{0.71875f, 0.75f, 0.96875f, 0.85f}));
  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu_spectate_options"));
  EXPECT_EQ(Removed(), (std::vector<std::string>{"_spec_spec_*"}));
  EXPECT_EQ(Gui().m_MenuFlags, kObserverMenuOpen);

  // Closing the menu takes every submenu and button with it.
  ASSERT_TRUE(Command("_spec_toggle_menu_options"));
  ASSERT_TRUE(Command("_spec_toggle_menu_spectate_options"));
  host.ClearCalls();
  ASSERT_TRUE(Command("_spec_toggle_menu"));
  EXPECT_EQ(ClientOnly(), (std::vector<long long>{0}));
  EXPECT_EQ(Removed(), (std::vector<std::string>{"_spec_*"}));
  EXPECT_EQ(Gui().m_MenuFlags, 0);
}

TEST_F(ObserverBarTest, TogglesNeedTheMobileInterfaceAndAnOpenMenu) {
  struct Case {
    const char* name;
    bool mobile;
    std::vector<std::string> commands;
    std::uint8_t flags;
  };
  const Case kCases[] = {
      {"no mobile interface", false, {"_spec_toggle_menu"}, 0},
      {"submenus of a closed menu", true,
       {"_spec_toggle_menu_options", "_spec_toggle_menu_options_settings",
        "_spec_toggle_menu_spectate_options"},
       0},
      // Settings buttons without the options they live in would be invisible.
      {"settings without options", true,
       {"_spec_toggle_menu", "_spec_toggle_menu_options_settings"},
       kObserverMenuOpen},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.mobile) BindMobile();
    Gui().m_MenuFlags = 0;
    host.ClearCalls();
    for (const std::string& command : c.commands) ASSERT_TRUE(Command(command));
    EXPECT_EQ(Gui().m_MenuFlags, c.flags);
    EXPECT_EQ(Buttons().size(), c.flags != 0 ? 4u : 0u);
    EXPECT_EQ(host.Calls("TouchRemoveButton").size(), 0u);
  }
}

TEST_F(ObserverBarTest, MenuClosesWhenTheObserverLeavesAndAtReset) {
  BindMobile();
  for (const char* how : {"not observing", "reset"}) {
    SCOPED_TRACE(how);
    g_ObserverMode = 1;
    ASSERT_TRUE(Command("_spec_toggle_menu"));
    ASSERT_TRUE(Command("_spec_toggle_menu_options"));
    host.ClearCalls();
    if (std::string(how) == "reset") {
      Gui().Reset();
    } else {
      g_ObserverMode = 0;
      EXPECT_EQ(Gui().Draw(1.0f), 1);
    }
    EXPECT_EQ(ClientOnly(), (std::vector<long long>{0}));
    EXPECT_EQ(Removed(), (std::vector<std::string>{"_spec_*"}));
    EXPECT_EQ(Gui().m_MenuFlags, 0);
    EXPECT_TRUE(host.Calls("FillRectangleBlend").empty());
  }
  // A closed menu stays closed and untouched.
  host.ClearCalls();
  Gui().Reset();
  EXPECT_TRUE(host.Calls().empty());
}

// The label boxes of an open menu at 1024 x 768: 256 x 76 boxes whose text
// starts 32 in and 30 down.
struct Label {
  const char* text;
  long long x, y;
  bool marked;
};

TEST_F(ObserverBarTest, OpenMenusDrawTheirBoxesLabelsAndPictures) {
  BindMobile();
  ASSERT_TRUE(Command("_spec_toggle_menu"));
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    std::vector<Label> labels;
    Ints8 plainBoxes;  // the boxes without a label
    std::vector<Picture> pictures;
  };
  const Ints8 kBottomBoxes = {{320, 652, 64, 76}, {384, 652, 256, 76}, {640, 652, 64, 76}};
  const Picture kLeft{"gfx/form/1920_arrowleft.tga", 342, 685, 362, 695};
  const Picture kRight{"gfx/form/1920_arrowright.tga", 662, 685, 682, 695};
  const Case kCases[] = {
      {"bottom row",
       {},
       {{"Options", 32, 652, false}, {"Spectate Options", 736, 652, false}},
       kBottomBoxes,
       {{"gfx/form/1920_arrowdown.tga", 253, 685, 273, 695}, kLeft, kRight,
        {"gfx/form/1920_arrowdown.tga", 957, 685, 977, 695}}},
      {"options and settings",
       {"_spec_toggle_menu_options", "_spec_toggle_menu_options_settings"},
       {{"Options", 32, 652, true},
        {"Spectate Options", 736, 652, false},
        {"Close", 32, 192, false},
        {"Help", 32, 268, false},
        {"Settings", 32, 345, true},
        {"Picture-in-Picture", 32, 422, false},
        {"Autodirector", 32, 499, false},
        {"Show scores", 32, 576, false},
        {"Chat messages", 288, 345, false},
        {"Show status", 288, 422, false},
        {"View cone", 288, 499, false},
        {"Player names", 288, 576, false}},
       kBottomBoxes,
       {{"gfx/form/1920_arrowup.tga", 253, 685, 273, 695},
        kLeft,
        kRight,
        {"gfx/form/1920_arrowdown.tga", 957, 685, 977, 695},
        {"gfx/form/1920_arrowright.tga", 253, 378, 273, 388}}},
      {"spectate options",
       {"_spec_toggle_menu_spectate_options"},
       {{"Options", 32, 652, false},
        {"Spectate Options", 736, 652, true},
        {"Chase Map Overview", 736, 192, false},
        {"Free Map Overview", 736, 268, false},
        {"First Person", 736, 345, false},
        {"Free look", 736, 422, false},
        {"Free Chase Camera", 736, 499, false},
        {"Locked Chase Camera", 736, 576, false}},
       kBottomBoxes,
       {{"gfx/form/1920_arrowdown.tga", 253, 685, 273, 695}, kLeft, kRight,
        {"gfx/form/1920_arrowup.tga", 957, 685, 977, 695}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& command : c.commands) ASSERT_TRUE(Command(command));
    Draw();
    const Ints8 blends = Ints("FillRectangleBlend");
    auto has = [&](std::vector<long long> box) {
      return std::find(blends.begin(), blends.end(), box) != blends.end();
    };
    std::size_t expectedBlends = 2 + c.plainBoxes.size();
    for (const Label& l : c.labels) {
      SCOPED_TRACE(l.text);
      EXPECT_TRUE(has({l.x, l.y, 256, 76, 0, 0, 0, 153}));
      EXPECT_EQ(has({l.x, l.y, 256, 76, 255, 140, 0, 48}), l.marked);
      EXPECT_EQ(Find(l.text), (DrawnText{l.x + 32, l.y + 30, l.text, 255, 140, 0}));
      expectedBlends += l.marked ? 2 : 1;
    }
    for (const std::vector<long long>& box : c.plainBoxes) {
      std::vector<long long> blend = box;
      blend.insert(blend.end(), {0, 0, 0, 153});
      EXPECT_TRUE(has(blend));
    }
    EXPECT_EQ(blends.size(), expectedBlends);
    EXPECT_EQ(Texts().size(), c.labels.size());
    // Every box has its orange frame of four lines.
    EXPECT_EQ(host.Calls("FillRectangle").size(), 4 * (c.labels.size() + c.plainBoxes.size()));
    EXPECT_EQ(Pictures(), c.pictures);
    for (const HostCall& colour : host.Calls("SetColor4f"))
      EXPECT_EQ(colour.args, (std::vector<HostArg>{1.0, HostFloat(140 / 255.0f), 0.0, 1.0}));
    // Back to the bottom row for the next case.
    for (auto it = c.commands.rbegin(); it != c.commands.rend(); ++it)
      if (*it != "_spec_toggle_menu_options_settings") {
        ASSERT_TRUE(Command(*it));
      }
  }
}

TEST_F(ObserverBarTest, CheckMarksFollowTheSettingsAndTheScoreboard) {
  BindMobile();
  ASSERT_TRUE(Command("_spec_toggle_menu"));
  ASSERT_TRUE(Command("_spec_toggle_menu_options"));
  ASSERT_TRUE(Command("_spec_toggle_menu_options_settings"));
  // A check mark sits 15 in and (76 - 16) / 2 down in its box.
  auto check = [](long long x, long long y) {
    return Picture{"gfx/form/640_checked.tga", static_cast<double>(x + 15),
                   static_cast<double>(y + 30), static_cast<double>(x + 31),
                   static_cast<double>(y + 46)};
  };
  struct Case {
    const char* name;
    ConsoleVariable* var;
    bool keyHeld, custom;
    std::vector<Picture> checks;
  };
  const Case kCases[] = {
      {"none", nullptr, false, false, {}},
      {"pip", &pip_, false, false, {check(32, 422)}},
      {"autodirector", &autoDirector_, false, false, {check(32, 499)}},
      {"score key", nullptr, true, false, {check(32, 576)}},
      {"custom board", nullptr, false, true, {check(32, 576)}},
      {"chat", &sayText_, false, false, {check(288, 345)}},
      {"status", &drawStatus_, false, false, {check(288, 422)}},
      {"cone", &drawCone_, false, false, {check(288, 499)}},
      {"names", &drawNames_, false, false, {check(288, 576)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (ConsoleVariable* v : {&pip_, &autoDirector_, &sayText_, &drawStatus_, &drawCone_, &drawNames_})
      Set(*v, v == c.var ? 1.0f : 0.0f);
    g_Hud.m_Scoreboard.m_KeyHeld = c.keyHeld ? 1 : 0;
    g_Hud.m_Scoreboard.m_CustomShown = c.custom ? 1 : 0;
    Draw();
    std::vector<Picture> checks;
    for (const Picture& p : Pictures())
      if (p.texture == "gfx/form/640_checked.tga") checks.push_back(p);
    EXPECT_EQ(checks, c.checks);
  }

  // Settings that were never registered carry no mark.
  for (ConsoleVariable* v : {&pip_, &autoDirector_, &drawStatus_, &drawCone_, &drawNames_})
    Set(*v, 0.0f);
  Set(sayText_, 1.0f);
  g_Hud.m_Spectator.m_SayText = nullptr;
  Draw();
  for (const Picture& p : Pictures()) EXPECT_NE(p.texture, "gfx/form/640_checked.tga");
}

TEST_F(ObserverBarTest, MissingTexturesAreSkippedInTheMenus) {
  host.Render().Set(host_slot::LoadTexture,
                    +[](const char*, const unsigned char*, int, int) { return 0; });
  ASSERT_EQ(HUD_GetRenderInterface(37, reinterpret_cast<RenderApi*>(host.Render().Data()), nullptr),
            1);
  Gui().VidInit();
  BindMobile();
  ASSERT_TRUE(Command("_spec_toggle_menu"));
  ASSERT_TRUE(Command("_spec_toggle_menu_options"));
  Set(pip_, 1.0f);
  Draw();
  EXPECT_TRUE(host.Calls("BindTexture").empty());
  EXPECT_TRUE(host.Calls("AddVertex").empty());
  EXPECT_NE(Find("Picture-in-Picture").x, -1);
}

TEST_F(ObserverBarTest, ShutdownFreesEachLoadedTextureOnce) {
  host.ClearCalls();
  Gui().VidInit();
  ASSERT_EQ(host.Calls("LoadTexture").size(), 6u);
  const std::vector<int> handles = {Gui().m_TimerTexture,     Gui().m_CheckTexture,
                                    Gui().m_ArrowDownTexture, Gui().m_ArrowUpTexture,
                                    Gui().m_ArrowLeftTexture, Gui().m_ArrowRightTexture};
  host.ClearCalls();
  Gui().Shutdown();
  std::vector<int> freed;
  for (const HostCall& c : host.Calls("FreeTexture"))
    freed.push_back(static_cast<int>(std::get<long long>(c.args[0])));
  EXPECT_EQ(freed, handles);

  // Freed handles are forgotten: a second shutdown frees nothing, nor does one
  // after loads that failed.
  host.ClearCalls();
  Gui().Shutdown();
  EXPECT_TRUE(host.Calls("FreeTexture").empty());
  host.Render().Set(host_slot::LoadTexture,
                    +[](const char*, const unsigned char*, int, int) { return 0; });
  ASSERT_EQ(HUD_GetRenderInterface(37, reinterpret_cast<RenderApi*>(host.Render().Data()), nullptr),
            1);
  Gui().VidInit();
  Gui().Shutdown();
  EXPECT_TRUE(host.Calls("FreeTexture").empty());
}

// ---- health messages ----------------------------------------------------------

TEST_F(ObserverBarTest, HealthMessagesWriteOnlyPlayersRecords) {
  struct Case {
    const char* name;
    const char* message;
    std::vector<std::uint8_t> bytes;
    int target;
    int writtenIndex;  // 0: no record changes
    int health;
  };
  const Case kCases[] = {
      {"SpecHealth", "SpecHealth", {77}, 5, 5, 77},
      {"SpecHealth empty", "SpecHealth", {}, 5, 5, 255},
      {"SpecHealth to 64", "SpecHealth", {77, 1, 2}, 64, 64, 77},
      {"SpecHealth without a target", "SpecHealth", {77}, 0, 0, 0},
      {"SpecHealth target 65", "SpecHealth", {77}, 65, 0, 0},
      {"SpecHealth negative target", "SpecHealth", {77}, -1, 0, 0},
      {"SpecHealth huge target", "SpecHealth", {77}, 1 << 30, 0, 0},
      {"SpecHealth2", "SpecHealth2", {50, 9}, 5, 9, 50},
      {"SpecHealth2 index 64", "SpecHealth2", {50, 64}, 5, 64, 50},
      {"SpecHealth2 index 65", "SpecHealth2", {50, 65}, 5, 0, 0},
      {"SpecHealth2 index 0", "SpecHealth2", {50, 0}, 5, 0, 0},
      {"SpecHealth2 one byte: index 255", "SpecHealth2", {50}, 5, 0, 0},
      {"SpecHealth2 empty", "SpecHealth2", {}, 5, 0, 0},
      {"SpecHealth2 with a bad target", "SpecHealth2", {50, 3}, 70, 3, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (PlayerHudInfo& info : g_PlayerHudInfo) info.seenHealth = -7;
    g_Hud.m_Health.m_StatusBarPlayer = 12345;
    g_ObserverTarget = c.target;
    EXPECT_EQ(host.SendMessage(c.message, c.bytes), 1);
    for (int i = 0; i <= kMaxPlayers; ++i)
      EXPECT_EQ(g_PlayerHudInfo[i].seenHealth, i == c.writtenIndex && i != 0 ? c.health : -7) << i;
    // The status bar follows the observed player, not the message's index.
    EXPECT_EQ(g_Hud.m_Health.m_StatusBarPlayer, c.target);
  }
}

// ---- registration -------------------------------------------------------------

TEST_F(ObserverBarTest, ElementIsLeftOutWithoutABuildNumberOrForGameTypeTwo) {
  EXPECT_TRUE(host.HasMessage("SpecHealth"));
  EXPECT_TRUE(host.HasCommand("_spec_find_next_player"));
  const int hostVersion = g_HostVersion;
  struct Case {
    const char* name;
    int hostVersion;
    std::string gameDirectory;
  };
  const Case kCases[] = {{"no build number", 0, "tzone"}, {"game type 2", 4190, "tzoner"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_HostVersion = c.hostVersion;
    host.gameDirectory = c.gameDirectory;
    host.ClearCalls();
    Gui().m_Flags = 0;
    g_Hud.Init();
    for (const HostCall& call : host.Calls("HookUserMessage"))
      EXPECT_EQ(std::get<std::string>(call.args[0]).rfind("SpecHealth", 0), std::string::npos);
    for (const HostCall& call : host.Calls("AddCommand"))
      EXPECT_EQ(std::get<std::string>(call.args[0]).rfind("_spec_", 0), std::string::npos);
    EXPECT_EQ(Gui().m_Flags, 0);
    // Off the draw list: a frame of the HUD while observing draws no bar.
    host.ClearCalls();
    g_Hud.Redraw(2.0f, 0);
    for (const std::vector<long long>& blend : Ints("FillRectangleBlend"))
      EXPECT_NE(blend, (std::vector<long long>{0, 0, 1024, kBarHeight, 0, 0, 0, 153}));
  }
  g_HostVersion = hostVersion;
  host.gameDirectory = "tzone";
}

}  // namespace
