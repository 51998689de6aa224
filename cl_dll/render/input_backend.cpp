// Event-driven input backend: look and move events added up between commands,
// mouse buttons turned into key events, and the analog input mirrored onto the
// movement key buttons.
#include "input_backend.h"

#include <cstring>

#include "hud_manager.h"
#include "key_buttons.h"
#include "module_exports.h"

float g_MouseViewAngles[3];
InputBackendState g_InputBackend = {{}, 0, kLatchForwardBackReleased | kLatchSideReleased};
InputBackendSettings g_InputBackendSettings;

namespace {

constexpr int kMouseButtons = 5;
constexpr int kFirstMouseKey = 241;
constexpr int kMoveTypeLadder = 5;
constexpr float kLadderTurnPerSide = 5.0f;
constexpr float kAnalogForward = 0.7f;  // forward or back past this holds the button
constexpr float kAnalogSide = 0.9f;     // sideways past this holds the button

// Analog input holds and releases a button without the edges a key gives.
void Hold(KeyButton& b) { b.state |= kKeyHeld; }
void Release(KeyButton& b) { b.state &= ~kKeyHeld; }

// Sets one latch bit and holds its button once the input is past the
// threshold; clears it and releases the button once the input is back short of it.
void LatchButton(int& latch, int bit, bool past, bool back, KeyButton& b) {
  if (past && (latch & bit) == 0) {
    latch |= bit;
    Hold(b);
  } else if (back && (latch & bit) != 0) {
    latch &= ~bit;
    Release(b);
  }
}

}  // namespace

void IN_InitBackend() {
  InputBackendSettings& s = g_InputBackendSettings;
  s.sensitivity = g_Engine.RegisterVariable("sensitivity", "3", 1);
  s.joystick = g_Engine.RegisterVariable("joystick", "0", 1);
  s.ladderMode = g_Engine.RegisterVariable("cl_laddermode", "2", 1);
  // All five, the move count with the sums it divides.
  g_InputBackend.sums = {};
}

void IN_ShutdownBackend() {}

void IN_PreUpdateHook() {}

CLIENT_EXPORT void IN_ClientLookEvent(float yaw, float pitch) {
  g_InputBackend.sums.lookYaw += yaw;
  g_InputBackend.sums.lookPitch += pitch;
}

CLIENT_EXPORT void IN_ClientMoveEvent(float forward, float side) {
  InputEventSums& e = g_InputBackend.sums;
  e.moveForward += forward;
  e.moveSide += side;
  e.moveCount += 1;
}

CLIENT_EXPORT void IN_MouseEvent(int buttons) {
  for (int i = 0; i < kMouseButtons; ++i) {
    const int bit = 1 << i;
    if ((buttons & bit) != (g_InputBackend.mouseButtons & bit))
      g_Engine.KeyEvent(kFirstMouseKey + i, (buttons & bit) != 0 ? 1 : 0);
  }
  g_InputBackend.mouseButtons = buttons;
}

// The engine delivers the mouse as events; nothing to switch or poll.
CLIENT_EXPORT void IN_ActivateMouse() {}
CLIENT_EXPORT void IN_DeactivateMouse() {}
CLIENT_EXPORT void IN_ClearStates() {}
CLIENT_EXPORT void IN_Accumulate() {}

void IN_MoveFromEvents(float frameTime, UserCommand* cmd, bool localPlayerDead) {
  if (g_Hud.m_Intermission != 0) return;
  InputEventSums& e = g_InputBackend.sums;
  const InputBackendSettings& s = g_InputBackendSettings;

  const float ladderMode = IN_CvarValue(s.ladderMode);
  bool onLadder = false;
  if (ladderMode != 2.0f) {
    const ClientEntity* player = g_Engine.GetLocalPlayer();
    if (player != nullptr) onLadder = player->curState.moveType == kMoveTypeLadder;
  }

  float view[3];
  if (localPlayerDead)
    std::memcpy(view, g_MouseViewAngles, sizeof(view));
  else
    g_Engine.GetViewAngles(view);

  const float k =
      g_Hud.m_ZoomSensitivity != 0.0f ? g_Hud.m_ZoomSensitivity : IN_CvarValue(s.sensitivity);
  e.lookYaw *= k;
  e.lookPitch *= k;

  CHudMOTD& motd = g_Hud.m_MOTD;
  if (!motd.IsHiddenBySetting() && motd.IsShown()) {
    // The look pitch scrolls the shown message of the day; the view stays.
    motd.m_ScrollPos += e.lookPitch;
  } else {
    view[0] += e.lookPitch;
    view[1] += e.lookYaw;
    if (onLadder && (ladderMode == 0.0f || ladderMode == 1.0f)) {
      if (ladderMode == 1.0f) view[1] -= e.moveSide * kLadderTurnPerSide;
      e.moveSide = 0.0f;
    }
  }

  const float pitchDown = IN_CvarValue(g_KeyInputSettings.pitchDown);
  const float pitchUp = IN_CvarValue(g_KeyInputSettings.pitchUp);
  if (view[0] > pitchDown) view[0] = pitchDown;
  if (view[0] < -pitchUp) view[0] = -pitchUp;

  if (!localPlayerDead) g_Engine.SetViewAngles(view);
  std::memcpy(g_MouseViewAngles, view, sizeof(g_MouseViewAngles));

  if (e.moveCount > 0) {
    const float count = static_cast<float>(e.moveCount);
    IN_MoveToButtons(e.moveForward / count, e.moveSide / count);
    if (e.moveForward != 0.0f)
      cmd->forwardMove = IN_CvarValue(g_KeyInputSettings.forwardSpeed) * e.moveForward / count;
    if (e.moveSide != 0.0f)
      cmd->sideMove = IN_CvarValue(g_KeyInputSettings.sideSpeed) * e.moveSide / count;
  }
  e = {};
}

void IN_MoveToButtons(float forward, float side) {
  int& latch = g_InputBackend.analogLatch;
  if (forward != 0.0f) {
    latch &= ~kLatchForwardBackReleased;
  } else if ((latch & kLatchForwardBackReleased) == 0) {
    Release(g_InForward);
    Release(g_InBack);
    latch |= kLatchForwardBackReleased;
  }
  if (side != 0.0f) {
    latch &= ~kLatchSideReleased;
  } else if ((latch & kLatchSideReleased) == 0) {
    Release(g_InMoveLeft);
    Release(g_InMoveRight);
    latch |= kLatchSideReleased;
  }
  LatchButton(latch, kLatchForward, forward > kAnalogForward, forward < kAnalogForward,
              g_InForward);
  LatchButton(latch, kLatchBack, forward<-kAnalogForward, forward> - kAnalogForward, g_InBack);
  LatchButton(latch, kLatchMoveRight, side > kAnalogSide, side < kAnalogSide, g_InMoveRight);
  LatchButton(latch, kLatchMoveLeft, side<-kAnalogSide, side> - kAnalogSide, g_InMoveLeft);
}
