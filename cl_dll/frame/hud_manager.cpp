// CHud: start of a game (Init), video mode changes (VidInit), the per-frame
// redraw, think and client-data exchange, and the manager's own messages and
// commands. Owns g_Hud, built second of the module's globals, and the FOV, fog
// and charset state that the view and the drawing helpers read.
#include "hud_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "build_stamp.h"
#include "camera.h"
#include "game_studio_renderer.h"
#include "hud_draw.h"
#include "localize.h"
#include "message_reader.h"
#include "module_exports.h"
#include "module_globals.h"
#include "player_hud_info.h"
#include "predicted_state.h"
#include "str_util.h"
#include "user_command.h"
#include "voice_helper.h"
#include "voice_status.h"
#include "weapon_events.h"
#include "weather.h"

// Keeps the HUD elements in a linked draw list and runs each frame through it. Init registers
// commands, messages and settings, then lets the elements of a table append themselves; VidInit
// reloads the sprites and the digit size and has to follow, since it walks the same list. In a
// frame, UpdateClientData takes in the engine's view data, runs Think and hands back the field of
// view, while Redraw draws the elements whose flags allow it. Server messages arrive through plain
// functions that go to g_Hud and change fields which a later think or draw reads.
CHud g_Hud CL_INIT_ORDER(kInitOrderHud);
// The last SetFOV byte as a float, or the demo's value during playback. At 0 Think falls back to
// default_fov.
float g_ServerFov;
// Copy of m_Concussion, renewed by each UpdateClientData.
float g_ViewConcussion;
FogState g_Fog;
// This and the three colour variables stay null unless "developer" was above 0 at Init, so the
// message handlers test each pointer before they set a value.
ConsoleVariable* g_FogDensityVar;
ConsoleVariable* g_FogColorVars[3];
ConsoleVariable* g_ClCharsetVar;
ConsoleVariable* g_ConCharsetVar;
// 1251, 1252, or 0 for any other con_charset. With g_HudUtf8 set and 0 here, HudDraw_MapChar turns
// each decoded character into '?'.
int g_ConsoleCodePage;
int g_HudUtf8;

