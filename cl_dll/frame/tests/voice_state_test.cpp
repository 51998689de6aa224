// The voice manager's state, with the module's code linked in and g_Engine
// bound to the engine stand-in's tables: muting and the masks sent to the
// server, player states, the server's masks, the speaking bits, and the ban
// list kept across a repeated Init. Under Wine every case shares one process,
// so each starts from a fresh Init with cleared masks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"
#include "module_exports.h"
#include "voice_status.h"

namespace hs = host_slot;

namespace {

using Id = std::array<std::uint8_t, 16>;

Id PlayerId(int index) {
  Id id{};
  id[0] = static_cast<std::uint8_t>(index);
  id[15] = 0xA5;
  return id;
}

std::string Bytes(const Id& id) { return std::string(reinterpret_cast<const char*>(id.data()), id.size()); }

class VoiceStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.UseDiskGameDirectory();
    ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
    host.levelName = "maps/de_x.bsp";
    CVoiceStatus& v = g_VoiceStatus;
    v.m_LastUpdateServerState = 0.0f;
    v.m_ServerVoiceState = -1;
    v.m_SpeakingPlayers = v.m_AudiblePlayers = v.m_SpokenPlayers = v.m_ServerBannedPlayers = 0;
    v.m_LocalTalking = v.m_ServerAcked = 0;
    v.Init(nullptr);
    host.ClearCalls();
  }
  void TearDown() override {
    EXPECT_EQ(host.TrapCount(), 0);
    // The list belongs to this case's directory, which goes with the host.
    g_VoiceStatus.m_BanListLoaded = 0;
  }

  std::vector<std::string> Sent(const std::string& slot) const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls(slot)) out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }

  EngineHost host;
};

TEST_F(VoiceStateTest, MutingSendsTheMaskOfMutedPlayers) {
  for (int i = 1; i <= 40; ++i) host.SetPlayerUniqueId(i, PlayerId(i));
  CVoiceStatus& v = g_VoiceStatus;
  struct Step {
    int index;
    bool blocked;
    std::uint32_t serverMask;  // what the server reports muted before the step
    std::vector<std::string> sent;
  };
  const Step kSteps[] = {
      {3, true, 0, {"vban 4"}},
      {32, true, 0, {"vban 80000004"}},
      // Player 40 is muted in the list but has no place in the masks.
      {40, true, 0x80000004u, {}},
      {3, false, 0x80000004u, {"vban 80000000"}},
      {32, false, 0x80000000u, {"vban 0"}},
      // Unmuting a player the server already counts as unmuted sends nothing.
      {5, false, 0, {}},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.index);
    v.m_ServerBannedPlayers = s.serverMask;
    host.ClearCalls();
    v.SetPlayerBlockedState(s.index, s.blocked);
    EXPECT_EQ(Sent("ServerCommandUnreliable"), s.sent);
    EXPECT_EQ(v.IsMuted(s.index), s.blocked);
  }
  EXPECT_TRUE(v.IsMuted(40));
  EXPECT_EQ(v.m_BanList.Count(), 1);
}

TEST_F(VoiceStateTest, FirstUpdateSendsVoiceEnableOnce) {
  CVoiceStatus& v = g_VoiceStatus;
  host.SetCvar("voice_modenable", "0");
  v.UpdateServerState(false);
  v.UpdateServerState(false);
  EXPECT_EQ(Sent("ServerCommand"), (std::vector<std::string>{"VModEnable 0"}));
  EXPECT_EQ(v.m_ServerVoiceState, 0);

  host.levelName = "";
  host.ClearCalls();
  v.UpdateServerState(true);
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(VoiceStateTest, PlayersWithoutAnIdCannotBeMuted) {
  CVoiceStatus& v = g_VoiceStatus;
  v.SetPlayerBlockedState(5, true);
  EXPECT_FALSE(v.IsMuted(5));
  EXPECT_EQ(v.m_BanList.Count(), 0);
  EXPECT_TRUE(host.Calls("ServerCommandUnreliable").empty());
  EXPECT_EQ(v.GetPlayerState(4), 3);
}

TEST_F(VoiceStateTest, PlayerStateFromIdBanAndSpeech) {
  CVoiceStatus& v = g_VoiceStatus;
  for (int i = 1; i <= 3; ++i) host.SetPlayerUniqueId(i, PlayerId(i));
  host.SetPlayerUniqueId(33, PlayerId(33));
  v.SetPlayerBlockedState(2, true);
  v.UpdateSpeakerStatus(1, true);
  v.UpdateSpeakerStatus(3, true);
  v.UpdateSpeakerStatus(3, false);
  struct Case {
    int bitIndex;
    int state;
  };
  const Case kCases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {31, 3}, {32, 3}, {-1, 3}, {1 << 30, 3}};
  for (const Case& c : kCases) EXPECT_EQ(v.GetPlayerState(c.bitIndex), c.state) << c.bitIndex;
}

