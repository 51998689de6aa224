// The third-person camera with its code linked in: the commands, the keys,
// the mouse-steered angles and distance on the cursor stand-in, the easing and
// the third-person test.
#include <cmath>
#include <string>

#include "input_fixture.h"
#include "observer_state.h"

namespace {

// Drives the third-person camera through console commands, key buttons and the cursor, with one
// CAM_Think call as one frame, then checks the camera globals, the cam_ cvars and the cursor. The
// key and mouse tests first settle the camera at its ideal offset, so that easing does not blur
// their figures. Camera state carries over from one table row to the next, so each row sets again
// the cvars it depends on.
class CameraTest : public InputFixture {
 protected:
  void SetView(float pitch, float yaw) {
    host.viewAngles[0] = pitch;
    host.viewAngles[1] = yaw;
  }
  // Third person at the view (pitch 0, yaw 0), already eased to the ideal offset.
  void StartAtIdeal() {
    SetView(0.0f, 0.0f);
    Run("thirdperson");
    // With cam_snapto on, a single frame reaches the ideal offset. It is switched off again so
    // that the test itself runs with easing.
    host.SetCvar("cam_snapto", "1");
    CAM_Think();
    host.SetCvar("cam_snapto", "0");
  }
  void Cursor(int x, int y) { Cursor_SetPos(x, y); }
  std::pair<int, int> CursorNow() {
    int x = 0, y = 0;
    Cursor_GetPos(&x, &y);
    return {x, y};
  }
};

TEST_F(CameraTest, ThirdPersonStartsAtTheViewAndEasesToTheIdealOffset) {
  SetView(10.0f, 20.0f);
  host.SetCvar("cam_command", "0");
  Run("thirdperson");
  EXPECT_EQ(g_CamThirdPerson, 1);
  EXPECT_EQ(g_CamOffset[0], 10.0f);
  EXPECT_EQ(g_CamOffset[1], 20.0f);
  EXPECT_EQ(g_CamOffset[2], 30.0f);

  // A quarter of the remaining yaw per frame; the pitch is at its ideal already.
  CAM_Think();
  // The goal is the view's yaw plus the ideal yaw, 20 + 90 = 110. A quarter of the remaining 90
  // gives 42.5, and a quarter of the 67.5 then left gives 59.375. The distance is not eased and
  // goes from 30 to 64 at once.
  EXPECT_EQ(g_CamOffset[1], 42.5f);
  EXPECT_EQ(g_CamOffset[0], 10.0f);
  EXPECT_EQ(g_CamOffset[2], 64.0f);
  CAM_Think();
  EXPECT_EQ(g_CamOffset[1], 59.375f);

  // Entering again keeps the camera where it is.
  Run("thirdperson");
  EXPECT_EQ(g_CamOffset[1], 59.375f);
}

TEST_F(CameraTest, CamCommandSwitchesAndIsResetOnceDone) {
  host.SetCvar("cam_command", "1");
  CAM_Think();
  EXPECT_EQ(g_CamThirdPerson, 1);
  EXPECT_EQ(CvarText("cam_command"), "0");
  // A value with a fraction still switches the camera off and is reset like a whole one.
  host.SetCvar("cam_command", "2.7");
  CAM_Think();
  EXPECT_EQ(g_CamThirdPerson, 0);
  EXPECT_EQ(CvarText("cam_command"), "0");

  // Not with other players: nothing happens, and the request stays.
  host.maxClients = 2;
  host.SetCvar("cam_command", "1");
  CAM_Think();
  EXPECT_EQ(g_CamThirdPerson, 0);
  EXPECT_EQ(CvarText("cam_command"), "1");
  Run("thirdperson");
  EXPECT_EQ(g_CamThirdPerson, 0);
}

TEST_F(CameraTest, SnapToKeepsTheIdealAnglesRelativeToTheView) {
  Run("snapto");
  EXPECT_EQ(CvarText("cam_snapto"), "1");
  SetView(5.0f, 30.0f);
  Run("thirdperson");
  host.SetCvar("cam_idealpitch", "12");
  CAM_Think();
  // The view and the ideal angles are added: 5 + 12 = 17 and 30 + 90 = 120.
  EXPECT_EQ(g_CamOffset[0], 17.0f);
  EXPECT_EQ(g_CamOffset[1], 120.0f);
  SetView(-5.0f, 300.0f);
  CAM_Think();
  EXPECT_EQ(g_CamOffset[0], 7.0f);
  // 300 + 90 is kept as 390, so a snapped yaw is not wrapped at 360.
  EXPECT_EQ(g_CamOffset[1], 390.0f);
  Run("snapto");
  EXPECT_EQ(CvarText("cam_snapto"), "0");
}

TEST_F(CameraTest, KeysStepTheAnglesAndTheDistance) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    const char* idealDist;
    float pitch, yaw, dist;
  };
  // One frame moves an angle by 2.5 degrees or the distance by 1. In the last row 30.5 - 1 falls
  // below 30, which sets both angles to 0 and the distance to 30.
  const Case kCases[] = {
      {"pitch up", {"+campitchup 1"}, "64", 2.5f, 90.0f, 64.0f},
      {"pitch down", {"+campitchdown 1"}, "64", -2.5f, 90.0f, 64.0f},
      {"up wins over down", {"+campitchup 1", "+campitchdown 2"}, "64", 2.5f, 90.0f, 64.0f},
      {"yaw left", {"+camyawleft 1"}, "64", 0.0f, 87.5f, 64.0f},
      {"yaw right", {"+camyawright 1"}, "64", 0.0f, 92.5f, 64.0f},
      {"in", {"+camin 1"}, "64", 0.0f, 90.0f, 63.0f},
      {"out", {"+camout 1"}, "64", 0.0f, 90.0f, 65.0f},
      {"in past the closest resets the camera", {"+camin 1"}, "30.5", 0.0f, 0.0f, 30.0f},
  };
  StartAtIdeal();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.SetCvar("cam_idealpitch", "0");
    host.SetCvar("cam_idealyaw", "90");
    host.SetCvar("cam_idealdist", c.idealDist);
    for (const char* key : c.keys) Run(key);
    CAM_Think();
    // Written through the engine, so the texts follow the values.
    EXPECT_EQ(host.FindCvar("cam_idealpitch")->value, c.pitch);
    EXPECT_EQ(std::stof(CvarText("cam_idealpitch")), c.pitch);
    EXPECT_EQ(std::stof(CvarText("cam_idealyaw")), c.yaw);
    EXPECT_EQ(std::stof(CvarText("cam_idealdist")), c.dist);
    EXPECT_EQ(g_CamOffset[2], c.dist);
    // Every key is released, whichever the row pressed, and each button is then read once to use
    // up its leftover edge bits. Otherwise a press could count again in the next row.
    for (const char* key :
         {"-campitchup", "-campitchdown", "-camyawleft", "-camyawright", "-camin", "-camout"})
      Run(key);
    for (KeyButton* b :
         {&g_CamPitchUp, &g_CamPitchDown, &g_CamYawLeft, &g_CamYawRight, &g_CamIn, &g_CamOut})
      KB_KeyState(*b);
  }
  // The second button of a pair is not read while the first counts.
  Run("+campitchup 1");
  Run("+campitchdown 2");
  CAM_Think();
  // Bit 2 marks a press not yet read. It is still set, which proves that the frame did not look at
  // this button.
  EXPECT_EQ(g_CamPitchDown.state & 2, 2);
}

