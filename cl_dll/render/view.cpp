// View calculation: the V_CalcRefdef export and its dispatch, the first-person
// view with bob, idle sway, roll, water, step smoothing, weapon-model placement,
// weapon lag and origin smoothing, and the intermission view. Owns the view
// globals, the view's settings and g_View.
#include "view.h"

#include <algorithm>
#include <cmath>

#include "camera.h"
#include "hud_manager.h"
#include "input_backend.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "observer_state.h"
#include "observer_view.h"
#include "player_move.h"
#include "prediction_helpers.h"
#include "vec_math.h"

float g_ViewOrigin[3];
float g_ViewAngles[3];
float g_ViewClientAngles[3];
float g_ViewLastAngles[3];
ViewSettings g_ViewSettings;
CView g_View;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Idle sway: fixed cycles (radians per second of client time) and levels
// (degrees at scale 1) of the records v_iroll_*, v_ipitch_* and v_iyaw_*.
constexpr float kIdleRollCycle = 0.5f;
constexpr float kIdleRollLevel = 0.1f;
constexpr float kIdlePitchCycle = 1.0f;
constexpr float kIdlePitchLevel = 0.3f;
constexpr float kIdleYawCycle = 2.0f;
constexpr float kIdleYawLevel = 0.3f;

constexpr float kStepRate = 150.0f;       // units per second the eye catches up a step
constexpr float kMaxStepLag = 18.0f;      // the eye is never further below the origin
constexpr float kOriginJumpLimit = 64.0f; // a longer history step is a teleport
constexpr int kSmoothingLookback = 62;
constexpr float kHideWeaponFov = 40.0f;   // at this FOV and below the weapon is not drawn
// The probe of the water surface climbs one unit a step; the distance is a
// setting plus a networked scale, so it is bounded to keep the frame finite.
constexpr int kMaxWaterProbe = 1024;

bool ViewBobOn() { return g_Hud.m_ViewBob != nullptr && g_Hud.m_ViewBob->value != 0.0f; }

// Brought into -180 .. 180 by one turn, as the engine's angles need.
float WrapAngle(float a) {
  if (a > 180.0f) return a - 360.0f;
  if (a < -180.0f) return a + 360.0f;
  return a;
}

bool Finite3(const float* v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

struct Setting {
  const char* name;
  const char* value;
  int flags;
  ConsoleVariable* ViewSettings::*kept;
};

constexpr Setting kSettings[] = {
    {"scr_ofsx", "0", 0, &ViewSettings::ofsX},
    {"scr_ofsy", "0", 0, &ViewSettings::ofsY},
    {"scr_ofsz", "0", 0, &ViewSettings::ofsZ},
    {"v_centermove", "0.15", 0, &ViewSettings::centerMove},
    {"v_centerspeed", "500", 0, &ViewSettings::centerSpeed},
    {"cl_bobcycle", "0.8", 0, &ViewSettings::bobCycle},
    {"cl_bob", "0.01", 1, &ViewSettings::bob},
    {"cl_bobup", "0.5", 0, &ViewSettings::bobUp},
    {"cl_waterdist", "4", 0, &ViewSettings::waterDist},
    {"cl_chasedist", "112", 0, &ViewSettings::chaseDist},
    {"cl_vaskaguns", "0", 1, &ViewSettings::vaskaGuns},
    {"cl_weaponlag", "0", 1, &ViewSettings::weaponLag},
};

// Sideways view-model offsets by WeaponId; 0 where a weapon has none.
constexpr float kViewModelOffsets[] = {
    // 0 none, 1 P228, 2, 3 SCOUT, 4
    0.0f, -4.65f, 0.0f, -5.14f, 0.0f,
    // 5 XM1014, 6, 7 MAC10, 8 AUG, 9
    -5.82f, 0.0f, -5.05f, -6.02f, 0.0f,
    // 10, 11 FiveSeven, 12 UMP45, 13 SG550, 14 Galil
    0.0f, -4.84f, -5.53f, -7.11f, -4.78f,
    // 15 Famas, 16 USP, 17 GLOCK18, 18 AWP, 19 MP5N
    -4.84f, -4.64f, -4.55f, -6.02f, -5.53f,
    // 20 M249, 21 M3, 22 M4A1, 23 TMP, 24 G3SG1
    -5.13f, -5.03f, -7.0f, -6.47f, -6.19f,
    // 25, 26 DEAGLE, 27 SG552, 28 AK47, 29
    0.0f, -4.71f, -5.27f, -6.79f, 0.0f,
    // 30 P90
    -4.32f,
};
constexpr int kViewModelOffsetCount =
    static_cast<int>(sizeof(kViewModelOffsets) / sizeof(kViewModelOffsets[0]));
static_assert(kViewModelOffsetCount == 31);

}  // namespace

