// CHudScoreboard's board: its commands, the show rules, the layout of the
// rectangle and columns, the team and player rows, and the screen's safe area.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "hud_draw.h"
#include "hud_manager.h"
#include "localize.h"
#include "player_hud_info.h"
#include "scoreboard.h"
#include "str_util.h"

// Draws the scoreboard from the shared player and team tables. The console commands choose between
// the key's standard board and a custom one by setting flags that IsVisible and Draw read. A
// visible Draw fixes the rectangle, refreshes the player data, places the columns and then hands
// over to DrawPlayers, or to DrawTeams, which calls DrawPlayers for one team at a time. Positions
// pass through g_ScoreboardLayout, so the rectangle must be set before the columns and the columns
// before the rows. A player's name pointer is set to null once listed, so totals must be taken
// before rows are drawn.
ScoreboardLayout g_ScoreboardLayout = {};

namespace {

// Pixels per row. Row positions are floats counted from the top of the board, so headings and gaps
// can take fractions of a row.
constexpr int kRowHeight = 15;
constexpr int kTitleR = 255, kTitleG = 140, kTitleB = 0;

// A variable that was not registered reads as 0, which the callers here treat as switched off.
float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

// A missing argument reads as 0.
const char* Argument(int i) {
  const char* arg = i < g_Engine.GetArgCount() ? g_Engine.GetArgument(i) : nullptr;
  return arg != nullptr ? arg : "0";
}

// A fraction of the safe area, as typed: 0..1, anything else the nearer edge
// (a non-number 0), so that the pixel arithmetic stays in range.
float Fraction(const char* text) {
  const double value = std::atof(text);
  if (!(value > 0.0)) return 0.0f;
  return value < 1.0 ? static_cast<float>(value) : 1.0f;
}

// With yStart at 90, row 2.8 gives 90 + 42 = 132.
int RowY(float row) {
  return static_cast<int>(static_cast<float>(g_ScoreboardLayout.yStart) + row * kRowHeight);
}

// Frags, deaths and status are not shown for the spectators' rows; a board
// without teams (no filter) shows them for everyone.
bool ShowsStats(const char* filter) {
  return filter == nullptr || Str_CompareNoCase(filter, "SPECTATOR") != 0;
}

void DrawRight(const ScoreboardColumn& column, int y, const char* text, HudRgb c) {
  HudDraw_StringRight(column.right, y, 0, text, c.r, c.g, c.b, 0.0f);
}

// The prefix, then the value in decimal as "%d" writes it; spelt out by hand
// since a full board draws five numbers a row, every frame.
void DrawNumber(const ScoreboardColumn& column, int y, const char* prefix, int value, HudRgb c) {
  // The longest result is 8 prefix characters, a sign, 10 digits and the terminator, 20 bytes in
  // all, so 32 is enough.
  char text[32];
  int n = 0;
  for (; prefix[n] != '\0' && n < 8; ++n) text[n] = prefix[n];
  // Negating in unsigned arithmetic keeps the lowest int valid: -2147483648 becomes 2147483648,
  // which a signed int could not hold.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char digits[10];
  int count = 0;
  // Digits come out lowest first and are copied back in reverse: -40 yields '0', '4' and is
  // written as "-40". The test at the end of the loop lets a value of 0 still produce one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text[n++] = '-';
  while (count > 0) text[n++] = digits[--count];
  text[n] = '\0';
  DrawRight(column, y, text, c);
}

// Right edge, then the left edge wide enough for the title and the sample.
int PlaceColumn(ScoreboardColumn& column, int right, const char* titleKey, const char* sample) {
  column.right = right;
  column.title = titleKey != nullptr ? Localize_Lookup(titleKey) : nullptr;
  const int byTitle = right - HudDraw_StringWidth(column.title);
  const int bySample = right - HudDraw_StringWidth(sample);
  column.left = byTitle < bySample ? byTitle : bySample;
  return column.left - 10;
}

// Works from the right edge inwards, because each column's place depends on the width of the one
// before it. The name column gets whatever is left between the left margin and the status column,
// so a longer translated title narrows the names and not the numbers. It reads xStart and xEnd and
// has to run again whenever they change.
void LayOutColumns() {
  ScoreboardLayout& l = g_ScoreboardLayout;
  int right = l.xEnd - 15;
  right = PlaceColumn(l.ping, right, "#PlayerPing", "9999");
  right = PlaceColumn(l.deaths, right, "#PlayerDeath", "9999");
  right = PlaceColumn(l.score, right, "#PlayerScore", "9999");
  right = PlaceColumn(l.money, right, "#Tacops_ACCOUNT", "$999999");
  right = PlaceColumn(l.health, right, "#Tacops_HEALTH", "999999");
  l.status.right = right;
  l.status.title = nullptr;
  l.status.left = right - HudDraw_StringWidth("#Tacops_DEFUSE_KIT");
  l.name.left = l.xStart + 15;
  l.name.right = l.status.left - 10;
  l.name.title = nullptr;
}

}  // namespace

