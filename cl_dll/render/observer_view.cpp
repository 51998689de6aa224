// The spectator and chase views: V_ObserverView for the observer modes and
// the inset pass, the chase cameras with their shared distance, the in-eye and
// map cameras, and V_ThirdPersonView. Owns g_ViewSimOrigin and g_ObserverView.
// Targets come from the network: index 0 or below is no target (the observer
// view's in-eye step alone takes 0, the world), anything else is looked up
// through the engine and a missing entity is handled everywhere.
#include "observer_view.h"

#include <cmath>
#include <cstring>

#include "camera.h"
#include "hud_manager.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "observer_hud.h"
#include "observer_state.h"
#include "player_move.h"
#include "prediction_helpers.h"
#include "vec_math.h"

float g_ViewSimOrigin[3];
ObserverViewState g_ObserverView;

namespace {

enum : int {
  kModeChaseLocked = 1,
  kModeChaseFree = 2,
  kModeRoaming = 3,
  kModeInEye = 4,
  kModeMapFree = 5,
  kModeMapChase = 6,
};
enum : int {
  kInsetChaseLocked = 1,
  kInsetChaseFree = 2,
  kInsetInEye = 3,
  kInsetMapFree = 4,
  kInsetMapChase = 5,
};

constexpr int kChaseTraces = 8;          // traces at most: seven blockers passed, the eighth stops
constexpr int kChaseHull = 2;            // a point
constexpr float kChaseWallGap = 8.0f;    // the camera keeps off the surface it hit
constexpr short kSolidBsp = 4;           // a brush entity: blocks like the world

constexpr float kDirectedStart = 64.0f;  // after a reset
constexpr float kDirectedRate = 96.0f;   // units per second backing away
constexpr float kDirectedMax = 168.0f;
constexpr float kAutoStart = 4096.0f;    // after a reset: the limit takes over at once
constexpr float kAutoRate = 32.0f;
constexpr float kPlayerCentre = 17.0f;   // height of a player's chest above its origin
constexpr float kEntityCentre = 8.0f;
constexpr float kDeadCentre = 2.0f;
constexpr float kTurnRate = 120.0f;      // degrees per second of the director's cameras
constexpr float kTwoTargetTurnRate = 180.0f;
constexpr float kLockAngle = 5.0f;       // two targets: lock when the view moves less
constexpr float kUnlockAngle = 35.0f;    // and hold until it moves this much

constexpr float kMapDistance = 1536.0f;  // the map chase camera's height above its target
constexpr float kMapFreeDistance = 4096.0f;

constexpr float kDeadRoll = 80.0f;
constexpr float kDeadDrop = 8.0f;     // a dead player's eye lies this far below its origin
constexpr float kDuckedEye = 12.0f;
constexpr float kStandingEye = 28.0f;

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

void FromVec(float* dst, const Vec3& v) {
  dst[0] = v.x;
  dst[1] = v.y;
  dst[2] = v.z;
}

float NormalizedAngle(float a) {
  Vec3 v{a, 0.0f, 0.0f};
  Math_NormalizeAngles(&v);
  return v.x;
}

void Forward(const float* angles, float* forward) {
  const Vec3 a = ToVec(angles);
  Vec3 f;
  Math_AnglesToVectors(&a, &f, nullptr, nullptr);
  FromVec(forward, f);
}

// Index 0 (the world) and below are no target; the engine answers the rest.
ClientEntity* ObservedEntity(int index) {
  return index >= 1 ? g_Engine.GetEntityByIndex(index) : nullptr;
}

bool IsDead(const ClientEntity& entity) { return entity.player != 0 && entity.curState.solid == 0; }

float AutoDirectorSetting() { return SpectatorSetting(g_Hud.m_Spectator.m_AutoDirector); }
int CurrentDirectorFlags() { return g_Hud.m_Spectator.m_DirectorFlags; }
// -1 films from below and nearer, 1 from above.
float DirectorSign() { return (CurrentDirectorFlags() & kDirectorBelow) != 0 ? -1.0f : 1.0f; }
float DirectorYawOffset() { return (CurrentDirectorFlags() & kDirectorYawPlus) != 0 ? 22.5f : -22.5f; }
float AutoLimit() {
  float limit = DirectorSign() * 16.0f + 112.0f;
  if ((CurrentDirectorFlags() & kDirectorFar) != 0) limit *= 2.0f;
  return limit;
}

// The map cameras' pitch from the client's: -90 .. 90 becomes 12.5 .. 90.
float MapPitch(float clientPitch) { return clientPitch / 90.0f * 38.75f + 51.25f; }

// Integer of v + 0.5, saturated: the inset window comes from a file.
int RoundedInset(int screen, int units, int inset) {
  return Predict_FloatToInt(static_cast<float>(screen) / static_cast<float>(units) *
                                static_cast<float>(inset) +
                            0.5f);
}

// The watched player's weapon as the first-person weapon model.
void InEyeViewModel(const ClientEntity& target) {
  ObserverViewState& st = g_ObserverView;
  const int weapon = target.curState.weaponModel;
  if (weapon != st.lastWeaponModel) {
    st.lastWeaponModel = weapon;
    st.viewModelIndex = V_ViewModelIndexForWeapon(weapon);
    if (st.viewModelIndex != 0)
      g_Engine.WeaponAnimation(0, 0);
    else
      st.lastWeaponModel = 0;  // asked again next frame
  }
  ClientEntity* viewModel = g_Engine.GetViewModel();
  if (viewModel == nullptr) return;
  if (st.viewModelIndex != 0) {
    viewModel->model = g_StudioApi.GetModelByIndex != nullptr
                           ? g_StudioApi.GetModelByIndex(st.viewModelIndex)
                           : nullptr;
    viewModel->curState.modelIndex = st.viewModelIndex;
    viewModel->curState.frame = 0.0f;
    viewModel->curState.colorMap = 0;
    viewModel->index = g_ObserverTarget;
  } else {
    viewModel->model = nullptr;
  }
}

}  // namespace