TEST_F(CameraTest, MouseSteersTheAnglesAndPutsTheCursorBack) {
  struct Case {
    int x, y;
    const char* pitch;
    const char* yaw;
    float newPitch, newYaw;
  };
  // Centre (320, 240); half the offset in whole pixels, then half of that in degrees.
  const Case kCases[] = {
      {327, 240, "0", "90", 0.0f, 91.5f},    {313, 240, "0", "90", 0.0f, 88.5f},
      {320, 250, "0", "90", 2.5f, 90.0f},    {320, 231, "10", "90", 8.0f, 90.0f},
      {420, 240, "0", "134", 0.0f, 135.0f},   // held at c_maxyaw
      {420, 240, "0", "140", 0.0f, 135.0f},   // beyond it already: brought back
      {20, 240, "0", "-130", 0.0f, -135.0f},  // c_minyaw
      {320, 440, "85", "90", 90.0f, 90.0f},   // c_maxpitch
      {320, 40, "3", "90", 0.0f, 90.0f},      // c_minpitch
  };
  StartAtIdeal();
  // Away from the centre, so the check of g_CamCursor shows that the command stored the real
  // position.
  Cursor(100, 100);
  Run("+cammousemove");
  EXPECT_EQ(g_CamMouseMove, 1);
  EXPECT_EQ(g_CamCursor[0], 100);
  EXPECT_EQ(g_CamCursor[1], 100);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    host.SetCvar("cam_idealpitch", c.pitch);
    host.SetCvar("cam_idealyaw", c.yaw);
    // x 327 is 7 right of the centre: 3 whole pixels after halving, then 1.5 degrees, so yaw 90
    // becomes 91.5. y 231 is 9 above it: -4, then -2, so pitch 10 becomes 8.
    Cursor(c.x, c.y);
    CAM_Think();
    EXPECT_EQ(host.FindCvar("cam_idealpitch")->value, c.newPitch);
    EXPECT_EQ(host.FindCvar("cam_idealyaw")->value, c.newYaw);
    // The cursor returns to the centre each frame, so the next offset holds only new movement.
    EXPECT_EQ(CursorNow(), std::make_pair(320, 240));
    EXPECT_EQ(host.FindCvar("cam_idealdist")->value, 64.0f);
  }
  Run("-cammousemove");
  EXPECT_EQ(g_CamMouseMove, 0);
  Cursor(400, 300);
  CAM_Think();
  EXPECT_EQ(CursorNow(), std::make_pair(400, 300)) << "the cursor is left alone";
}

