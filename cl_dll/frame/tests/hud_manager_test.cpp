// The HUD manager of the built module, driven through the engine stand-in as
// the engine drives it: HUD_Init's registrations and banner, HUD_VidInit's
// sprite list, HUD_Redraw's logo, and the manager's messages and commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build_stamp.h"
#include "engine_host.h"

namespace hs = host_slot;

namespace {

// An expected RegisterVariable call: name, default text and flags stand in the order of the
// recorded arguments 0 to 2, so the test can compare the two field by field.
struct Registration {
  std::string name, value;
  // A long long because the host records integer arguments in that type, which Int reads back.
  long long flags;
};

// The settings of HUD_Init in their order, before the fog settings and tocl_ver.
const std::vector<Registration> kSettings = {
    {"_form_menus", "1", 3},
    {"_cl_autowepswitch", "1", 3},
    {"_ah", "0", 3},
    {"numericalmenu", "1", 1},
    {"numericalmenu_clientonly", "1", 1},
    {"checkscoreboard", "1", 1},
    {"tocl_currentmap", "", 0},
    {"tocl_mapprefix", "", 0},
    {"tocl_currentmoney", "0", 0},
    {"teammenu_showscores", "0", 1},
    {"menu_bg_fill", "0", 1},
    {"buymenu_stayon", "0", 1},
    {"hud_textmode", "0", 1},
    {"hud_colored", "0", 1},
    {"cl_righthand", "1", 1},
    {"cl_weather", "1", 1},
    {"cl_minmodels", "0", 1},
    {"cl_min_t", "1", 1},
    {"cl_min_ct", "2", 1},
    {"default_fov", "90", 0},
    {"hud_draw", "1", 1},
    {"fastsprites", "0", 1},
    {"cl_gunsmoke", "0", 1},
    {"cl_weapon_sparks", "1", 1},
    {"cl_weapon_wallpuff", "1", 1},
    {"zoom_sensitivity_ratio", "1.2", 0},
    {"cl_viewbob", "1", 1},
    {"scoreboard_showhealth", "1", 1},
    {"scoreboard_showmoney", "1", 1},
    {"hud_color", "255 160 0", 1},
};

// HUD_Init registers these only while developer is "1", and they then stand between kSettings and
// tocl_ver. Without developer the settings do not exist, so a lookup gives null.
const std::vector<Registration> kFogSettings = {
    {"cl_fog_density", "0", 0}, {"cl_fog_r", "0", 0}, {"cl_fog_g", "0", 0}, {"cl_fog_b", "0", 0}};

// The list serves two tests: the order of registration in Init, and the run that sends each of
// these messages empty and short. A message added here must therefore also accept 0, 1 and 3
// bytes.
const std::vector<std::string> kManagerMessages = {
    "Logo",      "ResetHUD",   "GameMode",  "InitHUD", "ViewMode",   "SetFOV",
    "Concuss",   "ServerName", "ShadowIdx", "ADStop",  "ItemStatus", "ForceCam",
    "Spectator", "Fog",        "Rain",      "Snow",    "WeatherPos", "ReceiveW"};

// The elements' messages, in draw order, after the manager's.
const std::vector<std::string> kElementMessages = {
    "NVGToggle",                                             // night vision
    "CurWeapon",  "WeaponList", "AmmoPickup",  "WeapPickup", "ItemPickup", "HideWeapon",
    "AmmoX",      "Crosshair",  "Brass",
    "Health",     "Damage",     "ScoreAttrib", "ClCorpse", "HealthInfo", "Account",
    "SendAudio",  "ReloadSound", "BotVoice",                 // radio
    "RoundTime",  "ShowTimer",                               // timer
    "Money",      "BlinkAcct",                               // money
    "SecAmmoVal", "SecAmmoIcon", "Train",      "Battery",  "ArmorType",  "StatusIcon",
    "Radar",      "HostageK",   "HostagePos", "BombDrop",   "BombPickup", "Location",  // radar
    "Scenario",
    "SayText",    "Geiger",     "Flashlight",  "FlashBat", "HudText",    "GameTitle",
    "HudTextPro", "HudTextArgs", "StatusText", "StatusValue", "DeathMsg", "TextMsg",
    "MOTD",
    "BarTime",    "BarTime2",   "BotProgress",               // progress bar
    "ShowMenu",   "FormMenu",   "BuyClose",    "AllowSpec",
    "SpecHealth", "SpecHealth2",                             // spectator bar
    "ScoreInfo",  "TeamScore",  "TeamInfo"};

// The elements' settings, in draw order, after tocl_ver.
const std::vector<Registration> kElementSettings = {
    {"cl_fancy_nvg", "0", 1},
    {"hud_drawhistory_time", "5", 0},
    {"hud_fastswitch", "0", 1},
    {"cl_crosshair_color", "50 250 50", 1},
    {"cl_crosshair_translucent", "1", 1},
    {"cl_crosshair_size", "auto", 1},
    {"cl_dynamiccrosshair", "1", 1},
    {"xhair_enable", "0", 1},
    {"xhair_gap", "0", 1},
    {"xhair_size", "4", 1},
    {"xhair_thick", "0", 1},
    {"xhair_pad", "0", 1},
    {"xhair_dot", "0", 1},
    {"xhair_t", "0", 1},
    {"xhair_dynamic_scale", "0", 1},
    {"xhair_gap_useweaponvalue", "0", 1},
    {"xhair_dynamic_move", "1", 1},
    {"xhair_color", "0 255 0 255", 1},
    {"xhair_additive", "0", 1},
    {"cl_corpsestay", "600", 1},
    {"cl_radartype", "0", 1},
    {"hud_saytext_internal", "1", 0},
    {"hud_saytext_time", "5", 0},
    {"hud_saytext_console", "1", 0},
    {"spec_drawnames_internal", "1", 0},
    {"spec_drawcone_internal", "1", 0},
    {"spec_drawstatus_internal", "1", 0},
    {"spec_autodirector_internal", "1", 0},
    {"hud_saytext_internal", "1", 0},
    {"spec_pip_internal", "1", 0},
    {"hud_centerid", "0", 1},
    {"hud_deathnotice_time", "6", 1},
    {"cl_killsound", "0", 1},
    {"cl_killsound_path", "buttons/bell1.wav", 1},
    {"cl_hide_motd", "0", 1},
    {"_extended_menus", "1", 1},
    {"cl_showpacketloss", "0", 1},
    {"cl_showplayerversion", "0", 0},
    {"cl_show_scoreboard_on_death", "0", 1},
};

// Days since 31 Oct 2015 of the build date, counted with the calendar.
std::string ExpectedBuildNumber() {
  // The date is read as year-month-day. The zeros only keep the variables defined if sscanf stops
  // early.
  int y = 0, m = 0, d = 0;
  std::sscanf(BUILD_STAMP_DATE, "%d-%d-%d", &y, &m, &d);
  using namespace std::chrono;
  // Converting to sys_days lets the calendar types handle month lengths and leap years, so this
  // count does not share arithmetic with the module. For example, 2016-03-01 gives 122: 30 days to
  // 30 November, 31 to the end of December, 31 for January, 29 for February and 1 more.
  const sys_days built{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  const sys_days epoch{year{2015} / October / 31};
  return std::to_string((built - epoch).count());
}

// std::get throws when the recorded argument holds another type, so an argument of the wrong kind
// fails the test instead of being converted.
std::string Str(const HostArg& a) { return std::get<std::string>(a); }
long long Int(const HostArg& a) { return std::get<long long>(a); }

// A sprite list with entries at 320 and 640, the digits at 640.
constexpr char kHudTxt[] =
    "15\n"
    "number_0 320 numbers_lo 0 0 10 12\n"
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
    "cross 320 crosshairs_lo 0 0 8 8\n"
    "cross 640 crosshairs 0 0 16 16\n"
    "bomb 640 icons 0 16 32 32\n"
    "bomb 1280 icons_hi 0 32 64 64\n";

// Drives the module only through its exported function table and the host's records. Init and
// VidInit are left to each test, because several of them must set cvars, files or the level name
// before Init runs.
class HudManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test calls into a module that did
    // not load.
    ASSERT_TRUE(host.Load());
    // Slots are set before binding: the module copies the table once.
    host.Engine().Set(
        hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
    host.Bind();
  }
  // Runs after each test, so a trap counted by the host fails even a test whose own checks all
  // passed.
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // The cast gives the table slot its real signature. It must match the export exactly, since the
  // compiler cannot check it.
  void Init() { host.Client<void (*)()>(hs::HUD_Init)(); }
  int VidInit() { return host.Client<int (*)()>(hs::HUD_VidInit)(); }
  int Redraw(float time, int intermission = 0) {
    return host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, intermission);
  }
  // The FOV that HUD_UpdateClientData writes back.
  float UpdateFov() {
    // Eight four-byte fields: origin in 0 to 2, angles in 3 to 5, weapon bits in 6 and the FOV in
    // 7. The array starts at zero, so a FOV found in the last one was written by the call.
    float data[8] = {};
    EXPECT_EQ(host.Client<int (*)(float*, float)>(hs::HUD_UpdateClientData)(data, 1.0f), 1);
    return data[7];
  }
  // A cvar that does not exist gives "(missing)", which keeps it apart from one that exists with
  // empty text. The map name tests expect exactly that empty text.
  std::string CvarText(const std::string& name) {
    const HostCvarRecord* r = host.FindCvar(name);
    return r != nullptr ? r->string : "(missing)";
  }

