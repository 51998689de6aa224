// CHudSpectatorGui: registration, textures, the health messages, the bars with
// the status block and the target text, and the touch menus. Boxes are
// (x, y, width, height) in screen fractions of the screen information; every
// menu box has a touch button over the same rectangle, added and removed by
// the toggles here.
#include "observer_bar.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hud_draw.h"
#include "hud_manager.h"
#include "observer_state.h"
#include "outline_box.h"
#include "player_hud_info.h"
#include "prediction_helpers.h"
#include "str_util.h"

namespace {

// While g_ObserverMode is non-zero, Draw rebuilds the texts from the scoreboard, the timer and the
// player records, then paints the bars, the status block, the menus and the target text. The
// health messages only store values that UpdateTexts reads later. m_MenuFlags links input to
// drawing: a toggle changes a bit together with its touch buttons, and DrawMenus paints from the
// same bits. The button tables and the drawing code hold their fractions separately, so a moved
// box needs both edited. Leaving observer mode closes the menu through the same toggle, which
// keeps flags and buttons in step.
constexpr int kOrangeR = 255, kOrangeG = 140, kOrangeB = 0;
constexpr int kBoxAlpha = 153;
constexpr int kMenuMargin = 15;
constexpr int kTextureFlags = 0x1801;

// Left and right alignment keep the margin from their edge of the box; centring ignores it.
enum Align : int { kAlignLeft = -1, kAlignCentre = 0, kAlignRight = 1 };

// The member pointer lets VidInit and Shutdown walk one table, so a new texture needs only a row
// there and a handle in the class.
struct BarTexture {
  const char* path;
  int CHudSpectatorGui::*handle;
};

// Loaded in this order and freed in it.
constexpr BarTexture kTextures[] = {
    {"gfx/form/timer.tga", &CHudSpectatorGui::m_TimerTexture},
    {"gfx/form/640_checked.tga", &CHudSpectatorGui::m_CheckTexture},
    {"gfx/form/1920_arrowdown.tga", &CHudSpectatorGui::m_ArrowDownTexture},
    {"gfx/form/1920_arrowup.tga", &CHudSpectatorGui::m_ArrowUpTexture},
    {"gfx/form/1920_arrowleft.tga", &CHudSpectatorGui::m_ArrowLeftTexture},
    {"gfx/form/1920_arrowright.tga", &CHudSpectatorGui::m_ArrowRightTexture},
};

// Holds two opposite corners, while the drawing code works with a corner and a size: 0.03125 to
// 0.28125 is the box of width 0.25.
struct MenuButton {
  const char* name;
  const char* command;
  float x1, y1, x2, y2;  // screen fractions
};

// No button covers 0.375 to 0.625: the box drawn there is only the background of the target text.
constexpr MenuButton kBottomRowButtons[] = {
    {"_spec_menu_options", "_spec_toggle_menu_options", 0.03125f, 0.85f, 0.28125f, 0.95f},
    {"_spec_menu_find_next_player_reverse", "_spec_find_next_player_reverse", 0.3125f, 0.85f,
     0.375f, 0.95f},
    {"_spec_menu_find_next_player", "_spec_find_next_player", 0.625f, 0.85f, 0.6875f, 0.95f},
    {"_spec_menu_spectate_options", "_spec_toggle_menu_spectate_options", 0.71875f, 0.85f,
     0.96875f, 0.95f},
};

// Each command ends the submenu as well as doing its work, except the settings entry, which opens
// a second column. The rows are 0.1 high and stack from 0.25 down to the bottom row at 0.85.
constexpr MenuButton kOptionButtons[] = {
    {"_spec_opt_close", "_spec_toggle_menu", 0.03125f, 0.25f, 0.28125f, 0.35f},
    {"_spec_opt_help", "spec_help; _spec_toggle_menu_options", 0.03125f, 0.35f, 0.28125f, 0.45f},
    {"_spec_opt_settings", "_spec_toggle_menu_options_settings", 0.03125f, 0.45f, 0.28125f, 0.55f},
    {"_spec_opt_pip", "spec_pip t; _spec_toggle_menu_options", 0.03125f, 0.55f, 0.28125f, 0.65f},
    {"_spec_opt_ad", "spec_autodirector t; _spec_toggle_menu_options", 0.03125f, 0.65f, 0.28125f,
     0.75f},
    {"_spec_opt_showscores", "_spec_toggle_menu_options; scoreboard", 0.03125f, 0.75f, 0.28125f,
     0.85f},
};

// This column starts at 0.28125, where the options column ends. The names share the "_spec_opt_"
// prefix, so closing the options removes these buttons with one pattern.
constexpr MenuButton kSettingButtons[] = {
    {"_spec_opt_chat_msgs", "hud_saytext t; _spec_toggle_menu_options_settings", 0.28125f, 0.45f,
     0.53125f, 0.55f},
    {"_spec_opt_set_status", "spec_drawstatus t; _spec_toggle_menu_options_settings", 0.28125f,
     0.55f, 0.53125f, 0.65f},
    {"_spec_opt_draw_cones", "spec_drawcone t; _spec_toggle_menu_options_settings", 0.28125f,
     0.65f, 0.53125f, 0.75f},
    {"_spec_opt_draw_names", "spec_drawnames t; _spec_toggle_menu_options_settings", 0.28125f,
     0.75f, 0.53125f, 0.85f},
};

// The rows must stay in the order of the labels in DrawMenus, or a touch would select another mode
// than the one shown.
constexpr MenuButton kSpectateButtons[] = {
    {"_spec_spec_6", "spec_mode 6; _spec_toggle_menu_spectate_options", 0.71875f, 0.25f, 0.96875f,
     0.35f},
    {"_spec_spec_5", "spec_mode 5; _spec_toggle_menu_spectate_options", 0.71875f, 0.35f, 0.96875f,
     0.45f},
    {"_spec_spec_4", "spec_mode 4; _spec_toggle_menu_spectate_options", 0.71875f, 0.45f, 0.96875f,
     0.55f},
    {"_spec_spec_3", "spec_mode 3; _spec_toggle_menu_spectate_options", 0.71875f, 0.55f, 0.96875f,
     0.65f},
    {"_spec_spec_2", "spec_mode 2; _spec_toggle_menu_spectate_options", 0.71875f, 0.65f, 0.96875f,
     0.75f},
    {"_spec_spec_1", "spec_mode 1; _spec_toggle_menu_spectate_options", 0.71875f, 0.75f, 0.96875f,
     0.85f},
};

// One colour per menu, all transparent: the buttons only catch touches.
unsigned char g_BottomRowColor[4];
unsigned char g_OptionsColor[4];
unsigned char g_SettingsColor[4];
unsigned char g_SpectateColor[4];

template <int N>
void AddButtons(const MenuButton (&buttons)[N], unsigned char* color) {
  // The array size is deduced from the table, so an added row gets its button without a count to
  // update.
  for (const MenuButton& b : buttons)
    g_MobileApi.TouchAddClientButton(b.name, "*white", b.command, b.x1, b.y1, b.x2, b.y2, color, 0,
                                     1.0f, 0);
}

// The level name while the map text is built: at most 55 characters of it,
// with room for the terminator.
constexpr int kLevelNameChars = 55;
char g_LevelName[kLevelNameChars + 1];

// The level name from its sixth character on (past "maps/"), without its
// 4-character extension; empty for a missing name or one too short for both.
void CopyLevelName() {
  // Cleared first, so that the early return leaves an empty name, which UpdateTexts takes as a
  // reason to try again.
  g_LevelName[0] = '\0';
  const char* level = g_Engine.GetLevelName();
  if (level == nullptr || std::strlen(level) <= 5) return;
  Str_CopyBounded(g_LevelName, level + 5, sizeof(g_LevelName));
  const std::size_t length = std::strlen(g_LevelName);
  // "maps/abc.bsp" was copied as "abc.bsp", 7 characters, and is cut at 3 to "abc". Fewer than 4
  // characters leave nothing.
  g_LevelName[length >= 4 ? length - 4 : 0] = '\0';
}

bool MobilePresent() { return g_MobileApiPresent != 0; }

// The console commands are static and have no object of their own; they reach the one embedded in
// g_Hud.
CHudSpectatorGui& Gui() { return g_Hud.m_SpectatorGui; }

int ScreenWidth() { return g_Hud.m_ScreenInfo.width; }
int ScreenHeight() { return g_Hud.m_ScreenInfo.height; }
int CharHeight() { return g_Hud.m_ScreenInfo.charHeight; }
// Truncated fractions of the screen width and height.
int X(float f) { return static_cast<int>(static_cast<float>(ScreenWidth()) * f); }
// A height of 480 gives 96 for 0.2f.
int Y(float f) { return static_cast<int>(static_cast<float>(ScreenHeight()) * f); }

bool SettingOn(const ConsoleVariable* var) { return SpectatorSetting(var) != 0.0f; }

// The health byte of a message; 255 when the message lacks it.
int MessageByte(const void* data, int size, int index) {
  // The size is tested before the read, and the byte is taken as unsigned, so 200 does not turn
  // negative.
  return data != nullptr && size > index ? static_cast<const unsigned char*>(data)[index] : 255;
}

void RecordSeenHealth(int index, int health) {
  // The index comes from the server or from the observer state: only a
  // player's record is written.
  if (index >= 1 && index <= kMaxPlayers) g_PlayerHudInfo[index].seenHealth = health;
  // Stores the observed target, not the index of the message, and does so even when that index was
  // refused.
  g_Hud.m_Health.m_StatusBarPlayer = g_ObserverTarget;
}

// The left edge of the top bar: the inset's right edge while the inset is on.
int TopBarLeft() {
  if (!SettingOn(g_Hud.m_Spectator.m_Pip)) return 0;
  const int w = ScreenWidth();
  // An unknown pixel width (0) is the unscaled HUD, as for the HUD scale.
  const int vidWidth = g_Hud.m_VidWidth > 0 ? g_Hud.m_VidWidth : w;
  // Both widths can be 0 before the screen is known; returning here avoids dividing by zero below.
  if (vidWidth <= 0) return 0;
  const OverviewMapInfo& overview = g_Hud.m_Spectator.m_Overview;
  // Inset units are 640ths of the screen width: 100 units are 200 on a screen 1280 wide. The
  // 64-bit result keeps the sum of two large values from overflowing.
  auto scaled = [w](int units) {
    return std::int64_t{Predict_FloatToInt(static_cast<float>(units) * static_cast<float>(w) / 640.0f +
                                           0.5f)};
  };
  const std::int64_t insetRight = scaled(overview.insetX) + scaled(overview.insetWidth);
  // The inset comes from the map's overview file: a bar never starts off screen.
  return static_cast<int>(std::clamp<std::int64_t>((w / vidWidth) * insetRight, 0, w));
}

}  // namespace