TEST_F(VoiceStateTest, VoiceMaskMessageTakesDefaultsForMissingFields) {
  CVoiceStatus& v = g_VoiceStatus;
  const unsigned char shortMessage[4] = {5, 0, 0, 0x80};
  EXPECT_EQ(v.HandleVoiceMaskMsg("VoiceMask", 4, const_cast<unsigned char*>(shortMessage)), 1);
  EXPECT_EQ(v.m_AudiblePlayers, 0x80000005u);
  EXPECT_EQ(v.m_ServerBannedPlayers, 0xFFFFFFFFu);
  EXPECT_EQ(v.m_ServerVoiceState, 255);
  struct Case {
    int index;
    bool hearable;
  };
  const Case kCases[] = {{1, true}, {2, false}, {3, true}, {32, true}, {33, false}, {0, false}, {-1, false}};
  for (const Case& c : kCases) EXPECT_EQ(v.IsHearable(c.index), c.hearable) << c.index;

  const unsigned char full[9] = {1, 0, 0, 0, 2, 0, 0, 0, 0};
  EXPECT_EQ(v.HandleVoiceMaskMsg("VoiceMask", 9, const_cast<unsigned char*>(full)), 1);
  EXPECT_EQ(v.m_AudiblePlayers, 1u);
  EXPECT_EQ(v.m_ServerBannedPlayers, 2u);
  EXPECT_EQ(v.m_ServerVoiceState, 0);
  EXPECT_EQ(v.HandleVoiceMaskMsg("VoiceMask", 0, nullptr), 1);
  EXPECT_EQ(v.m_AudiblePlayers, 0xFFFFFFFFu);
}

TEST_F(VoiceStateTest, SpeakingBitsOnlyForPlayersOneToThirtyTwo) {
  CVoiceStatus& v = g_VoiceStatus;
  for (int index : {0, 33, 64, -3, 1 << 30, -(1 << 30)}) v.UpdateSpeakerStatus(index, true);
  EXPECT_EQ(v.m_SpeakingPlayers, 0u);
  EXPECT_EQ(v.m_SpokenPlayers, 0u);
  v.UpdateSpeakerStatus(32, true);
  EXPECT_EQ(v.m_SpeakingPlayers, 0x80000000u);

  // The local player (-1) counts through his entity; -2 is the server's acknowledgement.
  v.UpdateSpeakerStatus(-1, true);
  EXPECT_TRUE(v.IsLocalTalking());
  EXPECT_EQ(v.m_SpeakingPlayers, 0x80000000u) << "no local player entity";
  host.localPlayerIndex = 5;
  host.Entity(5);
  v.UpdateSpeakerStatus(-1, true);
  EXPECT_EQ(v.m_SpeakingPlayers, 0x80000010u);
  v.UpdateSpeakerStatus(-1, false);
  EXPECT_FALSE(v.IsLocalTalking());
  EXPECT_EQ(v.m_SpeakingPlayers, 0x80000000u);
  EXPECT_EQ(v.m_SpokenPlayers, 0x80000010u);
  host.localPlayerIndex = 40;
  host.Entity(40);
  v.UpdateSpeakerStatus(-1, true);
  EXPECT_EQ(v.m_SpokenPlayers, 0x80000010u);
  v.UpdateSpeakerStatus(-2, true);
  EXPECT_TRUE(v.IsServerAcknowledged());
  v.UpdateSpeakerStatus(32, false);
  EXPECT_EQ(v.m_SpeakingPlayers, 0u);
}

TEST_F(VoiceStateTest, RepeatedInitSavesTheListBeforeLoadingItAgain) {
  CVoiceStatus& v = g_VoiceStatus;
  host.SetPlayerUniqueId(3, PlayerId(3));
  v.SetPlayerBlockedState(3, true);
  v.Init(nullptr);
  EXPECT_EQ(host.ReadDiskFile("tzone/voice_ban.dt"), std::string("\x01\x00\x00\x00", 4) + Bytes(PlayerId(3)));
  EXPECT_TRUE(v.IsMuted(3));

  // The list goes back to the directory it came from; the next one is read from the new one.
  host.SetPlayerUniqueId(4, PlayerId(4));
  v.SetPlayerBlockedState(4, true);
  ASSERT_TRUE(host.WriteDiskFile("tzone/voice_ban.dt", "stale"));
  host.gameDirectory = "missing";
  v.Init(nullptr);
  EXPECT_EQ(host.ReadDiskFile("tzone/voice_ban.dt"),
            std::string("\x01\x00\x00\x00", 4) + Bytes(PlayerId(3)) + Bytes(PlayerId(4)));
  EXPECT_FALSE(v.IsMuted(3));
  EXPECT_EQ(v.m_BanList.Count(), 0);
  EXPECT_STREQ(v.m_GameDirectory, "missing");
}

}  // namespace