// ---- settings ----------------------------------------------------------------

void V_RegisterCvars() {
  for (const Setting& s : kSettings)
    g_ViewSettings.*s.kept = g_Engine.RegisterVariable(s.name, s.value, s.flags);
  g_ViewSettings.vsmoothing = g_Engine.GetCvarPointer("cl_vsmoothing");
}

// ---- small steps ---------------------------------------------------------------

void V_ApplyIdleSway(float* angles, float t, float scale) {
  angles[2] += std::sin(t * kIdleRollCycle) * scale * kIdleRollLevel;
  angles[0] += std::sin(t * kIdlePitchCycle) * scale * kIdlePitchLevel;
  angles[1] += std::sin(t * kIdleYawCycle) * scale * kIdleYawLevel;
}

float V_StrafeRoll(const float* angles, const float* velocity, float rollAngle, float rollSpeed) {
  float right[3];
  g_Engine.AnglesToVectors(angles, nullptr, right, nullptr);
  float side = velocity[0] * right[0] + velocity[1] * right[1] + velocity[2] * right[2];
  const float sign = side < 0.0f ? -1.0f : 1.0f;
  side = std::fabs(side);
  // side < rollSpeed implies rollSpeed > 0: no division by zero.
  return sign * (side < rollSpeed ? side * rollAngle / rollSpeed : rollAngle);
}

float V_ViewModelOffsetOf(int weaponId) {
  if (weaponId < 0 || weaponId >= kViewModelOffsetCount) return 0.0f;
  return kViewModelOffsets[weaponId];
}

float V_ViewModelOffset() { return V_ViewModelOffsetOf(Predict_ViewAnimWeaponId()); }

ViewKind V_SelectView(const ViewParams& params) {
  if (params.intermission != 0) return ViewKind::kIntermission;
  if (g_ObserverMode != 0) return ViewKind::kObserver;
  if (CL_IsThirdPerson() != 0) return ViewKind::kThirdPerson;
  return ViewKind::kNormal;
}

void V_NormalView(ViewParams* params) { g_View.NormalView(params); }

CLIENT_EXPORT void V_CalcRefdef(ViewParams* params) {
  if (params != nullptr) g_View.CalcRefdef(params);
}

// ---- CView ---------------------------------------------------------------------

void CView::CalcRefdef(ViewParams* params) {
  switch (V_SelectView(*params)) {
    case ViewKind::kIntermission:
      IntermissionView(params);
      break;
    case ViewKind::kObserver:
      V_ObserverView(params);
      break;
    case ViewKind::kThirdPerson:
      V_ThirdPersonView(params);
      break;
    case ViewKind::kNormal:
      NormalView(params);
      break;
  }
}