HudRgb Scoreboard_TeamColor(int teamNumber) {
  switch (teamNumber) {
    case kTeamTerrorist:
      return {255, 63, 63};
    case kTeamCt:
      return {153, 204, 255};
    case kTeamUnassigned:
    case kTeamSpectator:
      return {255, 178, 0};
    default:
      return {204, 204, 204};
  }
}

ScreenSafeArea UTIL_ScreenSafeArea() {
  // Starts with no insets, and the early returns below hand that back: no mobile interface, the
  // setting present and 0, or no data from the engine. A setting that does not exist leaves the
  // insets in force.
  ScreenSafeArea area = {};
  if (g_MobileApiPresent == 0 || g_MobileApi.GetNativeObject == nullptr) return area;
  const ConsoleVariable* setting = g_Engine.GetCvarPointer("touch_safearea");
  if (setting != nullptr && setting->value == 0.0f) return area;
  // Four floats, left, top, right, bottom; an engine without them has no insets.
  const float* insets = static_cast<const float*>(g_MobileApi.GetNativeObject("WindowInsets"));
  if (insets == nullptr) return area;
  float* out[4] = {&area.left, &area.top, &area.right, &area.bottom};
  // Negative insets and non-numbers fail the comparison and stay 0; large ones are cut to half the
  // screen.
  for (int i = 0; i < 4; ++i)
    if (insets[i] > 0.0f) *out[i] = insets[i] > 0.5f ? 0.5f : insets[i];
  // Two opposite insets of 0.5 pass the limit above but leave no room between them, so the four
  // are dropped together and the full screen is used.
  if (area.left + area.right >= 1.0f || area.top + area.bottom >= 1.0f) area = {};
  return area;
}

// Turns the fractions into pixels. On a screen 800 wide with left and right insets of 0.125, x is
// 100 and width is 600.
ScreenSafeRect UTIL_ScreenSafeRect() {
  const ScreenSafeArea a = UTIL_ScreenSafeArea();
  const float w = static_cast<float>(g_Hud.m_ScreenInfo.width);
  const float h = static_cast<float>(g_Hud.m_ScreenInfo.height);
  return {static_cast<int>(w * a.left), static_cast<int>(h * a.top),
          static_cast<int>((1.0f - a.left - a.right) * w),
          static_cast<int>((1.0f - a.top - a.bottom) * h)};
}

// Sets a starting rectangle and closes a board left open by the key or by command. The next
// visible Draw computes the rectangle afresh, so these margins last only until then.
int CHudScoreboard::VidInit() {
  ScoreboardLayout& l = g_ScoreboardLayout;
  l.xStart = g_Hud.m_ScreenInfo.width / 8;
  l.xEnd = g_Hud.m_ScreenInfo.width - l.xStart;
  l.yStart = 100;
  l.yEnd = g_Hud.m_ScreenInfo.height - 100;
  m_CustomShown = 0;
  m_KeyHeld = 0;
  m_XStartFrac = m_XEndFrac = m_YStartFrac = m_YEndFrac = 0.0f;
  return 1;
}

