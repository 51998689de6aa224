// CHudScoreboard: the last element in the draw order. It registers the score
// and team messages and keeps the team count of g_TeamHudInfo; the messages'
// decoding is in scoreboard.cpp beside the records they write.
#pragma once

#include "hud_base.h"

class CHudScoreboard : public CHudBase {
 public:
  int Init() override;
  void InitHUDData() override;

  int OnScoreInfo(const char* name, int size, void* data);
  int OnTeamInfo(const char* name, int size, void* data);
  int OnTeamScore(const char* name, int size, void* data);

  int m_TeamCount = 0;  // teams occupy g_TeamHudInfo[1..m_TeamCount]

 private:
  void RebuildTeams();
};