float CView::BobValue(const ViewParams& params) {
  if (params.onGround == -1 || params.time == m_LastBobTime) return m_LastBob;
  m_LastBobTime = params.time;
  // A frame time that is not a number would stop the clock for good.
  if (std::isfinite(params.frameTime)) m_BobTime += params.frameTime;

  const float cycleLength = IN_CvarValue(g_ViewSettings.bobCycle);
  if (!(cycleLength > 0.0f)) {
    m_LastBob = 0.0f;
    return m_LastBob;
  }
  // The whole cycles are taken off in double: no integer conversion to overflow.
  float cycle = static_cast<float>(m_BobTime - std::trunc(m_BobTime / cycleLength) * cycleLength);
  cycle /= cycleLength;
  const float up = IN_CvarValue(g_ViewSettings.bobUp);
  if (cycle < up)
    cycle = kPi * cycle / up;
  else
    cycle = kPi + kPi * (cycle - up) / (1.0f - up);

  const float vx = params.simVelocity[0], vy = params.simVelocity[1];
  double bob = std::sqrt(vx * vx + vy * vy) * IN_CvarValue(g_ViewSettings.bob);
  bob = bob * 0.3 + bob * 0.7 * std::sin(cycle);
  m_LastBob = static_cast<float>(std::clamp(bob, -7.0, 4.0));
  return m_LastBob;
}

float CView::WaterOffset(const ViewParams& params) const {
  if (params.waterLevel < 2) return 0.0f;
  long long depth = Predict_FloatToInt(IN_CvarValue(g_ViewSettings.waterDist));
  if (params.hardware != 0) {
    const int water = g_Engine.WaterEntity(params.simOrigin);
    if (water >= 0 && water < params.maxEntities) {
      const ClientEntity* ent = g_Engine.GetEntityByIndex(water);
      if (ent != nullptr && ent->model != nullptr)
        depth += Predict_FloatToInt(ent->curState.scale * 16.0f);
    }
  }
  const int d = static_cast<int>(std::clamp<long long>(depth, -kMaxWaterProbe, kMaxWaterProbe));
  float point[3];
  Math_Copy3(point, params.viewOrigin);
  int trueContents = 0;
  if (params.waterLevel == 2) {
    point[2] -= static_cast<float>(d);
    for (int i = 0; i < d; ++i) {
      if (g_Engine.PointContents(point, &trueContents) > kContentsWater) break;
      point[2] += 1.0f;
    }
    return point[2] + static_cast<float>(d) - params.viewOrigin[2];
  }
  if (params.waterLevel == 3) {
    point[2] += static_cast<float>(d);
    for (int i = 0; i < d; ++i) {
      if (g_Engine.PointContents(point, &trueContents) <= kContentsWater) break;
      point[2] -= 1.0f;
    }
    return point[2] - static_cast<float>(d) - params.viewOrigin[2];
  }
  return 0.0f;
}

void CView::ApplyViewRoll(ViewParams* params) const {
  const ClientEntity* ent = g_Engine.GetEntityByIndex(params->viewEntity);
  if (ent != nullptr && params->moveVars != nullptr)
    params->viewAngles[2] += V_StrafeRoll(ent->angles, params->simVelocity,
                                          params->moveVars->rollAngle, params->moveVars->rollSpeed);
  if (params->health <= 0 && params->viewHeight[2] != 0.0f) params->viewAngles[2] = 80.0f;
}

// The weapon turns with the view and the crosshair, against the idle sway.
void CView::ViewModelAngles(const ViewParams& params, ClientEntity* viewModel) const {
  float* angles = viewModel->angles;
  angles[1] = params.viewAngles[1] + params.crosshairAngles[1];
  angles[0] = params.crosshairAngles[0] * 0.25f - params.viewAngles[0];
  const float t = params.time, s = g_ViewConcussion;
  angles[2] -= std::sin(t * kIdleRollCycle) * s * kIdleRollLevel;
  angles[0] -= std::sin(t * kIdlePitchCycle) * s * (kIdlePitchLevel * 0.5f);
  angles[1] -= std::sin(t * kIdleYawCycle) * s * kIdleYawLevel;
  if (!ViewBobOn()) {
    Math_Copy3(viewModel->curState.angles, angles);
    Math_Copy3(viewModel->prevAngles, angles);
  }
}

