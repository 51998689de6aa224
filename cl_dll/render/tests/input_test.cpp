// Key buttons, user commands and the input backend of the built module, driven
// through the engine stand-in as the engine drives them: console commands for
// the keys, CL_CreateMove once per frame, look and move events and the mouse
// mask through their exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// std::get throws when the recorded argument holds another type, so an engine call made with the
// wrong kind of argument fails the test instead of being converted quietly.
std::string Str(const HostArg& a) { return std::get<std::string>(a); }
long long Int(const HostArg& a) { return std::get<long long>(a); }

// One expected RegisterVariable call, its fields in the order of the call's arguments 0, 1 and 2.
struct Registration {
  std::string name, value;
  long long flags;
};

// The input's registrations, before the HUD's own.
const std::vector<std::string> kCommands = {
    "+moveup", "-moveup", "+movedown", "-movedown", "+left", "-left", "+right", "-right",
    "+forward", "-forward", "+back", "-back", "+lookup", "-lookup", "+lookdown", "-lookdown",
    "+strafe", "-strafe", "+moveleft", "-moveleft", "+moveright", "-moveright", "+speed", "-speed",
    "+attack", "-attack", "+attack2", "-attack2", "+use", "-use", "+jump", "-jump", "impulse",
    "+klook", "-klook", "+mlook", "-mlook", "+jlook", "-jlook", "+duck", "-duck", "+reload",
    "-reload", "+alt1", "-alt1", "+score", "-score", "+graph", "-graph", "+break", "-break",
    // the camera's
    "+campitchup", "-campitchup", "+campitchdown", "-campitchdown", "+camyawleft", "-camyawleft",
    "+camyawright", "-camyawright", "+camin", "-camin", "+camout", "-camout", "thirdperson",
    "firstperson", "+cammousemove", "-cammousemove", "+camdistance", "-camdistance", "snapto",
    // the HUD's
    "special", "gunsmoke"};

// Compared index by index with the recorded calls, so the order of the rows matters. Values are
// compared as text: "90.0" and "90" would not match.
const std::vector<Registration> kSettings = {{"lookstrafe", "0", 1},
                                             {"lookspring", "0", 1},
                                             {"cl_anglespeedkey", "0.67", 0},
                                             {"cl_yawspeed", "210", 0},
                                             {"cl_pitchspeed", "225", 0},
                                             {"cl_upspeed", "320", 0},
                                             {"cl_forwardspeed", "400", 1},
                                             {"cl_backspeed", "400", 1},
                                             {"cl_sidespeed", "400", 0},
                                             {"cl_movespeedkey", "0.52", 0},
                                             {"cl_pitchup", "89", 0},
                                             {"cl_pitchdown", "89", 0},
                                             {"cl_vsmoothing", "0.05", 1},
                                             {"m_pitch", "0.022", 1},
                                             {"m_yaw", "0.022", 1},
                                             {"m_forward", "1", 1},
                                             {"m_side", "0.8", 1},
                                             // the camera's
                                             {"cam_command", "0", 0},
                                             {"cam_snapto", "0", 0},
                                             {"cam_idealyaw", "90", 0},
                                             {"cam_idealpitch", "0", 0},
                                             {"cam_idealdist", "64", 0},
                                             {"cam_contain", "0", 0},
                                             {"c_maxpitch", "90.0", 0},
                                             {"c_minpitch", "0.0", 0},
                                             {"c_maxyaw", "135.0", 0},
                                             {"c_minyaw", "-135.0", 0},
                                             {"c_maxdistance", "200.0", 0},
                                             {"c_mindistance", "30.0", 0},
                                             // the backend's
                                             {"sensitivity", "3", 1},
                                             {"joystick", "0", 1},
                                             {"cl_laddermode", "2", 1},
                                             // the view's
                                             {"scr_ofsx", "0", 0},
                                             {"scr_ofsy", "0", 0},
                                             {"scr_ofsz", "0", 0},
                                             {"v_centermove", "0.15", 0},
                                             {"v_centerspeed", "500", 0},
                                             {"cl_bobcycle", "0.8", 0},
                                             {"cl_bob", "0.01", 1},
                                             {"cl_bobup", "0.5", 0},
                                             {"cl_waterdist", "4", 0},
                                             {"cl_chasedist", "112", 0},
                                             {"cl_vaskaguns", "0", 1},
                                             {"cl_weaponlag", "0", 1},
                                             // the HUD's first
                                             {"_form_menus", "1", 3}};

