// Definitions of the shared observer state (see observer_state.h).
#include "observer_state.h"

int g_LocalTeam = 0;
int g_ObserverMode = 0;
int g_ObserverTarget = 0;
int g_ObserverTarget2 = 0;

int g_SpectatorJumpPending = 0;
float g_SpectatorJumpOrigin[3] = {};
float g_SpectatorJumpAngles[3] = {};