// ---- small steps -----------------------------------------------------------------

void V_RequestChaseReset() { g_ObserverView.chaseReset = true; }

void V_ApproachAngles(float* from, float* to, float* out, float degreesPerSecond) {
  Vec3 f = ToVec(from), t = ToVec(to);
  Math_NormalizeAngles(&f);
  Math_NormalizeAngles(&t);
  FromVec(from, f);
  FromVec(to, t);
  const float fa[3] = {f.x, f.y, f.z};
  const float ta[3] = {t.x, t.y, t.z};
  const float slowDown = degreesPerSecond * 0.25f;
  float result[3];
  for (int i = 0; i < 3; ++i) {
    const float d = NormalizedAngle(ta[i] - fa[i]);
    const float size = std::fabs(d);
    if (size <= 0.01f) {
      result[i] = ta[i];
      continue;
    }
    float step = degreesPerSecond * g_ObserverView.frameTime;
    if (size < slowDown) {
      const float near = size / slowDown;
      step *= near * near;
    }
    if (step > size)
      result[i] = ta[i];
    else
      result[i] = d > 0.0f ? fa[i] + step : fa[i] - step;
  }
  Vec3 r{result[0], result[1], result[2]};
  Math_NormalizeAngles(&r);
  FromVec(out, r);
}

float V_LargestAngleDelta(float* a, float* b) {
  Vec3 va = ToVec(a), vb = ToVec(b);
  Math_NormalizeAngles(&va);
  Math_NormalizeAngles(&vb);
  FromVec(a, va);
  FromVec(b, vb);
  float largest = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(NormalizedAngle(b[i] - a[i]));
    if (d > largest) largest = d;
  }
  return largest;
}

// A trace the engine did not answer counts as reaching its end. A trace that
// an existing player (or any entity that is not a brush) blocks is run again
// from where it stopped, past that entity; the world, brush entities and
// unknown entities stop the camera.
void V_TraceChaseOrigin(const float* angles, const float* origin, float distance, float* out) {
  float from[3], forward[3], start[3], end[3];
  Math_Copy3(from, origin);  // out may be origin
  Forward(angles, forward);
  for (int i = 0; i < 3; ++i) {
    start[i] = from[i];
    end[i] = from[i] - forward[i] * distance;
  }
  TraceResult last{};
  Math_Copy3(last.endPos, end);
  last.fraction = 1.0f;
  last.entity = -1;
  int ignore = -1;
  for (int n = 0; n < kChaseTraces; ++n) {
    const TraceResult* trace = g_Engine.TraceLine(start, end, 0, kChaseHull, ignore);
    if (trace == nullptr) break;
    last = *trace;
    if (!(last.fraction < 1.0f) || last.entity <= 0) break;
    const int index = PlayerMove_PhysEntityIndex(last.entity);
    const ClientEntity* hit = index >= 0 ? g_Engine.GetEntityByIndex(index) : nullptr;
    if (hit == nullptr || (hit->player == 0 && hit->curState.solid == kSolidBsp)) break;
    Math_Copy3(start, last.endPos);
    ignore = last.entity;
  }
  for (int i = 0; i < 3; ++i) out[i] = last.endPos[i] + kChaseWallGap * last.planeNormal[i];
  const Vec3 reached{last.endPos[0] - from[0], last.endPos[1] - from[1], last.endPos[2] - from[2]};
  g_ObserverView.chaseDistance = Math_Length(&reached);
}