namespace {

// The same colour as the default text of hud_color, "255 160 0"; used when that text does not hold
// three numbers.
constexpr int kDefaultHudColor = 0xFFA000;

struct HudSetting {
  const char* name;
  const char* value;
  int flags;
  ConsoleVariable* CHud::*kept;  // null: the handle is not kept
};

// Registered in this order; the engine's charset settings are looked up
// between the two tables.
constexpr HudSetting kSettingsBeforeCharsets[] = {
    {"_form_menus", "1", 3, nullptr},
    {"_cl_autowepswitch", "1", 3, nullptr},
    {"_ah", "0", 3, nullptr},
    {"numericalmenu", "1", 1, nullptr},
    {"numericalmenu_clientonly", "1", 1, nullptr},
    {"checkscoreboard", "1", 1, nullptr},
    {"tocl_currentmap", "", 0, &CHud::m_CurrentMap},
    {"tocl_mapprefix", "", 0, &CHud::m_MapPrefix},
    {"tocl_currentmoney", "0", 0, &CHud::m_CurrentMoney},
    {"teammenu_showscores", "0", 1, nullptr},
    {"menu_bg_fill", "0", 1, nullptr},
    {"buymenu_stayon", "0", 1, nullptr},
    {"hud_textmode", "0", 1, &CHud::m_TextMode},
    {"hud_colored", "0", 1, &CHud::m_Colored},
    {"cl_righthand", "1", 1, &CHud::m_RightHand},
    {"cl_weather", "1", 1, &CHud::m_Weather},
    {"cl_minmodels", "0", 1, &CHud::m_MinModels},
    {"cl_min_t", "1", 1, &CHud::m_MinT},
    {"cl_min_ct", "2", 1, &CHud::m_MinCt},
    {"default_fov", "90", 0, &CHud::m_DefaultFov},
    {"hud_draw", "1", 1, &CHud::m_HudDraw},
    {"fastsprites", "0", 1, &CHud::m_FastSprites},
    {"cl_gunsmoke", "0", 1, &CHud::m_Gunsmoke},
    {"cl_weapon_sparks", "1", 1, &CHud::m_WeaponSparks},
    {"cl_weapon_wallpuff", "1", 1, &CHud::m_WeaponWallpuff},
    {"zoom_sensitivity_ratio", "1.2", 0, &CHud::m_ZoomSensitivityRatio},
};

constexpr HudSetting kSettingsAfterCharsets[] = {
    {"cl_viewbob", "1", 1, &CHud::m_ViewBob},
    {"scoreboard_showhealth", "1", 1, &CHud::m_ShowHealth},
    {"scoreboard_showmoney", "1", 1, &CHud::m_ShowMoney},
    {"hud_color", "255 160 0", 1, &CHud::m_HudColorVar},
};

// Index i here goes with g_FogColorVars[i] and g_Fog.color[i], so the order is red, green, blue in
// all three.
constexpr const char* kFogColorNames[3] = {"cl_fog_r", "cl_fog_g", "cl_fog_b"};

// Elements in Init order, which is also the draw order: CHudSniperScope,
// CHudNVG, CHudAmmo, CHudHealth, CHudRadio, CHudTimer, CHudMoney,
// CHudAmmoSecondary, CHudTrain, CHudBattery, CHudStatusIcons, CHudRadar,
// CHudScenario, CHudSayText, CHudSpectator, CHudGeiger, CHudFlashlight,
// CHudMessage, CHudStatusBar, CHudDeathNotice, CHudTextMessage, CHudMOTD,
// CHudProgressBar, CHudMenu, CHudSpectatorGui (skipped for game type 2),
// CHudScoreboard. Each element class takes its place here when it is built.
struct HudElementEntry {
  // A function rather than a member pointer, because the elements have different classes; each
  // lambda converts its member to the common base and captures nothing, which lets it sit in a
  // constexpr table.
  CHudBase& (*element)(CHud& hud);
  int skippedForGameType;  // -1: never skipped
};

constexpr HudElementEntry kHudElements[] = {
    {[](CHud& hud) -> CHudBase& { return hud.m_SniperScope; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_NVG; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Ammo; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Health; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Radio; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Timer; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Money; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_AmmoSecondary; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Train; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Battery; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_StatusIcons; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Radar; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Scenario; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_SayText; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Spectator; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Geiger; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Flashlight; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Message; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_StatusBar; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_DeathNotice; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_TextMessage; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_MOTD; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_ProgressBar; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_Menu; }, -1},
    {[](CHud& hud) -> CHudBase& { return hud.m_SpectatorGui; }, 2},
    {[](CHud& hud) -> CHudBase& { return hud.m_Scoreboard; }, -1},
};

// The engine takes a bare function pointer with no object, so the handlers are lambdas without
// captures that reach the global objects themselves.
struct HudMessage {
  const char* name;
  UserMessageFunc handler;
};

// Messages whose data the HUD takes and ignores.
int IgnoreMessage(const char* name, int size, void* data) { return 1; }

// Hooked in this order.
constexpr HudMessage kHudMessages[] = {
    {"Logo", [](const char* n, int s, void* d) { return g_Hud.OnLogo(n, s, d); }},
    {"ResetHUD", [](const char* n, int s, void* d) { return g_Hud.OnResetHUD(n, s, d); }},
    {"GameMode", [](const char* n, int s, void* d) { return g_Hud.OnGameMode(n, s, d); }},
    {"InitHUD", [](const char* n, int s, void* d) { return g_Hud.OnInitHUD(n, s, d); }},
    {"ViewMode", [](const char* n, int s, void* d) { return g_Hud.OnViewMode(n, s, d); }},
    {"SetFOV", [](const char* n, int s, void* d) { return g_Hud.OnSetFOV(n, s, d); }},
    {"Concuss", [](const char* n, int s, void* d) { return g_Hud.OnConcuss(n, s, d); }},
    {"ServerName", [](const char* n, int s, void* d) { return g_Hud.OnServerName(n, s, d); }},
    {"ShadowIdx", [](const char* n, int s, void* d) { return g_Hud.OnShadowIdx(n, s, d); }},
    {"ADStop", IgnoreMessage},
    {"ItemStatus", IgnoreMessage},
    {"ForceCam", IgnoreMessage},
    {"Spectator", IgnoreMessage},
    {"Fog", [](const char* n, int s, void* d) { return g_Hud.OnFog(n, s, d); }},
    {"Rain", [](const char* n, int s, void* d) { return g_WeatherManager.OnRain(n, s, d); }},
    {"Snow", [](const char* n, int s, void* d) { return g_WeatherManager.OnSnow(n, s, d); }},
    {"WeatherPos",
     [](const char* n, int s, void* d) { return g_WeatherManager.OnWeatherPos(n, s, d); }},
    {"ReceiveW", [](const char* n, int s, void* d) { return g_WeatherManager.OnReceiveW(n, s, d); }},
};
// A row added to or removed from the table must be matched here, or the build stops.
static_assert(sizeof(kHudMessages) / sizeof(kHudMessages[0]) == 18);

// Frames of the animated logo, 1-based, shown at 20 per second.
constexpr int kLogoFrames[56] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 13,
                                 13, 13, 13, 13, 12, 11, 10, 9,  8,  14, 15, 16, 17, 18,
                                 19, 20, 20, 20, 20, 20, 20, 21, 22, 23, 24, 25, 26, 27,
                                 28, 29, 29, 29, 29, 29, 29, 28, 27, 26, 25, 24, 30, 31};