// Tests the loaded module through its function table and named exports. gtest builds a new fixture
// for each test, so cvars, view angles and recorded calls belong to one test, and SetUp loads the
// module, binds it and runs HUD_Init before the body starts.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    // Player queries are answered with 32 zeroed bytes, so code that reads the record after the
    // call finds empty data instead of whatever the buffer held.
    host.Engine().Set(
        hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    // HUD_Init has just recorded its registrations. Clearing them lets a test read the call list
    // and console as its own results, and it is why the registration test runs HUD_Init a second
    // time.
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // One frame's command; inactive commands start from a filled record.
  UserCommand Move(float frameTime = 0.1f, int active = 1) {
    UserCommand cmd;
    // The 0x11 pattern marks fields the module leaves alone. An active command comes back zeroed
    // before it is filled in, while an inactive one still shows the pattern in its three moves.
    std::memset(&cmd, 0x11, sizeof(cmd));
    host.Client<void (*)(float, UserCommand*, int)>(hs::CL_CreateMove)(frameTime, &cmd, active);
    return cmd;
  }
  void Run(const std::string& line) { ASSERT_TRUE(host.RunCommand(line)) << line; }
  // Adds to the pending look sums and nothing more; the view turns when the next Move builds a
  // command. Calls before that command add up.
  void Look(float yaw, float pitch) {
    host.ExportAs<void (*)(float, float)>("IN_ClientLookEvent")(yaw, pitch);
  }
  // Pending like a look event, but several of these before one command are averaged rather than
  // added.
  void MoveEvent(float forward, float side) {
    host.ExportAs<void (*)(float, float)>("IN_ClientMoveEvent")(forward, side);
  }
  KeyButton* Find(const char* name) {
    return host.Client<KeyButton* (*)(const char*)>(hs::KB_Find)(name);
  }
  // The three angles last handed back to the engine. With no such call it returns an empty list,
  // which fails a comparison with three angles instead of reading the back of an empty vector.
  std::vector<HostArg> LastSetViewAngles() {
    const std::vector<HostCall> calls = host.Calls("SetViewAngles");
    return calls.empty() ? std::vector<HostArg>{} : calls.back().args;
  }

  EngineHost host;
};

// Registration order is part of the contract here. Both lists are compared as prefixes:
// registrations after the listed ones are allowed, but one inserted, missing or moved within them
// fails.
TEST_F(InputTest, InitRegistersTheInputBeforeTheHud) {
  host.Client<void (*)()>(hs::HUD_Init)();
  std::vector<std::string> commands;
  for (const HostCall& c : host.Calls("AddCommand")) commands.push_back(Str(c.args[0]));
  ASSERT_GE(commands.size(), kCommands.size());
  // Cuts off commands registered after the listed ones. The size check above must come first,
  // since resize would otherwise pad a short list with empty names.
  commands.resize(kCommands.size());
  EXPECT_EQ(commands, kCommands);

  const std::vector<HostCall> registered = host.Calls("RegisterVariable");
  ASSERT_GE(registered.size(), kSettings.size());
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    SCOPED_TRACE(kSettings[i].name);
    EXPECT_EQ(Str(registered[i].args[0]), kSettings[i].name);
    EXPECT_EQ(Str(registered[i].args[1]), kSettings[i].value);
    EXPECT_EQ(Int(registered[i].args[2]), kSettings[i].flags);
  }
}