int CHudSpectatorGui::Init() {
  // Without a host version nothing is hooked and the element is not added to the HUD.
  if (g_HostVersion == 0) return 1;
  g_Engine.HookUserMessage("SpecHealth", [](const char* n, int s, void* d) {
    return Gui().OnSpecHealth(n, s, d);
  });
  g_Engine.HookUserMessage("SpecHealth2", [](const char* n, int s, void* d) {
    return Gui().OnSpecHealth2(n, s, d);
  });
  g_Engine.AddCommand("_spec_toggle_menu", CmdSpecToggleMenu);
  g_Engine.AddCommand("_spec_toggle_menu_options", CmdSpecToggleMenuOptions);
  g_Engine.AddCommand("_spec_toggle_menu_options_settings", CmdSpecToggleMenuOptionsSettings);
  g_Engine.AddCommand("_spec_toggle_menu_spectate_options", CmdSpecToggleMenuSpectateOptions);
  g_Engine.AddCommand("_spec_find_next_player_reverse",
                      [] { g_Hud.m_Spectator.CycleTarget(true); });
  g_Engine.AddCommand("_spec_find_next_player", [] { g_Hud.m_Spectator.CycleTarget(false); });
  g_Hud.AddElement(this);
  m_Flags = kHudDrawn;
  m_MenuFlags = 0;
  // 0 means no texture, so the status block leaves the icon out until VidInit has loaded it.
  m_TimerTexture = 0;
  return 1;
}

