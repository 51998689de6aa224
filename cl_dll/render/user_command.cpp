// User commands: key turning, the button bits of a command and CL_CreateMove,
// which builds one command per frame from the key buttons, the input backend's
// events and the engine's view angles.
#include "user_command.h"

#include <cmath>
#include <cstring>

#include "ammo.h"
#include "health.h"
#include "hud_manager.h"
#include "input_backend.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "voice_status.h"

namespace {


// Bounds the roll in both directions, in degrees.
constexpr float kMaxRoll = 50.0f;
// Upper cap on the factor the speed key applies to the moves; a larger setting is cut to this, a
// smaller one is used as it is.
constexpr float kMaxMoveSpeedKey = 0.52f;

// Points at the live global button, so clearing a state bit through the constant table changes the
// button itself.
struct ButtonBit {
  KeyButton* button;
  int bit;
};

// The buttons a user command carries; their pressed bits are the edges a
// command consumes.
constexpr ButtonBit kButtonBits[] = {
    {&g_InAttack, kCmdAttack},       {&g_InDuck, kCmdDuck},       {&g_InJump, kCmdJump},
    {&g_InForward, kCmdForward},     {&g_InBack, kCmdBack},       {&g_InUse, kCmdUse},
    {&g_InLeft, kCmdLeft},           {&g_InRight, kCmdRight},     {&g_InMoveLeft, kCmdMoveLeft},
    {&g_InMoveRight, kCmdMoveRight}, {&g_InAttack2, kCmdAttack2}, {&g_InReload, kCmdReload},
    {&g_InAlt1, kCmdAlt1},           {&g_InScore, kCmdScore},
};

}  // namespace

void IN_TurnByKeys(float frameTime, Vec3& viewAngles) {
  const KeyInputSettings& s = g_KeyInputSettings;
  // Degrees turned are seconds times rate times key state: 0.01 s at a yaw speed of 210 with a key
  // state of 1 turns 2.1 degrees. The speed key scales the time, and so yaw and pitch alike.
  float speed = frameTime;
  if (KB_IsHeld(g_InSpeed)) speed *= IN_CvarValue(s.angleSpeedKey);
  const float yawSpeed = IN_CvarValue(s.yawSpeed);
  const float pitchSpeed = IN_CvarValue(s.pitchSpeed);

  // While strafe is held the left and right keys leave the yaw alone; CL_BuildUserCommand turns
  // them into side movement instead.
  if (!KB_IsHeld(g_InStrafe)) {
    viewAngles.y -= speed * yawSpeed * KB_KeyState(g_InRight);
    viewAngles.y += speed * yawSpeed * KB_KeyState(g_InLeft);
    viewAngles.y = Math_QuantizeAngle(viewAngles.y);
  }
  // With keyboard look held, forward and back pitch the view, and CL_BuildUserCommand skips their
  // forward movement.
  if (KB_IsHeld(g_InKlook)) {
    viewAngles.x -= speed * pitchSpeed * KB_KeyState(g_InForward);
    viewAngles.x += speed * pitchSpeed * KB_KeyState(g_InBack);
  }
  const float up = KB_KeyState(g_InLookUp);
  const float down = KB_KeyState(g_InLookDown);
  viewAngles.x -= speed * pitchSpeed * up;
  viewAngles.x += speed * pitchSpeed * down;

  const float pitchDown = IN_CvarValue(s.pitchDown);
  const float pitchUp = IN_CvarValue(s.pitchUp);
  // Positive pitch looks down, so pitchUp is negated for the lower bound: with both settings at
  // 89, a pitch of 95 becomes 89 and -95 becomes -89.
  if (viewAngles.x > pitchDown) viewAngles.x = pitchDown;
  if (viewAngles.x < -pitchUp) viewAngles.x = -pitchUp;
  if (viewAngles.z > kMaxRoll) viewAngles.z = kMaxRoll;
  if (viewAngles.z < -kMaxRoll) viewAngles.z = -kMaxRoll;
}

int IN_CollectButtonBits(int resetEdges) {
  int bits = 0;
  // The pressed bit counts as well as the held one, so a key tapped and released between two
  // commands still reaches the next one.
  for (const ButtonBit& b : kButtonBits)
    if ((b.button->state & (kKeyHeld | kKeyPressed)) != 0) bits |= b.bit;
  // While the message of the day is shown, attack closes it instead of firing.
  if ((bits & kCmdAttack) != 0 && g_Hud.m_MOTD.IsShown()) {
    // This happens whatever resetEdges is, so a call that only reads the bits can also close the
    // message.
    g_Hud.m_MOTD.Reset();
    bits &= ~kCmdAttack;
  }
  if (g_InputCancel != 0) bits |= kCmdCancel;
  if (g_Hud.m_Scoreboard.IsVisible()) bits |= kCmdScore;
  // Edges are cleared only after the bits have been gathered, otherwise a short tap would be lost.
  if (resetEdges != 0)
    for (const ButtonBit& b : kButtonBits) b.button->state &= ~kKeyPressed;
  return bits;
}

// Does nothing when the attack bit already matches. Otherwise it presses the button, or drops its
// held, pressed and released bits together so that no edge remains.
void IN_ApplyButtonBits(int bits) {
  if ((bits & kCmdAttack) == (IN_CollectButtonBits(0) & kCmdAttack)) return;
  if ((bits & kCmdAttack) != 0)
    KB_ButtonDown(g_InAttack);  // no command is executing: key -1
  else
    g_InAttack.state &= ~(kKeyHeld | kKeyPressed | kKeyReleased);
}

