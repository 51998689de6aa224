// The radio element: radio sounds with the "%!" rule and the speaker's radar
// blink, server sound names that would leave the sound directory, the reload
// sounds, and the bot voice forwarded only for real player slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio.h"
#include "round_fixture.h"

namespace {

class RadioTest : public RoundFixture {
 protected:
  // Builds the payload: the sender as one byte, the terminated sound name, then the pitch in 16
  // bits.
  static std::vector<std::uint8_t> SendAudio(int sender, const std::string& sound, int pitch) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(sender)};
    AppendString(bytes, sound);
    Append(bytes, Short(pitch));
    return bytes;
  }
  // The arguments expected of PlayVoiceSound. The volume is 1 for each radio sound; only sample
  // and pitch vary.
  static std::vector<HostArg> Voice(const std::string& sample, int pitch) {
    return {HostText(sample), HostFloat(1.0f), HostInt(pitch)};
  }
};

TEST_F(RadioTest, SendAudioPlaysTheSampleAndBlinksTheSpeaker) {
  // The blink starts from the HUD time, so an uncommon value shows below that flashNextTime was
  // taken from it and the first change is due at once.
  g_Hud.m_Time = 12.5f;
  ASSERT_EQ(host.SendMessage("SendAudio", SendAudio(3, "%!MRAD_GO", 100)), 1);
  const std::vector<HostCall> sounds = host.Calls("PlayVoiceSound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].args, Voice("!MRAD_GO", 100));
  const PlayerHudInfo& info = g_PlayerHudInfo[3];
  EXPECT_EQ(info.flashCount, 22);
  EXPECT_EQ(info.flashNextTime, 12.5f);
  EXPECT_EQ(info.flashInterval, 0.5f);
  EXPECT_EQ(g_Hud.m_Radio.m_Flags, 0);
}

TEST_F(RadioTest, OnlyPercentBangLosesItsFirstCharacter) {
  struct Case {
    const char* name;
    const char* played;
  };
  // Both characters are needed: '%' before anything but '!' stays, and so does a '!' at the start.
  // The lone "%" covers a name that ends before the second character.
  const Case kCases[] = {
      {"%!MRAD_GO", "!MRAD_GO"},
      {"%radio/go.wav", "%radio/go.wav"},
      {"!MRAD_GO", "!MRAD_GO"},
      {"%", "%"},
      {"radio/ct_affirm.wav", "radio/ct_affirm.wav"},
  };
  for (const Case& c : kCases) {
    host.ClearCalls();
    PlayRadioSound(c.name, 95);
    const std::vector<HostCall> sounds = host.Calls("PlayVoiceSound");
    ASSERT_EQ(sounds.size(), 1u) << c.name;
    EXPECT_EQ(sounds[0].args, Voice(c.played, 95)) << c.name;
  }
  host.ClearCalls();
  // A null name is accepted and makes no call to the host at all.
  PlayRadioSound(nullptr, 100);
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(RadioTest, SenderOutsideThePlayersPlaysAndMarksNoRecord) {
  // The sender only matters for the blink. The sound is played even when no record belongs to the
  // index.
  for (int sender : {0, 65, 200}) {
    host.ClearCalls();
    ASSERT_EQ(host.SendMessage("SendAudio", SendAudio(sender, "radio/go.wav", 100)), 1);
    EXPECT_EQ(host.Calls("PlayVoiceSound").size(), 1u) << sender;
  }
  // Record 0 is part of this loop, so sender 0 is shown not to have marked it although the record
  // exists.
  for (const PlayerHudInfo& info : g_PlayerHudInfo) EXPECT_EQ(info.flashCount, 0);
  // A message cut after the name plays at pitch -1 and still blinks player 64.
  std::vector<std::uint8_t> cut = {64};
  AppendString(cut, "radio/go.wav");
  host.ClearCalls();
  ASSERT_EQ(host.SendMessage("SendAudio", cut), 1);
  EXPECT_EQ(host.Calls("PlayVoiceSound").at(0).args, Voice("radio/go.wav", -1));
  EXPECT_EQ(g_PlayerHudInfo[64].flashCount, 22);
}

TEST_F(RadioTest, SoundNamesThatLeaveTheSoundDirectoryAreNotPlayed) {
  // The names cover a parent directory at the start and further in, a leading slash, a network
  // share, a drive letter and backslashes as separators. Each one is refused with a console line
  // that repeats it unchanged.
  const char* kNames[] = {"../../config.cfg", "radio/../../../x.wav", "/etc/passwd",
                          "\\\\host\\share\\x.wav", "C:\\game\\x.wav", "..\\x.wav"};
  for (const char* name : kNames) {
    host.ClearCalls();
    host.ClearConsole();
    ASSERT_EQ(host.SendMessage("SendAudio", SendAudio(2, name, 100)), 1) << name;
    EXPECT_TRUE(host.Calls("PlayVoiceSound").empty()) << name;
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              std::string("SendAudio: sound name ") + name + " rejected\n");
  }
  // The speaker still talked: his blink is kept.
  EXPECT_EQ(g_PlayerHudInfo[2].flashCount, 22);
}

TEST_F(RadioTest, ReloadSoundPicksTheSampleByKindAndScalesTheVolume) {
  struct Case {
    std::vector<std::uint8_t> message;
    const char* sample;
    float volume;
  };
  // The first byte is the volume out of 255: 51 / 255 = 0.2. The second picks the sample, 0 for
  // the shotgun one; when it is missing, the generic sample plays. An empty message reads 255 and
  // so plays at full volume.
  const Case kCases[] = {
      {{128}, "weapons/generic_reload.wav", 128.0f / 255.0f},
      {{128, 0}, "weapons/generic_shot_reload.wav", 128.0f / 255.0f},
      {{51, 1}, "weapons/generic_reload.wav", 0.2f},
      {{0, 0}, "weapons/generic_shot_reload.wav", 0.0f},
      {{}, "weapons/generic_reload.wav", 1.0f},
  };
  for (const Case& c : kCases) {
    host.ClearCalls();
    ASSERT_EQ(host.SendMessage("ReloadSound", c.message), 1);
    const std::vector<HostCall> sounds = host.Calls("PlaySoundByName");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (std::vector<HostArg>{HostText(c.sample), HostFloat(c.volume)}))
        << c.message.size();
  }
}