// A null handle reads as 0 here and as "" in CvarText, so callers need no check for a variable
// that was not found or registered.
float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }
const char* CvarText(const ConsoleVariable* var) {
  return var != nullptr && var->string != nullptr ? var->string : "";
}

// Truncates toward zero like a cast, with NaN as 0 and the rest saturated,
// since a demo record can hold any float.
int FloatToInt(float f) {
  // Only NaN differs from itself. It has to be caught first, because it fails both range tests
  // below and would reach the cast, which is undefined for it.
  if (!(f == f)) return 0;
  // As a float this constant rounds up to 2147483648, so every value that passes the test fits an
  // int.
  if (f >= 2147483647.0f) return 2147483647;
  // The lowest int is written as a subtraction because 2147483648 itself does not fit an int.
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(f);
}

// fov / defaultFov x sensitivity x zoom_sensitivity_ratio; 0 for a default FOV of 0 or less.
float ZoomSensitivity(float fov, float defaultFov, const ConsoleVariable* ratio) {
  if (defaultFov <= 0.0f) return 0.0f;
  // With fov 40, default 90, sensitivity 3 and ratio 1.2 this gives 40 / 90 x 3 x 1.2 = 1.6.
  return fov / defaultFov * g_Engine.GetCvarFloat("sensitivity") * CvarValue(ratio);
}

// Used both ways: UTIL_BuildNumber writes a name from this table into its date text and
// UTIL_BuildNumberFromDate finds it again, so the two stay in step.
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

// The message of the day's text starts empty (null) with its element.
CHud::CHud() = default;

// The body runs before the members are destroyed, so m_MOTD can still be reached here. The list
// nodes are freed, while the elements go with the CHud that contains them.
CHud::~CHud() {
  ForgetSpriteList();
  DeleteDrawList();
  m_MOTD.m_Text.Free();
}

// Appends at the tail, so the order of calls is the order of drawing and thinking. Duplicates are
// not looked for: an element added twice would be drawn twice a frame. If the allocation fails,
// the element stays out of every list walk.
void CHud::AddElement(CHudBase* element) {
  HudElementNode* node = new (std::nothrow) HudElementNode{element, nullptr};
  if (node == nullptr) {
    g_Engine.ConsolePrint("Cannot allocate memory!\n");
    return;
  }
  // Walking the links instead of the nodes makes an empty list no special case: tail then simply
  // points at m_HeadElement.
  HudElementNode** tail = &m_HeadElement;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = node;
}

// Deletes the nodes but not the elements they point to, which are members of CHud or belong to
// others. The head ends null, so another call does nothing.
void CHud::DeleteDrawList() {
  while (m_HeadElement != nullptr) {
    HudElementNode* next = m_HeadElement->next;
    delete m_HeadElement;
    m_HeadElement = next;
  }
}

// UTIL_IsGameDir compares the whole directory name, so "tzoner" does not also match "tzone". Type
// 2 makes Init leave out the element marked with 2 in kHudElements.
void CHud::DetectGameType() {
  if (UTIL_IsGameDir("tzoner"))
    m_GameType = 2;
  else if (UTIL_IsGameDir("tzone"))
    m_GameType = 1;
  else
    m_GameType = 0;
}

