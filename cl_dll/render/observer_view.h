// The spectator and chase views: the six observer modes, the inset view the
// engine renders as a second pass, the chase cameras (free, locked, directed
// by the server's director, automatic), the in-eye position of an observed
// player, the two overview map cameras and the third-person view. Modes and
// targets are chosen by the spectator element; this only turns them into an
// eye position and angles.
#pragma once

#include "engine_api.h"

// simOrigin as the observer view received it; the overview's camera cone reads
// it in free roaming.
extern float g_ViewSimOrigin[3];

void V_ObserverView(ViewParams* params);
void V_ThirdPersonView(ViewParams* params);
// clientAngles may be null: the target's own angles are used.
void V_ComputeChaseView(int target, const float* clientAngles, float* origin, float* angles);
void V_ComputeInEyeView(int target, float* origin, float* angles);
// The next chase view starts close to its target again.
void V_RequestChaseReset();
