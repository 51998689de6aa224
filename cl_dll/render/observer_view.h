// The spectator and chase views: the six observer modes, the inset view the
// engine renders as a second pass, the chase cameras (free, locked, directed
// by the server's director, automatic), the in-eye position of an observed
// player, the two overview map cameras and the third-person view. Modes and
// targets are chosen by the spectator element; this only turns them into an
// eye position and angles. The views' own state lives in g_ObserverView for
// the module's life; only the chase reset flag restarts the chase distance.
#pragma once

#include "engine_api.h"
#include "view.h"

// simOrigin as the observer view received it; the overview's camera cone reads
// it in free roaming.
extern float g_ViewSimOrigin[3];

// The views' state carried from frame to frame and across targets.
struct ObserverViewState {
  float smoothedVelocity[3] = {};  // of the player watched in the eyes, units per second
  float frameTime = 0.0f;          // of the current observer view: angle smoothing, distances
  float chaseDistance = 0.0f;      // shared by all chase cameras, units
  float lastTargetOrigin[3] = {};  // the directed camera's last non-zero target origin
  int lockState = 2;               // two-target camera: 1 locked, 2 free
  int lastWeaponModel = 0;         // the watched player's weapon model index
  int viewModelIndex = 0;          // and the view model derived from it
  bool chaseReset = true;          // the next chase camera starts close again
  ViewStepSmoothing thirdPersonStep;
};
extern ObserverViewState g_ObserverView;

void V_ObserverView(ViewParams* params);
void V_ThirdPersonView(ViewParams* params);
// clientAngles may be null: the target's own angles are used. Without a
// target entity the free camera's jump position is given.
void V_ComputeChaseView(int target, const float* clientAngles, float* origin, float* angles);
// Target 0 gives the jump position; a target without an entity leaves both
// unchanged.
void V_ComputeInEyeView(int target, float* origin, float* angles);
// The next chase view starts close to its target again.
void V_RequestChaseReset();

// ---- the steps of the views ----
// The map camera over a target (0: none), looking down on it from 1536 units.
void V_MapChaseCamera(int target, const float* clientAngles, float* origin, float* angles);
// The map camera over the overview's origin at its zoom.
void V_MapFreeCamera(const float* clientAngles, float* origin, float* angles);
// Backs away from origin against the angles' forward by distance, stopping at
// the world and passing through players in the way (at most 8 traces); writes
// the camera position to out (which may be origin) and the distance reached
// to the chase distance.
void V_TraceChaseOrigin(const float* angles, const float* origin, float distance, float* out);
// Turns from towards to at degreesPerSecond over the current frame time, the
// short way round, slowing down within a quarter second of the goal. Both
// inputs are normalised in place; out may be either of them.
void V_ApproachAngles(float* from, float* to, float* out, float degreesPerSecond);
// The largest of the three angle differences, each the short way round; both
// inputs are normalised in place.
float V_LargestAngleDelta(float* a, float* b);
// The chase camera the server's director steers (the local player's own entity).
void V_DirectedChaseCamera(const ClientEntity* entity, const ClientEntity* second, float* angles,
                           float* origin);
// The automatic director's camera. hasSecond: a second target is named;
// second is its entity, null when that is missing.
void V_AutoDirectorCamera(const ClientEntity* entity, const ClientEntity* second, bool hasSecond,
                          float* angles, float* origin);
void V_SingleTargetCamera(const ClientEntity* entity, float* angles, float* origin);
void V_TwoTargetCamera(const ClientEntity* first, const ClientEntity* second, float* angles,
                       float* origin);
// The view model of a player's weapon model ("/p_" becomes "/v_"); 0 when the
// model is unknown or its name has no "/p_".
int V_ViewModelIndexForWeapon(int modelIndex);