// Commands run before each frame, and the forward move of that frame's command.
TEST_F(InputTest, KeyStateOfEachFrameScalesTheMove) {
  // Each entry of frames holds the console commands run before one Move, and forward holds the
  // move expected from that same frame, so the two lists need equal lengths. The diagnostic is the
  // whole console text of the case.
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> frames;
    std::vector<float> forward;
    std::string diagnostic;
  };
  // With a speed of 400, a key pressed in this frame and still down counts half (200), one held
  // from before counts fully (400), a press and release within the frame a quarter (100), and a
  // release followed by a new press three quarters (300). A button remembers two keys: the third
  // is reported and ignored, so letting go of 99 changes nothing, and 97 and 98 must both be
  // released. A repeated key takes no second slot, and a release without a key number frees both.
  const Case kCases[] = {
      {"tap within one frame", {{"+forward 87", "-forward 87"}, {}}, {100.0f, 0.0f}, ""},
      {"hold", {{"+forward 87"}, {}, {"-forward 87"}, {}}, {200.0f, 400.0f, 0.0f, 0.0f}, ""},
      {"tapped twice", {{"+forward 87", "-forward 87", "+forward 87"}, {}}, {300.0f, 400.0f}, ""},
      {"key repeat", {{"+forward 87", "+forward 87"}, {"-forward 87"}}, {200.0f, 0.0f}, ""},
      {"two keys, one let go",
       {{"+forward 87", "+forward 38"}, {"-forward 87"}, {"-forward 38"}, {}},
       {200.0f, 400.0f, 0.0f, 0.0f},
       ""},
      {"three keys",
       {{"+forward 97", "+forward 98", "+forward 99"},
        {"-forward 99"},
        {"-forward 97"},
        {"-forward 98"}},
       {200.0f, 400.0f, 400.0f, 0.0f},
       "Three keys down for a button 'a' 'b' 'c'!\n"},
      {"typed", {{"+forward"}, {}, {"-forward"}}, {200.0f, 400.0f, 0.0f}, ""},
      {"typed release frees every key",
       {{"+forward 87", "+forward 38"}, {"-forward"}, {}},
       {200.0f, 0.0f, 0.0f},
       ""},
      {"a key that never pressed it",
       {{"-forward 55"}, {"+forward 87", "-forward 55"}},
       {0.0f, 200.0f},
       ""},
      {"back", {{"+back 40"}, {}}, {-200.0f, -400.0f}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A case may end with a key down, as the one with key 55 does. The release without a number
    // frees whatever is held, and the Move after it uses up the edges, so the next case starts
    // from a resting button.
    Run("-forward");
    Run("-back");
    Move();
    host.ClearConsole();
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      for (const std::string& line : c.frames[i]) Run(line);
      EXPECT_EQ(Move().forwardMove, c.forward[i]);
    }
    // Checked once after all frames, so the three-key message has to appear exactly once and the
    // other cases must print nothing.
    EXPECT_EQ(host.Console(HostChannel::kDiagnostic), c.diagnostic);
  }
}

// Opposite keys cancel out, and a held strafe key makes the turn keys move sideways and leave the
// yaw alone.
TEST_F(InputTest, SideAndUpMovesAndStrafe) {
  struct Case {
    std::vector<std::string> commands;
    float side, up, yaw;
  };
  // Held from the frame before: each key counts fully.
  const Case kCases[] = {
      {{"+moveright 1"}, 400.0f, 0.0f, 0.0f},
      {{"+moveleft 1"}, -400.0f, 0.0f, 0.0f},
      {{"+moveright 1", "+moveleft 2"}, 0.0f, 0.0f, 0.0f},
      {{"+moveup 1"}, 0.0f, 320.0f, 0.0f},
      {{"+movedown 1"}, 0.0f, -320.0f, 0.0f},
      {{"+strafe 1", "+right 2"}, 400.0f, 0.0f, 0.0f},
      {{"+strafe 1", "+left 2"}, -400.0f, 0.0f, 0.0f},
      {{"+right 2"}, 0.0f, 0.0f, 339.005126953125f},  // 0.1 s x 210 degrees per second, quantised
      {{"+left 2"}, 0.0f, 0.0f, 20.994873046875f},
  };
  // The first Move spends the press edges, which would count as half. It may also turn the view
  // and hand the angle back to the engine, so the yaw is set to zero again before the Move that is
  // checked.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.commands.back());
    host.viewAngles[1] = 0.0f;
    for (const std::string& line : c.commands) Run(line);
    Move();
    host.viewAngles[1] = 0.0f;
    const UserCommand cmd = Move();
    EXPECT_EQ(cmd.sideMove, c.side);
    EXPECT_EQ(cmd.upMove, c.up);
    // Yaw is cut to steps of 360/65536 degrees. Turning left by 21 degrees is 3822.9 steps, cut to
    // 3822, or 20.99487; turning right is -3822 steps, which wraps to 61714, or 339.00513.
    EXPECT_EQ(cmd.viewAngles[1], c.yaw);
    for (const char* b : {"moveright", "moveleft", "moveup", "movedown", "strafe", "right", "left"})
      Run(std::string("-") + b);
    Move();
  }
}

