// The spectator element's modes, targets, keys, names over the overview and
// spec_ commands, on watch-only and playing connections.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "key_buttons.h"
#include "localize.h"
#include "observer_fixture.h"

namespace {

using ObserverTest = ObserverFixture;

TEST_F(ObserverTest, InitRegistersTheSettingsAndTheElementDrawsOnlyWhileObserving) {
  for (const char* name : {"spec_drawnames_internal", "spec_drawcone_internal",
                           "spec_drawstatus_internal", "spec_autodirector_internal",
                           "hud_saytext_internal", "spec_pip_internal"})
    EXPECT_EQ(CvarText(name), "1") << name;
  EXPECT_EQ(Spectator().m_Flags & 3, 3);
  EXPECT_EQ(Spectator().Draw(1.0f), 0);
  g_ObserverMode = 4;
  EXPECT_EQ(Spectator().Draw(1.0f), 1);
}

TEST_F(ObserverTest, InitFailsWhenASettingCannotBeRegistered) {
  // These are static because the replacement below is a lambda without captures, turned by the
  // unary plus into a plain function pointer. Such a lambda can use only variables of static
  // storage.
  static decltype(g_Engine.RegisterVariable) registerVariable;
  static const char* refused;
  registerVariable = g_Engine.RegisterVariable;
  g_Engine.RegisterVariable = +[](const char* name, const char* value, int flags) {
    // Refusing a single name by returning null and forwarding the others isolates one failure per
    // pass.
    return std::strcmp(name, refused) == 0 ? nullptr : registerVariable(name, value, flags);
  };
  // The second value is what Init must return. A refusal of one of the first five settings fails
  // it, while a refused hud_saytext_internal is tolerated and prints nothing.
  const std::pair<const char*, int> kCases[] = {
      {"spec_drawnames_internal", 0},    {"spec_drawcone_internal", 0},
      {"spec_drawstatus_internal", 0},   {"spec_autodirector_internal", 0},
      {"spec_pip_internal", 0},          {"hud_saytext_internal", 1},
  };
  for (const auto& [name, result] : kCases) {
    SCOPED_TRACE(name);
    refused = name;
    host.ClearConsole();
    EXPECT_EQ(Spectator().Init(), result);
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              result == 0 ? "ERROR! Couldn't register all spectator variables.\n" : "");
  }
  // The engine table is global, so the saved entry goes back before the test ends; otherwise a
  // later registration through it could still be refused.
  g_Engine.RegisterVariable = registerVariable;
}

TEST_F(ObserverTest, APlayingConnectionAsksTheServer) {
  g_ObserverMode = 1;
  // Mode 5 differs from the current mode 1, so it goes out as "specmode 5" and the local mode
  // stays where it is.
  Spectator().ApplyModes(5, -1);
  EXPECT_EQ(g_ObserverMode, 1);
  Spectator().ApplyModes(1, 3);  // the current mode: only the inset changes
  EXPECT_EQ(Cvar("spec_pip_internal"), 3.0f);
  // The reverse flag becomes the argument of follownext: true sends 1 and false sends 0.
  Spectator().CycleTarget(true);
  Spectator().CycleTarget(false);
  EXPECT_EQ(Texts("ServerCommand"),
            (std::vector<std::string>{"specmode 5", "follownext 1", "follownext 0"}));
}

TEST_F(ObserverTest, SpecModeCommand) {
  struct Case {
    const char* line;
    int mode;
    float inset;
    std::string console;
  };
  // Each row starts with mode 1 and inset 1, so a rejected line must leave both at 1. The number
  // 99999999999 does not fit in an int and must still be refused as invalid, not wrapped into some
  // valid mode. A third argument makes the whole line do nothing, without a message.
  const Case kCases[] = {
      {"spec_mode", 1, 1, "usage:  spec_mode <Main Mode> [<Inset Mode>]\n"},
      {"spec_mode 7", 1, 1, "Invalid spectator mode.\n"},
      {"spec_mode 0", 1, 1, "Invalid spectator mode.\n"},
      {"spec_mode 99999999999", 1, 1, "Invalid spectator mode.\n"},
      {"spec_mode 4 3 1", 1, 1, ""},
      {"spec_mode 4", 4, 1, ""},
      {"spec_mode 6 2", 6, 2, ""},
  };
  WatchOnly(false);
  Watchable(2, "Ann");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    g_ObserverMode = 1;
    host.SetCvar("spec_pip_internal", "1");
    host.ClearConsole();
    EXPECT_TRUE(host.RunCommand(c.line));
    EXPECT_EQ(g_ObserverMode, c.mode);
    EXPECT_EQ(Cvar("spec_pip_internal"), c.inset);
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console);
  }
}