  EngineHost host;
};

// Init runs twice in the same module, first without developer and then with it. The second run
// must register the full lists again, with only the four fog settings added.
TEST_F(HudManagerTest, InitRegistersCommandsMessagesAndSettingsInOrder) {
  for (const char* developer : {"0", "1"}) {
    SCOPED_TRACE(developer);
    host.ClearCalls();
    // Must come before Init, which decides during its own run whether to register the fog
    // settings.
    host.SetCvar("developer", developer);
    Init();

    // The input registers its commands and settings first; the HUD's follow.
    std::vector<std::string> commands;
    for (const HostCall& c : host.Calls("AddCommand")) commands.push_back(Str(c.args[0]));
    // Drops what was registered ahead of the HUD's first command. If "special" is absent, find
    // returns the end, the whole list is erased and the comparison below fails on an empty list.
    const auto special = std::find(commands.begin(), commands.end(), "special");
    commands.erase(commands.begin(), special);
    EXPECT_EQ(commands, (std::vector<std::string>{
                            "special", "gunsmoke", "+nvgadjust", "-nvgadjust", "nvgadjustup",
                            "nvgadjustdown", "slot1", "slot2", "slot3", "slot4", "slot5",
                            "slot6", "slot7", "slot8", "slot9", "slot10", "cancelselect",
                            "invnext", "invprev", "adjust_crosshair", "rebuy", "autobuy",
                            "drawradar", "hideradar", "spec_mode", "spec_decal", "spec_help",
                            "spec_menu", "spec_drawnames", "spec_drawcone", "spec_drawstatus",
                            "hud_saytext", "spec_autodirector", "spec_pip", "client_buy_open",
                            "client_buy_close", "showformmenu", "_spec_toggle_menu",
                            "_spec_toggle_menu_options", "_spec_toggle_menu_options_settings",
                            "_spec_toggle_menu_spectate_options",
                            "_spec_find_next_player_reverse", "_spec_find_next_player",
                            "+showscores", "-showscores", "showscoreboard2",
                            "hidescoreboard2", "voice_showbanned"}));

    std::vector<std::string> messages;
    for (const HostCall& c : host.Calls("HookUserMessage")) messages.push_back(Str(c.args[0]));
    // The manager hooks its own messages before any element's, and the last two names follow the
    // elements. Comparing whole vectors catches a missing, repeated or moved message alike.
    std::vector<std::string> expectedMessages = kManagerMessages;
    expectedMessages.insert(expectedMessages.end(), kElementMessages.begin(), kElementMessages.end());
    for (const char* m : {"VoiceMask", "ReqState"}) expectedMessages.push_back(m);
    EXPECT_EQ(messages, expectedMessages);

    // Built in registration order: 30 manager settings, the 4 fog settings when developer is on,
    // tocl_ver, 39 element settings and 2 voice settings. That makes 72 entries without developer
    // and 76 with it. hud_saytext_internal is listed twice on purpose of the comparison, because
    // both registrations are recorded.
    std::vector<Registration> expected = kSettings;
    if (std::string(developer) == "1")
      expected.insert(expected.end(), kFogSettings.begin(), kFogSettings.end());
    expected.push_back({"tocl_ver", ExpectedBuildNumber(), 16386});
    expected.insert(expected.end(), kElementSettings.begin(), kElementSettings.end());
    expected.push_back({"voice_modenable", "1", 1});
    expected.push_back({"voice_clientdebug", "0", 0});
    std::vector<HostCall> registered = host.Calls("RegisterVariable");
    // Cuts the settings registered before the first one in kSettings, in the same way as the
    // commands above. If that name were absent, the list would become empty and the size check
    // would stop the test.
    registered.erase(registered.begin(),
                     std::find_if(registered.begin(), registered.end(), [](const HostCall& c) {
                       return Str(c.args[0]) == kSettings[0].name;
                     }));
    // Fatal, because the loop indexes both vectors with the same i and would run past the end of a
    // shorter one.
    ASSERT_EQ(registered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(Str(registered[i].args[0]), expected[i].name);
      EXPECT_EQ(Str(registered[i].args[1]), expected[i].value);
      EXPECT_EQ(Int(registered[i].args[2]), expected[i].flags);
    }
  }
  // Searches for the banner as a substring, so other console output around it does not matter. The
  // number in it must be the same one that tocl_ver was registered with.
  EXPECT_NE(
      host.Console(HostChannel::kConsole)
          .find("CHud::Init: ^2TacopsClient^7 ver. " + ExpectedBuildNumber() + " initialized.\n"),
      std::string::npos);
}