TEST_F(RadioTest, BotVoiceReachesTheVoiceStateOnlyForPlayerSlots) {
  host.levelName = "maps/de_test.bsp";
  // With this variable set, the voice state prints a line for each update it receives. The test
  // uses that line to see whether a message was forwarded.
  host.SetCvar("voice_clientdebug", "1");
  host.maxClients = 32;
  struct Case {
    int talking, index, maxClients;
    bool forwarded;
  };
  // The index must be within 1 and maxClients and also not above 64: 33 of 32 fails the first
  // limit, 65 of 100 only the second.
  const Case kCases[] = {
      {1, 5, 32, true},   {1, 0, 32, false},   {1, 33, 32, false},
      {1, 64, 64, true},  {1, 65, 100, false}, {1, 200, 255, false},
  };
  for (const Case& c : kCases) {
    host.maxClients = c.maxClients;
    host.ClearConsole();
    ASSERT_EQ(host.SendMessage("BotVoice", {static_cast<std::uint8_t>(c.talking),
                                            static_cast<std::uint8_t>(c.index)}),
              1);
    const std::string expected = c.forwarded ? "CVoiceStatus::UpdateSpeakerStatus: ent " +
                                                   std::to_string(c.index) + " talking = 1\n"
                                             : "";
    EXPECT_EQ(host.Console(HostChannel::kConsole), expected) << c.index;
  }
  // Left by the first case. The count is so high that the blink lasts as long as the bot talks; it
  // is the silent message that ends it, by setting the count to 0 and the next time to -1.
  EXPECT_EQ(g_PlayerHudInfo[5].flashCount, 99999);
  // Silent again: the blink stops.
  ASSERT_EQ(host.SendMessage("BotVoice", {0, 5}), 1);
  EXPECT_EQ(g_PlayerHudInfo[5].flashCount, 0);
  EXPECT_EQ(g_PlayerHudInfo[5].flashNextTime, -1.0f);
  // An empty message names index 255: nothing.
  host.ClearConsole();
  ASSERT_EQ(host.SendMessage("BotVoice", {}), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
}

}  // namespace