TEST_F(ObserverTest, AWatchOnlyModeTakesATargetAndShowsItsName) {
  WatchOnly(false);
  Localize_AddString("Spec_Mode4", "First Person");
  Watchable(3, "Ann");
  Watchable(5, "Bob");
  g_ObserverMode = 1;

  // No target: a watchable director target is taken, with the second one.
  Spectator().m_DirectorTarget1 = 5;
  Spectator().m_DirectorTarget2 = 3;
  Spectator().ApplyModes(4, -1);
  EXPECT_EQ(g_ObserverMode, 4);
  EXPECT_EQ(g_ObserverTarget, 5);
  EXPECT_EQ(g_ObserverTarget2, 3);
  EXPECT_EQ(host.Console(HostChannel::kCenter), "First Person");

  // A director target that cannot be watched: the next player is looked for.
  g_ObserverTarget = 0;
  // Entity 9 was never made watchable, so the director's choice is passed over and the search from
  // no target takes the first watchable index, 3, not 5.
  Spectator().m_DirectorTarget1 = 9;
  Spectator().ApplyModes(2, -1);
  EXPECT_EQ(g_ObserverTarget, 3);

  // Free roaming from a target jumps the camera and turns the view there.
  host.ClearCalls();
  // Finding a target also requests a jump, so the flag may already be 1 from the step above.
  // Clearing it makes the check below prove that the switch to mode 3 asked for one.
  g_SpectatorJumpPending = 0;
  Spectator().ApplyModes(3, -1);
  EXPECT_EQ(g_SpectatorJumpPending, 1);
  EXPECT_EQ(host.Calls("SetViewAngles").size(), 1u);
  Localize_Shutdown();
}

TEST_F(ObserverTest, ModeTextsAreCutToTheirBuffer) {
  WatchOnly(false);
  Localize_AddString("Spec_Mode2", std::string(3000, 'w').c_str());
  g_ObserverMode = 1;
  Spectator().ApplyModes(2, -1);
  EXPECT_EQ(g_ObserverMode, 2);
  const std::string shown = host.Console(HostChannel::kCenter);
  // The checks ask only for a non-empty text, shorter than the 3000 characters given and made up
  // of nothing but the original letter. They catch stray bytes after the cut without fixing the
  // buffer's size.
  EXPECT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), 3000u);
  EXPECT_EQ(shown.find_first_not_of('w'), std::string::npos);
  Localize_Shutdown();
}

TEST_F(ObserverTest, MapModesTakeTheOverviewZoomAndOrigin) {
  WatchOnly(false);
  g_ObserverMode = 1;
  Spectator().m_Overview.zoom = 2.5f;
  Spectator().m_Overview.origin[0] = 100.0f;
  Spectator().ApplyModes(5, -1);
  EXPECT_EQ(Spectator().m_Zoom, 2.5f);
  EXPECT_EQ(Spectator().m_MapOrigin[0], 100.0f);
  // An overview without a zoom keeps 1: the map cameras divide by it.
  Spectator().m_Overview.zoom = 0.0f;
  Spectator().ApplyModes(6, -1);
  EXPECT_EQ(Spectator().m_Zoom, 1.0f);
}

TEST_F(ObserverTest, NextInsetModeCyclesByMainMode) {
  struct Case {
    int mode, inset;
    bool allowOff;
    int next;
  };
  // In modes 1 to 4 the inset steps through 0, 1, 4 and 5 and then off; in modes 5 and 6 it steps
  // through 0, 1, 2 and 3 and then off. When off is not allowed, the wrap lands on 4 or 2 instead:
  // mode 2 with inset 5 gives 4, mode 6 with inset 3 gives 2. The INT_MAX rows matter because
  // adding one to such a setting would overflow a signed int.
  const Case kCases[] = {
      {1, 0, true, 1},  {1, 1, true, 4},  {4, 4, true, 5},  {2, 5, true, 0},
      {2, 5, false, 4}, {3, 2, true, 3},  {5, 0, true, 1},  {5, 1, true, 2},
      {6, 2, true, 3},  {6, 3, true, 0},  {6, 3, false, 2}, {5, 5, true, 0},
      // A typed setting at the top of the int range wraps like any other too high.
      {1, INT_MAX, true, 0}, {2, INT_MAX, false, 4}, {6, INT_MAX, false, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.inset << " " << c.allowOff);
    g_ObserverMode = c.mode;
    host.SetCvar("spec_pip_internal", std::to_string(c.inset));
    EXPECT_EQ(Spectator().NextInsetMode(c.allowOff), c.next);
  }
}