// No ResetHUD message is sent here, so the two cvars can only have been filled by Init itself. The
// level name has to be set first for that reason.
TEST_F(HudManagerTest, InitEndsWithAResetThatPublishesTheMap) {
  host.levelName = "maps/ab_yard.bsp";
  Init();
  EXPECT_EQ(CvarText("tocl_currentmap"), "ab_yard");
  EXPECT_EQ(CvarText("tocl_mapprefix"), "ab_");
}

// The name loses its first five characters and its last four. The prefix runs up to and including
// the first underscore, so de_dust_2 gives "de_". A name without an underscore gets one added, so
// harbor gives "harbor_". Input too short to leave a name gives two empty cvars, without a lone
// underscore.
TEST_F(HudManagerTest, ResetHudPublishesMapNameAndPrefix) {
  struct Case {
    std::string level, map, prefix;
  };
  // The long level has 70 letters and ".bsp" after "maps/", 74 characters in all. The first 63 are
  // all letters, so dropping four removes letters and not the extension, which leaves 59.
  const std::string cut(59, 'q');  // 63 characters kept, then the last four dropped
  const Case kCases[] = {
      {"maps/ab_yard.bsp", "ab_yard", "ab_"},
      {"maps/harbor.bsp", "harbor", "harbor_"},
      {"maps/de_dust_2.bsp", "de_dust_2", "de_"},
      {"maps/a.bsp", "a", "a_"},
      {"maps/ab", "", ""},
      {"maps/", "", ""},
      {"abc", "", ""},
      {"", "", ""},
      {"maps/" + std::string(70, 'q') + ".bsp", cut, cut + "_"},
  };
  // One Init serves all cases, so each message has to overwrite the result of the one before. The
  // "maps/ab" case follows a level named "a" and shows that short input clears the old text.
  Init();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    host.levelName = c.level;
    EXPECT_EQ(host.SendMessage("ResetHUD", {}), 1);
    EXPECT_EQ(CvarText("tocl_currentmap"), c.map);
    EXPECT_EQ(CvarText("tocl_mapprefix"), c.prefix);
  }
}

