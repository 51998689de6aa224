// Key buttons and user commands with their code linked in: binding expansion,
// the dead player's angles, suppressed attacks, the attack sync of the client-data update, the
// named-button list and the backend's sums.
#include <cstdlib>
#include <string>

#include "input_fixture.h"
#include "voice_status.h"

namespace {

// Calls the module's functions and reads its globals directly, which reaches what the exports
// hide: button states, saved angles and backend sums.
class InputUnitTest : public InputFixture {
 protected:
  // KB_ExpandBindings' result, or "(failed)".
  std::string Expand(const char* text) {
    // Starts from a marker that is not null, so a failing call that leaves the output untouched is
    // told apart from one that sets it to null. On success the caller owns the text and releases
    // it with free.
    char* out = reinterpret_cast<char*>(1);
    if (KB_ExpandBindings(text, &out) != 1)
      return out == nullptr ? "(failed)" : "(failed, out set)";
    std::string result = out != nullptr ? out : "(null)";
    std::free(out);
    return result;
  }
  // The words asked for since the last call, in order; clearing them keeps one case's lookups out
  // of the next.
  std::vector<std::string> LookedUp() {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls("LookupBinding"))
      out.push_back(std::get<std::string>(c.args[0]));
    host.ClearCalls();
    return out;
  }
};

// A word is the letters and digits right after a '+'. An underscore, a bracket or another '+' ends
// it, a digit does not, so "buyequip2" is looked up whole and stays unbound. Unbound words keep
// their '+', and a lone '+' causes no lookup.
TEST_F(InputUnitTest, ExpandBindingsShowsTheKeysOfBoundWords) {
  host.bindings["attack"] = "MOUSE1";
  host.bindings["jump"] = "SPACE";
  host.bindings["buyequip"] = "O";
  struct Case {
    const char* text;
    const char* expanded;
    std::vector<std::string> lookups;
  };
  const Case kCases[] = {
      {"Press +attack to fire", "Press [MOUSE1] to fire", {"attack"}},
      {"+use opens it", "+use opens it", {"use"}},
      {"a + b and a lone +", "a + b and a lone +", {}},
      {"+jump+duck", "[SPACE]+duck", {"jump", "duck"}},
      {"+jump_now", "[SPACE]_now", {"jump"}},
      {"+buyequip2", "+buyequip2", {"buyequip2"}},
      {"(+buyequip)", "([O])", {"buyequip"}},
      {"", "", {}},
      {"no plus at all", "no plus at all", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expand(c.text), c.expanded);
    EXPECT_EQ(LookedUp(), c.lookups);
  }
}

TEST_F(InputUnitTest, ExpandBindingsBoundsWordsKeysAndTheResult) {
  // A word is at most 63 characters with its '+'; the letters after it are text.
  const std::string letters(100, 'w');
  const std::string word62(62, 'w');
  EXPECT_EQ(Expand(("+" + letters).c_str()), "+" + letters);
  EXPECT_EQ(LookedUp(), std::vector<std::string>{word62});
  host.bindings[word62] = "K";
  // Of the 100 letters, 62 form the word and become "[K]"; the other 38 are copied as plain text.
  EXPECT_EQ(Expand(("+" + letters + " end").c_str()), "[K]" + std::string(38, 'w') + " end");

  // 4095 characters at most, whatever the key names and the text.
  host.bindings["attack"] = std::string(5000, 'k');
  // "x [" takes 3 characters and leaves 4092 for the key name, so the closing bracket no longer
  // fits.
  EXPECT_EQ(Expand("x +attack"), "x [" + std::string(4092, 'k'));
  const std::string many(6000, 'a');
  EXPECT_EQ(Expand(many.c_str()), std::string(4095, 'a'));
  std::string pluses;
  for (int i = 0; i < 2000; ++i) pluses += "+attack";
  EXPECT_EQ(Expand(pluses.c_str()).size(), 4095u);

  // A null output pointer is a failure, whereas null text succeeds and gives an empty string.
  EXPECT_EQ(KB_ExpandBindings("+attack", nullptr), 0);
  EXPECT_EQ(Expand(nullptr), "");
}

TEST_F(InputUnitTest, DeadPlayerCommandsKeepTheLastLiveAngles) {
  UserCommand cmd = {};
  host.viewAngles[0] = 1.0f;
  host.viewAngles[1] = 90.0f;
  CL_BuildUserCommand(0.1f, &cmd, 1, false);
  EXPECT_EQ(cmd.viewAngles[1], 90.0f);
  EXPECT_EQ(g_MouseViewAngles[0], 1.0f);
  EXPECT_EQ(g_MouseViewAngles[1], 90.0f);

  // Dead: the engine's angles move on, the command keeps the saved ones, and
  // the mouse turns the saved angles only.
  host.viewAngles[0] = 40.0f;
  host.viewAngles[1] = 180.0f;
  // At sensitivity 3 this is 6 degrees of yaw and 3 of pitch. Added to the saved 90 and 1 it gives
  // 96 and 4, not 186 and 43 from the engine's angles.
  IN_ClientLookEvent(2.0f, 1.0f);
  host.ClearCalls();
  CL_BuildUserCommand(0.1f, &cmd, 1, true);
  EXPECT_EQ(cmd.viewAngles[0], 4.0f);
  EXPECT_EQ(cmd.viewAngles[1], 96.0f);
  EXPECT_EQ(g_MouseViewAngles[1], 96.0f);
  const std::vector<HostCall> set = host.Calls("SetViewAngles");
  ASSERT_EQ(set.size(), 1u) << "only the key turning hands angles back";
  EXPECT_EQ(set[0].args,
            (std::vector<HostArg>{HostFloat(40.0f), HostFloat(180.0f), HostFloat(0.0f)}));

  CL_BuildUserCommand(0.1f, &cmd, 0, true);
  EXPECT_EQ(cmd.viewAngles[1], 96.0f);

  // Alive again: the engine's angles, saved once more.
  CL_BuildUserCommand(0.1f, &cmd, 1, false);
  EXPECT_EQ(cmd.viewAngles[1], 180.0f);
  EXPECT_EQ(g_MouseViewAngles[1], 180.0f);
}

