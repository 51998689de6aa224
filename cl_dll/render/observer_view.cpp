// Placeholder bodies until the observer views are built.
#include "observer_view.h"

float g_ViewSimOrigin[3];

void V_ObserverView(ViewParams* params) {}
void V_ThirdPersonView(ViewParams* params) {}
void V_ComputeChaseView(int target, const float* clientAngles, float* origin, float* angles) {}
void V_ComputeInEyeView(int target, float* origin, float* angles) {}
void V_RequestChaseReset() {}
