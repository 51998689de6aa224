// What the weapon prediction publishes for the rest of the module: the
// renderer's predicted player state, written on a command's first prediction,
// and the command globals, written on every command that has a weapon. Zero
// at load; only the prediction driver writes them (the HUD clears
// g_StatusBit1Clear at InitHUD).
#pragma once

extern float g_PredictedOrigin[3];
extern float g_PredictedViewAngles[3];
extern int g_PredictedSequence;
extern int g_PredictedGaitSequence;

extern int g_CurWeaponState;      // state bits of the held weapon, from the command's from-state
extern int g_PlayerFlags;         // entity flags of the command
extern float g_PlayerVelocity[3];
extern float g_PlayerSpeed;       // length of g_PlayerVelocity
extern int g_PlayerWaterLevel;
extern int g_StatusBit1Clear;     // 1 while status bit 2 is clear
extern int g_InBombZone;          // status bit 4
extern bool g_HoldingKnife;       // the held weapon is the knife
// g_HoldingShield, the command's shield flag, is declared with the prediction helpers.