TEST_F(HudManagerTest, ResetHudTakesANullLevelNameAsNoLevel) {
  Init();
  // A leftover value makes the check meaningful: the cvar has to be cleared, not just left at its
  // empty default.
  host.SetCvar("tocl_currentmap", "old");
  host.Engine().Set(
      hs::GetLevelName, +[]() -> const char* { return nullptr; });
  // The slot was changed after Bind, and the module works on its own copy of the table. Initialize
  // has to run again before the null-returning function is seen.
  ASSERT_EQ(host.Initialize(7), 1);
  // The three payload bytes must make no difference to the result.
  EXPECT_EQ(host.SendMessage("ResetHUD", {1, 2, 3}), 1);
  EXPECT_EQ(CvarText("tocl_currentmap"), "");
  EXPECT_EQ(CvarText("tocl_mapprefix"), "");
}

// Payloads of 0, 1 and 3 bytes go to every manager message, and each handler must still return 1.
// VidInit has not run, so the handlers must also manage without loaded sprites.
TEST_F(HudManagerTest, EveryManagerMessageTakesEmptyAndShortMessages) {
  Init();
  for (const std::string& name : kManagerMessages) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host.SendMessage(name, {}), 1);
    EXPECT_EQ(host.SendMessage(name, {7}), 1);
    EXPECT_EQ(host.SendMessage(name, {7, 8, 9}), 1);
  }
}