TEST_F(ObserverTest, CycleTargetWalksTheWatchablePlayers) {
  struct Case {
    const char* name;
    int start;
    bool reverse;
    int target;
  };
  // Only 3, 9 and 64 qualify, so the expected targets are their neighbours with wrap-around:
  // forward from 3 passes over 5, 6 and 7 to reach 9, and forward from 64 returns to 3. A start
  // outside the player range is no error: 200 going forward begins again at 3, and -7 going back
  // begins at 64.
  const Case kCases[] = {
      {"forward", 3, false, 9},       {"reverse", 3, true, 64},     {"wraps forward", 64, false, 3},
      {"wraps back", 9, true, 3},     {"from none", 0, false, 3},   {"from none back", 0, true, 64},
      {"start above 64", 200, false, 3}, {"start below 1", -7, true, 64},
  };
  WatchOnly(false);
  Watchable(3, "Ann");
  Watchable(9, "Bob");
  Watchable(64, "Cid");
  Watchable(1, "Me");  // the local player
  Watchable(5, "Dead");
  // A player with a name but solid at 0 must be passed over.
  host.Entity(5).curState.solid = 0;
  Watchable(6, "Nameless");
  host.RemovePlayer(6);
  ClientEntity& item = host.Entity(7);  // not a player
  // Being solid is not enough to be watched; the player field is left unset here.
  item.curState.solid = 3;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    g_ObserverTarget = c.start;
    // Cleared on each pass, so that a jump left over from the previous row cannot satisfy the
    // check.
    g_SpectatorJumpPending = 0;
    Spectator().CycleTarget(c.reverse);
    EXPECT_EQ(g_ObserverTarget, c.target);
    // Watchable places y at twice the index and yaw at ten times it. For target 9 the jump must
    // therefore carry 18 and 90, and values copied from another entity would show up.
    EXPECT_EQ(g_SpectatorJumpOrigin[1], 2.0f * static_cast<float>(c.target));
    EXPECT_EQ(g_SpectatorJumpAngles[1], 10.0f * static_cast<float>(c.target));
    EXPECT_EQ(g_SpectatorJumpPending, 1);
  }
  // Somebody was found from each start, so the message about having no targets must not have been
  // printed.
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "");
}

TEST_F(ObserverTest, CycleTargetKeepsTheOnlyTargetAndJumpsToTheStartWithoutOne) {
  WatchOnly(false);
  Watchable(4, "Ann");
  g_ObserverTarget = 4;
  // The search goes all the way round and accepts the player it started from, instead of giving up
  // the only target.
  Spectator().CycleTarget(false);
  EXPECT_EQ(g_ObserverTarget, 4);

  // With the only player no longer solid there is no candidate left. The target is cleared to 0
  // and the camera is sent to its starting place, where the separate values 11 and 22 tell origin
  // and angles apart.
  host.Entity(4).curState.solid = 0;
  Spectator().m_CameraStartOrigin[0] = 11.0f;
  Spectator().m_CameraStartAngles[1] = 22.0f;
  g_SpectatorJumpPending = 0;
  Spectator().CycleTarget(true);
  EXPECT_EQ(g_ObserverTarget, 0);
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "No observer targets.\n");
  EXPECT_EQ(g_SpectatorJumpOrigin[0], 11.0f);
  EXPECT_EQ(g_SpectatorJumpAngles[1], 22.0f);
  EXPECT_EQ(g_SpectatorJumpPending, 1);
}

