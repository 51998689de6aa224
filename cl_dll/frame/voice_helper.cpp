// The game's voice helper over the per-player HUD records and the HUD's digits.
#include "voice_helper.h"

#include "hud_manager.h"
#include "module_globals.h"
#include "player_hud_info.h"

CTacOpsVoiceStatusHelper g_VoiceStatusHelper CL_INIT_ORDER(kInitOrderVoiceStatusHelper);

namespace {

bool IsPlayer(int entityIndex) { return entityIndex >= 1 && entityIndex <= kMaxPlayers; }

}  // namespace

void CTacOpsVoiceStatusHelper::TeamTextColor(int entityIndex, int color[3]) {
  // By team number mod 3: unassigned and spectators grey, terrorists red, CTs blue.
  static constexpr int kTeamColors[3][3] = {{204, 204, 204}, {255, 64, 64}, {153, 204, 255}};
  color[0] = color[1] = color[2] = 255;
  if (!IsPlayer(entityIndex)) return;
  const int team = g_PlayerHudInfo[entityIndex].team;
  const int* c = kTeamColors[(team < 0 ? 0 : team) % 3];
  for (int i = 0; i < 3; ++i) color[i] = c[i];
}

int CTacOpsVoiceStatusHelper::GetLabelYOffset() { return g_Hud.m_DigitHeight * 3 + 6; }

// The scoreboard's custom board and its score key hide the labels.
bool CTacOpsVoiceStatusHelper::CanShowLabels() {
  return g_Hud.m_Scoreboard.m_CustomShown == 0 && g_Hud.m_Scoreboard.m_KeyHeld == 0;
}

const char* CTacOpsVoiceStatusHelper::GetPlayerLocation(int entityIndex) {
  return IsPlayer(entityIndex) ? g_PlayerHudInfo[entityIndex].location : "";
}