TEST_F(CameraTest, MouseSteersTheDistance) {
  struct Case {
    int y;
    const char* dist;
    float newDist;
  };
  // Half the vertical offset is added without rounding, unlike the angles: y 231 gives -4.5 and
  // 59.5. Results are held between 30 and 200, so 150 + 200 stops at 200, and a distance of 250
  // set beforehand is brought back.
  const Case kCases[] = {
      {250, "64", 69.0f}, {231, "64", 59.5f}, {640, "150", 200.0f},
      {240, "64", 64.0f}, {0, "40", 30.0f},   {250, "250", 200.0f},
  };
  StartAtIdeal();
  Run("+camdistance");
  EXPECT_EQ(g_CamDistanceMove, 1);
  EXPECT_EQ(g_CamMouseMove, 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.y);
    host.SetCvar("cam_idealdist", c.dist);
    host.SetCvar("cam_idealyaw", "90");
    // x is far from the centre on purpose: in distance mode it must not turn the yaw.
    Cursor(900, c.y);
    CAM_Think();
    EXPECT_EQ(host.FindCvar("cam_idealdist")->value, c.newDist);
    EXPECT_EQ(g_CamOffset[2], c.newDist);
    EXPECT_EQ(host.FindCvar("cam_idealyaw")->value, 90.0f) << "the angles stay";
    EXPECT_EQ(CursorNow(), std::make_pair(320, 240));
  }

  // With the angle mode let go the distance mode still reads the cursor each
  // frame, so one movement counts once.
  host.SetCvar("cam_idealdist", "64");
  Cursor(320, 250);
  CAM_Think();
  EXPECT_EQ(host.FindCvar("cam_idealdist")->value, 69.0f);
  Run("-cammousemove");
  // The frame before centred the cursor, so this one reads an offset of 0 and the distance stays
  // at 69.
  CAM_Think();
  EXPECT_EQ(host.FindCvar("cam_idealdist")->value, 69.0f);
  Run("-camdistance");
  EXPECT_EQ(g_CamDistanceMove, 0);
  EXPECT_EQ(g_CamMouseMove, 0);
}