void CL_BuildUserCommand(float frameTime, UserCommand* cmd, int active, bool localPlayerDead) {
  const KeyInputSettings& s = g_KeyInputSettings;
  // An inactive frame skips turning and movement and leaves the command uncleared, but the
  // impulse, weapon selection, buttons and angles below are still written.
  if (active) {
    Vec3 view;
    g_Engine.GetViewAngles(&view.x);
    IN_TurnByKeys(frameTime, view);
    std::memset(cmd, 0, sizeof(*cmd));
    // Stored before the input events are handled; the angles are fetched from the engine again at
    // the end for the command.
    g_Engine.SetViewAngles(&view.x);

    const float sideSpeed = IN_CvarValue(s.sideSpeed);
    if (KB_IsHeld(g_InStrafe)) {
      cmd->sideMove += sideSpeed * KB_KeyState(g_InRight);
      cmd->sideMove -= sideSpeed * KB_KeyState(g_InLeft);
    }
    cmd->sideMove += sideSpeed * KB_KeyState(g_InMoveRight);
    cmd->sideMove -= sideSpeed * KB_KeyState(g_InMoveLeft);

    const float upSpeed = IN_CvarValue(s.upSpeed);
    cmd->upMove += upSpeed * KB_KeyState(g_InMoveUp);
    cmd->upMove -= upSpeed * KB_KeyState(g_InMoveDown);

    if (!KB_IsHeld(g_InKlook)) {
      if (g_Hud.m_MOTD.IsShown()) {
        // Forward and back scroll the shown message of the day; nothing moves.
        const float back = KB_KeyState(g_InBack);
        g_Hud.m_MOTD.m_ScrollPos = back + (g_Hud.m_MOTD.m_ScrollPos - KB_KeyState(g_InForward));
      } else {
        cmd->forwardMove += IN_CvarValue(s.forwardSpeed) * KB_KeyState(g_InForward);
        cmd->forwardMove -= IN_CvarValue(s.backSpeed) * KB_KeyState(g_InBack);
      }
    }

    IN_MoveFromEvents(frameTime, cmd, localPlayerDead);

    // The server's limit; a negative one would turn the moves around, so only
    // a positive limit scales them.
    const float limit = g_Engine.GetClientMaxSpeed();
    if (limit > 0.0f) {
      const float length = std::sqrt(cmd->forwardMove * cmd->forwardMove +
                                     cmd->sideMove * cmd->sideMove + cmd->upMove * cmd->upMove);
      // All three moves shrink by one factor, which keeps the direction: forward 400 and side 300
      // have length 500, so a limit of 250 gives 200 and 150.
      if (length > limit) {
        const float scale = limit / length;
        cmd->forwardMove *= scale;
        cmd->sideMove *= scale;
        cmd->upMove *= scale;
      }
    }

    // Applied after the limit, so the key slows a move already at full speed too: 250 becomes 130
    // at the cap of 0.52.
    if (KB_IsHeld(g_InSpeed)) {
      const float key = IN_CvarValue(s.moveSpeedKey);
      const float k = key < kMaxMoveSpeedKey ? key : kMaxMoveSpeedKey;
      cmd->forwardMove *= k;
      cmd->sideMove *= k;
      cmd->upMove *= k;
    }
  }

  // Sent once: the pending value is cleared as soon as a command has taken it, and only its low
  // eight bits fit.
  cmd->impulse = static_cast<std::uint8_t>(g_PendingImpulse);
  g_PendingImpulse = 0;

  cmd->weaponSelect = static_cast<std::uint8_t>(g_PendingWeaponSelect);
  g_PendingWeaponSelect = 0;

  // Passing 1 consumes the edges, so a tap is reported in one command. Attack is masked out
  // afterwards, which means a press during suppression is used up rather than delayed.
  int buttons = IN_CollectButtonBits(1);
  if (g_VoiceStatus.IsAttackSuppressed()) buttons &= ~kCmdAttack;
  // Stick movement presses no key, so the direction bits are derived from the sign of the final
  // forward move.
  if (IN_CvarValue(g_InputBackendSettings.joystick) != 0.0f) {
    if (cmd->forwardMove > 0.0f)
      buttons |= kCmdForward;
    else if (cmd->forwardMove < 0.0f)
      buttons |= kCmdBack;
  }
  cmd->buttons = static_cast<std::uint16_t>(buttons);

  float view[3];
  g_Engine.GetViewAngles(view);
  // Only live commands update g_MouseViewAngles, so it holds the last live angles for as long as
  // the player is dead.
  if (localPlayerDead) {
    std::memcpy(cmd->viewAngles, g_MouseViewAngles, sizeof(cmd->viewAngles));
  } else {
    std::memcpy(cmd->viewAngles, view, sizeof(cmd->viewAngles));
    std::memcpy(g_MouseViewAngles, view, sizeof(g_MouseViewAngles));
  }
}

// The null check must stay here, because CL_BuildUserCommand writes through the pointer unchecked.
CLIENT_EXPORT void CL_CreateMove(float frameTime, UserCommand* cmd, int active) {
  if (cmd == nullptr) return;
  CL_BuildUserCommand(frameTime, cmd, active, IsLocalPlayerDead());
}