void CHud::Init() {
  DetectGameType();

  g_Engine.AddCommand("special", CmdSpecial);
  g_Engine.AddCommand("gunsmoke", CmdGunsmoke);
  for (const HudMessage& m : kHudMessages) g_Engine.HookUserMessage(m.name, m.handler);

  // Stores each handle through the row's member pointer; rows with a null one are registered and
  // their handle dropped.
  auto registerAll = [this](const auto& table) {
    for (const HudSetting& s : table) {
      ConsoleVariable* var = g_Engine.RegisterVariable(s.name, s.value, s.flags);
      if (s.kept != nullptr) this->*s.kept = var;
    }
  };
  registerAll(kSettingsBeforeCharsets);
  g_ClCharsetVar = g_Engine.GetCvarPointer("cl_charset");
  g_ConCharsetVar = g_Engine.GetCvarPointer("con_charset");
  registerAll(kSettingsAfterCharsets);
  g_FogDensityVar = nullptr;
  for (ConsoleVariable*& var : g_FogColorVars) var = nullptr;
  // Read once, at Init: raising "developer" later does not create the fog variables.
  if (g_Engine.GetCvarFloat("developer") > 0.0f) {
    g_FogDensityVar = g_Engine.RegisterVariable("cl_fog_density", "0", 0);
    for (int i = 0; i < 3; ++i)
      g_FogColorVars[i] = g_Engine.RegisterVariable(kFogColorNames[i], "0", 0);
  }
  const ConsoleVariable* version = g_Engine.RegisterVariable("tocl_ver", UTIL_BuildNumber(), 16386);

  m_Logo = 0;
  m_Fov = 0;
  ForgetSpriteList();
  // Init may run again on the same object. Without emptying the list first, the elements' Init
  // calls below would append each of them a second time.
  DeleteDrawList();
  m_Time = 1.0f;
  m_ServerName[0] = '\0';

  Localize_Init();

  for (const HudElementEntry& e : kHudElements) {
    if (e.skippedForGameType == m_GameType) continue;
    e.element(*this).Init();
  }

  // Appends the voice HUD to the draw list, last.
  g_VoiceStatus.Init(&g_VoiceStatusHelper);

  g_Engine.ConsolePrintf("%s: ^2TacopsClient^7 ver. %s initialized.\n", "CHud::Init",
                         version != nullptr ? CvarText(version) : UTIL_BuildNumber());

  // Called directly, with no message data, which the handler does not read. It comes last because
  // it resets the listed elements and sets the map settings registered above.
  OnResetHUD("ResetHUD", 0, nullptr);
}

void CHud::VidInit() {
  m_ScreenInfo.size = sizeof(ScreenInfo);
  g_Engine.GetScreenInfo(&m_ScreenInfo);
  m_VidWidth = FloatToInt(g_Engine.GetCvarFloat("vid_width"));
  m_VidHeight = FloatToInt(g_Engine.GetCvarFloat("vid_height"));
  // Makes DrawLogo load its sprite again after the mode change.
  m_LogoSprite = 0;
  m_Resolution = kHudResolution;
  // Real pixels per HUD unit: a vid_width of 1280 over a screen width of 640 gives 2. The fallback
  // of 1 also keeps the scale from being 0, since HudDraw_Char divides by it.
  m_Scale = m_VidWidth != 0 && m_ScreenInfo.width != 0
                ? static_cast<float>(m_VidWidth) / static_cast<float>(m_ScreenInfo.width)
                : 1.0f;

  LoadSpriteList();

  m_Number0Index = GetSpriteIndex("number_0");
  // With number_0 at index 120 the last digit is at 129, so the list needs at least 130 entries.
  if (m_Number0Index >= 0 && m_Number0Index + 9 >= m_SpriteCount) {
    // The digits are the ten entries from number_0 on; a list that ends
    // sooner would send the number drawers past its arrays.
    g_Engine.ConsolePrintf("CHud::VidInit(): number_0 to number_9 are not all in %s\n",
                           "sprites/hud.txt");
    // A negative index turns off the digit drawing in the number helpers and counts as a missing
    // number_0 below.
    m_Number0Index = -1;
  }
  if (m_Number0Index >= 0) {
    if (g_HostVersion != 0) m_WhiteTexture = g_RenderApi.LoadTexture("*white", nullptr, 0, 0);
  } else if (g_HostVersion != 0) {
    g_RenderApi.ReportError("Failed to get number_0 sprite index. Check your game data!");
    // On this path the digit size, the gas puff sprite and the VidInit of the elements are all
    // skipped. With g_HostVersion 0 the function goes on instead, without digits.
    return;
  }

  SpriteRect digit;
  // A negative index gives the all-zero rectangle, so the digit size becomes 0 by 0.
  HudSprite_GetRect(&digit, m_Number0Index);
  m_DigitWidth = digit.right - digit.left;
  m_DigitHeight = digit.bottom - digit.top;
  m_GasPuffSprite = g_Engine.LoadSprite("sprites/gas_puff_01.spr");

  // Last, so that the elements find the sprite list, the scale and the digit size of the new mode
  // in place.
  for (HudElementNode* n = m_HeadElement; n != nullptr; n = n->next) n->element->VidInit();
}