TEST_F(ObserverTest, JumpCyclesTheWatchOnlyModes) {
  // Mode 1 leads into the cycle but is not part of it: 2, 4, 3, 5, 6 and then 2 again.
  const std::pair<int, int> kCases[] = {{1, 2}, {2, 4}, {4, 3}, {3, 5}, {5, 6}, {6, 2}};
  WatchOnly(false);
  Watchable(2, "Ann");
  for (const auto& [from, to] : kCases) {
    SCOPED_TRACE(from);
    g_ObserverMode = from;
    g_ObserverTarget = 2;
    // A full second passes the 0.2 second wait that follows each accepted key. Bit 2, pressed
    // below, is jump.
    host.clientTime += 1.0f;
    Spectator().ButtonsPressed(2);
    EXPECT_EQ(g_ObserverMode, to);
  }
  // A playing connection only asks the server.
  host.spectateOnly = 0;
  host.ClearCalls();
  host.clientTime += 1.0f;
  Spectator().ButtonsPressed(2);
  // The loop ended with 6 going to 2, so 2 is the value to keep. On this connection the press
  // neither changes the mode nor sends a server command.
  EXPECT_EQ(g_ObserverMode, 2);
  EXPECT_TRUE(host.Calls("ServerCommand").empty());
}

TEST_F(ObserverTest, DuckOpensAndClosesTheBarMenu) {
  BindMobile();
  g_Hud.m_SpectatorGui.m_MenuFlags = 0;
  g_ObserverMode = 2;
  // The first press sets the lowest menu bit and the second clears it, so the expected value is
  // also the state after that press.
  for (int open : {1, 0}) {
    SCOPED_TRACE(open);
    host.clientTime += 1.0f;
    Spectator().ButtonsPressed(0x4);
    EXPECT_EQ(g_Hud.m_SpectatorGui.m_MenuFlags & 1, open);
  }
  // Each press makes one call, and the closing one passes 0.
  ASSERT_EQ(host.Calls("TouchSetClientOnly").size(), 2u);
  EXPECT_EQ(host.Calls("TouchSetClientOnly")[1].args[0], HostInt(0));
}

TEST_F(ObserverTest, KeysAreIgnoredWhenTheyCannotApply) {
  struct Case {
    const char* name;
    int mode, intermission, playingBack, spectateOnly;
    float time;  // the last key was at 10
    bool taken;
  };
  // The next key is accepted from 10.2 on, so 10.25 passes and 10.1 does not. The rows at 11 are
  // well past that limit, which leaves only the named condition to block the key. Demo playback
  // blocks a playing connection but not a watch-only one.
  const Case kCases[] = {
      {"taken", 2, 0, 0, 1, 10.25f, true},
      {"within 0.2 seconds", 2, 0, 0, 1, 10.1f, false},
      {"not observing", 0, 0, 0, 1, 11.0f, false},
      {"intermission", 2, 1, 0, 1, 11.0f, false},
      {"demo on a playing connection", 2, 0, 1, 0, 11.0f, false},
      {"demo of a watch-only one", 2, 0, 1, 1, 11.0f, true},
  };
  Watchable(2, "Ann");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // This sets spectateOnly to 1, so the row's own value has to be written after it.
    WatchOnly(false);
    host.spectateOnly = c.spectateOnly;
    host.playingBack = c.playingBack;
    g_Hud.m_Intermission = c.intermission;
    g_ObserverMode = c.mode;
    host.SetCvar("spec_pip_internal", "0");
    Spectator().m_NextButtonTime = 10.2f;
    host.clientTime = c.time;
    Spectator().ButtonsPressed(0x20);  // use: the next inset
    // The next inset after 0 is 1 in this mode, so the setting shows whether the key was acted on.
    EXPECT_EQ(Cvar("spec_pip_internal"), c.taken ? 1.0f : 0.0f);
    // An accepted key moves the limit to its own time plus 0.2, for example 10.45 in the first
    // row. An ignored key leaves it at 10.2, so repeated early presses cannot prolong the wait.
    EXPECT_FLOAT_EQ(Spectator().m_NextButtonTime, c.taken ? c.time + 0.2f : 10.2f);
  }
}

TEST_F(ObserverTest, AttackFindsTheNextTargetAndStopsTheAutoDirector) {
  WatchOnly(true);
  Watchable(3, "Ann");
  Watchable(8, "Bob");
  g_ObserverMode = 3;
  g_ObserverTarget = 3;
  host.clientTime = 5.0f;
  // Bit 1 is attack. From 3 the next watchable player is 8, and finding it also updates the status
  // bar player, turns the view once and switches off the auto-director that was on at the start.
  Spectator().ButtonsPressed(1);
  EXPECT_EQ(g_ObserverTarget, 8);
  EXPECT_EQ(g_Hud.m_Health.m_StatusBarPlayer, 8);
  EXPECT_EQ(host.Calls("SetViewAngles").size(), 1u);
  EXPECT_EQ(Cvar("spec_autodirector_internal"), 0.0f);

  host.clientTime = 6.0f;
  Spectator().ButtonsPressed(0x800);  // attack2: backwards
  // With two watchable players either direction leads from 8 to 3; the three-player walk in the
  // key command test tells the directions apart.
  EXPECT_EQ(g_ObserverTarget, 3);
}

