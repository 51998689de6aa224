// What the binding entry points store: the module's code is linked in and its
// globals are inspected directly, while the engine side is the stand-in's raw
// tables. Under Wine all cases share one process, so each starts from zeroed
// globals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_api.h"
#include "engine_host.h"
#include "hud_manager.h"
#include "localize.h"
#include "module_exports.h"
#include "player_hud_info.h"

namespace hs = host_slot;

namespace {

// Looks at raw bytes, padding included. This works for the globals because SetUp clears them with
// memset over their whole size.
template <class T>
bool AllZero(const T& value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    if (p[i] != 0) return false;
  return true;
}

// googletest builds a new fixture, and so a new host, for each case, while the module's globals
// live on between cases; SetUp therefore clears those the cases inspect. g_Hud and the dictionary
// are not cleared here, so a case that depends on them sets what it needs.
class BindingStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_Engine, 0, sizeof(g_Engine));
    std::memset(&g_RenderApi, 0, sizeof(g_RenderApi));
    std::memset(&g_MobileApi, 0, sizeof(g_MobileApi));
    std::memset(&g_StudioApi, 0, sizeof(g_StudioApi));
    std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));
    g_MobileApiPresent = 0;
    g_HostVersion = 0;
    g_DemoFov = 0;
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  EngineApi* EngineTable() { return reinterpret_cast<EngineApi*>(host.Engine().Data()); }
  RenderApi* RenderTable() { return reinterpret_cast<RenderApi*>(host.Render().Data()); }
  // The version travels inside the table, since HUD_MobilityInterface takes no version argument,
  // so it must be written before the table is handed over.
  MobileApi* MobileTable(int version) {
    host.Mobile().SetWord(hs::MobileVersion, version);
    return reinterpret_cast<MobileApi*>(host.Mobile().Data());
  }

  EngineHost host;
};

TEST_F(BindingStateTest, InitializeStoresNothingForOtherVersions) {
  // Refused versions and the null table come first, while g_Engine is still zero; the accepted
  // call fills it and would spoil the AllZero checks.
  for (int version : {6, 8}) {
    EXPECT_EQ(Initialize(EngineTable(), version), 0);
    EXPECT_TRUE(AllZero(g_Engine)) << version;
  }
  EXPECT_EQ(Initialize(nullptr, 7), 0);
  EXPECT_TRUE(AllZero(g_Engine));
  EXPECT_EQ(Initialize(EngineTable(), 7), 1);
  EXPECT_EQ(std::memcmp(&g_Engine, host.Engine().Data(), sizeof(g_Engine)), 0);
  EXPECT_EQ(g_HostVersion, 4190);
}

TEST_F(BindingStateTest, HostVersionStaysWhenTheTextIsNoNumber) {
  struct Case {
    const char* text;
    int expected;
  };
  // 1234 marks a version left alone. Leading digits are enough ("  77 build" gives 77), while
  // 2147483648 is one above the int range and counts as no number.
  const Case kCases[] = {{"4189", 4189}, {"  77 build", 77}, {"abc", 1234},
                         {"", 1234},     {"2147483648", 1234}};
  for (const Case& c : kCases) {
    g_HostVersion = 1234;
    host.SetCvar("host_ver", c.text);
    // Initialize succeeds even when the version text is unusable.
    ASSERT_EQ(Initialize(EngineTable(), 7), 1);
    EXPECT_EQ(g_HostVersion, c.expected) << c.text;
  }
  // An engine that gives no text at all.
  host.Engine().Set(hs::GetCvarString, +[](const char*) -> const char* { return nullptr; });
  g_HostVersion = 1234;
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  EXPECT_EQ(g_HostVersion, 1234);
}

TEST_F(BindingStateTest, RenderTableIsCopiedWholeOnlyForVersion37) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  // Two separate reasons for refusal: a wrong version with a real table, then the right version
  // with a null table.
  EXPECT_EQ(HUD_GetRenderInterface(36, RenderTable(), nullptr), 0);
  EXPECT_EQ(HUD_GetRenderInterface(37, nullptr, nullptr), 0);
  EXPECT_TRUE(AllZero(g_RenderApi));
  EXPECT_EQ(HUD_GetRenderInterface(37, RenderTable(), nullptr), 1);
  EXPECT_EQ(std::memcmp(&g_RenderApi, host.Render().Data(), sizeof(g_RenderApi)), 0);
}

TEST_F(BindingStateTest, MobileMismatchLeavesThePresenceWordZero) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  // The result is reversed compared with Initialize: 1 means refused and 0 accepted.
  EXPECT_EQ(HUD_MobilityInterface(MobileTable(1)), 1);
  EXPECT_EQ(g_MobileApiPresent, 0);
  EXPECT_TRUE(AllZero(g_MobileApi));
  EXPECT_EQ(HUD_MobilityInterface(nullptr), 1);
  EXPECT_EQ(g_MobileApiPresent, 0);
  EXPECT_EQ(HUD_MobilityInterface(MobileTable(2)), 0);
  // The presence word holds 2 after success, not just some non-zero value.
  EXPECT_EQ(g_MobileApiPresent, 2);
  EXPECT_EQ(std::memcmp(&g_MobileApi, host.Mobile().Data(), sizeof(g_MobileApi)), 0);
}

TEST_F(BindingStateTest, StudioTableIsCopiedForVersion1) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);  // the renderer's Init registers cl_shadows
  StudioInterface* out = nullptr;
  StudioApi* table = reinterpret_cast<StudioApi*>(host.Studio().Data());
  // A refused call must leave out untouched as well as the stored table.
  EXPECT_EQ(HUD_GetStudioModelInterface(2, &out, table), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(AllZero(g_StudioApi));
  EXPECT_EQ(HUD_GetStudioModelInterface(1, &out, table), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->version, 1);
  EXPECT_EQ(std::memcmp(&g_StudioApi, table, sizeof(g_StudioApi)), 0);
}

