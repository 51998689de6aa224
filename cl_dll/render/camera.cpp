// Third-person camera: commands, the per-frame update of the camera's angles
// and distance from the keys and the mouse, and the engine's queries.
#include "camera.h"

#include <cmath>
#include <cstring>

#include "cursor_pos.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "observer_state.h"

// Keeps a third-person camera placed around the view and reports that place to the engine. The
// commands switch modes, and CAM_Think does the moving: it takes the wanted pitch, yaw and
// distance from the cam_ideal settings, changes them by mouse and keys, writes them back and then
// brings g_CamOffset to them. The settings therefore carry the wanted position from one frame to
// the next, so a value set from the console is picked up like a steered one. CAM_RegisterCommands
// has to run first, because it fills the handles in g_CamSettings.
int g_CamThirdPerson;
int g_CamMouseMove;
int g_CamDistanceMove;
float g_CamOffset[3];
int g_CamCursor[2];

KeyButton g_CamPitchUp;
KeyButton g_CamPitchDown;
KeyButton g_CamYawLeft;
KeyButton g_CamYawRight;
KeyButton g_CamIn;
KeyButton g_CamOut;

CameraSettings g_CamSettings;

namespace {

constexpr float kStartDistance = 30.0f;  // also the closest the keys bring the camera
constexpr float kKeyAngleStep = 2.5f;    // degrees per frame
constexpr float kKeyDistanceStep = 1.0f;

struct CameraCommand {
  const char* name;
  CommandFunc fn;
};

// Registered in this order.
constexpr CameraCommand kCommands[] = {
    {"+campitchup", KB_CmdDown<g_CamPitchUp>},
    {"-campitchup", KB_CmdUp<g_CamPitchUp>},
    {"+campitchdown", KB_CmdDown<g_CamPitchDown>},
    {"-campitchdown", KB_CmdUp<g_CamPitchDown>},
    {"+camyawleft", KB_CmdDown<g_CamYawLeft>},
    {"-camyawleft", KB_CmdUp<g_CamYawLeft>},
    {"+camyawright", KB_CmdDown<g_CamYawRight>},
    {"-camyawright", KB_CmdUp<g_CamYawRight>},
    {"+camin", KB_CmdDown<g_CamIn>},
    {"-camin", KB_CmdUp<g_CamIn>},
    {"+camout", KB_CmdDown<g_CamOut>},
    {"-camout", KB_CmdUp<g_CamOut>},
    {"thirdperson", CAM_EnterThirdPerson},
    {"firstperson", CAM_EnterFirstPerson},
    {"+cammousemove", CAM_StartMouseMove},
    {"-cammousemove", CAM_EndMouseMove},
    {"+camdistance", CAM_StartDistance},
    {"-camdistance", CAM_EndDistance},
    {"snapto", CAM_ToggleSnapTo},
};

struct CameraSetting {
  const char* name;
  const char* value;
  // The member of g_CamSettings that receives the handle returned by the registration.
  ConsoleVariable* CameraSettings::*kept;
};

// Registered in this order, all with flags 0.
constexpr CameraSetting kSettings[] = {
    {"cam_command", "0", &CameraSettings::command},
    {"cam_snapto", "0", &CameraSettings::snapTo},
    {"cam_idealyaw", "90", &CameraSettings::idealYaw},
    {"cam_idealpitch", "0", &CameraSettings::idealPitch},
    {"cam_idealdist", "64", &CameraSettings::idealDist},
    {"cam_contain", "0", &CameraSettings::contain},
    {"c_maxpitch", "90.0", &CameraSettings::maxPitch},
    {"c_minpitch", "0.0", &CameraSettings::minPitch},
    {"c_maxyaw", "135.0", &CameraSettings::maxYaw},
    {"c_minyaw", "-135.0", &CameraSettings::minYaw},
    {"c_maxdistance", "200.0", &CameraSettings::maxDistance},
    {"c_mindistance", "30.0", &CameraSettings::minDistance},
};

void ReadCursor() { Cursor_GetPos(&g_CamCursor[0], &g_CamCursor[1]); }

// Moves value by step toward the limit on the cursor's side of the centre:
// only while it has not reached the limit, and never past it.
float SteerUp(float value, float step, float limit) {
  // The step may overshoot, so the return clamps. A value already beyond the limit is pulled back
  // to it: yaw 140, reached with the keys, becomes 135 on the first steer to the right with
  // c_maxyaw at 135.
  if (value < limit) value += step;
  return value < limit ? value : limit;
}
float SteerDown(float value, float step, float limit) {
  if (value > limit) value -= step;
  return value > limit ? value : limit;
}

// One angle steered by the cursor's offset from the window centre; half the
// offset in whole pixels, then half of that in degrees.
float SteerAngle(float angle, int cursor, int centre, const ConsoleVariable* max,
                 const ConsoleVariable* min) {
  // With the cursor 10 pixels past the centre, 10 / 2 is 5 and the step 2.5 degrees. The integer
  // division drops an odd pixel, so an offset of 1 gives a step of 0.
  if (cursor > centre)
    return SteerUp(angle, 0.5f * static_cast<float>((cursor - centre) / 2), IN_CvarValue(max));
  if (cursor < centre)
    return SteerDown(angle, 0.5f * static_cast<float>((centre - cursor) / 2), IN_CvarValue(min));
  return angle;
}

// Settings are the engine's: changed through it, and only when they differ.
void StoreSetting(const ConsoleVariable* var, const char* name, float value) {
  // A null handle, as before registration, skips the write.
  if (var != nullptr && var->value != value) g_Engine.SetCvarValue(name, value);
}

}  // namespace