// Of the 15 entries in kHudTxt, the two at 320 and the one at 1280 are dropped. The 12 that remain
// are loaded in list order, ahead of the sprites that the manager and the elements load for
// themselves.
TEST_F(HudManagerTest, VidInitKeepsOnly640EntriesAndLoadsTheirSprites) {
  host.AddFile("sprites/hud.txt", kHudTxt);
  Init();
  // Discards the calls made by Init, so the lists below hold only what VidInit loads.
  host.ClearCalls();
  EXPECT_EQ(VidInit(), 1);
  std::vector<std::string> loaded;
  for (const HostCall& c : host.Calls("LoadSprite")) loaded.push_back(Str(c.args[0]));
  // The ten digits share one file, yet each entry asks for its own load. The list is not reduced
  // to distinct file names.
  std::vector<std::string> expected(10, "sprites/numbers.spr");
  expected.push_back("sprites/crosshairs.spr");
  expected.push_back("sprites/icons.spr");
  expected.push_back("sprites/gas_puff_01.spr");
  expected.push_back("sprites/640_pain.spr");  // the health element's VidInit
  for (const char* overview :  // the spectator's overview icons
       {"iplayer", "iplayerblue", "iplayerred", "iplayerdead", "iplayervip", "iplayerc4", "tile",
        "laserbeam", "camera", "ic4", "ibackpack", "ihostage"})
    expected.push_back(std::string("sprites/") + overview + ".spr");
  expected.push_back("sprites/voiceicon.spr");  // the voice HUD's, last on the draw list
  EXPECT_EQ(loaded, expected);
  std::vector<std::string> textures;
  for (const HostCall& c : host.Calls("LoadTexture")) textures.push_back(Str(c.args[0]));
  // The white texture, then the sniper scope's arcs, first on the draw list,
  // then the spectator bar's.
  EXPECT_EQ(textures, (std::vector<std::string>{
                          "*white", "sprites/scope_arc_nw.tga", "sprites/scope_arc_ne.tga",
                          "sprites/scope_arc.tga", "sprites/scope_arc_sw.tga",
                          "gfx/form/timer.tga", "gfx/form/640_checked.tga",
                          "gfx/form/1920_arrowdown.tga", "gfx/form/1920_arrowup.tga",
                          "gfx/form/1920_arrowleft.tga", "gfx/form/1920_arrowright.tga"}));
  EXPECT_EQ(host.Console(HostChannel::kError), "");

  // A second video mode keeps the list and loads only the handles again.
  host.ClearCalls();
  // Sprite handles are loaded anew for a video mode, while the parsed list stays. The number of
  // loads therefore matches the first run although hud.txt is not read again.
  EXPECT_EQ(VidInit(), 1);
  EXPECT_TRUE(host.Calls("GetSpriteList").empty());
  EXPECT_EQ(host.Calls("LoadSprite").size(), expected.size());

  // A new game reads the list again.
  Init();
  host.ClearCalls();
  VidInit();
  EXPECT_EQ(host.Calls("GetSpriteList").size(), 1u);
}