float ViewStepSmoothing::Offset(const ViewParams& params, float limit) {
  const float z = params.simOrigin[2];
  if (params.smoothing == 0 && params.onGround != 0 && z - m_PrevHeight > 0.0f) {
    float stepTime = params.time - m_PrevTime;
    if (stepTime < 0.0f) stepTime = 0.0f;
    m_PrevHeight += stepTime * kStepRate;
    if (m_PrevHeight > z) m_PrevHeight = z;
    if (z - m_PrevHeight > limit) m_PrevHeight = z - limit;
    return m_PrevHeight - z;
  }
  m_PrevHeight = z;
  return 0.0f;
}

void CView::SmoothStep(ViewParams* params, ClientEntity* viewModel) {
  const float offset = m_Step.Offset(*params, kMaxStepLag);
  params->viewOrigin[2] += offset;
  if (viewModel != nullptr) viewModel->origin[2] += offset;
}

void CView::RecordOrigin(const ViewParams& params) {
  const float* o = params.simOrigin;
  if (o[0] == m_LastRecordedOrigin[0] && o[1] == m_LastRecordedOrigin[1] &&
      o[2] == m_LastRecordedOrigin[2])
    return;
  OriginSample& sample = m_History[m_HistoryCount & (kViewHistorySize - 1)];
  Math_Copy3(sample.origin, o);
  sample.time = params.time;
  ++m_HistoryCount;
  Math_Copy3(m_LastRecordedOrigin, o);
}

void CView::SmoothOrigin(ViewParams* params, ClientEntity* viewModel) const {
  const ConsoleVariable* var = g_ViewSettings.vsmoothing;
  if (var == nullptr || var->value == 0.0f || params->smoothing == 0 || params->maxClients <= 1)
    return;
  if (var->value < 0.0f) g_Engine.SetCvarValue(var->name, 0.0f);
  const float t = params->time - var->value;  // read again: the engine may have changed it

  const OriginSample* from = nullptr;
  std::uint32_t slot = 0;
  for (int i = 1; i <= kSmoothingLookback; ++i) {
    slot = (m_HistoryCount - 1u - static_cast<std::uint32_t>(i)) & (kViewHistorySize - 1);
    if (m_History[slot].time <= t) {
      from = &m_History[slot];
      break;
    }
  }
  if (from == nullptr || from->time == 0.0f) return;
  const OriginSample& to = m_History[(slot + 1u) & (kViewHistorySize - 1)];
  const float dt = to.time - from->time;
  if (!(dt > 0.0f)) return;
  const float frac = std::min(1.0f, (t - from->time) / dt);
  Vec3 delta{to.origin[0] - from->origin[0], to.origin[1] - from->origin[1],
             to.origin[2] - from->origin[2]};
  if (!(Math_Length(&delta) < kOriginJumpLimit)) return;
  const float neworg[3] = {from->origin[0] + frac * delta.x, from->origin[1] + frac * delta.y,
                           from->origin[2] + frac * delta.z};
  for (int i = 0; i < 3; ++i) {
    const float diff = neworg[i] - params->simOrigin[i];
    params->simOrigin[i] += diff;
    params->viewOrigin[i] += diff;
    if (viewModel != nullptr) viewModel->origin[i] += diff;
  }
}

void CView::ApplyVaskaGuns(ClientEntity* viewModel) const {
  if (IN_CvarValue(g_ViewSettings.vaskaGuns) == 0.0f) return;
  const float offset = V_ViewModelOffset();
  if (offset == 0.0f) return;
  float forward[3], right[3], up[3];
  g_Engine.AnglesToVectors(g_ViewAngles, forward, right, up);
  for (int i = 0; i < 3; ++i) viewModel->origin[i] += forward[i] + up[i] + right[i] * offset;
}