// The server limit shortens the whole move vector and so keeps its direction; the speed key then
// scales the result. A limit of zero or below means no limit, and one above the current speed does
// not raise it.
TEST_F(InputTest, SpeedKeyAndServerLimitScaleTheMoves) {
  struct Case {
    const char* name;
    const char* moveSpeedKey;
    bool speed;
    float limit;
    float forward, side;
  };
  // Forward and side at 400 each give a length of about 565.7. Shrinking that to 250 leaves about
  // 176.8 on each axis, and the speed key's 0.52 brings it to about 91.9.
  const float limited = 250.0f / std::sqrt(400.0f * 400.0f * 2.0f) * 400.0f;
  const Case kCases[] = {
      {"no scaling", "0.52", false, 0.0f, 400.0f, 400.0f},
      {"speed key at most 0.52", "0.9", true, 0.0f, 400.0f * 0.52f, 400.0f * 0.52f},
      {"slower speed key", "0.3", true, 0.0f, 400.0f * 0.3f, 400.0f * 0.3f},
      {"limit", "0.52", false, 250.0f, limited, limited},
      {"limit, then the speed key", "0.52", true, 250.0f, limited * 0.52f, limited * 0.52f},
      {"limit above the speed", "0.52", false, 1000.0f, 400.0f, 400.0f},
      {"negative limit", "0.52", false, -100.0f, 400.0f, 400.0f},
  };
  // Both keys stay down through all the cases. The Move after them uses up the press edges, so
  // each case starts from the full 400 on both axes.
  Run("+forward 1");
  Run("+moveright 2");
  Move();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.SetCvar("cl_movespeedkey", c.moveSpeedKey);
    host.clientMaxSpeed = c.limit;
    // Pressing speed again in the next case is a key repeat and changes nothing. The key scales
    // fully in the frame it goes down; it has no half step like the movement keys.
    Run(c.speed ? "+speed 3" : "-speed 3");
    const UserCommand cmd = Move();
    EXPECT_FLOAT_EQ(cmd.forwardMove, c.forward);
    EXPECT_FLOAT_EQ(cmd.sideMove, c.side);
    // The factor of 1.0001 leaves room for float rounding in the scaled vector. Without a positive
    // limit the bound is merely out of reach.
    EXPECT_LE(std::sqrt(cmd.forwardMove * cmd.forwardMove + cmd.sideMove * cmd.sideMove),
              c.limit > 0.0f ? c.limit * 1.0001f : 1e9f);
  }
}

// Positive pitch looks down. cl_pitchup is given as a positive number but bounds the negative
// side, so a value of 10 stops the view at -10.
TEST_F(InputTest, KeyTurningPitchesWithinTheLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    float frameTime;
    float startPitch, startRoll;
    float pitch, roll, forward;
    const char* pitchUp;
  };
  // The look key goes down in the measured frame and counts half: 0.1 s x 225 x 0.5 = 11.25
  // degrees. In the one-second cases that is 112.5 degrees, enough to run from 88 into the limit
  // of 89. With speed held the turn is also scaled by 0.67, giving about 7.54. Under klook the
  // forward key pitches the view up and adds no forward move.
  const Case kCases[] = {
      {"look down, pressed this frame",
       {"+lookdown 1"},
       0.1f,
       0.0f,
       0.0f,
       11.25f,
       0.0f,
       0.0f,
       "89"},
      {"look up", {"+lookup 1"}, 0.1f, 0.0f, 0.0f, -11.25f, 0.0f, 0.0f, "89"},
      {"held down to the limit", {"+lookdown 1"}, 1.0f, 88.0f, 0.0f, 89.0f, 0.0f, 0.0f, "89"},
      {"held up to the limit", {"+lookup 1"}, 1.0f, -88.0f, 0.0f, -89.0f, 0.0f, 0.0f, "89"},
      {"a lower upward limit", {"+lookup 1"}, 1.0f, 0.0f, 0.0f, -10.0f, 0.0f, 0.0f, "10"},
      {"speed turns slower",
       {"+speed 2", "+lookdown 1"},
       0.1f,
       0.0f,
       0.0f,
       0.1f * 0.67f * 225.0f * 0.5f,
       0.0f,
       0.0f,
       "89"},
      {"roll held within 50", {}, 0.1f, 0.0f, 70.0f, 0.0f, 50.0f, 0.0f, "89"},
      {"negative roll", {}, 0.1f, 0.0f, -70.0f, 0.0f, -50.0f, 0.0f, "89"},
      {"klook pitches with forward",
       {"+klook 2", "+forward 1"},
       0.1f,
       0.0f,
       0.0f,
       -11.25f,
       0.0f,
       0.0f,
       "89"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.SetCvar("cl_pitchup", c.pitchUp);
    // The previous case's Move wrote its angles back to the engine, so all three are set again
    // before the commands run.
    host.viewAngles[0] = c.startPitch;
    host.viewAngles[1] = 0.0f;
    host.viewAngles[2] = c.startRoll;
    for (const std::string& line : c.commands) Run(line);
    const UserCommand cmd = Move(c.frameTime);
    EXPECT_FLOAT_EQ(cmd.viewAngles[0], c.pitch);
    EXPECT_EQ(cmd.viewAngles[2], c.roll);
    EXPECT_EQ(cmd.forwardMove, c.forward);
    // The engine must receive the same clamped angles as the command, because the next frame
    // starts from them.
    EXPECT_EQ(LastSetViewAngles(), (std::vector<HostArg>{HostFloat(cmd.viewAngles[0]),
                                                         HostFloat(0.0f), HostFloat(c.roll)}));
    for (const char* b : {"lookdown", "lookup", "speed", "klook", "forward"})
      Run(std::string("-") + b);
    Move();
  }
}