int V_ViewModelIndexForWeapon(int modelIndex) {
  if (g_StudioApi.GetModelByIndex == nullptr) return 0;
  const Model* model = g_StudioApi.GetModelByIndex(modelIndex);
  if (model == nullptr) return 0;
  char name[kModelNameSize + 1];
  Model_CopyName(model, name);
  char* player = std::strstr(name, "/p_");
  if (player == nullptr) return 0;
  player[1] = 'v';
  return g_Engine.EventApi->FindModelIndex(name);
}

// ---- the chase cameras -----------------------------------------------------------

void V_DirectedChaseCamera(const ClientEntity* entity, const ClientEntity* second, float* angles,
                           float* origin) {
  ObserverViewState& st = g_ObserverView;
  st.chaseDistance += st.frameTime * kDirectedRate;
  if (st.chaseReset) st.chaseDistance = kDirectedStart;
  const float distance = std::fmin(st.chaseDistance, kDirectedMax);

  float base[3];
  Math_Copy3(base, entity->origin);
  if (base[0] == 0.0f && base[1] == 0.0f && base[2] == 0.0f)
    Math_Copy3(base, st.lastTargetOrigin);
  else
    Math_Copy3(st.lastTargetOrigin, base);
  if (entity->player != 0) base[2] += kPlayerCentre;

  float goal[3] = {90.0f, 0.0f, 0.0f};  // straight down
  if (second != nullptr) {
    const Vec3 dir{second->origin[0] - st.lastTargetOrigin[0],
                   second->origin[1] - st.lastTargetOrigin[1],
                   second->origin[2] - st.lastTargetOrigin[2]};
    Vec3 a;
    Math_VectorToAngles(&dir, &a);
    FromVec(goal, a);
    goal[0] = -goal[0];
  }
  V_ApproachAngles(g_ViewLastAngles, goal, angles, kTurnRate);
  V_TraceChaseOrigin(angles, base, distance, origin);
  Math_Copy3(g_ViewLastAngles, angles);
}

void V_SingleTargetCamera(const ClientEntity* entity, float* angles, float* origin) {
  ObserverViewState& st = g_ObserverView;
  const bool dead = IsDead(*entity);
  const float sign = DirectorSign();
  const int flags = CurrentDirectorFlags();
  float limit = sign * 16.0f + 112.0f;
  if ((flags & kDirectorFar) != 0)
    limit *= 2.0f;
  else if (dead)
    limit *= 1.5f;
  st.chaseDistance += st.frameTime * kAutoRate;

  float base[3];
  Math_Copy3(base, entity->origin);
  base[2] += dead ? kDeadCentre : entity->player != 0 ? kPlayerCentre : kEntityCentre;

  float goal[3];
  goal[0] = entity->angles[0] + sign * ((flags & kDirectorFar) != 0 ? 22.5f : 12.5f);
  goal[1] = entity->angles[1] + ((flags & kDirectorBehind) != 0 ? 180.0f : 0.0f) + DirectorYawOffset();
  goal[2] = entity->angles[2];
  V_ApproachAngles(g_ViewLastAngles, goal, angles, kTurnRate);
  V_TraceChaseOrigin(angles, base, std::fmin(st.chaseDistance, limit), origin);
}