void CView::ApplyWeaponLag(const ViewParams& params, float* origin, const float* angles) {
  const float lag = IN_CvarValue(g_ViewSettings.weaponLag);
  if (!(lag > 0.0f)) return;
  float forward[3];
  g_Engine.AnglesToVectors(angles, forward, nullptr, nullptr);

  if (params.frameTime != 0.0f && std::isfinite(params.frameTime)) {
    Vec3 d{forward[0] - m_LagDirection[0], forward[1] - m_LagDirection[1],
           forward[2] - m_LagDirection[2]};
    const float length = Math_Length(&d);
    float speed = 5.0f;
    if (length > lag) speed = length / lag * 5.0f;
    const float* dv = &d.x;
    for (int i = 0; i < 3; ++i) m_LagDirection[i] += dv[i] * params.frameTime * speed;
    const float* l = m_LagDirection;
    const float factor = Math_InvSqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (int i = 0; i < 3; ++i) m_LagDirection[i] *= factor;
    // A direction that cannot be normalised (zero, or not a number after a bad
    // frame) starts again upwards instead of staying lost.
    if (factor == 0.0f || !Finite3(m_LagDirection)) {
      m_LagDirection[0] = m_LagDirection[1] = 0.0f;
      m_LagDirection[2] = 1.0f;
    }
    for (int i = 0; i < 3; ++i) origin[i] -= dv[i] * speed;
  }

  if (IN_CvarValue(g_ViewSettings.vaskaGuns) == 0.0f) {
    const float p = -WrapAngle(g_ViewAngles[0]);
    float f[3], r[3], u[3];
    g_Engine.AnglesToVectors(g_ViewAngles, f, r, u);
    for (int i = 0; i < 3; ++i)
      origin[i] += f[i] * (p * 0.035f) + r[i] * (p * 0.03f) + u[i] * (p * 0.02f);
  }
}