// A bit is set while its button is down or has an unread press edge, which is how a tap shorter
// than a frame can still reach the server.
TEST_F(InputTest, ButtonBitsFollowTheButtonsAndTheirEdges) {
  struct Case {
    const char* button;
    int bit;
    bool moves;  // its key state is read for the move first, which takes a tap's edges
  };
  const Case kCases[] = {
      {"attack", 0x1, false},     {"jump", 0x2, false},      {"duck", 0x4, false},
      {"forward", 0x8, true},     {"back", 0x10, true},      {"use", 0x20, false},
      {"left", 0x80, true},       {"right", 0x100, true},    {"moveleft", 0x200, true},
      {"moveright", 0x400, true}, {"attack2", 0x800, false}, {"reload", 0x2000, false},
      {"alt1", 0x4000, false},    {"score", 0x8000, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.button);
    const std::string down = std::string("+") + c.button + " 5";
    const std::string up = std::string("-") + c.button + " 5";
    Run(down);
    EXPECT_EQ(Move().buttons, c.bit);  // pressed
    EXPECT_EQ(Move().buttons, c.bit);  // held
    Run(up);
    EXPECT_EQ(Move().buttons, 0);
    // Press and release come before one command. For attack the press edge is still there when the
    // bits are collected, so the tap is sent once. For forward, reading the key state for the move
    // has already cleared that edge and the button is up again, so no bit is left.
    Run(down);
    Run(up);
    EXPECT_EQ(Move().buttons, c.moves ? 0 : c.bit) << "a tap within one frame";
    EXPECT_EQ(Move().buttons, 0) << "reaches the server once at most";
  }
  // These buttons act on the client alone: holding them must leave the command's bits at zero.
  for (const char* other : {"mlook", "jlook", "klook", "strafe", "speed", "lookup", "lookdown",
                            "moveup", "movedown", "break", "graph"}) {
    SCOPED_TRACE(other);
    Run(std::string("+") + other + " 5");
    EXPECT_EQ(Move().buttons, 0);
    Run(std::string("-") + other + " 5");
  }
}

// With active at 0 the moves are neither computed nor cleared and no angles go back to the engine,
// yet buttons, impulse and the engine's current angles are still filled in.
TEST_F(InputTest, InactiveCommandKeepsItsMovesAndTakesButtonsImpulseAndAngles) {
  host.viewAngles[0] = 5.0f;
  host.viewAngles[1] = 6.0f;
  Run("+attack 1");
  Run("impulse 201");
  UserCommand cmd = Move(0.1f, 0);
  float filled;
  // Builds the float that Move's fill pattern amounts to, so an untouched move field can be
  // compared by value.
  std::memset(&filled, 0x11, sizeof(filled));
  EXPECT_EQ(cmd.forwardMove, filled);
  EXPECT_EQ(cmd.sideMove, filled);
  EXPECT_EQ(cmd.upMove, filled);
  EXPECT_EQ(cmd.buttons, 1);
  EXPECT_EQ(cmd.impulse, 201);
  EXPECT_EQ(cmd.viewAngles[0], 5.0f);
  EXPECT_EQ(cmd.viewAngles[1], 6.0f);
  EXPECT_TRUE(host.Calls("SetViewAngles").empty());

  cmd = Move();
  EXPECT_EQ(cmd.impulse, 0) << "an impulse goes into one command";
  EXPECT_EQ(cmd.lerpMsec, 0) << "an active command starts zeroed";
  Run("impulse 300");
  // 300 does not fit in the command's byte, so 300 - 256 = 44 is sent.
  EXPECT_EQ(Move().impulse, 300 & 0xFF);
  Run("impulse 99999999999");  // held to the int range, then its low byte
  EXPECT_EQ(Move().impulse, 0xFF);
}