TEST_F(ObserverTest, MapKeysMoveTheOverviewWhileHeld) {
  WatchOnly(false);
  g_ObserverMode = 5;
  Spectator().m_Zoom = 1.0f;
  struct Case {
    int key;
    float zoomSpeed, moveSpeed;
  };
  // The first two keys change only the zoom speed and the last two only the sideways speed, with
  // opposite signs within each pair. The +forward, +back, +moveleft and +moveright commands yield
  // the same speeds in the next test.
  const Case kCases[] = {{8, 0.01f, 0}, {0x10, -0.01f, 0}, {0x200, 0, -12}, {0x400, 0, 12}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    host.clientTime += 1.0f;
    Spectator().ButtonsPressed(c.key);
    EXPECT_EQ(Spectator().m_ZoomSpeed, c.zoomSpeed);
    EXPECT_EQ(Spectator().m_MoveSpeed, c.moveSpeed);
    Spectator().ButtonsReleased(c.key);
    EXPECT_EQ(Spectator().m_ZoomSpeed, 0.0f);
    EXPECT_EQ(Spectator().m_MoveSpeed, 0.0f);
  }

  // Drawn frames zoom within 0.5 .. 3 and move along the view's right axis.
  Spectator().m_ZoomSpeed = 0.01f;
  Spectator().m_Zoom = 2.995f;
  // The speed is added once per drawn frame: 2.995 plus 0.01 would be 3.005, which is held at 3.
  // The second frame checks that the zoom stays at the limit.
  Spectator().Draw(1.0f);
  Spectator().Draw(1.0f);
  EXPECT_EQ(Spectator().m_Zoom, 3.0f);
  // The zoom is stopped first, so that the next frame tests movement alone.
  Spectator().m_ZoomSpeed = 0.0f;
  Spectator().m_MoveSpeed = 12.0f;
  g_ViewAngles[1] = 90.0f;  // right is -x
  Spectator().m_MapOrigin[0] = 0.0f;
  Spectator().Draw(1.0f);
  // At yaw 90 the view faces +y and its right axis is +x, so one frame at speed 12 takes the
  // origin from 0 to 12 in x and leaves y alone.
  EXPECT_NEAR(Spectator().m_MapOrigin[0], 12.0f, 1e-4f);
  EXPECT_NEAR(Spectator().m_MapOrigin[1], 0.0f, 1e-4f);
}

TEST_F(ObserverTest, KeyCommandsHandTheirBitsToTheSpectator) {
  IN_RegisterInput();
  WatchOnly(false);
  Watchable(3, "Ann");
  Watchable(5, "Bob");
  Watchable(8, "Cid");
  g_ObserverMode = 5;
  struct Case {
    const char* down;
    const char* up;
    float zoomSpeed, moveSpeed;  // while held; the "-" command stops both
  };
  const Case kCases[] = {{"+forward", "-forward", 0.01f, 0},
                         {"+back", "-back", -0.01f, 0},
                         {"+moveleft", "-moveleft", 0, -12},
                         {"+moveright", "-moveright", 0, 12}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.down);
    host.clientTime += 1.0f;
    EXPECT_TRUE(host.RunCommand(c.down));
    EXPECT_EQ(Spectator().m_ZoomSpeed, c.zoomSpeed);
    EXPECT_EQ(Spectator().m_MoveSpeed, c.moveSpeed);
    EXPECT_TRUE(host.RunCommand(c.up));
    EXPECT_EQ(Spectator().m_ZoomSpeed, 0.0f);
    EXPECT_EQ(Spectator().m_MoveSpeed, 0.0f);
  }
  // The other buttons' "-" commands only release the button.
  Spectator().m_ZoomSpeed = 0.01f;
  Spectator().m_MoveSpeed = 12.0f;
  for (const char* up : {"-use", "-jump", "-duck", "-attack", "-attack2"}) {
    EXPECT_TRUE(host.RunCommand(up)) << up;
    EXPECT_EQ(Spectator().m_ZoomSpeed, 0.01f) << up;
    EXPECT_EQ(Spectator().m_MoveSpeed, 12.0f) << up;
  }
  // attack looks for the next player, attack2 for the one before.
  const std::pair<const char*, int> kTargets[] = {{"+attack", 8}, {"+attack2", 5}, {"+attack2", 3}};
  // Starting in the middle of 3, 5 and 8 makes the direction visible: attack goes on to 8, then
  // attack2 goes back to 5 and then to 3.
  g_ObserverTarget = 5;
  for (const auto& [command, target] : kTargets) {
    SCOPED_TRACE(command);
    host.clientTime += 1.0f;
    EXPECT_TRUE(host.RunCommand(command));
    EXPECT_EQ(g_ObserverTarget, target);
  }
  IN_ReleaseInput();
}