void V_TwoTargetCamera(const ClientEntity* first, const ClientEntity* second, float* angles,
                       float* origin) {
  ObserverViewState& st = g_ObserverView;
  const float sign = DirectorSign();
  const float limit = AutoLimit();
  st.chaseDistance += st.frameTime * kAutoRate;

  float base[3];
  Math_Copy3(base, first->origin);
  base[2] += first->player != 0 ? kPlayerCentre : kEntityCentre;

  const Vec3 dir{second->origin[0] - first->origin[0], second->origin[1] - first->origin[1],
                 second->origin[2] - first->origin[2]};
  Vec3 a;
  Math_VectorToAngles(&dir, &a);
  float goal[3];
  FromVec(goal, a);
  goal[0] = -goal[0] + sign * 12.5f;
  goal[1] += DirectorYawOffset();

  const float delta = V_LargestAngleDelta(g_ViewLastAngles, goal);
  if (delta < kUnlockAngle && st.lockState == 1)
    Math_Copy3(goal, g_ViewLastAngles);  // locked: the camera holds still
  else
    st.lockState = delta < kLockAngle && st.lockState == 2 ? 1 : 2;

  if (st.chaseReset || st.lockState == 1)
    Math_Copy3(angles, goal);
  else
    V_ApproachAngles(g_ViewLastAngles, goal, angles, kTwoTargetTurnRate);
  V_TraceChaseOrigin(angles, base, std::fmin(st.chaseDistance, limit), origin);
  // Close up the camera rises a little to look over the first target.
  if (st.chaseDistance < kDirectedStart) origin[2] += (1.0f - st.chaseDistance / kDirectedStart) * 16.0f;
}

void V_AutoDirectorCamera(const ClientEntity* entity, const ClientEntity* second, bool hasSecond,
                          float* angles, float* origin) {
  ObserverViewState& st = g_ObserverView;
  if (st.chaseReset) st.chaseDistance = kAutoStart;
  if (!hasSecond || IsDead(*entity)) {
    V_SingleTargetCamera(entity, angles, origin);
  } else if (second != nullptr) {
    V_TwoTargetCamera(entity, second, angles, origin);
  } else {
    // The second target is named but gone: keep the caller's angles.
    st.chaseDistance += st.frameTime * kAutoRate;
    float base[3];
    Math_Copy3(base, entity->origin);
    base[2] += entity->player != 0 ? kPlayerCentre : kEntityCentre;
    V_TraceChaseOrigin(angles, base, std::fmin(st.chaseDistance, AutoLimit()), origin);
  }
  Math_Copy3(g_ViewLastAngles, angles);
}

void V_ComputeChaseView(int target, const float* clientAngles, float* origin, float* angles) {
  const ClientEntity* entity = ObservedEntity(target);
  if (entity == nullptr) {
    Math_Copy3(angles, g_SpectatorJumpAngles);
    Math_Copy3(origin, g_SpectatorJumpOrigin);
    return;
  }
  const ClientEntity* local = g_Engine.GetLocalPlayer();
  // Indices 0 and 1 name no second target (nor does a negative one).
  const bool hasSecond = g_ObserverTarget2 > 1;
  if (local != nullptr && entity->index == local->index) {
    V_DirectedChaseCamera(entity, hasSecond ? ObservedEntity(g_ObserverTarget2) : nullptr, angles,
                          origin);
  } else if (AutoDirectorSetting() != 0.0f) {
    V_AutoDirectorCamera(entity, hasSecond ? ObservedEntity(g_ObserverTarget2) : nullptr, hasSecond,
                         angles, origin);
  } else {
    if (clientAngles != nullptr) {
      Math_Copy3(angles, clientAngles);
    } else {
      Math_Copy3(angles, entity->angles);
      angles[0] = -angles[0];
    }
    Math_Copy3(origin, entity->origin);
    origin[2] += kStandingEye;  // the free and locked chase cameras aim at the eyes
    V_TraceChaseOrigin(angles, origin, IN_CvarValue(g_ViewSettings.chaseDist), origin);
  }
  g_ObserverView.chaseReset = false;
}

// ---- in-eye and map cameras ---------------------------------------------------------

void V_ComputeInEyeView(int target, float* origin, float* angles) {
  if (target == 0) {
    Math_Copy3(angles, g_SpectatorJumpAngles);
    Math_Copy3(origin, g_SpectatorJumpOrigin);
    return;
  }
  const ClientEntity* entity = ObservedEntity(target);
  if (entity == nullptr) return;
  Math_Copy3(origin, entity->origin);
  Math_Copy3(angles, entity->angles);
  angles[0] *= -3.0f;  // a player's model pitch is a third of its view pitch, negated
  if (entity->curState.solid == 0) {
    angles[2] = kDeadRoll;
    origin[2] -= kDeadDrop;
  } else if (entity->curState.useHull == 1) {
    origin[2] += kDuckedEye;
  } else {
    origin[2] += kStandingEye;
  }
}