int CHudSpectatorGui::VidInit() {
  for (const BarTexture& t : kTextures)
    this->*t.handle = g_RenderApi.LoadTexture(t.path, nullptr, 0, kTextureFlags);
  return 1;
}

void CHudSpectatorGui::Reset() { CloseMenu(); }

// UpdateTexts builds the map text only while it is empty; without this the name of the last level
// would stay.
void CHudSpectatorGui::InitHUDData() { m_MapText[0] = '\0'; }

void CHudSpectatorGui::Shutdown() {
  // A handle is freed once; one that never loaded is not the engine's to free.
  for (const BarTexture& t : kTextures) {
    if (this->*t.handle != 0) g_RenderApi.FreeTexture(this->*t.handle);
    // The drawing code skips a zero handle, so a freed texture is not bound again.
    this->*t.handle = 0;
  }
}

void CHudSpectatorGui::CloseMenu() {
  // The flag is tested because the toggle would open a closed menu. Going through the toggle also
  // removes the touch buttons and ends the client-only touch mode, which clearing the flags alone
  // would not do.
  if ((m_MenuFlags & kObserverMenuOpen) != 0) CmdSpecToggleMenu();
  // The toggle returns early without the mobile interface, so the flags are cleared here as well.
  m_MenuFlags = 0;
}

