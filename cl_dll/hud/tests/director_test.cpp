// Director messages with full and short payloads, the map entity search and
// the camera start, and random director messages.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "localize.h"
#include "observer_fixture.h"
#include "observer_view.h"

namespace {

using DirectorTest = ObserverFixture;

// A missing command byte reads as 255, so the empty payload is reported as unknown command 255.
// Commands 5 and 9 differ from the unknown ones: they are accepted without a diagnostic and change
// nothing that is checked here.
TEST_F(DirectorTest, UnknownCommandsWarnAndIgnoredOnesDoNothing) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string diagnostic;
  };
  const Case kCases[] = {
      {{}, "CHudSpectator::DirectorMessage: unknown command 255.\n"},
      {{0}, "CHudSpectator::DirectorMessage: unknown command 0.\n"},
      {{10, 1, 2}, "CHudSpectator::DirectorMessage: unknown command 10.\n"},
      {{11}, "CHudSpectator::DirectorMessage: unknown command 11.\n"},
      {{13}, "CHudSpectator::DirectorMessage: unknown command 13.\n"},
      {{5, 1, 2, 3, 4}, ""},
      {{9, 'a', 0}, ""},
  };
  // The auto-director is on, so a message that has no effect here is not merely held back by that
  // setting.
  WatchOnly(true);
  for (const Case& c : kCases) {
    // An empty payload has no first byte to read, so its trace shows -1.
    SCOPED_TRACE(c.bytes.empty() ? -1 : c.bytes[0]);
    host.ClearConsole();
    host.ClearCalls();
    Director(c.bytes);
    EXPECT_EQ(host.Console(HostChannel::kDiagnostic), c.diagnostic);
    EXPECT_TRUE(host.Calls("ServerCommand").empty());
    EXPECT_TRUE(host.Calls("SetViewAngles").empty());
    EXPECT_EQ(g_ObserverMode, 0);
  }
}

// Both globals start at values other than 0, so the zeros read afterwards come from the message.
// The order inside the handler matters too: the mode reads 0 although the same message leads to a
// request for mode 2, because that request only goes to the server.
TEST_F(DirectorTest, StartClearsTheTeamAndStartsANewHud) {
  g_LocalTeam = 2;
  g_ObserverMode = 4;
  Director({1});
  EXPECT_EQ(g_LocalTeam, 0);
  // InitHUD cleared the mode and asked the server for mode 2; ResetHUD published the map.
  EXPECT_EQ(g_ObserverMode, 0);
  EXPECT_EQ(Texts("ServerCommand"), std::vector<std::string>{"specmode 2"});
  EXPECT_EQ(CvarText("tocl_currentmap"), "de_test");
}