// The first list has no digit at all, so the lookup of number_0 fails. The second has number_0 and
// number_1 but not the other eight, which a lookup of number_0 alone would not notice. Both must
// end in the same error text.
TEST_F(HudManagerTest, VidInitWithoutDigitsReportsAndStops) {
  struct Case {
    const char* name;
    const char* list;
    const char* console;
  };
  const Case kCases[] = {
      {"missing", "1\ncross 640 crosshairs 0 0 16 16\n",
       "GetSpriteIndex: number_0 sprite not found\n"},
      {"incomplete", "2\nnumber_0 640 numbers 0 0 20 24\nnumber_1 640 numbers 20 0 20 24\n",
       "CHud::VidInit(): number_0 to number_9 are not all in sprites/hud.txt\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.AddFile("sprites/hud.txt", c.list);
    Init();
    host.ClearCalls();
    // The console is compared as a whole below, so the banner that Init printed has to be removed
    // first.
    host.ClearConsole();
    VidInit();
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console);
    EXPECT_EQ(host.Console(HostChannel::kError),
              "Failed to get number_0 sprite index. Check your game data!");
    // In a complete run "*white" is the first texture loaded, so an empty list shows that VidInit
    // stopped before that step.
    EXPECT_TRUE(host.Calls("LoadTexture").empty());
    // Sprites named in hud.txt may already have been loaded by then. Only gas_puff_01, which
    // follows the list in a complete run, must be absent.
    for (const HostCall& call : host.Calls("LoadSprite"))
      EXPECT_NE(Str(call.args[0]), "sprites/gas_puff_01.spr");
  }
}