// Yaw events add up to 5 and pitch events to -1. Times the sensitivity of 3 that is +15 and -3
// degrees, taking 90 to 105 and 10 to 7. The mouse is applied after the key turning has quantised
// the yaw, so 105 comes out exact.
TEST_F(InputTest, LookEventsTurnTheViewBySensitivityAtTheNextCommand) {
  Look(3.0f, -1.0f);
  Look(2.0f, 0.0f);
  host.viewAngles[0] = 10.0f;
  host.viewAngles[1] = 90.0f;  // a whole number of the key turning's yaw steps
  UserCommand cmd = Move();
  EXPECT_EQ(cmd.viewAngles[0], 7.0f);
  EXPECT_EQ(cmd.viewAngles[1], 105.0f);
  EXPECT_EQ(LastSetViewAngles(),
            (std::vector<HostArg>{HostFloat(7.0f), HostFloat(105.0f), HostFloat(0.0f)}));
  // The sums were used up; the key turning only quantises the yaw.
  cmd = Move();
  EXPECT_EQ(cmd.viewAngles[1], 104.996337890625f);

  // Zoomed: SetFOV 45 of default 90 with sensitivity 3 and ratio 1.2 gives 1.8.
  ASSERT_EQ(host.SendMessage("SetFOV", {45}), 1);
  host.viewAngles[1] = 90.0f;
  Look(5.0f, 0.0f);
  EXPECT_FLOAT_EQ(Move().viewAngles[1], 99.0f);

  // The pitch limits hold for the mouse as for the keys.
  ASSERT_EQ(host.SendMessage("SetFOV", {0}), 1);
  Look(0.0f, 100.0f);
  EXPECT_EQ(Move().viewAngles[0], 89.0f);
  Look(0.0f, -100.0f);
  host.SetCvar("cl_pitchup", "30");
  // The view was at 89, and -100 x 3 would carry it to -211. The lowered cl_pitchup stops it at
  // -30, so the limit is read anew for this command.
  EXPECT_EQ(Move().viewAngles[0], -30.0f);
}

// The second argument of HUD_Redraw switches intermission on and off. During it commands carry no
// moves or turns, but events stay pending: the two looks of 1 add up to 2 x 3 = 6 degrees, and the
// move of 1 gives 400.
TEST_F(InputTest, IntermissionKeepsTheEventsForTheFirstCommandAfterIt) {
  auto redraw = host.Client<int (*)(float, int)>(hs::HUD_Redraw);
  redraw(1.0f, 1);
  Look(1.0f, 0.0f);
  MoveEvent(1.0f, 0.0f);
  UserCommand cmd = Move();
  EXPECT_EQ(cmd.viewAngles[1], 0.0f);
  EXPECT_EQ(cmd.forwardMove, 0.0f);
  Look(1.0f, 0.0f);
  redraw(2.0f, 0);
  cmd = Move();
  EXPECT_EQ(cmd.viewAngles[1], 6.0f);
  EXPECT_EQ(cmd.forwardMove, 400.0f);
}