int CHudSpectatorGui::OnSpecHealth(const char* name, int size, void* data) {
  // This message carries no player index: its one byte is the health of whoever is being observed
  // now.
  RecordSeenHealth(g_ObserverTarget, MessageByte(data, size, 0));
  return 1;
}

int CHudSpectatorGui::OnSpecHealth2(const char* name, int size, void* data) {
  // Byte 0 is the health and byte 1 the player. A missing index reads as 255, and RecordSeenHealth
  // refuses one above kMaxPlayers.
  RecordSeenHealth(MessageByte(data, size, 1), MessageByte(data, size, 0));
  return 1;
}

// ---- menus ------------------------------------------------------------------

void CHudSpectatorGui::CmdSpecToggleMenu() {
  if (!MobilePresent()) return;
  CHudSpectatorGui& gui = Gui();
  // Taken before any change, since both the touch mode and the branch below depend on the state
  // before the toggle.
  const bool open = (gui.m_MenuFlags & kObserverMenuOpen) != 0;
  g_MobileApi.TouchSetClientOnly(open ? 0 : 1);
  if (open) {
    // Clears the submenu bits too, because the pattern below matches the buttons of every table.
    gui.m_MenuFlags = 0;
    g_MobileApi.TouchRemoveButton("_spec_*");
  } else {
    gui.m_MenuFlags |= kObserverMenuOpen;
    // Only the bottom row appears on opening; the submenus wait for their own toggles.
    AddButtons(kBottomRowButtons, g_BottomRowColor);
  }
}

void CHudSpectatorGui::CmdSpecToggleMenuOptions() {
  CHudSpectatorGui& gui = Gui();
  // A submenu needs the main menu open; otherwise its buttons would catch touches over boxes that
  // DrawMenus does not paint.
  if (!MobilePresent() || (gui.m_MenuFlags & kObserverMenuOpen) == 0) return;
  if ((gui.m_MenuFlags & kObserverMenuOptions) != 0) {
    // The settings bit has to go with the options bit, or the next opening of the options would
    // draw settings boxes without buttons.
    gui.m_MenuFlags &= ~(kObserverMenuOptions | kObserverMenuSettings);
    g_MobileApi.TouchRemoveButton("_spec_opt_*");  // the settings buttons too
  } else {
    gui.m_MenuFlags |= kObserverMenuOptions;
    AddButtons(kOptionButtons, g_OptionsColor);
  }
}

void CHudSpectatorGui::CmdSpecToggleMenuOptionsSettings() {
  CHudSpectatorGui& gui = Gui();
  // The settings live inside the options submenu: without it they would be
  // buttons over boxes that are not drawn.
  if (!MobilePresent() || (gui.m_MenuFlags & kObserverMenuOpen) == 0 ||
      (gui.m_MenuFlags & kObserverMenuOptions) == 0)
    return;
  if ((gui.m_MenuFlags & kObserverMenuSettings) != 0) {
    gui.m_MenuFlags &= ~kObserverMenuSettings;
    // Removed one by one: the "_spec_opt_*" pattern would also take the buttons of the options
    // submenu, which stays open.
    for (const MenuButton& b : kSettingButtons) g_MobileApi.TouchRemoveButton(b.name);
  } else {
    gui.m_MenuFlags |= kObserverMenuSettings;
    AddButtons(kSettingButtons, g_SettingsColor);
  }
}

