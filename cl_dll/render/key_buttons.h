// Key buttons: one KeyButton per action, driven by the "+name" / "-name" console
// commands the engine runs for bound keys, the movement settings, the impulse
// command, the named buttons the engine finds with KB_Find and the expansion of
// key bindings in menu texts. The buttons live for the module's life; the
// named-button list from IN_RegisterInput to IN_ReleaseInput.
#pragma once

#include "engine_api.h"

// Bits of KeyButton::state.
enum KeyButtonState : int {
  kKeyHeld = 1,
  kKeyPressed = 2,   // since the last read
  kKeyReleased = 4,  // since the last read
};

// Whether a key holds the button now.
inline bool KB_IsHeld(const KeyButton& b) { return (b.state & kKeyHeld) != 0; }

// Action buttons (the camera keeps six of its own, camera.h).
extern KeyButton g_InMlook;
extern KeyButton g_InKlook;  // held: forward and back pitch instead of moving
extern KeyButton g_InJlook;
extern KeyButton g_InLeft;
extern KeyButton g_InRight;
extern KeyButton g_InForward;
extern KeyButton g_InBack;
extern KeyButton g_InLookUp;
extern KeyButton g_InLookDown;
extern KeyButton g_InMoveLeft;
extern KeyButton g_InMoveRight;
extern KeyButton g_InStrafe;  // held: left and right strafe instead of turning
extern KeyButton g_InSpeed;   // held: slow walk, faster key turning
extern KeyButton g_InUse;
extern KeyButton g_InJump;
extern KeyButton g_InAttack;
extern KeyButton g_InAttack2;
extern KeyButton g_InMoveUp;
extern KeyButton g_InMoveDown;
extern KeyButton g_InDuck;
extern KeyButton g_InReload;
extern KeyButton g_InAlt1;
extern KeyButton g_InScore;
extern KeyButton g_InBreak;
extern KeyButton g_InGraph;

extern int g_PendingImpulse;  // set by "impulse", taken by the next user command
extern int g_InputCancel;     // reports user-command bit 0x40 while set; only "-attack" writes it

// Handles of the movement settings IN_RegisterInput registers; null before it runs.
struct KeyInputSettings {
  ConsoleVariable* angleSpeedKey;  // cl_anglespeedkey
  ConsoleVariable* yawSpeed;       // cl_yawspeed, degrees per second
  ConsoleVariable* pitchSpeed;     // cl_pitchspeed, degrees per second
  ConsoleVariable* upSpeed;        // cl_upspeed
  ConsoleVariable* forwardSpeed;   // cl_forwardspeed
  ConsoleVariable* backSpeed;      // cl_backspeed
  ConsoleVariable* sideSpeed;      // cl_sidespeed
  ConsoleVariable* moveSpeedKey;   // cl_movespeedkey
  ConsoleVariable* pitchUp;        // cl_pitchup, upward pitch limit
  ConsoleVariable* pitchDown;      // cl_pitchdown, downward pitch limit
};
extern KeyInputSettings g_KeyInputSettings;

// The value of a setting through its handle; 0 for a setting never registered.
inline float IN_CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

// Registers the button commands, "impulse" and the movement settings, then the
// camera's commands, the input backend, the named buttons and the view's
// settings. HUD_Init calls it.
void IN_RegisterInput();
// Shuts the backend down and frees the named buttons. HUD_Shutdown calls it.
void IN_ReleaseInput();

// The two halves of every button command; both read the key number from
// argument 1 of the command being executed (none: a typed or scripted command).
void KB_ButtonDown(KeyButton& b);
void KB_ButtonUp(KeyButton& b);
// How much of the frame the button was held (0, 0.25, 0.5, 0.75 or 1); clears
// the pressed and released bits.
float KB_KeyState(KeyButton& b);

// The console command of a button's "+" and "-" halves.
template <KeyButton& B>
void KB_CmdDown() {
  KB_ButtonDown(B);
}
template <KeyButton& B>
void KB_CmdUp() {
  KB_ButtonUp(B);
}

// Named buttons for KB_Find. Adding a known name does nothing; a node that
// cannot be allocated is reported and the name stays unknown.
void KB_AddNamedButton(const char* name, KeyButton* b);
void KB_RegisterNamedButtons();
void KB_FreeNamedButtons();

// Menu text with each "+word" whose command is bound shown as "[key]". Returns 0
// with *out null when out is null or no memory is left; else 1 with *out a
// malloc'd text the caller frees.
int KB_ExpandBindings(const char* text, char** out);