// The payload is two shorts and a long. They are stored whatever the auto-director setting, but
// the observer's own targets follow only while it is on.
TEST_F(DirectorTest, EventStoresTargetsAndFollowsThemWithTheAutoDirector) {
  struct Case {
    const char* name;
    bool autoDirector;
    std::vector<std::uint8_t> bytes;
    int stored1, stored2, flags;
    int target1, target2;  // after the message; both start as 9 and 10
    // Expected true when at least one target really changes, so repeating the pair 9 and 10 leaves
    // the chase view alone.
    bool chaseReset;
  };
  // Targets outside 0 to 64 become 0: 65 and -3 both do, while 64 is kept. A missing short reads
  // as -1 and so also ends as 0. The flags are not checked against a range, so a missing long is
  // stored as -1.
  const Case kCases[] = {
      {"off", false, Bytes().Byte(2).Short(3).Short(4).Long(0x210).Data(), 3, 4, 0x210, 9, 10,
       false},
      {"on", true, Bytes().Byte(2).Short(3).Short(4).Long(0x210).Data(), 3, 4, 0x210, 3, 4, true},
      {"unchanged", true, Bytes().Byte(2).Short(9).Short(10).Long(0).Data(), 9, 10, 0, 9, 10,
       false},
      {"second changed", true, Bytes().Byte(2).Short(9).Short(11).Long(0).Data(), 9, 11, 0, 9, 11,
       true},
      {"short", true, Bytes().Byte(2).Short(5).Data(), 5, 0, -1, 5, 0, true},
      {"empty", true, {2}, 0, 0, -1, 0, 0, true},
      {"out of range", true, Bytes().Byte(2).Short(65).Short(-3).Long(1).Data(), 0, 0, 1, 0, 0,
       true},
      {"edges", true, Bytes().Byte(2).Short(64).Short(1).Long(0).Data(), 64, 1, 0, 64, 1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case needs the full starting state again, since the one before may have moved the
    // targets or set chaseReset.
    WatchOnly(c.autoDirector);
    g_ObserverTarget = 9;
    g_ObserverTarget2 = 10;
    g_ObserverView.chaseReset = false;
    Director(std::vector<std::uint8_t>(c.bytes));
    EXPECT_EQ(g_ObserverView.chaseReset, c.chaseReset);
    EXPECT_EQ(Spectator().m_DirectorTarget1, c.stored1);
    EXPECT_EQ(Spectator().m_DirectorTarget2, c.stored2);
    EXPECT_EQ(Spectator().m_DirectorFlags, c.flags);
    EXPECT_EQ(g_ObserverTarget, c.target1);
    EXPECT_EQ(g_ObserverTarget2, c.target2);
  }
  // The view state is a global, so it is put back to its defaults and no chase reset is left for a
  // later test.
  g_ObserverView = ObserverViewState();
}

// The same two messages are sent with the auto-director off and then on. Off, the mode stays 1, no
// jump is pending and the view angles are not touched.
TEST_F(DirectorTest, ModeAndCameraActOnlyWithTheAutoDirector) {
  Watchable(2, "Ann");
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    WatchOnly(on);
    g_ObserverMode = 1;
    // Cleared in each pass, so a pending jump can only come from the camera message below.
    g_SpectatorJumpPending = 0;
    host.ClearCalls();
    Director(Bytes().Byte(3).Byte(4).Data());
    EXPECT_EQ(g_ObserverMode, on ? 4 : 1);
    // Six shorts carry the origin and then the angles in eighths of a unit: 8, 16 and -24 become
    // 1, 2 and -3, and 80, -1440 and 4 become 10, -180 and 0.5.
    Director(Bytes().Byte(4).Short(8).Short(16).Short(-24).Short(80).Short(-1440).Short(4).Data());
    EXPECT_EQ(g_SpectatorJumpPending, on ? 1 : 0);
    if (on) {
      EXPECT_EQ(std::vector<float>(g_SpectatorJumpOrigin, g_SpectatorJumpOrigin + 3),
                (std::vector<float>{1.0f, 2.0f, -3.0f}));
      EXPECT_EQ(std::vector<float>(g_SpectatorJumpAngles, g_SpectatorJumpAngles + 3),
                (std::vector<float>{10.0f, -180.0f, 0.5f}));
      // The size is asserted before the first call is indexed. The angles reach the engine at
      // once, while the origin is only left in the jump globals with the pending flag.
      ASSERT_EQ(host.Calls("SetViewAngles").size(), 1u);
      EXPECT_EQ(host.Calls("SetViewAngles")[0].args,
                (std::vector<HostArg>{HostFloat(10.0f), HostFloat(-180.0f), HostFloat(0.5f)}));
    } else {
      EXPECT_TRUE(host.Calls("SetViewAngles").empty());
    }
  }
}

// A missing mode byte reads as 255, which is refused with a console line, and the old mode 2
// stays.
TEST_F(DirectorTest, ShortModeAndCameraMessagesUseTheReaderDefaults) {
  WatchOnly(true);
  g_ObserverMode = 2;
  Director({3});
  EXPECT_EQ(host.Console(HostChannel::kConsole), "Invalid spectator mode.\n");
  EXPECT_EQ(g_ObserverMode, 2);

  // A camera message has no such refusal. Each missing short reads as -1, and -1 / 8 gives -0.125
  // in all six values, yet the jump is still made pending.
  Director({4});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_SpectatorJumpOrigin[i], -0.125f);
    EXPECT_EQ(g_SpectatorJumpAngles[i], -0.125f);
  }
  EXPECT_EQ(g_SpectatorJumpPending, 1);
}