// A target whose entity is missing is filmed like no target, but over the
// overview's origin: the origin a caller holds may be last frame's camera,
// which backs away another 1536 units every frame.
void V_MapChaseCamera(int target, const float* clientAngles, float* origin, float* angles) {
  float pitch;
  const ClientEntity* entity = target != 0 ? ObservedEntity(target) : nullptr;
  if (entity != nullptr) {
    if (AutoDirectorSetting() == 0.0f) {
      Math_Copy3(angles, clientAngles);
      pitch = MapPitch(clientAngles[0]);
    } else {
      V_ComputeChaseView(target, clientAngles, origin, angles);
      pitch = 45.0f;
    }
    Math_Copy3(origin, entity->origin);
  } else {
    Math_Copy3(angles, clientAngles);
    pitch = MapPitch(clientAngles[0]);
    if (target != 0) Math_Copy3(origin, g_Hud.m_Spectator.m_MapOrigin);
  }
  angles[0] = pitch;
  origin[2] = (90.0f - pitch) / 90.0f * origin[2];
  angles[2] = 0.0f;
  float f[3];
  Forward(angles, f);
  Vec3 fv = ToVec(f);
  Math_Normalize(&fv);
  origin[0] -= fv.x * kMapDistance;
  origin[1] -= fv.y * kMapDistance;
  origin[2] -= fv.z * kMapDistance;
}

void V_MapFreeCamera(const float* clientAngles, float* origin, float* angles) {
  const CHudSpectator& spec = g_Hud.m_Spectator;
  Math_Copy3(angles, clientAngles);
  angles[0] = MapPitch(clientAngles[0]);
  // A zoom of 0 or less (or not a number) would put the camera at infinity.
  const float zoom = spec.m_Zoom > 0.0f ? spec.m_Zoom : 1.0f;
  float f[3];
  Forward(angles, f);
  Vec3 fv = ToVec(f);
  Math_Normalize(&fv);
  const float back = kMapFreeDistance / zoom;
  origin[0] = spec.m_MapOrigin[0] - fv.x * back;
  origin[1] = spec.m_MapOrigin[1] - fv.y * back;
  origin[2] = (90.0f - angles[0]) / 90.0f * spec.m_MapOrigin[2] - fv.z * back;
}

// ---- the views -------------------------------------------------------------------