void CHud::ParseHudColor() {
  int r, g, b;
  // The components are read only when all three were converted; otherwise they may be unset. "300
  // -5 16" is clamped to 255, 0, 16 and packed as 0xFF0010.
  if (std::sscanf(CvarText(m_HudColorVar), "%d %d %d", &r, &g, &b) == 3)
    m_HudColor = (ClampByte(r) << 16) | (ClampByte(g) << 8) | ClampByte(b);
  else
    m_HudColor = kDefaultHudColor;
}

void CHud::DrawLogo(float time) {
  // Loaded on first use after a VidInit and then kept.
  if (m_LogoSprite == 0) {
    char path[64];
    Str_Format(path, sizeof(path), "sprites/%d_logo.spr", kHudResolution);
    m_LogoSprite = g_Engine.LoadSprite(path);
  }
  g_Engine.SetSprite(m_LogoSprite, 250, 250, 250);
  const int x = m_ScreenInfo.width - g_Engine.GetSpriteWidth(m_LogoSprite, 0);
  const int y = g_Engine.GetSpriteHeight(m_LogoSprite, 0) / 2;
  // Bounded and non-negative for any time, also one that does not fit an int.
  double step = std::fmod(std::trunc(static_cast<double>(time * 20.0f)), 56.0);
  // fmod keeps the sign of its input, so -3 becomes 53. NaN fails both comparisons in their plain
  // form, and the negated test sends it to 0, leaving step from 0 up to 55.
  if (step < 0.0)
    step += 56.0;
  else if (!(step >= 0.0))
    step = 0.0;
  // At time 10 the step is 200, which leaves 32 after division by 56; entry 32 holds 20, so the
  // sprite's frame 19 is drawn. The cycle lasts 56 / 20 = 2.8 seconds.
  const int frame = kLogoFrames[static_cast<int>(step) % 56] - 1;
  g_Engine.DrawSpriteAdditive(frame, x, y, nullptr);
}

void CHud::UpdateCharsets() {
  const char* con = CvarText(g_ConCharsetVar);
  if (Str_CompareNoCase(con, "cp1251") == 0)
    g_ConsoleCodePage = 1251;
  else if (Str_CompareNoCase(con, "cp1252") == 0)
    g_ConsoleCodePage = 1252;
  else
    g_ConsoleCodePage = 0;
  g_HudUtf8 = Str_CompareNoCase(CvarText(g_ClCharsetVar), "utf-8") == 0 ? 1 : 0;
}

void CHud::Redraw(float time, int intermission) {
  m_OldTime = m_Time;
  m_Time = time;
  m_FrameTime = static_cast<double>(time) - static_cast<double>(m_OldTime);
  // A clock that jumps back counts as no time passed, so users of m_FrameTime get no negative
  // step.
  if (m_FrameTime < 0.0) m_FrameTime = 0.0;
  m_Intermission = intermission;

  // Parsed anew each frame, so a changed hud_color shows in the elements drawn just below.
  ParseHudColor();

  if (CvarValue(m_HudDraw) != 0.0f) {
    // The hide flag counts only outside the intermission. While it is set the scoreboard alone is
    // drawn, called directly and without a look at its m_Flags.
    if (!intermission && (m_HideFlags & kHideAll) != 0) {
      m_Scoreboard.Draw(time);
    } else {
      for (HudElementNode* n = m_HeadElement; n != nullptr; n = n->next) {
        const int flags = n->element->m_Flags;
        if ((flags & kHudDrawn) == 0) continue;
        if (intermission && (flags & kHudIntermission) == 0) continue;
        n->element->Draw(time);
      }
    }
  }

  // Outside the hud_draw test, so the logo shows even with the HUD turned off.
  if (m_Logo != 0) DrawLogo(time);

  // After the drawing, so that all strings of one frame are mapped under the same charsets; a
  // change takes effect in the next frame.
  UpdateCharsets();
}

