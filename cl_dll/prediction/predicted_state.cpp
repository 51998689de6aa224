// Definitions of the published prediction state (see predicted_state.h).
#include "predicted_state.h"

float g_PredictedOrigin[3] = {};
float g_PredictedViewAngles[3] = {};
int g_PredictedSequence = 0;
int g_PredictedGaitSequence = 0;

int g_CurWeaponState = 0;
int g_PlayerFlags = 0;
float g_PlayerVelocity[3] = {};
float g_PlayerSpeed = 0.0f;
int g_PlayerWaterLevel = 0;
int g_StatusBit1Clear = 0;
int g_InBombZone = 0;
bool g_HoldingKnife = false;