void V_ObserverView(ViewParams* params) {
  ObserverViewState& st = g_ObserverView;
  CHudSpectator& spec = g_Hud.m_Spectator;
  // Target 0 is the world here, which the engine has: the in-eye view then
  // looks from the jump position and drops the last target's weapon.
  ClientEntity* entity = g_ObserverTarget >= 0 ? g_Engine.GetEntityByIndex(g_ObserverTarget) : nullptr;
  params->onlyClientDraw = 0;

  Math_Copy3(g_ViewSimOrigin, params->simOrigin);
  Math_Copy3(g_ViewClientAngles, params->clientViewAngles);
  Math_Copy3(g_ViewAngles, params->viewAngles);
  Math_Copy3(g_ViewOrigin, params->viewOrigin);

  const int inset = Spectator_InsetMode();
  if ((g_ObserverMode == kModeInEye || inset == kInsetInEye) && entity != nullptr) {
    // The engine does not simulate an observed player: its velocity is
    // estimated from its last two states, as previous minus current.
    const float dt = entity->curState.msgTime - entity->prevState.msgTime;
    if (dt > 0.0f) {
      for (int i = 0; i < 3; ++i) {
        const float sample = (entity->prevState.origin[i] - entity->curState.origin[i]) / dt;
        st.smoothedVelocity[i] = st.smoothedVelocity[i] * 0.9f + sample * 0.1f;
      }
      Math_Copy3(params->simVelocity, st.smoothedVelocity);
    }
    if (g_Engine.IsSpectateOnly() != 0) {
      V_ComputeInEyeView(g_ObserverTarget, params->simOrigin, params->clientViewAngles);
      params->health = 1;
      InEyeViewModel(*entity);
    } else {
      Math_Copy3(params->clientViewAngles, entity->angles);
      params->clientViewAngles[0] *= -3.0f;
    }
  }

  // A frame time that is negative or not a number would turn the cameras
  // backwards or lose them.
  st.frameTime = params->frameTime >= 0.0f && std::isfinite(params->frameTime) ? params->frameTime : 0.0f;

  if (params->nextView == 0) {
    switch (g_ObserverMode) {
      case kModeChaseLocked:
        V_ComputeChaseView(g_ObserverTarget, nullptr, g_ViewOrigin, g_ViewAngles);
        break;
      case kModeChaseFree:
        V_ComputeChaseView(g_ObserverTarget, g_ViewClientAngles, g_ViewOrigin, g_ViewAngles);
        break;
      case kModeRoaming:
        Math_Copy3(g_ViewAngles, g_ViewClientAngles);
        Math_Copy3(g_ViewOrigin, g_ViewSimOrigin);
        break;
      case kModeInEye:
        V_NormalView(params);
        break;
      case kModeMapFree:
        params->onlyClientDraw = 1;
        V_MapFreeCamera(g_ViewClientAngles, g_ViewOrigin, g_ViewAngles);
        break;
      case kModeMapChase:
        params->onlyClientDraw = 1;
        V_MapChaseCamera(g_ObserverTarget, g_ViewClientAngles, g_ViewOrigin, g_ViewAngles);
        break;
      default:
        break;
    }
    if (inset != 0) params->nextView = 1;  // the engine renders the inset next
    spec.m_DrawCycle = 0;
  } else {
    const ScreenInfo& screen = g_Hud.m_ScreenInfo;
    const OverviewMapInfo& map = spec.m_Overview;
    params->viewport[0] = RoundedInset(screen.width, 640, map.insetX);
    params->viewport[1] = RoundedInset(screen.height, 480, map.insetY);
    params->viewport[2] = RoundedInset(screen.width, 640, map.insetWidth);
    params->viewport[3] = RoundedInset(screen.height, 480, map.insetHeight);
    params->nextView = 0;
    switch (inset) {
      case kInsetChaseLocked:
        V_ComputeChaseView(g_ObserverTarget, nullptr, g_ViewOrigin, g_ViewAngles);
        break;
      case kInsetChaseFree:
        V_ComputeChaseView(g_ObserverTarget, g_ViewClientAngles, g_ViewOrigin, g_ViewAngles);
        break;
      case kInsetInEye:
        V_NormalView(params);
        break;
      case kInsetMapFree:
        params->onlyClientDraw = 1;
        V_MapFreeCamera(g_ViewClientAngles, g_ViewOrigin, g_ViewAngles);
        break;
      case kInsetMapChase:
        params->onlyClientDraw = 1;
        V_MapChaseCamera(g_ObserverMode == kModeRoaming ? 0 : g_ObserverTarget, g_ViewClientAngles,
                         g_ViewOrigin, g_ViewAngles);
        break;
      default:
        break;  // no camera: the saved view stands
    }
    spec.m_DrawCycle = 1;
  }

  Math_Copy3(params->clientViewAngles, g_ViewClientAngles);
  Math_Copy3(params->viewAngles, g_ViewAngles);
  Math_Copy3(params->viewOrigin, g_ViewOrigin);
}

// The eye over the local player, then backed away by the camera's offset and
// further by cl_chasedist as far as the world allows. g_ViewOrigin is left as
// it was.
void V_ThirdPersonView(ViewParams* params) {
  ViewParams& p = *params;
  for (int i = 0; i < 3; ++i) {
    p.viewOrigin[i] = p.simOrigin[i] + p.viewHeight[i];
    p.viewAngles[i] = p.clientViewAngles[i] + p.punchAngles[i];
  }
  Math_Copy3(g_ViewAngles, p.viewAngles);
  Math_Copy3(g_ViewLastAngles, p.viewAngles);
  for (float& v : p.viewOrigin) v += 1.0f / 32.0f;

  const float stepLimit = p.moveVars != nullptr ? p.moveVars->stepSize : 18.0f;
  p.viewOrigin[2] += g_ObserverView.thirdPersonStep.Offset(p, stepLimit);

  float camera[3];
  CL_CameraOffset(camera);
  const float cameraAngles[3] = {camera[0], camera[1], 0.0f};
  float forward[3];
  Forward(cameraAngles, forward);
  for (int i = 0; i < 3; ++i) p.viewOrigin[i] -= forward[i] * camera[2];
  Math_Copy3(p.viewAngles, cameraAngles);
  V_TraceChaseOrigin(p.viewAngles, p.viewOrigin, IN_CvarValue(g_ViewSettings.chaseDist), p.viewOrigin);

  // The body pitch follows the camera, as a player model's pitch does the view's.
  ClientEntity* player = g_Engine.GetLocalPlayer();
  if (player != nullptr) {
    const float pitch = NormalizedAngle(p.viewAngles[0]) / -3.0f;
    player->angles[0] = pitch;
    player->curState.angles[0] = pitch;
    player->prevState.angles[0] = pitch;
    player->prevAngles[0] = pitch;
  }
  g_ObserverView.thirdPersonStep.EndFrame(p.time);
}