TEST_F(BindingStateTest, DemoRecordRoundTripsTheFovBitForBit) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  // Values that expose a float conversion on the way: -0.0f compares equal to 0.0f, and 1e-40f
  // lies below the smallest normal float and may be flushed to zero. The results are therefore
  // compared with memcmp.
  for (float fov : {90.0f, 73.123456f, -0.0f, 1e-40f}) {
    unsigned char payload[4];
    std::memcpy(payload, &fov, 4);
    const std::size_t before = host.DemoRecords().size();
    Demo_WriteBuffer(1, 4, payload);
    ASSERT_EQ(host.DemoRecords().size(), before + 1);
    std::vector<std::uint8_t> record = host.DemoRecords().back();
    // The writer puts a four-byte type before the four-byte payload. For 90.0f the record is 01 00
    // 00 00 00 00 B4 42.
    ASSERT_EQ(record.size(), 8u);
    const std::uint8_t type[4] = {1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(record.data(), type, 4), 0);
    EXPECT_EQ(std::memcmp(record.data() + 4, payload, 4), 0);
    // Cleared so that the value must come back from the record.
    g_DemoFov = 0;
    Demo_ReadBuffer(static_cast<int>(record.size()), record.data());
    EXPECT_EQ(std::memcmp(&g_DemoFov, &fov, 4), 0) << fov;
  }
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "");
}

TEST_F(BindingStateTest, DemoWriteBufferSkipsOtherTypesAndSizes) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  const unsigned char payload[8] = {};
  Demo_WriteBuffer(2, 4, payload);
  // The type is right here and the size is wrong, yet the message is the same and names type 1.
  Demo_WriteBuffer(1, 8, payload);
  EXPECT_TRUE(host.DemoRecords().empty());
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic),
            "Demo_WriteBuffer: unexpected demo buffer type 2, skipping.\n"
            "Demo_WriteBuffer: unexpected demo buffer type 1, skipping.\n");
}

TEST_F(BindingStateTest, DemoReadBufferOfAnotherTypeKeepsTheFov) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  g_DemoFov = 0x42B40000;
  unsigned char record[8] = {2, 0, 0, 0, 1, 2, 3, 4};
  Demo_ReadBuffer(8, record);
  // The right type in a record of 12 bytes instead of 8 must not be taken either.
  unsigned char longer[12] = {1, 0, 0, 0, 1, 2, 3, 4};
  Demo_ReadBuffer(12, longer);
  EXPECT_EQ(g_DemoFov, 0x42B40000);
}

TEST_F(BindingStateTest, PlayerTeamComesFromThePlayerRecord) {
  // Record 0 gets a team so that the expected 0 proves the index is refused, not that the record
  // is empty.
  g_PlayerHudInfo[0].team = 3;  // never a player
  g_PlayerHudInfo[1].team = 1;
  g_PlayerHudInfo[33].team = 2;
  g_PlayerHudInfo[64].team = 3;
  struct Case {
    int index;
    int team;
  };
  const Case kCases[] = {{0, 0}, {1, 1}, {33, 2}, {64, 3}, {65, 0}, {-1, 0}};
  for (const Case& c : kCases) EXPECT_EQ(HUD_GetPlayerTeam(c.index), c.team) << c.index;
}

TEST_F(BindingStateTest, VoiceStatusFlashesOnlyPlayersInRange) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  g_Hud.m_Time = 12.5f;
  struct Case {
    int maxClients;
    int index;
    int talking;
    bool changes;
  };
  // The upper limit is the smaller of maxClients and 64: index 33 is out with 32 clients, and 65
  // is out with 100. The last row covers a player who stops talking.
  const Case kCases[] = {
      {32, 1, 1, true},    {32, 32, 1, true},  {32, 0, 1, false},  {32, 33, 1, false},
      {32, -5, 1, false},  {100, 64, 1, true}, {100, 65, 1, false}, {100, 1000, 1, false},
      {32, 7, 0, true},
  };
  for (const Case& c : kCases) {
    std::memset(g_PlayerHudInfo, 0, sizeof(g_PlayerHudInfo));
    // 3.0f differs from both values the call can store, 12.5f (the HUD time) for talking and -1.0f
    // for silence, so an untouched record is recognizable.
    for (PlayerHudInfo& info : g_PlayerHudInfo) info.flashNextTime = 3.0f;
    host.maxClients = c.maxClients;
    HUD_VoiceStatus(c.index, c.talking);
    // Goes through the whole array, so a write to a neighbouring record fails too.
    for (int i = 0; i <= kMaxPlayers; ++i) {
      const bool target = c.changes && i == c.index;
      const PlayerHudInfo& info = g_PlayerHudInfo[i];
      EXPECT_EQ(info.flashCount, target && c.talking ? 99999 : 0) << c.index << " record " << i;
      EXPECT_EQ(info.flashNextTime, !target ? 3.0f : c.talking ? 12.5f : -1.0f)
          << c.index << " record " << i;
    }
  }
}

TEST_F(BindingStateTest, ShutdownEmptiesTheDictionary) {
  ASSERT_EQ(Initialize(EngineTable(), 7), 1);
  Localize_AddString("Game_Hint", "Hint");
  ASSERT_STREQ(Localize_Lookup("#Game_Hint"), "Hint");
  HUD_Shutdown();
  // A lookup that finds nothing hands back the key with its '#', which shows that the entry is
  // gone.
  EXPECT_STREQ(Localize_Lookup("#Game_Hint"), "#Game_Hint");
}

}  // namespace
