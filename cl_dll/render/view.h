// View calculation: once per rendered view V_CalcRefdef picks the view for the
// frame, fills in the eye position, angles and axes of the engine's ViewParams
// and places and animates the first-person weapon model. The view globals are
// written here every frame; the private state of the view (bob clock, step
// smoothing, origin history, weapon lag) lives in g_View for the module's life
// and is never reset.
#pragma once

#include <cstdint>

#include "engine_api.h"

// Eye position and angles of the last view computed. The view-model offsets
// read g_ViewAngles before it is written, so they use the previous view's.
extern float g_ViewOrigin[3];
extern float g_ViewAngles[3];
// The client view angles saved by the intermission and spectator views.
extern float g_ViewClientAngles[3];
// The final angles of the last view, where the chase cameras smooth from.
extern float g_ViewLastAngles[3];

// Handles of the view's settings; null before V_RegisterCvars, and a null
// setting reads as 0.
struct ViewSettings {
  ConsoleVariable* ofsX;  // scr_ofsx, ofsy, ofsz: eye offset in single player
  ConsoleVariable* ofsY;
  ConsoleVariable* ofsZ;
  ConsoleVariable* centerMove;   // v_centermove: registered only
  ConsoleVariable* centerSpeed;  // v_centerspeed: registered only
  ConsoleVariable* bobCycle;     // cl_bobcycle: seconds of one bob cycle
  ConsoleVariable* bob;          // cl_bob: bob per unit of horizontal speed
  ConsoleVariable* bobUp;        // cl_bobup: part of the cycle spent rising
  ConsoleVariable* waterDist;    // cl_waterdist: units the eye keeps from the surface
  ConsoleVariable* chaseDist;    // cl_chasedist: the chase cameras' distance
  ConsoleVariable* vaskaGuns;    // cl_vaskaguns: per-weapon sideways offset
  ConsoleVariable* weaponLag;    // cl_weaponlag: lag strength; 0 or less off
  ConsoleVariable* vsmoothing;   // the input's cl_vsmoothing, seconds; absent = off
};
extern ViewSettings g_ViewSettings;

// Which view a frame gets, in order of precedence.
enum class ViewKind {
  kIntermission,  // the intermission flag of the record
  kObserver,      // g_ObserverMode non-zero
  kThirdPerson,   // CL_IsThirdPerson
  kNormal,        // first person
};

inline constexpr int kViewHistorySize = 64;  // a power of two: slots are counter & (size - 1)

// Step smoothing: after a step up on the ground the eye follows the origin at
// 150 units per second, never further than a limit below it. Each view that
// smooths keeps one, so their heights and clocks stay apart.
class ViewStepSmoothing {
 public:
  // The eye's height offset for this frame: 0, or the (negative) lag behind
  // the origin while the eye catches up a step.
  float Offset(const ViewParams& params, float limit);
  // The frame is done: the next catch-up counts from its time.
  void EndFrame(float time) { m_PrevTime = time; }

 private:
  float m_PrevHeight = 0.0f;
  float m_PrevTime = 0.0f;
};

class CView {
 public:
  void CalcRefdef(ViewParams* params);
  // The first-person view, also the spectator's in-eye view.
  void NormalView(ViewParams* params);
  void IntermissionView(ViewParams* params);

  // The bob of this frame; frozen while airborne or when time stands still.
  // A bob cycle of 0 or less gives no bob.
  float BobValue(const ViewParams& params);

 private:
  // The eye's vertical offset from the water surface (steps of the probe).
  float WaterOffset(const ViewParams& params) const;
  void ApplyViewRoll(ViewParams* params) const;
  void ViewModelAngles(const ViewParams& params, ClientEntity* viewModel) const;
  void ApplyVaskaGuns(ClientEntity* viewModel) const;
  void ApplyWeaponLag(const ViewParams& params, float* origin, const float* angles);
  void SmoothStep(ViewParams* params, ClientEntity* viewModel);
  void RecordOrigin(const ViewParams& params);
  void SmoothOrigin(ViewParams* params, ClientEntity* viewModel) const;

  struct OriginSample {
    float origin[3];
    float time;
  };

  double m_BobTime = 0.0;
  float m_LastBobTime = 0.0f;
  float m_LastBob = 0.0f;
  ViewStepSmoothing m_Step;
  OriginSample m_History[kViewHistorySize] = {};
  // Unsigned, so it wraps instead of overflowing and counter - k stays a valid
  // slot after masking, also before the history has filled.
  std::uint32_t m_HistoryCount = 0;
  float m_LastRecordedOrigin[3] = {};
  float m_LagDirection[3] = {};
};

extern CView g_View;

// Registers the view's settings; IN_RegisterInput calls it last, after the
// input has registered cl_vsmoothing.
void V_RegisterCvars();
ViewKind V_SelectView(const ViewParams& params);
void V_NormalView(ViewParams* params);
// Idle sway of the angles (roll, then pitch, then yaw) at time t with scale s.
void V_ApplyIdleSway(float* angles, float t, float scale);
// The roll of strafing at velocity with the entity's angles.
float V_StrafeRoll(const float* angles, const float* velocity, float rollAngle, float rollSpeed);
// The sideways view-model offset of a weapon id; 0 for ids without one.
float V_ViewModelOffsetOf(int weaponId);
// The offset of the weapon of the last view-model animation.
float V_ViewModelOffset();