// Keys are read first, then the averaged events replace a move whose average is not zero, then the
// bits are collected. Two events of 1.0 and 0.5 average 0.75, or 300 forward. A strong push also
// holds the matching button, which is let go when the push weakens.
TEST_F(InputTest, MoveEventsAverageIntoTheCommandAndHoldButtons) {
  struct Frame {
    std::vector<std::pair<float, float>> events;
    float forward, side;
    int buttons;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  const Case kCases[] = {
      {"averaged", {{{{1.0f, 0.0f}, {0.5f, 0.5f}}, 300.0f, 100.0f, 0x8}}},
      {"forward falls back while side goes on",
       {{{{0.8f, 0.5f}}, 320.0f, 200.0f, 0x8}, {{{0.5f, 0.5f}}, 200.0f, 200.0f, 0}}},
      // Back to the centre: the button still held when the keys are read
      // moves the command once more, then lets go.
      {"back", {{{{-0.8f, 0.0f}}, -320.0f, 0.0f, 0x10}, {{{0.0f, 0.0f}}, -400.0f, 0.0f, 0}}},
      {"sideways",
       {{{{0.0f, 0.95f}}, 0.0f, 380.0f, 0x400},
        {{{0.0f, -0.95f}}, 0.0f, -380.0f, 0x200},
        {{{0.0f, 0.0f}}, 0.0f, -400.0f, 0},
        {{{0.0f, 0.0f}}, 0.0f, 0.0f, 0}}},
      {"no events: the keys move", {{{}, 0.0f, 0.0f, 0}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Frames run back to back with no reset, since the buttons held by one frame's events shape
    // the next frame's move.
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      const Frame& f = c.frames[i];
      for (const auto& e : f.events) MoveEvent(e.first, e.second);
      const UserCommand cmd = Move();
      EXPECT_FLOAT_EQ(cmd.forwardMove, f.forward);
      EXPECT_FLOAT_EQ(cmd.sideMove, f.side);
      EXPECT_EQ(cmd.buttons, f.buttons);
    }
  }
}

// With joystick on, the forward and back bits follow the sign of the move, so even a half push
// sets them. With it off, the same half push is too weak to hold the button and no bit is sent.
TEST_F(InputTest, JoystickSettingSetsForwardAndBackBitsFromTheMove) {
  host.SetCvar("joystick", "1");
  MoveEvent(0.5f, 0.0f);
  EXPECT_EQ(Move().buttons, 0x8);
  MoveEvent(-0.5f, 0.0f);
  EXPECT_EQ(Move().buttons, 0x10);
  EXPECT_EQ(Move().buttons, 0);
  host.SetCvar("joystick", "0");
  MoveEvent(0.5f, 0.0f);
  EXPECT_EQ(Move().buttons, 0);
}

// On a ladder cl_laddermode decides what a sideways push does: 1 turns the view, 0 drops the push,
// 2 strafes as usual. Off the ladder the mode makes no difference.
TEST_F(InputTest, LadderModesOnALadder) {
  struct Case {
    const char* mode;
    bool onLadder;
    float yaw, side;
  };
  // A push of 10 turns the view by -50 degrees in mode 1; as a side move it is 10 x 400 = 4000.
  const Case kCases[] = {
      {"1", true, -50.0f, 0.0f},   {"0", true, 0.0f, 0.0f},     {"2", true, 0.0f, 4000.0f},
      {"1", false, 0.0f, 4000.0f}, {"0", false, 0.0f, 4000.0f},
  };
  ClientEntity& player = host.Entity(host.localPlayerIndex);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + (c.onLadder ? " on a ladder" : " off it"));
    host.SetCvar("cl_laddermode", c.mode);
    player.curState.moveType = c.onLadder ? 5 : 3;
    host.viewAngles[1] = 0.0f;
    MoveEvent(0.0f, 10.0f);
    const UserCommand cmd = Move();
    EXPECT_EQ(cmd.viewAngles[1], c.yaw);
    EXPECT_EQ(cmd.sideMove, c.side);
  }
  // Without a local player entity nothing counts as a ladder.
  host.RemoveEntity(host.localPlayerIndex);
  // Mode 1 would turn the view if a ladder were assumed, so the full side move shows that a
  // missing player counts as being off it.
  host.SetCvar("cl_laddermode", "1");
  MoveEvent(0.0f, 10.0f);
  EXPECT_EQ(Move().sideMove, 4000.0f);
}

// The module remembers the last mask and reports just the differences: bit n becomes key 241 + n,
// with 1 for down and 0 for up. Going from 3 to 0x1E releases bit 0, leaves bit 1 alone and
// presses bits 2 to 4.
TEST_F(InputTest, MouseMaskChangesBecomeKeyEvents) {
  auto mouse = host.Client<void (*)(int)>(hs::IN_MouseEvent);
  auto keyEvents = [&] {
    std::vector<std::pair<long long, long long>> out;
    for (const HostCall& c : host.Calls("KeyEvent"))
      out.emplace_back(Int(c.args[0]), Int(c.args[1]));
    // Clearing after each read makes every comparison see the newest events alone, and leaves an
    // empty call list for the check at the end of the test.
    host.ClearCalls();
    return out;
  };
  using Events = std::vector<std::pair<long long, long long>>;
  mouse(3);
  EXPECT_EQ(keyEvents(), (Events{{241, 1}, {242, 1}}));
  mouse(3);
  EXPECT_EQ(keyEvents(), Events{});
  mouse(0x1E);
  EXPECT_EQ(keyEvents(), (Events{{241, 0}, {243, 1}, {244, 1}, {245, 1}}));
  mouse(0x20);  // past the five buttons
  EXPECT_EQ(keyEvents(), (Events{{242, 0}, {243, 0}, {244, 0}, {245, 0}}));

  // The other mouse entry points have nothing to do.
  for (int slot :
       {hs::IN_ActivateMouse, hs::IN_DeactivateMouse, hs::IN_ClearStates, hs::IN_Accumulate})
    host.Client<void (*)()>(slot)();
  EXPECT_TRUE(host.Calls().empty());
}