void CView::NormalView(ViewParams* params) {
  ViewParams& p = *params;
  // 1. The entity whose pitch follows the camera, and the weapon model.
  ClientEntity* player = g_Engine.IsSpectateOnly() != 0
                             ? g_Engine.GetEntityByIndex(g_ObserverTarget)
                             : g_Engine.GetLocalPlayer();
  ClientEntity* viewModel = g_Engine.GetViewModel();

  // 2-4. The eye: origin, eye height and bob; the aim of the living, the last
  // mouse angles of the dead.
  const float bob = BobValue(p);
  for (int i = 0; i < 3; ++i) p.viewOrigin[i] = p.simOrigin[i] + p.viewHeight[i];
  p.viewOrigin[2] += bob;
  const float* aim = p.health > 0 ? p.clientViewAngles : g_MouseViewAngles;
  Math_Copy3(p.viewAngles, aim);

  // 5-7. Shake, the 1/32 that keeps the eye off exact plane positions, water.
  g_Engine.CalcShake();
  g_Engine.ApplyShake(p.viewOrigin, p.viewAngles, 1.0f);
  for (float& v : p.viewOrigin) v += 1.0f / 32.0f;
  const float waterOffset = WaterOffset(p);
  p.viewOrigin[2] += waterOffset;

  // 8-10. Roll and sway, the axes, the single-player eye offset.
  ApplyViewRoll(params);
  V_ApplyIdleSway(p.viewAngles, p.time, g_ViewConcussion);
  g_Engine.AnglesToVectors(aim, p.forward, p.right, p.up);
  if (p.maxClients <= 1) {
    const float x = IN_CvarValue(g_ViewSettings.ofsX), y = IN_CvarValue(g_ViewSettings.ofsY),
                z = IN_CvarValue(g_ViewSettings.ofsZ);
    for (int i = 0; i < 3; ++i) p.viewOrigin[i] += p.forward[i] * x + p.right[i] * y + p.up[i] * z;
  }

  // 11-15. The weapon model: angles, origin with shake and bob, screen size, FOV.
  if (viewModel != nullptr) {
    Math_Copy3(viewModel->angles, aim);
    ViewModelAngles(p, viewModel);
    float* origin = viewModel->origin;
    float* angles = viewModel->angles;
    for (int i = 0; i < 3; ++i) origin[i] = p.simOrigin[i] + p.viewHeight[i];
    origin[2] += waterOffset;
    g_Engine.ApplyShake(origin, angles, 0.9f);
    for (int i = 0; i < 3; ++i) origin[i] += p.forward[i] * bob * 0.4f;
    origin[2] += bob - 1.0f;
    angles[1] -= bob * 0.5f;
    angles[2] -= bob;
    angles[0] -= bob * 0.3f;
    if (p.viewSize == 110.0f)
      origin[2] += 1.0f;
    else if (p.viewSize == 100.0f)
      origin[2] += 2.0f;
    else if (p.viewSize == 90.0f)
      origin[2] += 1.0f;
    else if (p.viewSize == 80.0f)
      origin[2] += 0.5f;
    if (static_cast<float>(g_Hud.m_Fov) <= kHideWeaponFov) viewModel->model = nullptr;
  }

  // 16-20. Punch, step smoothing, the origin history, the weapon's own
  // offsets and lag, origin smoothing.
  for (int i = 0; i < 3; ++i) p.viewAngles[i] += p.punchAngles[i];
  SmoothStep(params, viewModel);
  RecordOrigin(p);
  if (viewModel != nullptr) {
    ApplyVaskaGuns(viewModel);
    ApplyWeaponLag(p, viewModel->origin, viewModel->angles);
  }
  SmoothOrigin(params, viewModel);

  // 21. The angles the next frame's weapon offsets and the chase cameras use.
  Math_Copy3(g_ViewAngles, p.viewAngles);
  Math_Copy3(g_ViewLastAngles, p.viewAngles);

  // 22. In third person (the spectator's in-eye view of the local player) the
  // camera's angles replace the view's and the body pitch follows them.
  if (CL_IsThirdPerson() != 0) {
    float camera[3];
    CL_CameraOffset(camera);
    const float cameraAngles[3] = {camera[0], camera[1], 0.0f};
    Math_Copy3(p.viewAngles, cameraAngles);
    if (player != nullptr) {
      const float pitch = WrapAngle(cameraAngles[0]) / -3.0f;
      player->angles[0] = pitch;
      player->curState.angles[0] = pitch;
      player->prevState.angles[0] = pitch;
      player->prevAngles[0] = pitch;
    }
  }

  // 23. A camera entity's eyes.
  if (p.viewEntity > p.maxClients) {
    const ClientEntity* camera = g_Engine.GetEntityByIndex(p.viewEntity);
    if (camera != nullptr) {
      Math_Copy3(p.viewOrigin, camera->origin);
      Math_Copy3(p.viewAngles, camera->angles);
      Math_Copy3(g_ViewAngles, p.viewAngles);
    }
  }

  // 24. With cl_viewbob the weapon is drawn where it was placed, not interpolated.
  if (viewModel != nullptr && ViewBobOn()) {
    Math_Copy3(viewModel->curState.origin, viewModel->origin);
    Math_Copy3(viewModel->prevOrigin, viewModel->origin);
    Math_Copy3(viewModel->curState.angles, viewModel->angles);
    Math_Copy3(viewModel->prevAngles, viewModel->angles);
  }

  // 25.
  m_Step.EndFrame(p.time);
  Math_Copy3(g_ViewOrigin, p.viewOrigin);
}

// The intermission camera sways at scale 1 whatever the concussion. On a
// watch-only connection the spectator's camera takes the view; the module has
// no spectator element yet, so the player's own camera stays.
void CView::IntermissionView(ViewParams* params) {
  ViewParams& p = *params;
  ClientEntity* viewModel = g_Engine.GetViewModel();
  Math_Copy3(p.viewOrigin, p.simOrigin);
  Math_Copy3(p.viewAngles, p.clientViewAngles);
  if (viewModel != nullptr) viewModel->model = nullptr;
  V_ApplyIdleSway(p.viewAngles, p.time, 1.0f);
  // A watch-only connection looks from the map's camera start.
  if (g_Engine.IsSpectateOnly() != 0) {
    Math_Copy3(p.viewOrigin, g_Hud.m_Spectator.m_CameraStartOrigin);
    Math_Copy3(p.viewAngles, g_Hud.m_Spectator.m_CameraStartAngles);
  }
  Math_Copy3(g_ViewClientAngles, p.clientViewAngles);
  Math_Copy3(g_ViewOrigin, p.viewOrigin);
  Math_Copy3(g_ViewAngles, p.viewAngles);
}