TEST_F(CameraTest, MouseModesNeedTheCameraOn) {
  Run("+cammousemove");
  EXPECT_EQ(g_CamMouseMove, 0);
  // Both modes are forced on by hand to show that the command, with the camera off, clears them
  // and does not merely refuse to start.
  g_CamMouseMove = 1;
  g_CamDistanceMove = 1;
  Run("+camdistance");
  EXPECT_EQ(g_CamMouseMove, 0);
  EXPECT_EQ(g_CamDistanceMove, 0);
  Run("thirdperson");
  Run("firstperson");
  EXPECT_EQ(g_CamThirdPerson, 0);
  Run("+cammousemove");
  EXPECT_EQ(g_CamMouseMove, 0);
}

TEST_F(CameraTest, MoveTowardEasesTheShortWayRound) {
  struct Case {
    float current, goal, result;
  };
  // The step is a quarter of the short way round: 350 to 10 is 20 forward, giving 355. A remainder
  // of half a degree is covered at once. Results come out within one turn, so 370 gives 10 and -20
  // gives 340.
  const Case kCases[] = {
      {350.0f, 10.0f, 355.0f},  {355.0f, 10.0f, 358.75f}, {10.0f, 350.0f, 5.0f},
      {0.0f, 90.0f, 22.5f},     {90.0f, 0.0f, 67.5f},     {100.0f, 100.5f, 100.5f},
      {100.5f, 100.0f, 100.0f}, {45.0f, 45.0f, 45.0f},    {370.0f, 370.0f, 10.0f},
      {-20.0f, -20.0f, 340.0f}, {30.0f, 390.0f, 30.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.current) + " to " + std::to_string(c.goal));
    EXPECT_EQ(CAM_MoveToward(c.current, c.goal, 123.0f), c.result);
  }
}

TEST_F(CameraTest, ThirdPersonAlsoWhileObservingOneself) {
  struct Case {
    const char* name;
    int camera, mode, target;
    bool localPlayer;
    int expected;
  };
  // Entity 1 is the local player here, so a target of 1 means observing oneself. That counts as
  // third person only with an observer mode set and the local player present.
  const Case kCases[] = {
      {"camera on", 1, 0, 0, true, 1},         {"playing", 0, 0, 1, true, 0},
      {"observing oneself", 0, 4, 1, true, 1}, {"observing another", 0, 4, 2, true, 0},
      {"no local player", 0, 4, 1, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_CamThirdPerson = c.camera;
    g_ObserverMode = c.mode;
    g_ObserverTarget = c.target;
    if (c.localPlayer)
      host.Entity(1);
    else
      host.RemoveEntity(1);
    EXPECT_EQ(CL_IsThirdPerson(), c.expected);
  }
  // These globals outlive the test, so they are put back for the tests after it.
  g_ObserverMode = 0;
  g_ObserverTarget = 0;
}

TEST_F(CameraTest, CameraOffsetIsCopiedOut) {
  SetView(1.0f, 2.0f);
  Run("thirdperson");
  float offset[3] = {};
  CL_CameraOffset(offset);
  EXPECT_EQ(offset[0], 1.0f);
  EXPECT_EQ(offset[1], 2.0f);
  // No frame has run yet, so this is the starting distance and not the ideal 64.
  EXPECT_EQ(offset[2], 30.0f);
  // A null target must be accepted; the test passes by coming back from the call.
  CL_CameraOffset(nullptr);
}

}  // namespace