void CAM_RegisterCommands() {
  for (const CameraCommand& c : kCommands) g_Engine.AddCommand(c.name, c.fn);
  for (const CameraSetting& s : kSettings)
    g_CamSettings.*s.kept = g_Engine.RegisterVariable(s.name, s.value, 0);
}

void CAM_EnterThirdPerson() {
  // This return comes before cam_command is cleared, so a refused request made through the setting
  // stays there and CAM_Think tries it again on the next frame.
  if (g_Engine.GetMaxClients() > 1) return;
  float view[3];
  g_Engine.GetViewAngles(view);
  // Only the switch from off to on places the camera; repeating the command while it is on keeps
  // the current offset.
  if (!g_CamThirdPerson) {
    g_CamOffset[0] = view[0];
    g_CamOffset[1] = view[1];
    g_CamOffset[2] = kStartDistance;
    g_CamThirdPerson = 1;
  }
  g_Engine.SetCvarValue("cam_command", 0.0f);
}

// The mouse flags and the cam_ideal settings keep their values. CAM_Think returns early while the
// camera is off, and the next entry starts again from the view angles.
void CAM_EnterFirstPerson() {
  g_CamThirdPerson = 0;
  g_Engine.SetCvarValue("cam_command", 0.0f);
}

void CAM_ToggleSnapTo() {
  g_Engine.SetCvarValue("cam_snapto", IN_CvarValue(g_CamSettings.snapTo) == 0.0f ? 1.0f : 0.0f);
}

void CAM_StartMouseMove() {
  if (!g_CamThirdPerson) {
    g_CamMouseMove = 0;
    return;
  }
  if (!g_CamMouseMove) {
    g_CamMouseMove = 1;
    ReadCursor();
  }
}

void CAM_EndMouseMove() { g_CamMouseMove = 0; }

void CAM_StartDistance() {
  if (!g_CamThirdPerson) {
    g_CamDistanceMove = 0;
    g_CamMouseMove = 0;
    return;
  }
  // Distance mode sets the mouse flag too, but CAM_Think tests the distance flag first, so the
  // angles are not steered by the mouse meanwhile.
  if (!g_CamDistanceMove) {
    g_CamDistanceMove = 1;
    g_CamMouseMove = 1;
    ReadCursor();
  }
}

// Clears both flags because CAM_StartDistance sets both; an angle steering that was begun earlier
// ends here as well.
void CAM_EndDistance() {
  g_CamDistanceMove = 0;
  g_CamMouseMove = 0;
}

float CAM_MoveToward(float current, float goal, float speed) {
  if (current != goal) {
    // Shifts current by one full turn so that the easing crosses the 0/360 seam. From 350 to 10
    // the gap is 340, so current becomes -10, eases by a quarter of 20 to -5, and the wrap at the
    // end returns 355.
    if (std::fabs(current - goal) > 180.0f) {
      if (current < goal)
        current += 360.0f;
      else
        current -= 360.0f;
    }
    // The one-degree band ends the approach; quarter steps alone would keep shrinking without
    // landing on the goal.
    if (current < goal)
      current = current < goal - 1.0f ? current + (goal - current) * 0.25f : goal;
    else if (current > goal)
      current = current > goal + 1.0f ? current - (current - goal) * 0.25f : goal;
  }
  // Adds or takes off a single turn, which is enough only while the angles passed in stay within
  // about one turn of the range.
  if (current < 0.0f)
    current += 360.0f;
  else if (current >= 360.0f)
    current -= 360.0f;
  return current;
}

