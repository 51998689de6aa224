// User commands: once per frame CL_CreateMove turns the key buttons, the input
// backend's events and the view angles into the UserCommand the engine sends to
// the server and predicts with; the HUD's client-data update reads and hands
// back the button bits between commands.
#pragma once

#include "engine_api.h"
#include "vec_math.h"

// UserCommand::buttons bits.
enum UserCommandBits : int {
  kCmdAttack = 0x1,
  kCmdJump = 0x2,
  kCmdDuck = 0x4,
  kCmdForward = 0x8,
  kCmdBack = 0x10,
  kCmdUse = 0x20,
  kCmdCancel = 0x40,  // never set by the client
  kCmdLeft = 0x80,
  kCmdRight = 0x100,
  kCmdMoveLeft = 0x200,
  kCmdMoveRight = 0x400,
  kCmdAttack2 = 0x800,
  kCmdReload = 0x2000,
  kCmdAlt1 = 0x4000,
  kCmdScore = 0x8000,
};

// Turns and pitches the view by the turning keys over frameTime seconds; the
// pitch ends within [-cl_pitchup, cl_pitchdown], the roll within [-50, 50].
void IN_TurnByKeys(float frameTime, Vec3& viewAngles);
// The user-command button bits of the held and just-pressed buttons; with
// resetEdges non-zero the pressed bits of the buttons that have a bit are cleared.
int IN_CollectButtonBits(int resetEdges);
// Makes the attack button follow bit 1 of bits.
void IN_ApplyButtonBits(int bits);
// CL_CreateMove with the local player's death handed in: while dead the command
// keeps the angles of the last live command and the mouse no longer turns the view.
void CL_BuildUserCommand(float frameTime, UserCommand* cmd, int active, bool localPlayerDead);