bool CHudScoreboard::IsVisible() const {
  if (m_CustomShown != 0 || m_KeyHeld != 0 || g_Hud.m_Intermission != 0) return true;
  // The death rule needs both the variable switched on and a health of 0 or less. Without the
  // variable, death alone does not open the board.
  return m_ShowOnDeath != nullptr && m_ShowOnDeath->value != 0.0f && g_Hud.m_Health.m_Health <= 0;
}

// The two flags exclude each other: Draw looks at m_CustomShown to pick the layout, so it must be
// cleared here for the key to bring up the standard board.
void CHudScoreboard::CmdShowScoresDown() {
  g_Hud.m_Scoreboard.m_KeyHeld = 1;
  g_Hud.m_Scoreboard.m_CustomShown = 0;
}

// Clears both flags, so releasing the key also closes a custom board opened while the key was
// down.
void CHudScoreboard::CmdShowScoresUp() {
  g_Hud.m_Scoreboard.m_KeyHeld = 0;
  g_Hud.m_Scoreboard.m_CustomShown = 0;
}

void CHudScoreboard::CmdHideScoreboard2() { CmdShowScoresUp(); }

void CHudScoreboard::CmdShowScoreboard2() {
  CHudScoreboard& s = g_Hud.m_Scoreboard;
  // The count includes the command's own name, hence 9 for eight parameters. A wrong count prints
  // the usage line and the command still goes on, with 0 for what is missing.
  if (g_Engine.GetArgCount() != 9)
    g_Engine.ConsolePrint("showscoreboard2 <xstart> <xend> <ystart> <yend> <r> <g> <b> <a>");
  s.m_XStartFrac = Fraction(Argument(1));
  s.m_XEndFrac = Fraction(Argument(2));
  s.m_YStartFrac = Fraction(Argument(3));
  s.m_YEndFrac = Fraction(Argument(4));
  // The colour and alpha values keep their low 8 bits: 255 stays 255, while 256 becomes 0.
  s.m_BgR = static_cast<std::uint8_t>(std::atoi(Argument(5)));
  s.m_BgG = static_cast<std::uint8_t>(std::atoi(Argument(6)));
  s.m_BgB = static_cast<std::uint8_t>(std::atoi(Argument(7)));
  s.m_BgA = static_cast<std::uint8_t>(std::atoi(Argument(8)));
  // Draw's standard branch overwrites the colours and switches the border on, so the custom board
  // has to set them all again on each command.
  s.m_Border = 0;
  s.m_CustomShown = 1;
  s.m_KeyHeld = 0;
}