// The HUD may change the attack bit after the keys were read, and the button has to agree with its
// answer. A repeated attack bit leaves a held button as it is.
TEST_F(InputUnitTest, ApplyButtonBitsMakesAttackFollowTheHud) {
  IN_ApplyButtonBits(kCmdAttack);
  EXPECT_EQ(g_InAttack.state, 3);
  EXPECT_EQ(g_InAttack.down[0], -1) << "no command is executing";
  EXPECT_EQ(IN_CollectButtonBits(0), kCmdAttack);
  IN_ApplyButtonBits(kCmdAttack | kCmdJump);
  EXPECT_EQ(g_InAttack.state, 3);

  // The HUD took the attack (a weapon menu click): no bit, no edges.
  IN_ApplyButtonBits(0);
  // Not even a release edge (4) remains, unlike after an ordinary key release.
  EXPECT_EQ(g_InAttack.state, 0);
  EXPECT_EQ(IN_CollectButtonBits(0), 0);
}

TEST_F(InputUnitTest, SuppressedAttacksLeaveOnlyTheAttackBitOut) {
  Run("+attack 1");
  Run("+jump 2");
  UserCommand cmd = {};
  g_VoiceStatus.m_AttackSuppressed = 1;
  CL_BuildUserCommand(0.1f, &cmd, 1, false);
  g_VoiceStatus.m_AttackSuppressed = 0;
  EXPECT_EQ(cmd.buttons, kCmdJump);
  // The attack key stayed down throughout, so its bit returns as soon as the suppression ends.
  CL_BuildUserCommand(0.1f, &cmd, 1, false);
  EXPECT_EQ(cmd.buttons, kCmdAttack | kCmdJump);
  Run("-attack 1");
  Run("-jump 2");
}

// The argument says whether press edges are used up. Jump goes from 3 to 1 and keeps its bit while
// held; the tapped duck goes from 6 to 4, and its remaining release edge sets no bit.
TEST_F(InputUnitTest, CollectButtonBitsClearsOnlyThePressedEdges) {
  Run("+jump 1");
  Run("+duck 2");
  Run("-duck 2");
  EXPECT_EQ(IN_CollectButtonBits(0), kCmdJump | kCmdDuck);
  EXPECT_EQ(IN_CollectButtonBits(1), kCmdJump | kCmdDuck);
  EXPECT_EQ(g_InJump.state, 1);
  EXPECT_EQ(g_InDuck.state, 4);
  EXPECT_EQ(IN_CollectButtonBits(1), kCmdJump);
  Run("+graph 3");
  IN_CollectButtonBits(1);
  EXPECT_EQ(g_InGraph.state, 3) << "a button without a bit keeps its edge";
}

// The first button to take a name keeps it, ignoring case. Names are cut to 31 characters when
// stored but not when searched, so the full 40-character name finds nothing.
TEST_F(InputUnitTest, NamedButtonsTakeEachNameOnce) {
  KeyButton other;
  KB_AddNamedButton("IN_GRAPH", &other);
  EXPECT_EQ(KB_Find("in_graph"), &g_InGraph);
  const std::string longName(40, 'n');
  KB_AddNamedButton(longName.c_str(), &other);
  EXPECT_EQ(KB_Find(longName.substr(0, 31).c_str()), &other);
  EXPECT_EQ(KB_Find(longName.c_str()), nullptr);
  KB_AddNamedButton(nullptr, &other);
  EXPECT_EQ(KB_Find(nullptr), nullptr);
  // Registering afresh drops the added entry, which points at a local variable and must not
  // outlive this test.
  KB_RegisterNamedButtons();
  EXPECT_EQ(KB_Find(longName.substr(0, 31).c_str()), nullptr);
  EXPECT_EQ(KB_Find("in_jlook"), &g_InJlook);
}

// Each sum is made nonzero first, the move count by two events, so a field left out of the reset
// would show.
TEST_F(InputUnitTest, InitBackendEmptiesAllFiveSums) {
  IN_ClientLookEvent(1.0f, 2.0f);
  IN_ClientMoveEvent(0.5f, 0.5f);
  IN_ClientMoveEvent(0.5f, 0.5f);
  IN_InitBackend();
  EXPECT_EQ(g_InputBackend.sums.lookYaw, 0.0f);
  EXPECT_EQ(g_InputBackend.sums.lookPitch, 0.0f);
  EXPECT_EQ(g_InputBackend.sums.moveForward, 0.0f);
  EXPECT_EQ(g_InputBackend.sums.moveSide, 0.0f);
  EXPECT_EQ(g_InputBackend.sums.moveCount, 0);
}

}  // namespace
