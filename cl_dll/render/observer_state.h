// Observer state shared by the input, movement, view and HUD code: derived from
// the local player's state every frame by the entity hooks and written by the
// spectator element. Plain globals for the life of the module.
#pragma once

extern int g_LocalTeam;        // team number of the local player
extern int g_ObserverMode;     // 0 playing, 1..6 spectator modes
extern int g_ObserverTarget;   // first observed entity index, 0 for none
extern int g_ObserverTarget2;  // second observed entity index, 0 for none

// A free-camera position the spectator asks the observer movement to take; the
// movement consumes it on the next observer frame and clears the flag.
extern int g_SpectatorJumpPending;
extern float g_SpectatorJumpOrigin[3];
extern float g_SpectatorJumpAngles[3];