int CHudScoreboard::Draw(float time) {
  if (!IsVisible()) return 1;
  ScoreboardLayout& l = g_ScoreboardLayout;
  const ScreenSafeRect safe = UTIL_ScreenSafeRect();
  // The custom fractions are measured inside the safe area and so need no clamping afterwards. The
  // added 0.5 rounds to the nearest pixel: a width of 600, fraction 0.25 and origin 100 give 250.
  if (m_CustomShown != 0) {
    const auto at = [](int size, float fraction, int origin) {
      return static_cast<int>(static_cast<float>(size) * fraction + static_cast<float>(origin) +
                              0.5f);
    };
    l.xStart = at(safe.width, m_XStartFrac, safe.x);
    l.xEnd = at(safe.width, m_XEndFrac, safe.x);
    l.yStart = at(safe.height, m_YStartFrac, safe.y);
    l.yEnd = at(safe.height, m_YEndFrac, safe.y);
  } else {
    // The standard board leaves an eighth of the width free at each side and 90 pixels above and
    // below; an 800-pixel screen gives 100 to 700. The edges are then pulled in where they would
    // leave the safe area.
    l.yStart = 90;
    l.xStart = static_cast<int>(static_cast<float>(g_Hud.m_ScreenInfo.width) * 0.125f);
    l.xEnd = g_Hud.m_ScreenInfo.width - l.xStart;
    l.yEnd = g_Hud.m_ScreenInfo.height - 90;
    m_BgR = m_BgG = m_BgB = 0;
    m_BgA = 153;
    m_Border = 1;
    if (l.xStart < safe.x) l.xStart = safe.x;
    if (l.xEnd > safe.x + safe.width) l.xEnd = safe.x + safe.width;
    if (l.yStart < safe.y) l.yStart = safe.y;
    if (l.yEnd > safe.y + safe.height) l.yEnd = safe.y + safe.height;
  }

  // Needed on each visible frame, since DrawPlayers nulls the names it has listed and a player
  // without a name gets no row.
  RefreshPlayerInfo();
  LayOutColumns();

  const int width = l.xEnd - l.xStart;
  const int height = l.yEnd - l.yStart;
  g_Engine.FillRectangleBlend(l.xStart, l.yStart, width, height, m_BgR, m_BgG, m_BgB, m_BgA);
  if (m_Border != 0) {
    // The four lines run round like a pinwheel, each leaving one end to its neighbour, so a corner
    // pixel is painted once. The top line starts at xStart + 1 because the left line owns that
    // corner.
    g_Engine.FillRectangle(l.xStart + 1, l.yStart, width - 1, 1, kTitleR, kTitleG, kTitleB, 255);
    g_Engine.FillRectangle(l.xStart, l.yStart, 1, height - 1, kTitleR, kTitleG, kTitleB, 255);
    g_Engine.FillRectangle(l.xEnd - 1, l.yStart + 1, 1, height - 1, kTitleR, kTitleG, kTitleB, 255);
    g_Engine.FillRectangle(l.xStart, l.yEnd - 1, width - 1, 1, kTitleR, kTitleG, kTitleB, 255);
  }

  char title[80];
  const char* source = g_Hud.m_ServerName[0] != '\0' ? g_Hud.m_ServerName
                       : g_Hud.m_GameMode != 0       ? "TEAMS"
                                                     : "PLAYERS";
  Str_CopyBounded(title, source, sizeof(title));
  const int titleY = l.yStart + 5;
  HudDraw_String(l.name.left, titleY, l.name.right, title, kTitleR, kTitleG, kTitleB, 0.0f);
  const HudRgb orange{kTitleR, kTitleG, kTitleB};
  // Name and status are left out because LayOutColumns gives them a null title.
  for (const ScoreboardColumn* c : {&l.health, &l.money, &l.score, &l.deaths, &l.ping})
    DrawRight(*c, titleY, c->title, orange);
  g_Engine.FillRectangle(l.xStart, l.yStart + 30, width, 1, kTitleR, kTitleG, kTitleB, 255);

  if (g_Hud.m_GameMode != 0)
    DrawTeams(2.8f);
  else
    DrawPlayers(2.8f, 0, nullptr);
  return 1;
}