void CHudSpectatorGui::CmdSpecToggleMenuSpectateOptions() {
  CHudSpectatorGui& gui = Gui();
  // Tests only the main menu: this submenu is on the other side of the screen and may be open
  // together with the options.
  if (!MobilePresent() || (gui.m_MenuFlags & kObserverMenuOpen) == 0) return;
  if ((gui.m_MenuFlags & kObserverMenuSpectateOptions) != 0) {
    gui.m_MenuFlags &= ~kObserverMenuSpectateOptions;
    g_MobileApi.TouchRemoveButton("_spec_spec_*");
  } else {
    gui.m_MenuFlags |= kObserverMenuSpectateOptions;
    AddButtons(kSpectateButtons, g_SpectateColor);
  }
}

// ---- texts ------------------------------------------------------------------

void CHudSpectatorGui::UpdateTexts() {
  if (m_MapText[0] == '\0') {
    // Without a level name long enough for "maps/" and the extension the
    // text stays empty and is built on a later frame.
    CopyLevelName();
    if (g_LevelName[0] != '\0') Str_Format(m_MapText, sizeof(m_MapText), "Map: %s", g_LevelName);
  }

  // Both scores start from 0 each frame, so a team missing from the table shows 0 instead of its
  // last score.
  m_TScore = 0;
  m_CtScore = 0;
  // The cap bounds the index whatever the scoreboard counts. Entries start at 1 and may be in any
  // order, so each is matched by its team number.
  const int teams = std::min(g_Hud.m_Scoreboard.m_TeamCount, kMaxPlayers);
  for (int t = 1; t <= teams; ++t) {
    const TeamHudInfo& team = g_TeamHudInfo[t];
    if (team.teamNumber == kTeamTerrorist) m_TScore = team.frags;
    else if (team.teamNumber == kTeamCt) m_CtScore = team.frags;
  }

  const CHudTimer& timer = g_Hud.m_Timer;
  // Time left is the round length plus its start, less the current time: 300 + 100 - 215 = 185,
  // shown as 3:05.
  const int t = Predict_FloatToInt(static_cast<float>(timer.m_RoundTime) + timer.m_RoundStart -
                                   g_Hud.m_Time);
  const int minutes = std::max(t / 60, 0);
  // A round past its end gives a negative t; both parts are held at 0, so the text stays at 0:00.
  const int seconds = std::max(t - minutes * 60, 0);
  Str_Format(m_TimeText, sizeof(m_TimeText), "%i:%02i", minutes, seconds);

  // Emptied first, so that each early return below leaves no text and DrawTargetText draws
  // nothing.
  m_TargetText[0] = '\0';
  const int target = g_ObserverTarget;
  if (target < 1 || target > kMaxPlayers) return;
  // Zeroed, so that a slot the engine does not fill in has a null name and is caught by the test
  // below.
  PlayerInfo info = {};
  g_Engine.GetPlayerInfo(target, &info);
  // An empty slot has no name: there is no one to show.
  if (info.name == nullptr || info.name[0] == '\0') return;
  const PlayerHudInfo& record = g_PlayerHudInfo[target];
  // The health messages carry one byte, so a health above 255 can only come from the record: 1000
  // is shown as 1000. With 80 in the record and 65 seen, 65 is shown.
  const int health = record.health > 255 ? record.health : record.seenHealth;
  Str_Format(m_TargetText, sizeof(m_TargetText), "%s (%i)", info.name, health);
}

// ---- drawing ----------------------------------------------------------------

