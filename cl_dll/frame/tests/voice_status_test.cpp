// Voice status of the built module through the engine stand-in: what HUD_Init
// registers, the ban file read at HUD_Init and written at unload, the
// voice_showbanned listing, and what HUD_Frame, HUD_VoiceStatus and the
// server's messages make the module send.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

using Id = std::array<std::uint8_t, 16>;

// Throws if the recorded argument is not text, which fails the test.
std::string Str(const HostArg& a) { return std::get<std::string>(a); }
long long Int(const HostArg& a) { return std::get<long long>(a); }

// Bytes not listed stay 0. At most 16 may be given, the size of an id.
Id MakeId(std::initializer_list<std::uint8_t> bytes) {
  Id id{};
  std::size_t i = 0;
  for (std::uint8_t b : bytes) id[i++] = b;
  return id;
}

// Passes the length explicitly, since the ids contain zero bytes at which a plain C string would
// end.
std::string Bytes(const Id& id) { return std::string(reinterpret_cast<const char*>(id.data()), id.size()); }

// The number 1 in four bytes, lowest first, which opens the ban file ahead of the 16-byte ids. The
// length 4 keeps the three zeros.
const std::string kVersion("\x01\x00\x00\x00", 4);

// Bucket = sum of the bytes mod 256: a and d share bucket 1, b is in 2, c in 44.
const Id kIdA = MakeId({1});
const Id kIdB = MakeId({2});
// 200 + 100 = 300, and 300 - 256 = 44: the sum wraps.
const Id kIdC = MakeId({200, 100});
const Id kIdD = MakeId({0, 1});

class VoiceStatusTest : public ::testing::Test {
 protected:
  // The directory is chosen once, while Start may run again within a test; a ban file written at
  // unload is thus there for the next load. HUD_Init is left to the tests, which may need to write
  // the file first.
  void SetUp() override {
    host.UseDiskGameDirectory();
    Start();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void Start() {
    ASSERT_TRUE(host.Load());
    // Clears 32 bytes of the caller's record, so every player reads as blank. The plus turns the
    // lambda into a plain function pointer.
    host.Engine().Set(
        hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
    host.Bind();
  }
  void Init() { host.Client<void (*)()>(hs::HUD_Init)(); }
  // The frame's time is host.clientTime, so tests move the clock by setting that before the call.
  void Frame() { host.Client<void (*)(double)>(hs::HUD_Frame)(host.clientTime); }
  void VoiceStatus(int index, int talking) {
    host.Client<void (*)(int, int)>(hs::HUD_VoiceStatus)(index, talking);
  }
  // Collects the first argument of each call in order. Comparing the whole list also checks the
  // number of commands and their order.
  std::vector<std::string> Sent(const std::string& slot) const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls(slot)) out.push_back(Str(c.args[0]));
    return out;
  }
  std::string BanFile(bool* exists = nullptr) const {
    return host.ReadDiskFile("tzone/voice_ban.dt", exists);
  }

  EngineHost host;
};

TEST_F(VoiceStatusTest, InitRegistersSettingsCommandAndMessages) {
  Init();
  const std::vector<HostCall> registered = host.Calls("RegisterVariable");
  // The checks below index back from the end, and the search for tocl_ver needs at least one entry
  // before the last two.
  ASSERT_GE(registered.size(), 3u);
  const std::size_t n = registered.size();
  // Voice status registers last, after the manager's and the elements' settings.
  EXPECT_TRUE(std::any_of(registered.begin(), registered.end() - 2,
                          [](const HostCall& c) { return Str(c.args[0]) == "tocl_ver"; }));
  EXPECT_EQ(Str(registered[n - 2].args[0]), "voice_modenable");
  EXPECT_EQ(Str(registered[n - 2].args[1]), "1");
  EXPECT_EQ(Int(registered[n - 2].args[2]), 1);
  EXPECT_EQ(Str(registered[n - 1].args[0]), "voice_clientdebug");
  EXPECT_EQ(Str(registered[n - 1].args[1]), "0");
  EXPECT_EQ(Int(registered[n - 1].args[2]), 0);
  EXPECT_TRUE(host.HasCommand("voice_showbanned"));
  const std::vector<std::string> messages = Sent("HookUserMessage");
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(messages.end() - 2, messages.end()),
            (std::vector<std::string>{"VoiceMask", "ReqState"}));
}

