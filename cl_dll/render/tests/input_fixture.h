// In-process input fixture: the input code is linked into the test, g_Engine
// is bound to the engine stand-in's tables and IN_RegisterInput has run. Under
// Wine every case shares one process, so each starts from reset buttons,
// camera, backend sums and mouse angles, with the cursor on its stand-in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "camera.h"
#include "cursor_pos.h"
#include "engine_host.h"
#include "input_backend.h"
#include "key_buttons.h"
#include "module_exports.h"
#include "user_command.h"

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    for (KeyButton* b : kButtons) *b = KeyButton{};
    g_CamThirdPerson = g_CamMouseMove = g_CamDistanceMove = 0;
    std::memset(g_CamOffset, 0, sizeof(g_CamOffset));
    std::memset(g_CamCursor, 0, sizeof(g_CamCursor));
    std::memset(g_MouseViewAngles, 0, sizeof(g_MouseViewAngles));
    g_InputBackend = {{}, 0, kLatchForwardBackReleased | kLatchSideReleased};
    g_PendingImpulse = 0;
    Cursor_UseStandIn(true);
    Cursor_SetPos(0, 0);
    host.maxClients = 1;
    IN_RegisterInput();
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override {
    IN_ReleaseInput();
    Cursor_UseStandIn(false);
    EXPECT_EQ(host.TrapCount(), 0);
  }

  void Run(const char* line) { ASSERT_TRUE(host.RunCommand(line)) << line; }
  std::string CvarText(const char* name) const {
    const HostCvarRecord* r = host.FindCvar(name);
    return r != nullptr ? r->string : "(missing)";
  }

  static constexpr KeyButton* kButtons[] = {
      &g_InMlook,    &g_InKlook,    &g_InJlook,      &g_InLeft,     &g_InRight,     &g_InForward,
      &g_InBack,     &g_InLookUp,   &g_InLookDown,   &g_InMoveLeft, &g_InMoveRight, &g_InStrafe,
      &g_InSpeed,    &g_InUse,      &g_InJump,       &g_InAttack,   &g_InAttack2,   &g_InMoveUp,
      &g_InMoveDown, &g_InDuck,     &g_InReload,     &g_InAlt1,     &g_InScore,     &g_InBreak,
      &g_InGraph,    &g_CamPitchUp, &g_CamPitchDown, &g_CamYawLeft, &g_CamYawRight, &g_CamIn,
      &g_CamOut,
  };

  EngineHost host;
};