void CHud::Think() {
  for (HudElementNode* n = m_HeadElement; n != nullptr; n = n->next)
    if ((n->element->m_Flags & kHudThinks) != 0) n->element->Think();

  const float defaultFov = CvarValue(m_DefaultFov);
  // Fetched after the elements' Think. The value is cut to a whole number, so anything below 1 but
  // above -1 counts as no server FOV.
  const int f = FloatToInt(GetFov());
  if (f != 0) {
    m_Fov = f;
    // An FOV equal to the default is no zoom and stores 0.
    m_ZoomSensitivity =
        static_cast<float>(f) == defaultFov
            ? 0.0f
            : ZoomSensitivity(static_cast<float>(f), defaultFov, m_ZoomSensitivityRatio);
  } else {
    m_Fov = FloatToInt(defaultFov);
    m_ZoomSensitivity = 0.0f;
    // Reached when default_fov is missing, 0 or a fraction such as 0.5, which truncates to 0; the
    // view then gets 90 degrees.
    if (m_Fov == 0) m_Fov = FloatToInt(defaultFov > 90.0f ? defaultFov : 90.0f);
  }
}

// More than a getter: each call during recording writes one more demo record, and playback
// overwrites g_ServerFov. Think calls it once for each client-data update.
float CHud::GetFov() {
  DemoApi* demo = g_Engine.DemoApi;
  if (demo->IsRecording()) {
    // The float is stored as its four raw bytes under record type 1, in the byte order of the
    // machine that records.
    unsigned char bytes[sizeof(float)];
    std::memcpy(bytes, &g_ServerFov, sizeof(bytes));
    Demo_WriteBuffer(1, sizeof(bytes), bytes);
  }
  if (demo->IsPlayingBack()) std::memcpy(&g_ServerFov, &g_DemoFov, sizeof(g_ServerFov));
  return g_ServerFov;
}

int CHud::UpdateClientData(HudClientData* data, float time) {
  std::memcpy(m_Origin, data->origin, sizeof(m_Origin));
  std::memcpy(m_Angles, data->viewAngles, sizeof(m_Angles));
  m_WeaponBits = data->weaponBits;
  // The elements' Think may change the bits (a weapon menu click takes the
  // attack); the input follows what they leave.
  m_ButtonBits = IN_CollectButtonBits(0);
  // Has to run after the origin, angles and weapon bits are copied, so the elements see this
  // frame's values, and before data->fov is filled, since it computes m_Fov.
  Think();
  data->fov = static_cast<float>(m_Fov);
  g_ViewConcussion = static_cast<float>(m_Concussion);
  IN_ApplyButtonBits(m_ButtonBits);
  return 1;
}

void CHud::ResetElements() {
  for (HudElementNode* n = m_HeadElement; n != nullptr; n = n->next) n->element->Reset();
}

// Leaves the draw list standing; the nodes are freed by the destructor or by the next Init.
void CHud::Shutdown() {
  for (HudElementNode* n = m_HeadElement; n != nullptr; n = n->next) n->element->Shutdown();
}

// ---- messages and commands --------------------------------------------------

int CHud::OnLogo(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_Logo = reader.ReadByte();
  return 1;
}

// Reads none of its arguments, which is why Init can call it with null data. Besides resetting the
// elements it publishes the map name and its prefix as settings.
int CHud::OnResetHUD(const char* name, int size, void* data) {
  ResetElements();
  m_ZoomSensitivity = 0.0f;
  m_Concussion = 0;

  char map[kMapNameSize];
  char prefix[64] = "";
  UTIL_CurrentMapName(map);
  if (map[0] != '\0') {
    const char* underscore = std::strchr(map, '_');
    const int stem = underscore != nullptr ? static_cast<int>(underscore - map)
                                           : static_cast<int>(std::strlen(map));
    // "de_dust2" has its underscore at 2 and gives "de_"; a name without one, such as "arena",
    // gives "arena_". With no map the prefix stays empty instead of becoming a lone underscore.
    Str_Format(prefix, sizeof(prefix), "%.*s_", stem < 63 ? stem : 63, map);
  }
  g_Engine.SetCvarString("tocl_currentmap", map);
  g_Engine.SetCvarString("tocl_mapprefix", prefix);
  // Model indices belong to the loaded level, so they are looked up again at each reset.
  g_ShellModelRifle = g_Engine.EventApi->FindModelIndex("models/rshell.mdl");
  g_ShellModelPistol = g_Engine.EventApi->FindModelIndex("models/pshell.mdl");
  g_ShellModelShotgun = g_Engine.EventApi->FindModelIndex("models/shotgunshell.mdl");
  return 1;
}

