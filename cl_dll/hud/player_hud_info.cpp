// Storage of the per-player HUD records.
#include "player_hud_info.h"

PlayerHudInfo g_PlayerHudInfo[kMaxPlayers + 1];