TEST_F(HudManagerTest, RedrawDrawsTheLogoAtItsPositionAndFrame) {
  struct Case {
    float time;
    long long frame;
  };
  // Frame = LOGO[(int)(time x 20) mod 56] - 1, the index kept non-negative.
  const Case kCases[] = {{0.0f, 0}, {1.0f, 9}, {1.25f, 15}, {3.0f, 4}, {2.75f, 30}, {-0.05f, 30}};
  // The expected x of 540 below equals 640 less this width of 100.
  host.SetSpriteSize("sprites/640_logo.spr", 100, 41);
  Init();
  VidInit();
  // The logo is off until this message arrives, so without it Redraw would draw nothing.
  EXPECT_EQ(host.SendMessage("Logo", {1}), 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.time);
    host.ClearCalls();
    EXPECT_EQ(Redraw(c.time), 1);
    const std::vector<HostCall> sets = host.Calls("SetSprite");
    ASSERT_EQ(sets.size(), 1u);
    // The sprite handle is only known at run time, so the first argument is compared with itself.
    // The check is about the three colour values.
    EXPECT_EQ(sets[0].args,
              (std::vector<HostArg>{sets[0].args[0], HostInt(250), HostInt(250), HostInt(250)}));
    const std::vector<HostCall> draws = host.Calls("DrawSpriteAdditive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<HostArg>{HostInt(c.frame), HostInt(540), HostInt(20),
                                                   HostText("(null)")}));
  }
  // Loaded once until the next video mode.
  host.ClearCalls();
  // The cases above have already loaded the logo, so these two frames must reuse its handle.
  Redraw(5.0f);
  Redraw(6.0f);
  EXPECT_TRUE(host.Calls("LoadSprite").empty());
  // VidInit invalidates the logo handle but does not load the sprite itself. Clearing the calls
  // after it leaves just the load made by the next Redraw.
  VidInit();
  host.ClearCalls();
  Redraw(7.0f);
  ASSERT_EQ(host.Calls("LoadSprite").size(), 1u);
  EXPECT_EQ(Str(host.Calls("LoadSprite")[0].args[0]), "sprites/640_logo.spr");
}

TEST_F(HudManagerTest, LogoFollowsTheLogoMessageAndIgnoresHudDraw) {
  Init();
  VidInit();
  // No Logo message has been sent yet, which checks that the logo starts switched off.
  Redraw(1.0f);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
  // Stays at "0" for the rest of the test, so the draw counted below happens with the HUD switched
  // off.
  host.SetCvar("hud_draw", "0");
  host.SendMessage("Logo", {});  // empty: flag 255
  host.ClearCalls();
  Redraw(1.0f);
  EXPECT_EQ(host.Calls("DrawSpriteAdditive").size(), 1u);
  // A zero flag is what hides the logo again. An empty message does the opposite, because the
  // missing byte reads as 255.
  host.SendMessage("Logo", {0});
  host.ClearCalls();
  Redraw(1.0f);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
}

// A FOV of 0 in the message means default_fov, and a default_fov of 0 falls back to 90. A default
// above 90 is kept, as the 120 case shows. An empty message carries 255, like other missing bytes.
TEST_F(HudManagerTest, SetFovSetsTheFovThatClientDataCarries) {
  struct Case {
    std::vector<std::uint8_t> message;
    const char* defaultFov;
    float fov;
  };
  const Case kCases[] = {
      {{}, "90", 255.0f}, {{0}, "90", 90.0f}, {{45}, "90", 45.0f},
      {{0}, "75", 75.0f}, {{0}, "0", 90.0f},  {{0}, "120", 120.0f},
  };
  Init();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.defaultFov);
    host.SetCvar("default_fov", c.defaultFov);
    EXPECT_EQ(host.SendMessage("SetFOV", c.message), 1);
    EXPECT_EQ(UpdateFov(), c.fov);
  }
}