// Lists the players that match the filter, best first, and returns the row for whatever follows,
// two below the last one used. A null filter takes everybody, while an empty one takes players
// whose team name is empty.
float CHudScoreboard::DrawPlayers(float row, int xOffset, const char* teamFilter) {
  const ScoreboardLayout& l = g_ScoreboardLayout;
  const bool stats = ShowsStats(teamFilter);
  // The filter is matched once per player, not once per row: no team changes
  // while the board draws.
  bool inFilter[kMaxPlayers + 1];
  for (int i = 1; i <= kMaxPlayers; ++i)
    inFilter[i] =
        teamFilter == nullptr || Str_CompareNoCase(g_PlayerHudInfo[i].teamName, teamFilter) == 0;
  for (;;) {
    int best = 0;
    for (int i = 1; i <= kMaxPlayers; ++i) {
      const char* name = g_PlayerInfo[i].name;
      if (name == nullptr || name[0] == '\0' || !inFilter[i]) continue;
      const PlayerHudInfo& info = g_PlayerHudInfo[i];
      // More frags win, then fewer deaths: 10 frags with 3 deaths goes above 10 with 5. Both
      // comparisons are strict, so a full tie keeps the lower player index first and the order
      // does not flicker between frames.
      if (best == 0 || info.frags > g_PlayerHudInfo[best].frags ||
          (info.frags == g_PlayerHudInfo[best].frags && info.deaths < g_PlayerHudInfo[best].deaths))
        best = i;
    }
    const int y = RowY(row);
    if (best == 0 || y > l.yEnd) return row + 2.0f;

    const PlayerHudInfo& info = g_PlayerHudInfo[best];
    const float* team = UTIL_PlayerTeamColor(best);
    const HudRgb c{static_cast<int>(team[0] * 255.0f), static_cast<int>(team[1] * 255.0f),
                 static_cast<int>(team[2] * 255.0f)};
    if (g_PlayerInfo[best].thisPlayer != 0)
      g_Engine.FillRectangleBlend(l.xStart, y, l.xEnd - l.xStart, kRowHeight, 255, 255, 255, 15);
    HudDraw_String(xOffset + l.name.left, y, l.name.left + 350, g_PlayerInfo[best].name, c.r, c.g,
                   c.b, 0.0f);

    // The version takes over the status column, also on spectators' rows, which otherwise show no
    // status.
    if (CvarValue(m_ShowPlayerVersion) != 0.0f) {
      DrawRight(l.status, y, g_Engine.GetPlayerInfoValue(best, "tocl_ver"), c);
    } else if (stats) {
      // One status fits, so the order of the tests is its rank: a dead player who has the bomb is
      // shown as dead.
      const char* status = info.isDead != 0         ? "#Tacops_DEAD"
                           : info.hasBomb != 0      ? "#Tacops_BOMB"
                           : info.isVip != 0        ? "#Tacops_VIP"
                           : info.hasDefuseKit != 0 ? "#Tacops_DEFUSE_KIT"
                                                    : nullptr;
      if (status != nullptr) DrawRight(l.status, y, Localize_Lookup(status), c);
    }
    // A negative health or money is treated as no value and its cell stays empty.
    if (info.health >= 0 && info.isDead == 0 && CvarValue(g_Hud.m_ShowHealth) != 0.0f)
      DrawNumber(l.health, y, "", info.health, c);
    if (info.money >= 0 && CvarValue(g_Hud.m_ShowMoney) != 0.0f)
      DrawNumber(l.money, y, "$", info.money, c);
    if (stats) {
      DrawNumber(l.score, y, "", info.frags, c);
      DrawNumber(l.deaths, y, "", info.deaths, c);
    }
    const int ping = g_PlayerInfo[best].ping;
    // The info string is looked up only for pings of 5 or less, so a higher ping is shown as a
    // number whatever the string says.
    const char* bot = ping > 5 ? nullptr : g_Engine.GetPlayerInfoValue(best, "*bot");
    if (bot != nullptr && bot[0] != '\0' && std::atoi(bot) >= 1)
      DrawRight(l.ping, y, "BOT", c);
    else
      DrawNumber(l.ping, y, "", ping, c);

    // This also moves the loop on: without it the same player would be picked again until the rows
    // ran off the board.
    g_PlayerInfo[best].name = nullptr;  // listed
    row += 1.0f;
  }
}

