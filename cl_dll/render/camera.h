// Third-person camera: its state, its six key buttons, commands and settings.
// CAM_Think moves it once per frame; the engine and the view ask whether the
// view is in third person and where the camera sits relative to the view
// angles. Module globals for the module's life; off with a zero offset at load.
#pragma once

#include "engine_api.h"

extern int g_CamThirdPerson;   // 1 while the third-person camera is on
extern int g_CamMouseMove;     // 1 while the mouse steers the camera angles
extern int g_CamDistanceMove;  // 1 while the mouse steers the camera distance
extern float g_CamOffset[3];   // pitch, yaw (degrees, absolute), distance
extern int g_CamCursor[2];     // the cursor position last read, screen pixels

extern KeyButton g_CamPitchUp;
extern KeyButton g_CamPitchDown;
extern KeyButton g_CamYawLeft;
extern KeyButton g_CamYawRight;
extern KeyButton g_CamIn;
extern KeyButton g_CamOut;

// Handles of the camera's settings; null before CAM_RegisterCommands.
struct CameraSettings {
  ConsoleVariable* command;   // cam_command: 1 asks for third person, 2 for first
  ConsoleVariable* snapTo;    // cam_snapto: follow the view angles at once
  ConsoleVariable* idealYaw;  // relative to the view, degrees
  ConsoleVariable* idealPitch;
  ConsoleVariable* idealDist;
  ConsoleVariable* contain;   // registered only
  ConsoleVariable* maxPitch;  // limits of the mouse-steered camera
  ConsoleVariable* minPitch;
  ConsoleVariable* maxYaw;
  ConsoleVariable* minYaw;
  ConsoleVariable* maxDistance;
  ConsoleVariable* minDistance;
};
extern CameraSettings g_CamSettings;

// Registers the camera's commands and settings; IN_RegisterInput calls it.
void CAM_RegisterCommands();
// "thirdperson": only in a game of at most one player, starting at the view
// angles and distance 30 when the camera was off.
void CAM_EnterThirdPerson();
// "firstperson", also the HUD's ViewMode message.
void CAM_EnterFirstPerson();
void CAM_ToggleSnapTo();
void CAM_StartMouseMove();
void CAM_EndMouseMove();
void CAM_StartDistance();
void CAM_EndDistance();
// Eases the angle current a quarter of the way to goal (at once within a
// degree), the short way round; the result is in [0, 360). speed is not used.
float CAM_MoveToward(float current, float goal, float speed);