// "maps/de_dust2.bsp" loses its first five characters and then its last four, leaving "de_dust2".
// Neither part is compared with what it should be. Taking the array by reference makes the
// compiler hold callers to a buffer of kMapNameSize.
void UTIL_CurrentMapName(char (&out)[kMapNameSize]) {
  out[0] = '\0';
  const char* level = g_Engine.GetLevelName();
  // "maps/" and the extension are dropped; a name too short to hold both
  // gives no map at all.
  if (level == nullptr || std::strlen(level) <= 5) return;
  Str_CopyBounded(out, level + 5, kMapNameSize);
  const std::size_t length = std::strlen(out);
  out[length >= 4 ? length - 4 : 0] = '\0';
}

int CHud::OnGameMode(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_GameMode = reader.ReadByte();
  return 1;
}

int CHud::OnInitHUD(const char* name, int size, void* data) {
  // Cleared first: the elements' InitHUDData fill in their own defaults.
  std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));
  for (HudElementNode* n = m_HeadElement; n != nullptr; n = n->next) n->element->InitHUDData();
  g_StatusBit1Clear = 0;  // the prediction sets it again from the next command
  // Clears the previous server's fog, which would otherwise last until the next Fog message.
  std::memset(&g_Fog, 0, sizeof(g_Fog));
  if (g_FogDensityVar != nullptr) g_Engine.SetCvarValue("cl_fog_density", 0.0f);
  for (int i = 0; i < 3; ++i)
    if (g_FogColorVars[i] != nullptr) g_Engine.SetCvarValue(kFogColorNames[i], 0.0f);
  g_WeatherManager.Init();
  g_DecalResetTime = 0.0f;
  // A new connection's temporary entities are the engine's anew: the corpses of
  // the last one are forgotten, never looked at again.
  std::fill(std::begin(g_CorpseSlots), std::end(g_CorpseSlots), nullptr);
  return 1;
}

int CHud::OnViewMode(const char* name, int size, void* data) {
  CAM_EnterFirstPerson();
  return 1;
}

int CHud::OnSetFOV(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int v = reader.ReadByte();
  // This is the lasting value: Think derives m_Fov and the zoom sensitivity from it again on each
  // update, so the fields set below hold only until then.
  g_ServerFov = static_cast<float>(v);
  const int d = FloatToInt(CvarValue(m_DefaultFov));
  m_Fov = v != 0 ? v : d;
  // A byte of 0 makes m_Fov equal to d and takes the first branch, so the scaled one is reached
  // only with a nonzero v.
  m_ZoomSensitivity = m_Fov == d ? 0.0f
                                 : ZoomSensitivity(static_cast<float>(v), static_cast<float>(d),
                                                   m_ZoomSensitivityRatio);
  return 1;
}

int CHud::OnConcuss(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // Any nonzero amount shows the icon and 0 hides it; the view gets the amount through
  // g_ViewConcussion at the next UpdateClientData.
  m_Concussion = reader.ReadByte();
  if (m_Concussion != 0)
    m_StatusIcons.ShowIcon("dmg_concuss", 255, 160, 0);
  else
    m_StatusIcons.HideIcon("dmg_concuss");
  return 1;
}

int CHud::OnServerName(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // Cut to the buffer's size. CClientExports::ServerName hands out this same buffer, so its
  // callers see the new text through a pointer they already hold.
  Str_CopyBounded(m_ServerName, reader.ReadString(), sizeof(m_ServerName));
  return 1;
}

// The shadow sprite of the player renderer: the first four bytes, -1 when fewer came.
int CHud::OnShadowIdx(const char* name, int size, void* data) {
  std::int32_t sprite = -1;
  if (data != nullptr && size >= 4) std::memcpy(&sprite, data, sizeof(sprite));
  CStudioModelRenderer& renderer = g_StudioRenderer;
  renderer.SetShadowSprite(sprite);
  return 1;
}

