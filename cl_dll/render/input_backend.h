// Event-driven input backend: the engine delivers look and move input through
// IN_ClientLookEvent and IN_ClientMoveEvent and the mouse buttons as a mask
// (IN_MouseEvent). The sums wait here until CL_CreateMove asks for them; the
// latch and the mouse mask live for the module's life.
#pragma once

#include "engine_api.h"

// The view angles of the last user command, kept while the local player is
// dead so that the view and the command hold still. The one record of these
// angles, shared by the user command, this backend and the view.
extern float g_MouseViewAngles[3];

// Look and move input added up since the last command.
struct InputEventSums {
  float lookYaw;  // degrees before the sensitivity
  float lookPitch;
  float moveForward;  // sum of the forward values of the move events
  float moveSide;
  int moveCount;  // move events in the sums
};

// Bits of InputBackendState::analogLatch.
enum AnalogLatchBits : int {
  kLatchForward = 0x1,  // forward held by analog input
  kLatchBack = 0x2,
  kLatchMoveLeft = 0x4,
  kLatchMoveRight = 0x8,
  kLatchForwardBackReleased = 0x10,
  kLatchSideReleased = 0x20,
};

struct InputBackendState {
  InputEventSums sums;
  int mouseButtons;  // the last mask IN_MouseEvent saw
  int analogLatch;
};
extern InputBackendState g_InputBackend;

// Handles of the backend's settings; null before IN_InitBackend.
struct InputBackendSettings {
  ConsoleVariable* sensitivity;  // look speed factor
  ConsoleVariable* joystick;     // non-zero: the forward and back bits follow the forward move
  ConsoleVariable* ladderMode;   // cl_laddermode: 0, 1 ladder handling, 2 none
};
extern InputBackendSettings g_InputBackendSettings;

// Registers the settings and empties the sums; IN_RegisterInput calls it.
void IN_InitBackend();
void IN_ShutdownBackend();
// Runs before each client-data update.
void IN_PreUpdateHook();
// Turns the view by the look sums and replaces the command's forward and side
// moves with the move sums' averages, then empties the sums. During an
// intermission it does nothing and the sums carry over. While the local player
// is dead the view turns from g_MouseViewAngles and is not handed to the engine.
void IN_MoveFromEvents(float frameTime, UserCommand* cmd, bool localPlayerDead);
// Holds and releases forward, back, moveleft and moveright from analog input,
// without the pressed and released edges keys give.
void IN_MoveToButtons(float forward, float side);