// Loads a file in mixed order, then shows that saving and loading it again no longer changes it.
TEST_F(VoiceStatusTest, BanFileIsSavedAtUnloadAndReloadedByteForByte) {
  // Out of bucket order, with a trailing partial id that is dropped.
  ASSERT_TRUE(host.WriteDiskFile("tzone/voice_ban.dt", kVersion + Bytes(kIdC) + Bytes(kIdD) +
                                                           Bytes(kIdA) + Bytes(kIdB) + "12345"));
  Init();
  // Unloading is what writes the list back to the file.
  host.Unload();
  // Saved by bucket: 1, 2, then 44. Within bucket 1, d stays ahead of a, as it was read first.
  const std::string saved = kVersion + Bytes(kIdD) + Bytes(kIdA) + Bytes(kIdB) + Bytes(kIdC);
  EXPECT_EQ(BanFile(), saved);

  // Two rounds, to show that reading and writing do not swap the ids that share a bucket.
  for (int round = 0; round < 2; ++round) {
    Start();
    Init();
    host.ClearConsole();
    EXPECT_TRUE(host.RunCommand("voice_showbanned"));
    // Each byte is printed in hex, two characters wide and with no separator, so 200 and 100 run
    // together as C864 while small values get a blank in front.
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              "------- BANNED PLAYERS -------\n"
              "BAN 0:  0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "BAN 1:  1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "BAN 2:  2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "BAN 3: C864 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "------------------------------\n");
    host.Unload();
    EXPECT_EQ(BanFile(), saved) << round;
  }
}

TEST_F(VoiceStatusTest, MissingOrForeignBanFileGivesAnEmptyList) {
  // Another version number, a file too short for the version, and an empty file.
  const std::string kFiles[] = {std::string("\x02\x00\x00\x00", 4) + Bytes(kIdA), "\x01", ""};
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file.size());
    ASSERT_TRUE(host.WriteDiskFile("tzone/voice_ban.dt", file));
    Init();
    host.ClearConsole();
    EXPECT_TRUE(host.RunCommand("voice_showbanned"));
    EXPECT_EQ(host.Console(HostChannel::kConsole),
              "------- BANNED PLAYERS -------\n------------------------------\n");
    host.Unload();
    // Whatever stood in the file is replaced by the version alone, the form of an empty list.
    EXPECT_EQ(BanFile(), kVersion);
    // Loads the module again for the next file, and after the last one for TearDown.
    Start();
  }
  // Starts as true, so that only the read can make it false.
  bool exists = true;
  host.ReadDiskFile("tzone/none.dt", &exists);
  EXPECT_FALSE(exists);
}

