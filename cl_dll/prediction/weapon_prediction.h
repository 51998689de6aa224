// The weapon prediction driver: after the engine has moved the local player
// for one user command, HUD_PostRunCmd copies the weapon and player state of
// the from state into the prediction objects, lets the held weapon react to the
// command, handles a weapon switch and writes the result into the to state
// with every timer run down by the command's duration. It publishes the
// command globals of predicted_state.h. The objects are prepared on the first
// command and live to unload.
#pragma once

#include "engine_api.h"

class CBasePlayer;
class CBasePlayerWeapon;

// The to-state health of the last first prediction, truncated; starts 0.
extern int g_LastPredictedHealth;

// One-time set-up; returns at once after the first call.
void Predict_InitWeapons();
// Give the object the next entity-variable record of the pool and run its
// resource and spawn operations; a weapon is then recorded by its id.
void Predict_PreparePlayer(CBasePlayer* player);
void Predict_PrepareWeapon(CBasePlayerWeapon* weapon, CBasePlayer* owner);
// The per-command work of HUD_PostRunCmd.
void Predict_RunWeapons(LocalState* from, LocalState* to, UserCommand* cmd, double time,
                        unsigned randomSeed);