int CHud::OnFog(const char* name, int size, void* data) {
  // Read directly: each missing byte counts as 0xFF.
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  const int have = bytes != nullptr && size > 0 ? size : 0;
  auto at = [&](int i) -> unsigned char { return i < have ? bytes[i] : 0xFF; };
  for (int i = 0; i < 3; ++i) g_Fog.color[i] = static_cast<float>(at(i));
  // Bytes 0 to 2 are the colour and 3 to 6 the raw bytes of a float density, copied with memcpy
  // because that offset need not be aligned for a float.
  const unsigned char density[4] = {at(3), at(4), at(5), at(6)};
  std::memcpy(&g_Fog.density, density, sizeof(g_Fog.density));
  g_Fog.skybox = 0;
  if (g_FogDensityVar != nullptr) g_Engine.SetCvarValue("cl_fog_density", g_Fog.density);
  for (int i = 0; i < 3; ++i)
    if (g_FogColorVars[i] != nullptr) g_Engine.SetCvarValue(kFogColorNames[i], g_Fog.color[i]);
  return 1;
}

void CHud::CmdSpecial() {}

void CHud::CmdGunsmoke() {
  // Toggles between 0 and 1: any nonzero value becomes 0. The command has no object of its own and
  // so goes through g_Hud.
  g_Engine.SetCvarValue("cl_gunsmoke", CvarValue(g_Hud.m_Gunsmoke) == 0.0f ? 1.0f : 0.0f);
}

// ---- helpers ------------------------------------------------------------------

int UTIL_IsGameDir(const char* name) {
  const char* dir = g_Engine.GetGameDirectory();
  if (dir == nullptr || dir[0] == '\0' || name == nullptr) return 0;
  char base[64];
  // Compares only the last path part, so a full path and a bare directory name work alike:
  // "games/tzone" gives "tzone".
  UTIL_FileBaseName(dir, base, sizeof(base));
  return Str_CompareNoCase(base, name) == 0 ? 1 : 0;
}

// "sprites/640_logo.spr" gives "640_logo". Both kinds of slash count, only the last extension is
// dropped, and a path that ends in a slash gives an empty string.
void UTIL_FileBaseName(const char* path, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  out[0] = '\0';
  if (path == nullptr) return;
  const char* start = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  // Searched from the last path part on, so a dot in a directory name cuts nothing.
  const char* dot = std::strrchr(start, '.');
  const int length =
      dot != nullptr ? static_cast<int>(dot - start) : static_cast<int>(std::strlen(start));
  // One byte is kept for the terminator; a longer name is cut.
  const int n = length < size - 1 ? length : size - 1;
  std::memcpy(out, start, static_cast<std::size_t>(n));
  out[n] = '\0';
}

// Expects "Mmm d yyyy". The month search stops at index 11, so an unknown name counts as December.
// "Mar 1 2020" gives 31 + 28 + 0 + 43464 + 1 - 41941 = 1583.
int UTIL_BuildNumberFromDate(const char* date) {
  // Eleven entries are enough, because only the months before the current one are added up.
  static const int kMonthDays[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
  int m = 0;
  while (m < 11 && Str_CompareNoCaseN(date, kMonthNames[m], 3) != 0) ++m;
  int days = 0;
  for (int i = 0; i < m; ++i) days += kMonthDays[i];
  int day = 0, year = 0;
  if (date != nullptr && std::strlen(date) > 3) std::sscanf(date + 3, "%d %d", &day, &year);
  days += day - 1;
  // The quarter days cover the leap years already past: 2020 gives 119 x 365.25 = 43464.75, cut to
  // 43464.
  days += static_cast<int>(static_cast<float>(year - 1901) * 365.25f);
  // The current year's own leap day, which counts only from March on.
  if ((year - 1900) % 4 == 0 && m > 1) ++days;
  return days - 41941;
}

const char* UTIL_BuildNumber() {
  static char text[16];
  // Empty text marks the first call; later calls return the same static buffer, which callers may
  // keep.
  if (text[0] == '\0') {
    // BUILD_STAMP_DATE is "yyyy-mm-dd hh:mm:ss +zzzz"; the date part alone counts.
    int year = 0, month = 1, day = 1;
    std::sscanf(BUILD_STAMP_DATE, "%d-%d-%d", &year, &month, &day);
    char date[32];
    Str_Format(date, sizeof(date), "%s %d %d",
               kMonthNames[month >= 1 && month <= 12 ? month - 1 : 0], day, year);
    Str_Format(text, sizeof(text), "%i", UTIL_BuildNumberFromDate(date));
  }
  return text;
}