// The director's texts live in a ring of eight records, each with its own text buffer, and are
// handed on to the HUD's message element.
TEST_F(DirectorTest, TextMessagesFillEightRecordsInTurn) {
  Bytes full;
  // Payload order: effect, packed colour, x, y, fade in, fade out, hold time, effect time, text.
  // The colour 0x102030 splits into 0x10, 0x20 and 0x30 and fills both colours of the record, each
  // with alpha 255.
  full.Byte(6).Byte(2).Long(0x102030).Float(0.25f).Float(-1.0f).Float(0.5f).Float(1.5f).Float(3.0f)
      .Float(0.75f).String("first");
  Director(full);
  const TextMessage& first = Spectator().m_DirectorText[0];
  EXPECT_EQ(first.effect, 2);
  EXPECT_EQ((std::vector<int>{first.r1, first.g1, first.b1, first.a1, first.r2, first.g2, first.b2,
                              first.a2}),
            (std::vector<int>{0x10, 0x20, 0x30, 255, 0x10, 0x20, 0x30, 255}));
  EXPECT_EQ((std::vector<float>{first.x, first.y, first.fadein, first.fadeout, first.holdtime,
                                first.fxtime}),
            (std::vector<float>{0.25f, -1.0f, 0.5f, 1.5f, 3.0f, 0.75f}));
  EXPECT_STREQ(first.name, "HUD_MESSAGE");
  // The record points at its own buffer and the message slot points at the record. Nothing is
  // copied on the way, so both must stay in place while the text is shown, and reusing a record
  // changes what its slot refers to.
  EXPECT_EQ(first.message, Spectator().m_DirectorTextBuffers[0]);
  EXPECT_STREQ(first.message, "first");
  EXPECT_EQ(g_Hud.m_Message.m_Slots[0].message, &first);

  // Seven more fill the records; the ninth reuses the first record and buffer.
  const auto text = [](const std::string& s) {
    return Bytes().Byte(6).Byte(0).Long(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0)
        .String(s).Data();
  };
  // "m2" to "m8" go to records 1 to 7. "m9" wraps round to record 0 in place of "first", which
  // leaves 1 as the next index.
  for (int i = 2; i <= 9; ++i) Director(text("m" + std::to_string(i)));
  EXPECT_STREQ(Spectator().m_DirectorTextBuffers[0], "m9");
  EXPECT_STREQ(Spectator().m_DirectorTextBuffers[7], "m8");
  EXPECT_EQ(Spectator().m_NextDirectorText, 1);

  // A long text keeps 127 characters; a bare command takes the reader's defaults.
  Director(text(std::string(300, 'x')));
  EXPECT_EQ(std::string(Spectator().m_DirectorTextBuffers[1]), std::string(127, 'x'));
  // The missing long reads as -1, whose low three bytes are all 255, hence the white colour.
  // Missing floats read as -1 and a missing string as empty, so the record is still filled and the
  // ring still moves on.
  Director({6});
  const TextMessage& bare = Spectator().m_DirectorText[2];
  EXPECT_EQ(bare.effect, 255);
  EXPECT_EQ((std::vector<int>{bare.r1, bare.g1, bare.b1}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(bare.x, -1.0f);
  EXPECT_EQ(bare.fxtime, -1.0f);
  EXPECT_STREQ(bare.message, "");
}

// Three independent commands, each sent once complete and once cut short. None of them depends on
// the auto-director setting being made first.
TEST_F(DirectorTest, SoundStatusAndStuffText) {
  // The sound is played at the view origin. Three different values would show a swapped axis.
  g_ViewOrigin[0] = 1.0f;
  g_ViewOrigin[1] = 2.0f;
  g_ViewOrigin[2] = 3.0f;
  Director(Bytes().Byte(7).String("misc/talk.wav").Float(0.5f).Data());
  // A bare command is not dropped: the engine is still called, with an empty sample name and the
  // reader's default volume of -1.
  Director({7});
  const std::vector<HostCall> sounds = host.Calls("PlaySound");
  ASSERT_EQ(sounds.size(), 2u);
  // Only the sample name and the volume come from the message, and the position from the view
  // origin. The other arguments are fixed by the handler.
  EXPECT_EQ(sounds[0].args, (std::vector<HostArg>{HostInt(0), HostFloat(1), HostFloat(2),
                                                  HostFloat(3), HostInt(4),
                                                  HostText("misc/talk.wav"), HostFloat(0.5f),
                                                  HostFloat(0.8f), HostInt(0), HostInt(100)}));
  EXPECT_EQ(sounds[1].args[5], HostText(""));
  EXPECT_EQ(sounds[1].args[6], HostFloat(-1.0f));

  // The first long is read past and the second is the count, so 12 is stored and 77 is not.
  Director(Bytes().Byte(8).Long(77).Long(12).Data());
  EXPECT_EQ(Spectator().m_SpectatorCount, 12);
  // Seven bytes follow the command. The first long takes four, and the three left are too few for
  // the second, which then reads as -1 and not as a partial number.
  Director({8, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(Spectator().m_SpectatorCount, -1);

  Director(Bytes().Byte(12).String("echo hi").Data());
  // A bare command still forwards one client command, with empty text.
  Director({12});
  EXPECT_EQ(Texts("FilteredClientCommand"), (std::vector<std::string>{"echo hi", ""}));
}

// Each round sends one message and then runs the drawing code, because a bad value that was stored
// quietly would only do harm when it is used.
TEST_F(DirectorTest, RandomMessagesNeverCrashAndKeepTheStateInRange) {
  // The fixed seed repeats the same run on the same build, so a failing round can be reached
  // again. The distributions may map the numbers differently in another standard library.
  std::mt19937 random(20261226u);
  // Commands 0 to 14 take in the handled ones and unknown ones on both sides. A length of 0 is
  // allowed, so empty messages occur as well.
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40), command(0, 14), coin(0, 1);
  Watchable(2, "Ann");
  Watchable(7, "Bob");
  for (int round = 0; round < 20000; ++round) {
    host.spectateOnly = coin(random);
    // The setting changes at most once in 97 rounds, so long runs of messages meet the same state.
    if (round % 97 == 0) host.SetCvar("spec_autodirector_internal", coin(random) ? "1" : "0");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    // A uniformly random first byte would fall within 0 to 14 in only 15 of 256 cases. Replacing
    // it in about half of the rounds sends far more messages into the handlers. The emptiness
    // check comes first because bytes[0] needs an element.
    if (!bytes.empty() && coin(random)) bytes[0] = static_cast<std::uint8_t>(command(random));
    Director(bytes);
    // Time moves 0.05 s a round, about 1000 s in all, so texts also fade and run out.
    host.clientTime += 0.05f;
    Spectator().Draw(host.clientTime);
    g_Hud.m_Time = host.clientTime;
    g_Hud.m_Message.Draw(host.clientTime);  // the director's texts, with whatever they hold
    // Round 13k presses bit k modulo 12, so all twelve lowest button bits get their turn.
    if (round % 13 == 0) Spectator().ButtonsPressed(1 << (round % 12));
    // These ranges must hold after any payload. ASSERT stops at the first round that breaks one,
    // before later rounds build on the bad state.
    ASSERT_GE(g_ObserverTarget, 0);
    ASSERT_LE(g_ObserverTarget, 64);
    ASSERT_GE(g_ObserverTarget2, 0);
    ASSERT_LE(g_ObserverTarget2, 64);
    ASSERT_GE(g_ObserverMode, 0);
    ASSERT_LE(g_ObserverMode, 6);
    ASSERT_GE(Spectator().m_NextDirectorText, 0);
    ASSERT_LT(Spectator().m_NextDirectorText, kDirectorTextRecords);
    // Emptied each round, or the recorded calls and text would pile up over 20000 rounds.
    host.ClearCalls();
    host.ClearConsole();
  }
}

// ---- the map's entity text ----------------------------------------------------

struct FindCase {
  const char* name;
  std::string text;
  const char* className;
  bool found;
  // Compared only when the entity is found.
  std::vector<float> origin, angles;
  std::string diagnostic;
};

// A block counts as a match by its classname wherever that key stands in it, so values read before
// the classname still belong to the result. A single "angle" is a yaw, except that -1 and -2 give
// a pitch of -90 and 90. It replaces all three angles: "1 2 3" followed by 45 ends as 0, 45, 0.
TEST_F(DirectorTest, FindEntityInMapReadsTheEntityBlocks) {
  const std::vector<float> zero{0, 0, 0};
  const FindCase kCases[] = {
      {"origin and angle",
       "{ \"classname\" \"worldspawn\" }\n{ \"origin\" \"1 2 3\" \"angle\" \"90\" "
       "\"classname\" \"info_player_start\" }",
       "info_player_start", true, {1, 2, 3}, {0, 90, 0}, ""},
      {"angle -1 looks up", "{ \"classname\" \"a\" \"angle\" \"-1\" }", "a", true, zero,
       {-90, 0, 0}, ""},
      {"angle -2 looks down", "{ \"classname\" \"a\" \"angle\" \"-2\" }", "a", true, zero,
       {90, 0, 0}, ""},
      {"two angles", "{ \"classname\" \"a\" \"angles\" \"10 20\" }", "a", true, zero, {10, 20, 0},
       ""},
      {"later keys win", "{ \"angles\" \"1 2 3\" \"classname\" \"a\" \"angle\" \"45\" }", "a", true,
       zero, {0, 45, 0}, ""},
      {"trailing blanks of a key", "{ \"classname\" \"a\" \"origin  \" \"4 5 6\" }", "a", true,
       {4, 5, 6}, zero, ""},
      {"a match keeps nothing of earlier blocks",
       "{ \"classname\" \"b\" \"origin\" \"7 8 9\" \"angles\" \"1 1 1\" }\n{ \"classname\" \"a\" }",
       "a", true, zero, zero, ""},
      {"not there", "{ \"classname\" \"b\" }\n{ \"classname\" \"c\" }", "a", false, zero, zero, ""},
      {"empty text", "", "a", false, zero, zero, ""},
      {"expected brace", "classname a", "a", false, zero, zero,
       "UTIL_FindEntityInMap: expected {\n"},
      {"end inside a block", "{ \"classname\" \"a\"", "a", false, zero, zero,
       "UTIL_FindEntityInMap: EOF without closing brace\n"},
      {"key without value", "{ \"classname\" \"a\" \"origin\"", "a", false, zero, zero,
       "UTIL_FindEntityInMap: EOF without closing brace\n"},
      {"brace instead of value", "{ \"classname\" }", "a", false, zero, zero,
       "UTIL_FindEntityInMap: closing brace without data"},
  };
  for (const FindCase& c : kCases) {
    SCOPED_TRACE(c.name);
    host.ClearConsole();
    host.SetMapEntityText(c.text);
    float origin[3] = {}, angles[3] = {};
    EXPECT_EQ(UTIL_FindEntityInMap(c.className, origin, angles), c.found);
    // After a failed search only the answer and the diagnostic are checked. Callers should not
    // rely on the arrays then.
    if (c.found) {
      EXPECT_EQ(std::vector<float>(origin, origin + 3), c.origin);
      EXPECT_EQ(std::vector<float>(angles, angles + 3), c.angles);
    }
    EXPECT_EQ(host.Console(HostChannel::kDiagnostic), c.diagnostic);
  }
}

// The world is entity 0. It is first removed, then present with no text set, then given its text
// with the second argument true. Each search fails quietly, unlike one through malformed text.
TEST_F(DirectorTest, FindEntityInMapNeedsTheWorldModelAndItsText) {
  float origin[3], angles[3];
  host.RemoveEntity(0);
  EXPECT_FALSE(UTIL_FindEntityInMap("a", origin, angles));
  host.Entity(0);
  EXPECT_FALSE(UTIL_FindEntityInMap("a", origin, angles));
  host.SetMapEntityText("", true);
  EXPECT_FALSE(UTIL_FindEntityInMap("a", origin, angles));
  // The console is not cleared between the three searches, so this one check covers them all.
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "");
}

// The search goes by class and not by place in the text: the camera wins although a player start
// stands before it, and info_player_start wins over an earlier info_player_deathmatch. With no
// suitable class the start is all zeros, and the light's own values are not used.
TEST_F(DirectorTest, CameraStartPrefersACameraThenThePlayerStarts) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<float> origin, angles;
  };
  const Case kCases[] = {
      {"camera first",
       "{ \"classname\" \"info_player_start\" \"origin\" \"1 1 1\" }\n"
       "{ \"classname\" \"trigger_camera\" \"origin\" \"5 6 7\" \"angles\" \"10 20 30\" }",
       {5, 6, 7}, {10, 20, 30}},
      {"player start",
       "{ \"classname\" \"info_player_deathmatch\" \"origin\" \"2 2 2\" }\n"
       "{ \"classname\" \"info_player_start\" \"origin\" \"1 1 1\" \"angle\" \"90\" }",
       {1, 1, 1}, {0, 90, 0}},
      {"coop start", "{ \"classname\" \"info_player_coop\" \"origin\" \"3 4 5\" }", {3, 4, 5},
       {0, 0, 0}},
      {"none", "{ \"classname\" \"light\" \"origin\" \"9 9 9\" \"angle\" \"45\" }", {0, 0, 0},
       {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.SetMapEntityText(c.text);
    g_SpectatorJumpPending = 0;
    Spectator().SetCameraStartPosition();
    const CHudSpectator& s = Spectator();
    EXPECT_EQ(std::vector<float>(s.m_CameraStartOrigin, s.m_CameraStartOrigin + 3), c.origin);
    EXPECT_EQ(std::vector<float>(s.m_CameraStartAngles, s.m_CameraStartAngles + 3), c.angles);
    // The start is also copied into the jump globals and made pending, even when nothing was
    // found, so the view moves there in every case.
    EXPECT_EQ(std::vector<float>(g_SpectatorJumpOrigin, g_SpectatorJumpOrigin + 3), c.origin);
    EXPECT_EQ(std::vector<float>(g_SpectatorJumpAngles, g_SpectatorJumpAngles + 3), c.angles);
    EXPECT_EQ(g_SpectatorJumpPending, 1);
  }
}

}  // namespace

namespace {

TEST_F(DirectorTest, ResetPlacesTheCameraStartAlsoWithoutALevelName) {
  host.SetMapEntityText("{ \"classname\" \"info_player_start\" \"origin\" \"1 2 3\" }");
  // The pass with a level name must run first, because the replacement below stays in the engine
  // table for the rest of the loop.
  for (bool nullName : {false, true}) {
    SCOPED_TRACE(nullName);
    // The unary plus turns the lambda into a plain function pointer, which is what the table
    // holds.
    if (nullName) g_Engine.GetLevelName = +[]() -> const char* { return nullptr; };
    g_SpectatorJumpPending = 0;
    // The first pass leaves 1 here. Clearing it shows that this Reset placed the camera again.
    Spectator().m_CameraStartOrigin[0] = 0.0f;
    Spectator().Reset();
    EXPECT_EQ(Spectator().m_CameraStartOrigin[0], 1.0f);
    EXPECT_EQ(g_SpectatorJumpOrigin[2], 3.0f);
    EXPECT_EQ(g_SpectatorJumpPending, 1);
  }
}

}  // namespace