TEST_F(ObserverTest, TheAutoDirectorSwitchTellsTheServerAndLocksTheChase) {
  WatchOnly(false);
  Watchable(2, "Ann");
  g_ObserverMode = 2;
  g_ObserverTarget = 2;
  // Only the setting changes here; Draw has to notice it. On a change it sends spec_set_ad, and it
  // turns mode 2 into 1 when the director comes on and 1 back into 2 when it goes off.
  host.SetCvar("spec_autodirector_internal", "1");
  Spectator().Draw(1.0f);
  EXPECT_EQ(g_ObserverMode, 1);
  Spectator().Draw(1.0f);  // unchanged: nothing sent again
  host.SetCvar("spec_autodirector_internal", "0");
  Spectator().Draw(1.0f);
  EXPECT_EQ(g_ObserverMode, 2);
  // Three draws give only two commands, one per change. The value is written as a float with six
  // decimals, so a setting of "1" is sent as 1.000000.
  EXPECT_EQ(Texts("ClientCommand"),
            (std::vector<std::string>{"spec_set_ad 1.000000", "spec_set_ad 0.000000"}));
}

TEST_F(ObserverTest, NamesAreDrawnOverTheMapOutsideTheInset) {
  Watchable(2, "Ann");
  Watchable(3, "Bobby");
  Watchable(4, "Cid");
  CHudSpectator& s = Spectator();
  // The inset covers x from 4 to 244 and y from 4 to 184, so a name at 300, 300 is clear of it and
  // one at 100, 100 falls under it.
  s.m_Overview.insetX = 4;
  s.m_Overview.insetY = 4;
  s.m_Overview.insetWidth = 240;
  s.m_Overview.insetHeight = 180;
  s.m_NamePositions[2] = {300.0f, 300.0f, 1.0f};  // outside the inset
  s.m_NamePositions[3] = {100.0f, 100.0f, 1.0f};  // inside it
  s.m_NamePositions[4] = {50.0f, 50.0f, -1.0f};   // off screen
  s.m_NamePositions[5] = {60.0f, 300.0f, 0.0f};   // nobody there
  g_ObserverMode = 5;

  host.SetCvar("spec_pip_internal", "1");
  s.Draw(1.0f);
  std::vector<std::vector<HostArg>> drawn;
  for (const HostCall& c : host.Calls("DrawConsoleString")) drawn.push_back(c.args);
  // Only Ann remains: Bobby lies under the inset, Cid has a negative z and slot 5 has no player.
  // The text starts left of its point, at 291 for an x of 300, while y is used unchanged.
  EXPECT_EQ(drawn, (std::vector<std::vector<HostArg>>{
                       {HostInt(291), HostInt(300), HostText("Ann")}}));

  host.ClearCalls();
  host.SetCvar("spec_pip_internal", "0");
  s.Draw(1.0f);
  EXPECT_EQ(host.Calls("DrawConsoleString").size(), 2u);  // the inset is off: Bobby too

  // An overview file's inset at the end of the int range lies off the screen.
  host.ClearCalls();
  host.SetCvar("spec_pip_internal", "1");
  // Adding a width or height of INT_MAX to a corner at INT_MAX overflows an int, so the far edge
  // must not be worked out by plain int addition. An inset that begins there hides nothing, and
  // both names are drawn.
  s.m_Overview.insetX = INT_MAX;
  s.m_Overview.insetWidth = INT_MAX;
  s.m_Overview.insetY = INT_MAX;
  s.m_Overview.insetHeight = INT_MAX;
  s.Draw(1.0f);
  EXPECT_EQ(host.Calls("DrawConsoleString").size(), 2u);

  host.ClearCalls();
  host.SetCvar("spec_drawnames_internal", "0");
  s.Draw(1.0f);
  EXPECT_TRUE(host.Calls("DrawConsoleString").empty());
}