void CHudScoreboard::DrawTeams(float row) {
  const ScoreboardLayout& l = g_ScoreboardLayout;
  // Frags and deaths are zeroed only where no server score has come in, since those are summed
  // from the players below; a server score must survive. The other fields are counted anew each
  // frame.
  for (int t = 1; t <= m_TeamCount; ++t) {
    TeamHudInfo& entry = g_TeamHudInfo[t];
    if (entry.scoreFromServer == 0) entry.frags = entry.deaths = 0;
    entry.pingSum = entry.players = entry.drawn = 0;
  }
  // Totals have to be complete before the first DrawPlayers call, which removes names from
  // g_PlayerInfo.
  for (int i = 1; i <= kMaxPlayers; ++i) {
    const char* name = g_PlayerInfo[i].name;
    const PlayerHudInfo& info = g_PlayerHudInfo[i];
    if (name == nullptr || name[0] == '\0' || info.teamName[0] == '\0') continue;
    for (int t = 1; t <= m_TeamCount; ++t) {
      TeamHudInfo& entry = g_TeamHudInfo[t];
      if (Str_CompareNoCase(entry.name, info.teamName) != 0) continue;
      if (entry.scoreFromServer == 0) {
        entry.frags = static_cast<std::int16_t>(entry.frags + info.frags);
        entry.deaths = static_cast<std::int16_t>(entry.deaths + info.deaths);
      }
      entry.pingSum += g_PlayerInfo[i].ping;
      ++entry.players;
      break;
    }
  }

  // Draws one team per pass, ranked like the players. Spectators are remembered apart and taken
  // once no other team is left, so their score cannot lift them up the board. Teams without
  // players are skipped, which also keeps the ping average below from dividing by zero.
  for (;;) {
    int spectators = 0;
    int best = 0;
    for (int t = 1; t <= m_TeamCount; ++t) {
      const TeamHudInfo& entry = g_TeamHudInfo[t];
      if (entry.players < 1) continue;
      if (Str_CompareNoCaseN(entry.name, "SPECTATOR", kTeamNameSize) == 0) {
        spectators = t;
        continue;
      }
      if (entry.drawn != 0) continue;
      const TeamHudInfo* b = best != 0 ? &g_TeamHudInfo[best] : nullptr;
      if (b == nullptr || entry.frags > b->frags ||
          (entry.frags == b->frags && entry.deaths < b->deaths))
        best = t;
    }
    if (best == 0) {
      if (spectators == 0 || g_TeamHudInfo[spectators].drawn != 0) break;
      best = spectators;
    }
    const int y = RowY(row);
    if (y > l.yEnd) break;

    TeamHudInfo& entry = g_TeamHudInfo[best];
    const HudRgb c = Scoreboard_TeamColor(entry.teamNumber);
    const char* key =
        entry.players == 1 ? "#Tacops_ScoreBoard_Player" : "#Tacops_ScoreBoard_Players";
    char templ[32];
    const char* found = Localize_Lookup(key);
    // A lookup that returns the key itself found no text, so an English template stands in.
    // Argument 1 is the team's name and argument 2 its player count.
    if (std::strcmp(found, key) == 0)
      found = entry.players == 1 ? "%s1    -   %s2 player" : "%s1    -   %s2 players";
    Str_CopyBounded(templ, found, sizeof(templ));

    char text[64];
    if (entry.teamNumber == 1 || entry.teamNumber == 2) {
      char count[16];
      Str_Format(count, sizeof(count), "%d", entry.players);
      const char* args[2] = {Localize_Lookup(entry.teamNumber == 1 ? "#Tacops_ScoreBoard_Ter"
                                                                   : "#Tacops_ScoreBoard_CT"),
                             count};
      Localize_Substitute(text, sizeof(text), templ, args, 2);
      DrawNumber(l.score, y, "", entry.frags, c);
    } else {
      Str_CopyBounded(text, Localize_Lookup("#Spectators"), sizeof(text));
    }
    HudDraw_String(l.name.left, y, l.name.right, text, c.r, c.g, c.b, 0.0f);
    // Whole-number average: pings of 50 and 65 are shown as 57.
    DrawNumber(l.ping, y, "", entry.pingSum / entry.players, c);
    entry.drawn = 1;
    g_Engine.FillRectangle(l.xStart, RowY(row + 1.2f), l.xEnd - l.xStart, 1, c.r, c.g, c.b, 255);
    // A heading at row 2.8 has its line at 4.0 and its first player at 4.4. Five players fill the
    // rows up to 8.4, and the call returns 11.4 for the next heading.
    row = DrawPlayers(row + 1.2f + 0.4f, 10, entry.name);
  }
  // Players with no team name were left out of the totals and of the team lists, so they are
  // gathered here at the end.
  DrawPlayers(row + 4.0f, 0, "");
}