int CHudSpectatorGui::Draw(float time) {
  if (g_ObserverMode == 0) {
    // Runs on each frame outside observer mode; once the menu is closed it only clears flags that
    // are already 0.
    CloseMenu();
    return 1;
  }
  UpdateTexts();

  const int w = ScreenWidth(), h = ScreenHeight();
  // Each bar takes a fifth of the height: on 480 they cover 0 to 96 and 384 to 480.
  const int bar = Y(0.2f);
  const int left = TopBarLeft();
  g_Engine.FillRectangleBlend(left, 0, w - left, bar, 0, 0, 0, kBoxAlpha);
  g_Engine.FillRectangleBlend(0, h - bar, w, bar, 0, 0, 0, kBoxAlpha);

  if (SettingOn(g_Hud.m_Spectator.m_DrawStatus)) DrawStatusBlock();
  if ((m_MenuFlags & kObserverMenuOpen) != 0) DrawMenus();
  // Drawn after the menus, because the middle box of the bottom row would otherwise cover the
  // name.
  DrawTargetText();
  return 1;
}

void CHudSpectatorGui::DrawStatusBlock() {
  const int w = ScreenWidth(), h = ScreenHeight();
  const int bar = Y(0.2f);
  // Everything in this block is placed from the separator: labels and scores to its left, map name
  // and time to its right. The two text rows start at a quarter and at half of the bar.
  const int sep = X(0.78125f);
  const int charHeight = CharHeight();
  const int quarter = static_cast<int>(static_cast<float>(bar) * 0.25f);
  const int half = static_cast<int>(static_cast<float>(bar) * 0.5f);

  // The separator runs from above the map text to below the time text.
  const int span =
      std::max(static_cast<int>(static_cast<float>(bar) * 0.5f + static_cast<float>(charHeight)) -
                   quarter,
               charHeight);
  // The line overshoots the text by two thirds of a character at each end. With a bar of 96 and
  // characters 12 high, span is 36 and pad 8, so it runs from 16 to 68 around rows at 24 and 48.
  const int pad = std::max((2 * charHeight) / 3, 1);
  const int top = std::max(quarter - pad, 0);
  int length = span + 2 * pad;
  // Large characters on a low screen could push the line past the bottom edge.
  if (top + length > h) length = h - top;
  g_Engine.FillRectangleBlend(sep, top, 1, length, kOrangeR, kOrangeG, kOrangeB, 255);

  HudDraw_String(10 + sep, quarter, w, m_MapText, kOrangeR, kOrangeG, kOrangeB, 0.0f);

  if (m_TimerTexture != 0) {
    g_RenderApi.SelectTextureUnit(0);
    g_RenderApi.BindTexture(0, m_TimerTexture);
    g_Engine.TriangleApi->SetRenderMode(4);
    g_Engine.TriangleApi->SetColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float width = static_cast<float>(g_RenderApi.GetRenderParm(1, m_TimerTexture));
    const float height = static_cast<float>(g_RenderApi.GetRenderParm(2, m_TimerTexture));
    const float x = static_cast<float>(10 + sep);
    const float y = static_cast<float>(bar) * 0.5f;
    // Only the textured rectangles are multiplied by the HUD scale; fills and strings take the
    // same layout values unscaled. The scale is applied last, to finished coordinates.
    const float s = g_Hud.m_Scale;
    HudDraw_FillRect(x * s, y * s, (x + width) * s, (y + height) * s);
  }

  // Room for the timer icon comes from the font, not from the texture, so the time stays in place
  // when the icon is missing: 500 + 18 + 8 = 526 for characters 12 high and an M 8 wide.
  const int timeX = static_cast<int>(static_cast<float>(sep) + 1.5f * static_cast<float>(charHeight) +
                                     static_cast<float>(g_Hud.GetCharWidth('M')));
  HudDraw_String(timeX, half, w, m_TimeText, kOrangeR, kOrangeG, kOrangeB, 0.0f);

  // The longer label sets the left edge for both, which lines them up.
  const int labelX = sep - 50 - HudDraw_StringWidth("Counter-Terrorists:");
  HudDraw_String(labelX, quarter, sep - 50, "Counter-Terrorists:", kOrangeR, kOrangeG, kOrangeB,
                 0.0f);
  HudDraw_String(labelX, half, sep - 50, "Terrorists:", kOrangeR, kOrangeG, kOrangeB, 0.0f);

  // Enough for any 32-bit int: 11 characters with the sign, and the terminator.
  char score[16];
  Str_Format(score, sizeof(score), "%d", m_CtScore);
  // The scores use the strip from sep - 50, where the labels stop, to sep - 10.
  HudDraw_StringRight(sep - 10, quarter, sep - 50, score, kOrangeR, kOrangeG, kOrangeB, 0.0f);
  Str_Format(score, sizeof(score), "%d", m_TScore);
  HudDraw_StringRight(sep - 10, half, sep - 50, score, kOrangeR, kOrangeG, kOrangeB, 0.0f);
}