TEST_F(ObserverTest, SwitchCommandsToggleAndStoreTheirSettings) {
  const std::pair<const char*, const char*> kSwitches[] = {
      {"spec_menu", "spec_menu_internal"},
      {"spec_drawnames", "spec_drawnames_internal"},
      {"spec_drawcone", "spec_drawcone_internal"},
      {"spec_drawstatus", "spec_drawstatus_internal"},
      {"hud_saytext", "hud_saytext_internal"},
      {"spec_autodirector", "spec_autodirector_internal"},
  };
  for (const auto& [command, setting] : kSwitches) {
    SCOPED_TRACE(command);
    host.ClearConsole();
    EXPECT_TRUE(host.RunCommand(command));
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              std::string("usage:  ") + command + " <0|1>\n");
    host.SetCvar(setting, "0");
    // From a known 0, the argument t must flip the setting to 1 and then back to 0.
    host.RunCommand(std::string(command) + " t");
    EXPECT_EQ(Cvar(setting), 1.0f);
    host.RunCommand(std::string(command) + " t");
    EXPECT_EQ(Cvar(setting), 0.0f);
    // An argument other than t is stored as typed; 7 is not reduced to 1, even though the usage
    // line offers only 0 and 1.
    host.RunCommand(std::string(command) + " 7");
    EXPECT_EQ(CvarText(setting), "7");
  }
}

TEST_F(ObserverTest, SpecPipTogglesTheInsetForTheMode) {
  struct Case {
    int mode;
    const char* before;
    const char* argument;
    float after;
  };
  // Toggling from off picks an inset that suits the main mode: 4 in mode 2, but 1 in the map modes
  // 5 and 6. Toggling from a non-zero inset goes to 0, and a number such as 3 is taken as given.
  const Case kCases[] = {
      {2, "0", "t", 4}, {5, "0", "t", 1}, {6, "0", "t", 1}, {2, "4", "t", 0}, {2, "0", "3", 3},
  };
  WatchOnly(false);
  host.RunCommand("spec_pip");
  EXPECT_EQ(host.Console(HostChannel::kConsole), "usage:  spec_pip <0|1>\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.before << " " << c.argument);
    g_ObserverMode = c.mode;
    host.SetCvar("spec_pip_internal", c.before);
    host.RunCommand(std::string("spec_pip ") + c.argument);
    EXPECT_EQ(Cvar("spec_pip_internal"), c.after);
    // Changing the inset must leave the main mode alone.
    EXPECT_EQ(g_ObserverMode, c.mode);
  }
}

TEST_F(ObserverTest, SpecDecalSpraysWhereTheViewHitsOnAWatchOnlyConnection) {
  // Static storage lets the captureless lambda reach both variables and keeps the result it points
  // to alive after the call.
  static TraceResult trace;
  static std::vector<float> traced;
  g_Engine.TraceLine = +[](const float* start, const float* end, int flags, int hull,
                           int ignore) -> TraceResult* {
    // The replacement copies the ray and its options and answers with one prepared result, so the
    // test sees what was asked and decides what was hit.
    traced = {start[0], start[1], start[2], end[0], end[1], end[2],
              static_cast<float>(flags), static_cast<float>(hull), static_cast<float>(ignore)};
    return &trace;
  };
  trace = {};
  trace.fraction = 0.5f;
  trace.endPos[0] = 1.5f;
  trace.endPos[1] = -2.0f;
  trace.endPos[2] = 3.25f;
  trace.entity = 7;
  g_ViewOrigin[2] = 10.0f;
  g_ViewAngles[1] = 90.0f;

  host.RunCommand("spec_decal");  // a playing connection does nothing
  EXPECT_TRUE(traced.empty());
  host.spectateOnly = 1;
  host.RunCommand("spec_decal");
  ASSERT_EQ(traced.size(), 9u);
  // Yaw 90 looks along +y, so the ray ends 128 units away in y with x still near 0. The pitch is
  // 0, which keeps the end at the view height of 10.
  EXPECT_NEAR(traced[3], 0.0f, 1e-4f);
  EXPECT_NEAR(traced[4], 128.0f, 1e-4f);
  EXPECT_EQ(traced[5], 10.0f);
  EXPECT_EQ((std::vector<float>(traced.begin() + 6, traced.end())),
            (std::vector<float>{0.0f, 2.0f, -1.0f}));
  trace.fraction = 1.0f;  // nothing hit
  host.RunCommand("spec_decal");
  // Three commands ran but only one sprays: the first was on a playing connection, and a fraction
  // of 1.0 means the last ray reached its end unobstructed. The hit point is sent with two
  // decimals, followed by the entity, 7.
  EXPECT_EQ(Texts("ServerCommand"), std::vector<std::string>{"drc_spray 1.50 -2.00 3.25 7"});
}

