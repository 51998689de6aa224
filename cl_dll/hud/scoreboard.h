// CHudScoreboard: the last element in the draw order, and the only one drawn
// while the HUD is hidden. It shows the table of players (by team in a team
// game) while the score key is held, on "showscoreboard2", during the
// intermission or, optionally, while the local player is dead. It registers
// the score and team messages and keeps the team count of g_TeamHudInfo; the
// messages' decoding is in scoreboard.cpp beside the records they write, the
// board and its commands in scoreboard_draw.cpp.
#pragma once

#include <cstdint>

#include "engine_api.h"
#include "hud_base.h"

class CHudScoreboard : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void InitHUDData() override;

  int OnScoreInfo(const char* name, int size, void* data);
  int OnTeamInfo(const char* name, int size, void* data);
  int OnTeamScore(const char* name, int size, void* data);

  bool IsVisible() const;
  // The death notice reports every kill; the board shows none of it.
  void RecordKill(int killer, int victim) {}

  static void CmdShowScoresDown();
  static void CmdShowScoresUp();
  static void CmdShowScoreboard2();
  static void CmdHideScoreboard2();

  int m_LocalPlayer = 0;  // 1..64, 0 when none was found at "InitHUD"
  int m_TeamCount = 0;    // teams occupy g_TeamHudInfo[1..m_TeamCount]
  std::uint8_t m_CustomShown = 0;  // "showscoreboard2"
  std::uint8_t m_KeyHeld = 0;      // "+showscores"
  std::uint8_t m_BgR = 0, m_BgG = 0, m_BgB = 0, m_BgA = 0;
  std::uint8_t m_Border = 0;
  // The custom board as fractions of the safe screen area.
  float m_XStartFrac = 0.0f, m_XEndFrac = 0.0f, m_YStartFrac = 0.0f, m_YEndFrac = 0.0f;
  ConsoleVariable* m_ShowPacketLoss = nullptr;
  ConsoleVariable* m_ShowPlayerVersion = nullptr;
  ConsoleVariable* m_ShowOnDeath = nullptr;

  float DrawPlayers(float row, int xOffset, const char* teamFilter);
  void DrawTeams(float row);

 private:
  void RebuildTeams();
};

// The board's rectangle in pixels (set by VidInit and each Draw) and its columns.
struct ScoreboardColumn {
  int right;
  int left;
  const char* title;  // localised; null for none
};
struct ScoreboardLayout {
  int xStart, xEnd, yStart, yEnd;
  ScoreboardColumn name, status, health, money, score, deaths, ping;
};
extern ScoreboardLayout g_ScoreboardLayout;

// Insets of the screen as fractions (left, top, right, bottom), each 0..0.5.
struct ScreenSafeArea {
  float left, top, right, bottom;
};
ScreenSafeArea UTIL_ScreenSafeArea();
struct ScreenSafeRect {
  int x, y, width, height;
};
ScreenSafeRect UTIL_ScreenSafeRect();

struct HudRgb;
// The board's colour of a team number: 1 red, 2 blue, 0 and 3 orange, others grey.
HudRgb Scoreboard_TeamColor(int teamNumber);