TEST_F(HudManagerTest, FovGoesIntoDemoRecordsAndComesBackFromThem) {
  Init();
  host.SendMessage("SetFOV", {40});
  // While the host reports recording, passing the client data also writes the FOV to the demo. One
  // call must give exactly one record.
  host.recording = 1;
  EXPECT_EQ(UpdateFov(), 40.0f);
  ASSERT_EQ(host.DemoRecords().size(), 1u);
  const float forty = 40.0f;
  // The record is a four-byte little-endian integer 1, followed by the four bytes of the FOV as a
  // float.
  std::vector<std::uint8_t> expected = {1, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(expected.data() + 4, &forty, 4);
  EXPECT_EQ(host.DemoRecords()[0], expected);
  host.recording = 0;

  std::vector<std::uint8_t> record = {1, 0, 0, 0, 0, 0, 0, 0};
  const float sixty = 60.0f;
  std::memcpy(record.data() + 4, &sixty, 4);
  // The record is handed over before playback is switched on, so the module must keep the 60 until
  // the next client data update.
  host.Client<void (*)(int, unsigned char*)>(hs::Demo_ReadBuffer)(8, record.data());
  host.playingBack = 1;
  // During playback the recorded 60 takes the place of the 40 that SetFOV left behind.
  EXPECT_EQ(UpdateFov(), 60.0f);
  // Still the single record from before, so playback does not write back to the demo.
  EXPECT_EQ(host.DemoRecords().size(), 1u);
}

TEST_F(HudManagerTest, FogSetsTheFogSettingsFromShortMessages) {
  struct Case {
    std::vector<std::uint8_t> message;
    const char* r;
    const char* g;
    const char* b;
  };
  const Case kCases[] = {
      {{}, "255", "255", "255"},
      {{10}, "10", "255", "255"},
      {{10, 20, 30}, "10", "20", "30"},
      {{10, 20, 30, 0x00, 0x00, 0x00, 0x3F}, "10", "20", "30"},
  };
  // Has to precede Init, or the fog cvars would not be registered and the message would have
  // nothing to set.
  host.SetCvar("developer", "1");
  Init();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(host.SendMessage("Fog", c.message), 1);
    EXPECT_EQ(CvarText("cl_fog_r"), c.r);
    EXPECT_EQ(CvarText("cl_fog_g"), c.g);
    EXPECT_EQ(CvarText("cl_fog_b"), c.b);
  }
  // Relies on the last case being the full message. Its density bytes 00 00 00 3F are 0x3F000000
  // in little-endian order, which is 0.5 as a float.
  EXPECT_EQ(CvarText("cl_fog_density"), "0.5");
  // InitHUD must bring the cvars back to "0", so fog from the previous game does not carry over.
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  for (const char* name : {"cl_fog_density", "cl_fog_r", "cl_fog_g", "cl_fog_b"})
    EXPECT_EQ(CvarText(name), "0") << name;
}

// The message is complete and still accepted with 1. The null lookup shows that the handler did
// not create the cvar on its own.
TEST_F(HudManagerTest, FogWithoutDeveloperTouchesNoSetting) {
  Init();
  EXPECT_EQ(host.SendMessage("Fog", {1, 2, 3, 4, 5, 6, 7}), 1);
  EXPECT_EQ(host.FindCvar("cl_fog_r"), nullptr);
}

// The setting starts at "0", so two runs of the command show both directions of the toggle.
TEST_F(HudManagerTest, GunsmokeTogglesTheSetting) {
  Init();
  ASSERT_TRUE(host.RunCommand("gunsmoke"));
  EXPECT_EQ(CvarText("cl_gunsmoke"), "1");
  ASSERT_TRUE(host.RunCommand("gunsmoke"));
  EXPECT_EQ(CvarText("cl_gunsmoke"), "0");
  EXPECT_TRUE(host.RunCommand("special"));
}

TEST_F(HudManagerTest, PlayerTeamFollowsTeamInfo) {
  Init();
  // The payload is a player index followed by a zero-terminated team name. "CT" becomes team 2 and
  // "TERRORIST" team 1.
  EXPECT_EQ(host.SendMessage("TeamInfo", {64, 'C', 'T', 0}), 1);
  EXPECT_EQ(host.SendMessage("TeamInfo", {3, 'T', 'E', 'R', 'R', 'O', 'R', 'I', 'S', 'T', 0}), 1);
  auto team = host.Client<int (*)(int)>(hs::HUD_GetPlayerTeam);
  EXPECT_EQ(team(64), 2);
  EXPECT_EQ(team(3), 1);
  // One past the highest index used here. The export must answer 0 for it instead of reading
  // beyond its records.
  EXPECT_EQ(team(65), 0);
  // Teams belong to the running game, so InitHUD clears them and player 64 is back at 0.
  EXPECT_EQ(host.SendMessage("InitHUD", {}), 1);
  EXPECT_EQ(team(64), 0);
}

}  // namespace