TEST_F(ObserverTest, SpecHelpDrawsTheLocalisedHelpOnce) {
  host.RunCommand("spec_help");
  // Without a localised text nothing is drawn, not even the bare key.
  EXPECT_TRUE(host.Calls("DrawConsoleString").empty());
  Localize_AddString("Spec_Help_Text", "Help me");
  host.RunCommand("spec_help");
  std::vector<std::vector<HostArg>> drawn;
  for (const HostCall& c : host.Calls("DrawConsoleString")) drawn.push_back(c.args);
  // The text is centred on a screen 640 wide: seven characters of 8 make 56, and half of the
  // remaining 584 puts x at 292.
  EXPECT_EQ(drawn, (std::vector<std::vector<HostArg>>{
                       {HostInt((640 - 7 * 8) / 2), HostInt(160), HostText("Help me")}}));
  Localize_Shutdown();
}

TEST_F(ObserverTest, InitHudDataStartsAFreshObserverState) {
  for (int watchOnly : {0, 1}) {
    SCOPED_TRACE(watchOnly);
    host.spectateOnly = watchOnly;
    host.SetCvar("default_fov", "75");
    // These values are deliberately stale, so that a field the reset leaves out stands out against
    // the checks below.
    g_ObserverMode = 4;
    g_ObserverTarget = 6;
    Spectator().m_SpectatorCount = 9;
    Spectator().m_NextDirectorText = 5;
    Spectator().m_DirectorTarget1 = 3;
    host.ClearCalls();
    Spectator().InitHUDData();
    EXPECT_EQ(Cvar("spec_autodirector_internal"), watchOnly ? 1.0f : 0.0f);
    EXPECT_EQ(g_ObserverTarget, 0);
    EXPECT_EQ(Spectator().m_SpectatorCount, 0);
    EXPECT_EQ(Spectator().m_NextDirectorText, 0);
    EXPECT_EQ(Spectator().m_DirectorTarget1, 0);
    // Cleared, then read again for the level by the reset.
    EXPECT_STREQ(Spectator().m_Overview.mapName, "maps/de_test.bsp");
    // A negative z marks a name as off screen, so none is drawn from a stale position after the
    // reset.
    EXPECT_EQ(Spectator().m_NamePositions[1].z, -1.0f);
    EXPECT_EQ(g_Hud.m_Fov, 75);
    // Mode 2: asked of the server, or taken at once on a watch-only connection.
    EXPECT_EQ(g_ObserverMode, watchOnly ? 2 : 0);
    EXPECT_EQ(Texts("ServerCommand"),
              watchOnly ? std::vector<std::string>{} : std::vector<std::string>{"specmode 2"});
  }
}

TEST_F(ObserverTest, TheIntermissionOfAWatchOnlyConnectionLooksFromTheCameraStart) {
  CHudSpectator& s = Spectator();
  s.m_CameraStartOrigin[0] = 5.0f;
  s.m_CameraStartAngles[1] = 45.0f;
  ViewParams params{};
  params.simOrigin[0] = 100.0f;
  params.clientViewAngles[1] = 10.0f;
  params.intermission = 1;
  for (int watchOnly : {0, 1}) {
    SCOPED_TRACE(watchOnly);
    host.spectateOnly = watchOnly;
    V_CalcRefdef(&params);
    // Both passes share the same input. The playing one keeps the player's own origin, 100, while
    // the watch-only one replaces it with the camera start, 5.
    EXPECT_EQ(params.viewOrigin[0], watchOnly ? 5.0f : 100.0f);
    // The global must follow the view just computed, because other spectator code reads it;
    // spec_decal, for one, takes its ray from there.
    EXPECT_EQ(g_ViewOrigin[0], params.viewOrigin[0]);
    if (watchOnly) {
      EXPECT_EQ(params.viewAngles[1], 45.0f);
      EXPECT_EQ(g_ViewAngles[1], 45.0f);
    }
  }
}

}  // namespace