// Buttons without a registered name, such as in_forward, give null even though the button exists.
TEST_F(InputTest, NamedButtonsAreFoundIgnoringCaseUntilShutdown) {
  KeyButton* graph = Find("in_graph");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(Find("IN_GRAPH"), graph);
  ASSERT_NE(Find("in_mlook"), nullptr);
  ASSERT_NE(Find("In_JLook"), nullptr);
  EXPECT_NE(Find("in_mlook"), Find("in_jlook"));
  EXPECT_EQ(Find("in_forward"), nullptr);
  EXPECT_EQ(Find(""), nullptr);

  Run("+graph 12");
  EXPECT_EQ(graph->down[0], 12);
  // State 3 is the down bit (1) together with the press edge (2), which no command has used up
  // yet.
  EXPECT_EQ(graph->state, 3);
  Run("+mlook 13");
  EXPECT_EQ(Find("in_mlook")->state, 3);

  // A new game registers the list afresh; the records stay the module's own.
  host.Client<void (*)()>(hs::HUD_Init)();
  EXPECT_EQ(Find("in_graph"), graph);
  host.Client<void (*)()>(hs::HUD_Shutdown)();
  EXPECT_EQ(Find("in_graph"), nullptr);
}

// The offset holds pitch, yaw and distance. Entering third person copies the view angles and
// starts at distance 30. One CAM_Think then brings the distance to cam_idealdist at once, while
// the yaw moves by 22.5, a quarter of cam_idealyaw's 90.
TEST_F(InputTest, CameraCommandsAndViewModeThroughTheEntryPoints) {
  auto third = host.Client<int (*)()>(hs::CL_IsThirdPerson);
  auto offset = host.Client<void (*)(float*)>(hs::CL_CameraOffset);
  host.viewAngles[0] = 10.0f;
  host.viewAngles[1] = 20.0f;
  host.maxClients = 16;
  Run("thirdperson");
  EXPECT_EQ(third(), 0) << "not in a game with other players";
  host.maxClients = 1;
  Run("thirdperson");
  EXPECT_EQ(third(), 1);
  float o[3] = {};
  offset(o);
  EXPECT_EQ(o[0], 10.0f);
  EXPECT_EQ(o[1], 20.0f);
  EXPECT_EQ(o[2], 30.0f);
  host.Client<void (*)()>(hs::CAM_Think)();
  offset(o);
  EXPECT_EQ(o[1], 42.5f);
  EXPECT_EQ(o[2], 64.0f);
  EXPECT_EQ(host.SendMessage("ViewMode", {}), 1);
  EXPECT_EQ(third(), 0);
}

// A result of 1 passes the key on to the engine. It holds for press and release, and with no
// binding text at all.
TEST_F(InputTest, KeyEventsLeaveTheKeysToTheEngine) {
  auto key = host.Client<int (*)(int, int, const char*)>(hs::HUD_Key_Event);
  EXPECT_EQ(key(1, 241, "+attack"), 1);
  EXPECT_EQ(key(0, 13, nullptr), 1);
}

// The update runs between the key command and the user command. It must neither drop the held
// attack nor bring it back after the release.
TEST_F(InputTest, ClientDataUpdateLeavesTheButtonsAsTheyAre) {
  auto update = host.Client<int (*)(HudClientData*, float)>(hs::HUD_UpdateClientData);
  HudClientData data = {};
  Run("+attack 1");
  EXPECT_EQ(update(&data, 1.0f), 1);
  EXPECT_EQ(Move().buttons, 1);
  Run("-attack 1");
  EXPECT_EQ(update(&data, 1.1f), 1);
  EXPECT_EQ(Move().buttons, 0);
}

// Health 0 makes commands repeat the angles saved by the last live one. The comparison uses the
// angle that command returned, since 20 degrees is quantised to slightly less.
TEST_F(InputTest, DeadPlayerKeepsTheAnglesOfHisLastLiveCommand) {
  host.viewAngles[0] = 10.0f;
  host.viewAngles[1] = 20.0f;
  const float alive = Move().viewAngles[1];
  ASSERT_EQ(host.SendMessage("Health", {0}), 1);
  host.viewAngles[1] = 90.0f;
  EXPECT_EQ(Move().viewAngles[1], alive);
  ASSERT_EQ(host.SendMessage("Health", {100}), 1);
  EXPECT_NE(Move().viewAngles[1], alive);
}

}  // namespace
