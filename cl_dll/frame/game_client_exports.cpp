// The client exports object and its "GameClientExports001" registration.
#include "game_client_exports.h"

#include "hud_manager.h"
#include "module_globals.h"
#include "player_hud_info.h"
#include "voice_status.h"

CClientExports g_ClientExports CL_INIT_ORDER(kInitOrderClientExports);

namespace {

// Every lookup gives the one static object.
IBaseInterface* CreateClientExports() { return &g_ClientExports; }

InterfaceListNode g_ClientExportsRegistration CL_INIT_ORDER(kInitOrderClientExportsInterface)(
    CreateClientExports, kGameClientExportsName);

}  // namespace

const char* CClientExports::ServerName() { return g_Hud.m_ServerName; }

bool CClientExports::IsPlayerMuted(int playerIndex) { return g_VoiceStatus.IsMuted(playerIndex); }

void CClientExports::MutePlayer(int playerIndex) {
  g_VoiceStatus.SetPlayerBlockedState(playerIndex, true);
}

void CClientExports::UnmutePlayer(int playerIndex) {
  g_VoiceStatus.SetPlayerBlockedState(playerIndex, false);
}

const char* CClientExports::MapName() {
  UTIL_CurrentMapName(m_MapName);
  return m_MapName;
}

// The team of the record at the local player's index the scoreboard keeps;
// unassigned while it knows none.
int CClientExports::LocalTeam() {
  const int local = g_Hud.m_Scoreboard.m_LocalPlayer;
  return local >= 1 && local <= kMaxPlayers ? g_PlayerHudInfo[local].team : kTeamUnassigned;
}