CLIENT_EXPORT void CAM_Think() {
  const CameraSettings& s = g_CamSettings;
  // cam_command truncated toward zero.
  const float command = IN_CvarValue(s.command);
  // The ranges stand in for the truncation: 1.9 counts as 1, while 0.5 and 3 do nothing. Both
  // functions set cam_command back to 0 when they act, so a request is carried out once.
  if (command >= 1.0f && command < 2.0f)
    CAM_EnterThirdPerson();
  else if (command >= 2.0f && command < 3.0f)
    CAM_EnterFirstPerson();
  if (!g_CamThirdPerson) return;

  float pitch = IN_CvarValue(s.idealPitch);
  float yaw = IN_CvarValue(s.idealYaw);
  float dist = IN_CvarValue(s.idealDist);

  // The cursor is read in the distance mode as well: the offset of a position
  // read once would otherwise be added again every frame.
  const bool mouse = g_CamMouseMove || g_CamDistanceMove;
  // The centre is filled in only when a mouse mode is on. The distance block below relies on this:
  // its flag also makes mouse true.
  int cx = 0, cy = 0;
  if (mouse) {
    ReadCursor();
    cx = g_Engine.GetWindowCenterX();
    cy = g_Engine.GetWindowCenterY();
    if (!g_CamDistanceMove) {
      yaw = SteerAngle(yaw, g_CamCursor[0], cx, s.maxYaw, s.minYaw);
      pitch = SteerAngle(pitch, g_CamCursor[1], cy, s.maxPitch, s.minPitch);
      // Putting the cursor back in the centre makes the next frame's offset count new movement
      // only. In distance mode this waits until the distance has been steered.
      Cursor_SetPos(cx, cy);
    }
  }

  // The second button of each pair is read only when the first gives nothing.
  if (KB_KeyState(g_CamPitchUp) != 0.0f)
    pitch += kKeyAngleStep;
  else if (KB_KeyState(g_CamPitchDown) != 0.0f)
    pitch -= kKeyAngleStep;
  // The keys ignore the c_min and c_max limits, which bind only the mouse steering.
  if (KB_KeyState(g_CamYawLeft) != 0.0f)
    yaw -= kKeyAngleStep;
  else if (KB_KeyState(g_CamYawRight) != 0.0f)
    yaw += kKeyAngleStep;
  if (KB_KeyState(g_CamIn) != 0.0f) {
    dist -= kKeyDistanceStep;
    // Pressing on at the closest distance also swings the camera back behind the view: 30 drops to
    // 29, so both angles become 0 and the distance returns to 30.
    if (dist < kStartDistance) {
      pitch = 0.0f;
      yaw = 0.0f;
      dist = kStartDistance;
    }
  } else if (KB_KeyState(g_CamOut) != 0.0f) {
    dist += kKeyDistanceStep;
  }

  // Here the pixel offset is halved once, not twice as for the angles: 10 pixels below the centre
  // add 5 units. Moving the cursor down takes the camera away, moving it up brings it closer.
  if (g_CamDistanceMove) {
    const int y = g_CamCursor[1];
    if (y > cy)
      dist = SteerUp(dist, 0.5f * static_cast<float>(y - cy), IN_CvarValue(s.maxDistance));
    else if (y < cy)
      dist = SteerDown(dist, 0.5f * static_cast<float>(cy - y), IN_CvarValue(s.minDistance));
    Cursor_SetPos(cx, cy);
  }

  // Stored before the offset is computed, so the next frame starts from the steered values even
  // while the camera is still easing toward them.
  StoreSetting(s.idealPitch, "cam_idealpitch", pitch);
  StoreSetting(s.idealYaw, "cam_idealyaw", yaw);
  StoreSetting(s.idealDist, "cam_idealdist", dist);

  float view[3];
  g_Engine.GetViewAngles(view);
  if (IN_CvarValue(s.snapTo) != 0.0f) {
    // The ideal angles are relative to the view and g_CamOffset is absolute, hence the sum. This
    // branch does not wrap it into [0, 360).
    g_CamOffset[0] = pitch + view[0];
    g_CamOffset[1] = yaw + view[1];
  } else {
    // The difference is compared without wrapping, so it can stay unequal after the camera has
    // arrived. With yaw 90 and view 300 the goal is 390 and the camera rests at 30; CAM_MoveToward
    // then lifts 30 to 390 and wraps it to 30 again, so nothing moves.
    if (g_CamOffset[1] - view[1] != yaw)
      g_CamOffset[1] = CAM_MoveToward(g_CamOffset[1], yaw + view[1], 0.0f);
    if (g_CamOffset[0] - view[0] != pitch)
      g_CamOffset[0] = CAM_MoveToward(g_CamOffset[0], pitch + view[0], 0.0f);
  }
  // The distance is taken over at once; only the angles are eased.
  g_CamOffset[2] = dist;
}

CLIENT_EXPORT void CL_CameraOffset(float* offset) {
  // Copies three floats, so the caller's buffer must hold that many; a null pointer is ignored.
  // The size is right because g_CamOffset is an array here, not a pointer.
  if (offset != nullptr) std::memcpy(offset, g_CamOffset, sizeof(g_CamOffset));
}

CLIENT_EXPORT int CL_IsThirdPerson() {
  if (g_CamThirdPerson) return 1;
  // An observer whose target is the local player's own entity also counts as third person, even
  // with the camera off. Without a local player the answer is 0.
  if (g_ObserverMode != 0) {
    const ClientEntity* player = g_Engine.GetLocalPlayer();
    if (player != nullptr && g_ObserverTarget == player->index) return 1;
  }
  return 0;
}