TEST_F(VoiceStatusTest, ServerStateIsSentWhenAskedAndWhenItChanges) {
  // Without a level name nothing would be sent to the server.
  host.levelName = "maps/de_x.bsp";
  host.SetPlayerUniqueId(3, kIdA);
  Init();
  host.SetCvar("voice_modenable", "0");
  host.ClearCalls();
  // The server's request is answered with both values at once, the mask of muted players even
  // though it is 0.
  EXPECT_EQ(host.SendMessage("ReqState", {}), 1);
  EXPECT_EQ(Sent("ServerCommand"), (std::vector<std::string>{"VModEnable 0"}));
  EXPECT_EQ(Sent("ServerCommandUnreliable"), (std::vector<std::string>{"vban 0"}));

  // Once a second at most, and only what changed.
  host.ClearCalls();
  // Neither frame has anything new to tell, so both stay silent whatever the time between them.
  host.clientTime = 0.5f;
  Frame();
  host.clientTime = 1.5f;
  Frame();
  EXPECT_TRUE(host.Calls("ServerCommand").empty());
  EXPECT_TRUE(host.Calls("ServerCommandUnreliable").empty());
  host.SetCvar("voice_modenable", "1");
  // More than a second after the frame at 1.5, so the changed setting is due.
  host.clientTime = 3.0f;
  Frame();
  EXPECT_EQ(Sent("ServerCommand"), (std::vector<std::string>{"VModEnable 1"}));

  // The server's mask of muted players differs from the local one (none).
  host.ClearCalls();
  // Four bytes of audible players, four of muted players and the voice setting, lowest byte first.
  // The 4 is bit 2, which stands for player 3, whom nobody muted here.
  EXPECT_EQ(host.SendMessage("VoiceMask", {0, 0, 0, 0, 4, 0, 0, 0, 1}), 1);
  host.clientTime = 4.5f;
  Frame();
  EXPECT_TRUE(host.Calls("ServerCommand").empty());
  EXPECT_EQ(Sent("ServerCommandUnreliable"), (std::vector<std::string>{"vban 0"}));

  // A new connection's clock starts again from 0.
  host.ClearCalls();
  // 0.25 lies before the last update at 4.5, so waiting for a second to pass since then would
  // block updates for a long time. The server's mask still holds player 3, hence the same command
  // again.
  host.clientTime = 0.25f;
  Frame();
  EXPECT_EQ(Sent("ServerCommandUnreliable"), (std::vector<std::string>{"vban 0"}));
}

TEST_F(VoiceStatusTest, DebugSettingPrintsWhatIsSent) {
  Init();
  host.SetCvar("voice_clientdebug", "1");
  host.ClearConsole();
  // With no level loaded the request only prints its reason and sends nothing.
  EXPECT_EQ(host.SendMessage("ReqState", {}), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "CVoiceStatus::UpdateServerState: pLevelName[0]==0\n");
  EXPECT_TRUE(host.Calls("ServerCommand").empty());

  host.levelName = "maps/de_x.bsp";
  host.ClearConsole();
  // Only the first mask is given; the missing one counts as all ones, printed as 4294967295.
  EXPECT_EQ(host.SendMessage("VoiceMask", {5, 0, 0, 0}), 1);
  EXPECT_EQ(host.SendMessage("ReqState", {}), 1);
  // No player has an id in this test, and the all-ones mask then counts as no change.
  host.clientTime = 2.0f;
  Frame();
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "CVoiceStatus::HandleVoiceMaskMsg\n"
            "    - m_AudiblePlayers[0] = 5\n"
            "    - m_ServerBannedPlayers[0] = 4294967295\n"
            "CVoiceStatus::UpdateServerState: Sending 'VModEnable 1'\n"
            "CVoiceStatus::UpdateServerState: Sending 'vban 0'\n"
            "CVoiceStatus::UpdateServerState: no change\n");
}

TEST_F(VoiceStatusTest, LocalTalkingTurnsVoiceOn) {
  Init();
  host.SetCvar("voice_clientdebug", "1");
  host.ClearCalls();
  // The setting is still at its default and no level is loaded, so talking must not produce a
  // command.
  VoiceStatus(-1, 1);
  EXPECT_TRUE(host.Calls("ClientCommand").empty()) << "no level loaded";

  host.levelName = "maps/de_x.bsp";
  host.SetCvar("voice_modenable", "0");
  host.ClearConsole();
  // Of the three calls only this one sends the command: the next reports the end of talking, and
  // the last concerns another player. The debug line is printed for all three.
  VoiceStatus(-1, 1);
  VoiceStatus(-1, 0);
  VoiceStatus(7, 1);
  EXPECT_EQ(Sent("ClientCommand"), (std::vector<std::string>{"voice_modenable 1"}));
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "CVoiceStatus::UpdateSpeakerStatus: ent -1 talking = 1\n"
            "CVoiceStatus::UpdateSpeakerStatus: ent -1 talking = 0\n"
            "CVoiceStatus::UpdateSpeakerStatus: ent 7 talking = 1\n");
}

}  // namespace