void CHudSpectatorGui::DrawLabelBox(int x, int y, int width, int height, const char* text, int r,
                                    int g, int b, bool mark) {
  DrawBoxWithOutline(x, y, width, height, 0, 0, 0, kBoxAlpha, true);
  // The tint goes over the box but under the text; DrawMenus asks for it on the entry whose
  // submenu is open.
  if (mark) g_Engine.FillRectangleBlend(x, y, width, height, r, g, b, 48);
  // Centres the text in the box: y 408, height 48 and characters 12 high give 24 + 408 - 6 = 426.
  const int textY = static_cast<int>(static_cast<float>(height) * 0.5f + static_cast<float>(y) -
                                     static_cast<float>(CharHeight()) * 0.5f);
  HudDraw_String(x + X(0.03125f), textY, x + width, text, r, g, b, 0.0f);
}

void CHudSpectatorGui::DrawMenuTexture(int x, int y, int width, int height, int texture, int align,
                                       int r, int g, int b, float alpha, int margin) {
  // Without its texture a box is still drawn by the caller and only lacks the picture.
  if (texture == 0) return;
  g_RenderApi.SelectTextureUnit(0);
  g_RenderApi.BindTexture(0, texture);
  g_Engine.TriangleApi->SetRenderMode(4);
  g_Engine.TriangleApi->SetColor4f(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                                   static_cast<float>(b) / 255.0f, alpha);
  const float tw = static_cast<float>(g_RenderApi.GetRenderParm(1, texture));
  const float th = static_cast<float>(g_RenderApi.GetRenderParm(2, texture));
  // Keeps the texture's own height; one taller than the box sticks out equally above and below.
  const float top = (static_cast<float>(height) - th) * 0.5f + static_cast<float>(y);
  float left = static_cast<float>(x);
  switch (align) {
    case kAlignLeft:
      left = static_cast<float>(x + margin);
      break;
    case kAlignCentre:
      left = static_cast<float>(x) + (static_cast<float>(width) - tw) * 0.5f;
      break;
    case kAlignRight:
      // A texture 32 wide in a box from 20 to 180 with margin 15 starts at 180 - 32 - 15 = 133.
      left = static_cast<float>(x + width) - tw - static_cast<float>(margin);
      break;
    default:
      break;
  }
  const float s = g_Hud.m_Scale;
  HudDraw_FillRect(left * s, top * s, (left + tw) * s, (top + th) * s);
}

