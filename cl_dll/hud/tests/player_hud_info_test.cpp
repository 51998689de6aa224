// The score and team messages against the per-player and per-team records:
// defaults of short messages, the team names and numbers, the team-table
// rebuild and its case rules.
#include "player_hud_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hud_fixture.h"

namespace {

// Builds the payload of "TeamInfo": the player index as one byte, then the name. The vector starts
// as zeros and is two bytes longer than the name, so the last byte already ends the string.
std::vector<std::uint8_t> TeamInfo(int index, const std::string& team) {
  std::vector<std::uint8_t> bytes(team.size() + 2, 0);
  bytes[0] = static_cast<std::uint8_t>(index);
  std::memcpy(bytes.data() + 1, team.data(), team.size());
  return bytes;
}

// Builds the payload of "TeamScore": the name, its terminator and the score as 16 bits with the
// low byte first, so 7 becomes 07 00.
std::vector<std::uint8_t> TeamScore(const std::string& team, int score) {
  std::vector<std::uint8_t> bytes(team.begin(), team.end());
  bytes.push_back(0);
  bytes.push_back(static_cast<std::uint8_t>(score & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((score >> 8) & 0xFF));
  return bytes;
}

class PlayerHudInfoTest : public HudFixture {
 protected:
  // The used entries of g_TeamHudInfo start at 1, so a count of 2 means entries 1 and 2.
  int TeamCount() const { return g_Hud.m_Scoreboard.m_TeamCount; }
};

TEST_F(PlayerHudInfoTest, TeamInfoStoresNameAndNumber) {
  struct Case {
    std::string sent;
    std::string stored;
    int team;
  };
  // Team numbers come from an exact, case-sensitive match: "ct" keeps its text but gets number 0.
  // "UNASSIGNED" is stored as "SPECTATOR", yet with 0 instead of 3. The 20-letter name is cut to
  // 15 characters.
  const Case kCases[] = {
      {"TERRORIST", "TERRORIST", 1},
      {"CT", "CT", 2},
      {"SPECTATOR", "SPECTATOR", 3},
      {"UNASSIGNED", "SPECTATOR", 0},
      {"ct", "ct", 0},
      {"Pirates", "Pirates", 0},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO", 0},
  };
  // Each case reuses player 5, so a number left over from the previous case would show:
  // "UNASSIGNED" has to bring the 3 of "SPECTATOR" back to 0.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(host.SendMessage("TeamInfo", TeamInfo(5, c.sent)), 1);
    EXPECT_EQ(std::string(g_PlayerHudInfo[5].teamName), c.stored);
    EXPECT_EQ(g_PlayerHudInfo[5].team, c.team);
  }
}

TEST_F(PlayerHudInfoTest, TeamTableListsTeamsInOrderOfTheirFirstMember) {
  host.SendMessage("TeamInfo", TeamInfo(2, "CT"));
  host.SendMessage("TeamInfo", TeamInfo(4, "TERRORIST"));
  // Grouping ignores case, unlike the team number: "ct" joins the entry "CT", which keeps the
  // spelling of its first member.
  host.SendMessage("TeamInfo", TeamInfo(7, "ct"));
  ASSERT_EQ(TeamCount(), 2);
  EXPECT_EQ(std::string(g_TeamHudInfo[1].name), "CT");
  EXPECT_EQ(g_TeamHudInfo[1].players, 2);
  EXPECT_EQ(g_TeamHudInfo[1].teamNumber, 2);
  EXPECT_EQ(std::string(g_TeamHudInfo[2].name), "TERRORIST");
  EXPECT_EQ(g_TeamHudInfo[2].players, 1);
  EXPECT_EQ(g_TeamHudInfo[2].teamNumber, 1);

  // Player 2 leaves for the terrorists: the table is rebuilt, the terrorists first now.
  g_TeamHudInfo[1].frags = 11;
  host.SendMessage("TeamInfo", TeamInfo(2, "TERRORIST"));
  ASSERT_EQ(TeamCount(), 2);
  EXPECT_EQ(std::string(g_TeamHudInfo[1].name), "TERRORIST");
  EXPECT_EQ(g_TeamHudInfo[1].players, 2);
  EXPECT_EQ(g_TeamHudInfo[1].frags, 11);  // kept from the entry's earlier team
  EXPECT_EQ(std::string(g_TeamHudInfo[2].name), "ct");
  EXPECT_EQ(g_TeamHudInfo[2].players, 1);
}

TEST_F(PlayerHudInfoTest, TeamInfoOutsideThePlayersOnlyRebuilds) {
  host.SendMessage("TeamInfo", TeamInfo(3, "CT"));
  g_PlayerHudInfo[9].teamName[0] = 'X';  // written behind the handlers' back
  // These indices lie outside 1 to 64 and store nothing, but the table is still rebuilt. The "X"
  // of player 9 can only reach entry 2 through that rebuild.
  for (int index : {0, 65, 255}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(host.SendMessage("TeamInfo", TeamInfo(index, "TERRORIST")), 1);
    EXPECT_EQ(g_PlayerHudInfo[0].teamName[0], '\0');
    EXPECT_EQ(TeamCount(), 2);
    EXPECT_EQ(std::string(g_TeamHudInfo[2].name), "X");
  }
  EXPECT_EQ(host.SendMessage("TeamInfo", {}), 1);
  EXPECT_EQ(TeamCount(), 2);
}

TEST_F(PlayerHudInfoTest, TeamScoreMatchesIgnoringCase) {
  host.SendMessage("TeamInfo", TeamInfo(1, "CT"));
  EXPECT_EQ(host.SendMessage("TeamScore", TeamScore("ct", 7)), 1);
  EXPECT_EQ(g_TeamHudInfo[1].frags, 7);
  EXPECT_EQ(g_TeamHudInfo[1].scoreFromServer, 1);
  // No player is a terrorist, so no entry matches and the score is dropped instead of creating
  // entry 2.
  EXPECT_EQ(host.SendMessage("TeamScore", TeamScore("TERRORIST", 9)), 1);
  EXPECT_EQ(g_TeamHudInfo[2].frags, 0);
  EXPECT_EQ(g_TeamHudInfo[2].scoreFromServer, 0);
  // The score is missing after the name and reads as -1, which is stored like a sent score.
  EXPECT_EQ(host.SendMessage("TeamScore", {'C', 'T', 0}), 1);
  EXPECT_EQ(g_TeamHudInfo[1].frags, -1);
  EXPECT_EQ(host.SendMessage("TeamScore", {}), 1);
}

TEST_F(PlayerHudInfoTest, ScoreInfoStoresWhatTheMessageHolds) {
  struct Case {
    std::vector<std::uint8_t> message;
    int frags, deaths, playerClass;
  };
  // Scores are signed 16-bit values, low byte first: FE FF is -2. Each field the message lacks
  // becomes -1.
  const Case kCases[] = {
      {{3, 10, 0, 2, 0, 4, 0}, 10, 2, 4},
      {{3, 0xFE, 0xFF, 1, 0}, -2, 1, -1},
      {{3, 5, 0}, 5, -1, -1},
      {{3}, -1, -1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message.size());
    // Cleared for each case, so the drawn bit checked below must come from this very message.
    g_Hud.m_Scoreboard.m_Flags = 0;
    EXPECT_EQ(host.SendMessage("ScoreInfo", c.message), 1);
    EXPECT_EQ(g_PlayerHudInfo[3].frags, c.frags);
    EXPECT_EQ(g_PlayerHudInfo[3].deaths, c.deaths);
    EXPECT_EQ(g_PlayerHudInfo[3].playerClass, c.playerClass);
    EXPECT_EQ(g_Hud.m_Scoreboard.m_Flags & kHudDrawn, kHudDrawn);
  }
  EXPECT_EQ(host.SendMessage("ScoreInfo", {}), 1);
  EXPECT_EQ(host.SendMessage("ScoreInfo", {0, 1, 0}), 1);
  EXPECT_EQ(g_PlayerHudInfo[0].frags, 0);
}

TEST_F(PlayerHudInfoTest, RefreshPlayerInfoAsksForEveryPlayer) {
  static int asked;
  asked = 0;
  // The slot is filled before Initialize receives the table. The lambda captures nothing, as it
  // must become a plain function pointer; that is why the counter is static.
  host.Engine().Set(
      host_slot::GetPlayerInfo, +[](int index, void* out) {
        ++asked;
        std::memset(out, index, 32);
      });
  ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
  // The pattern 0x55 makes the refresh prove that it overwrites record 0: a ping of 0 cannot be a
  // leftover.
  std::memset(&g_PlayerInfo[0], 0x55, sizeof(g_PlayerInfo[0]));
  RefreshPlayerInfo();
  EXPECT_EQ(asked, kMaxPlayers);
  EXPECT_EQ(g_PlayerInfo[0].ping, 0);
  EXPECT_EQ(g_PlayerInfo[64].thisPlayer, 64);
}

}  // namespace
