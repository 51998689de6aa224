// The per-command values of the local player published by the prediction driver.
#include "predicted_state.h"

int g_CurWeaponState;
int g_PlayerFlags;
float g_PlayerSpeed;