void CHudSpectatorGui::DrawMenus() {
  const bool options = (m_MenuFlags & kObserverMenuOptions) != 0;
  const bool settings = (m_MenuFlags & kObserverMenuSettings) != 0;
  const bool spectate = (m_MenuFlags & kObserverMenuSpectateOptions) != 0;
  // Row height and the two widths repeat the sizes of the button tables: 0.1 high, 0.25 or 0.0625
  // wide.
  const int rowHeight = Y(0.1f);
  const int wide = X(0.25f);
  const int narrow = X(0.0625f);
  auto label = [&](int x, float y, const char* text, bool mark) {
    DrawLabelBox(x, Y(y), wide, rowHeight, text, kOrangeR, kOrangeG, kOrangeB, mark);
  };
  auto picture = [&](int x, float y, int width, int texture, int align) {
    DrawMenuTexture(x, Y(y), width, rowHeight, texture, align, kOrangeR, kOrangeG, kOrangeB, 1.0f,
                    kMenuMargin);
  };
  auto plainBox = [&](int x, float y, int width) {
    DrawBoxWithOutline(x, Y(y), width, rowHeight, 0, 0, 0, kBoxAlpha, true);
  };

  const float row = 0.85f;
  const int optionsX = X(0.03125f);
  label(optionsX, row, "Options", options);
  // The arrow points up while the submenu is open and down while it is closed.
  picture(optionsX, row, wide, options ? m_ArrowUpTexture : m_ArrowDownTexture, kAlignRight);
  plainBox(X(0.3125f), row, narrow);
  picture(X(0.3125f), row, narrow, m_ArrowLeftTexture, kAlignCentre);
  plainBox(X(0.375f), row, wide);
  plainBox(X(0.625f), row, narrow);
  picture(X(0.625f), row, narrow, m_ArrowRightTexture, kAlignCentre);
  const int spectateX = X(0.71875f);
  label(spectateX, row, "Spectate Options", spectate);
  picture(spectateX, row, wide, spectate ? m_ArrowUpTexture : m_ArrowDownTexture, kAlignRight);

  struct CheckRow {
    const char* text;
    float y;
    bool checked;
  };
  // The count is passed by hand at each call and must equal the number of rows in its array.
  auto checkRows = [&](int x, const CheckRow* rows, int count) {
    for (int i = 0; i < count; ++i) {
      label(x, rows[i].y, rows[i].text, false);
      // The tick is drawn after the label, since the label paints the background of the whole row.
      if (rows[i].checked) picture(x, rows[i].y, wide, m_CheckTexture, kAlignLeft);
    }
  };

  if (options) {
    label(optionsX, 0.25f, "Close", false);
    label(optionsX, 0.35f, "Help", false);
    label(optionsX, 0.45f, "Settings", settings);
    picture(optionsX, 0.45f, wide, m_ArrowRightTexture, kAlignRight);
    const CHudScoreboard& board = g_Hud.m_Scoreboard;
    const CheckRow rows[] = {
        {"Picture-in-Picture", 0.55f, SettingOn(g_Hud.m_Spectator.m_Pip)},
        {"Autodirector", 0.65f, SettingOn(g_Hud.m_Spectator.m_AutoDirector)},
        {"Show scores", 0.75f, board.m_KeyHeld != 0 || board.m_CustomShown != 0},
    };
    checkRows(optionsX, rows, 3);
    // Nested in the options block, like the toggle that requires the options to be open.
    if (settings) {
      const CheckRow settingRows[] = {
          {"Chat messages", 0.45f, SettingOn(g_Hud.m_Spectator.m_SayText)},
          {"Show status", 0.55f, SettingOn(g_Hud.m_Spectator.m_DrawStatus)},
          {"View cone", 0.65f, SettingOn(g_Hud.m_Spectator.m_DrawCone)},
          {"Player names", 0.75f, SettingOn(g_Hud.m_Spectator.m_DrawNames)},
      };
      checkRows(X(0.28125f), settingRows, 4);
    }
  }

  if (spectate) {
    // Top to bottom: the modes 6 down to 1, as the buttons.
    const CheckRow modes[] = {
        {"Chase Map Overview", 0.25f, false}, {"Free Map Overview", 0.35f, false},
        {"First Person", 0.45f, false},       {"Free look", 0.55f, false},
        {"Free Chase Camera", 0.65f, false},  {"Locked Chase Camera", 0.75f, false},
    };
    // No mode is marked as checked, so these rows never get a tick.
    checkRows(spectateX, modes, 6);
  }
}

void CHudSpectatorGui::DrawTargetText() {
  const int target = g_ObserverTarget;
  // The target is tested again because it indexes the player records below.
  if (m_TargetText[0] == '\0' || target < 1 || target > kMaxPlayers) return;
  const int w = ScreenWidth();
  const int width = HudDraw_StringWidth(m_TargetText);
  const int x = static_cast<int>(static_cast<float>(w) * 0.5f - static_cast<float>(width) * 0.5f);
  // 0.9 is the middle of the bottom row, so the name lines up with the labels: on 480, 432 - 6 =
  // 426 for characters 12 high.
  const int y = static_cast<int>(static_cast<float>(Y(0.9f)) -
                                 static_cast<float>(CharHeight()) * 0.5f);
  const HudRgb c = Scoreboard_TeamColor(g_PlayerHudInfo[target].team);
  HudDraw_String(x, y, w, m_TargetText, c.r, c.g, c.b, 0.0f);
}
