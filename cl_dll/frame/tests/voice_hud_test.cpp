// The voice HUD of the built module through the engine stand-in: the labels of
// talking players and their layout, the reuse of a freed label, the local
// talking icon, the head sprites of talking players and the textures' lifetime.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// Each digit is 20 wide and 24 high. The local icon's expected y of 386 depends on that 24, so
// changing the height here moves the icon.
constexpr char kHudTxt[] =
    "10\n"
    "number_0 640 numbers 0 0 20 24\n"
    "number_1 640 numbers 20 0 20 24\n"
    "number_2 640 numbers 40 0 20 24\n"
    "number_3 640 numbers 60 0 20 24\n"
    "number_4 640 numbers 80 0 20 24\n"
    "number_5 640 numbers 100 0 20 24\n"
    "number_6 640 numbers 120 0 20 24\n"
    "number_7 640 numbers 140 0 20 24\n"
    "number_8 640 numbers 160 0 20 24\n"
    "number_9 640 numbers 180 0 20 24\n";

// std::get throws when the argument holds another type, so an engine call recorded with a float
// where a whole number is due fails the test.
long long Int(const HostArg& a) { return std::get<long long>(a); }
double Float(const HostArg& a) { return std::get<double>(a); }

// The first eight arguments of one FillRectangleBlend call, in call order. The defaulted
// comparison lets EXPECT_EQ match whole lists of labels.
struct Box {
  long long x, y, w, h, r, g, b, a;
  bool operator==(const Box&) const = default;
};

class VoiceHudTest : public ::testing::Test {
 protected:
  // Stops short of HUD_Init: each test calls Start itself, so it can first add files or texture
  // sizes for the module to find.
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.levelName = "maps/ab_yard.bsp";
    host.Bind();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // HUD_Init has to come before HUD_VidInit. A failed ASSERT in a helper leaves only the helper,
  // and the calling test goes on.
  void Start() {
    host.Client<void (*)()>(hs::HUD_Init)();
    ASSERT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
  }
  // The index is a player's slot, or -1 for the local player's own speech.
  void Talk(int index, int talking) {
    host.Client<void (*)(int, int)>(hs::HUD_VoiceStatus)(index, talking);
  }
  // Forgets earlier calls first, so what a test then reads from host.Calls belongs to this one
  // frame.
  void Redraw() {
    host.ClearCalls();
    ASSERT_EQ(host.Client<int (*)(float, int)>(hs::HUD_Redraw)(2.0f, 0), 1);
  }
  // Empties the entity list as well as the recorded calls; otherwise the counts would add up over
  // several frames.
  void CreateEntities() {
    host.ClearCalls();
    host.visibleEntities.clear();
    host.Client<void (*)()>(hs::HUD_CreateEntities)();
  }
  // Takes every blended fill of the frame for a label, in drawing order. A new element that fills
  // rectangles this way would upset the expected counts.
  std::vector<Box> Labels() const {
    std::vector<Box> out;
    for (const HostCall& c : host.Calls("FillRectangleBlend"))
      out.push_back({Int(c.args[0]), Int(c.args[1]), Int(c.args[2]), Int(c.args[3]), Int(c.args[4]),
                     Int(c.args[5]), Int(c.args[6]), Int(c.args[7])});
    return out;
  }
  // A talking player the engine knows, with an id so that his state is "speaking".
  void AddPlayer(int index, const std::string& name) {
    host.SetPlayer(index, name);
    std::array<std::uint8_t, 16> id{};
    // Makes the ids differ from player to player.
    id[0] = static_cast<std::uint8_t>(index);
    host.SetPlayerUniqueId(index, id);
  }
  // The message is the index byte, the team's name and a zero byte: SetTeam(2, "CT") sends 2, 'C',
  // 'T', 0.
  void SetTeam(int index, const std::string& team) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(index)};
    bytes.insert(bytes.end(), team.begin(), team.end());
    bytes.push_back(0);
    ASSERT_EQ(host.SendMessage("TeamInfo", bytes), 1);
  }

  EngineHost host;
};

// The second label starts at 240 + 32 + 2 = 274, one label height and a gap of 2 below the first.
TEST_F(VoiceHudTest, TalkersGetStackedLabelsEndingEightPixelsFromTheRightEdge) {
  Start();
  AddPlayer(2, "Bob");
  AddPlayer(5, "Alice");
  SetTeam(2, "CT");
  SetTeam(5, "TERRORIST");
  Talk(2, 1);
  Talk(5, 1);
  Redraw();
  // Label height max(16, 32); text widths 8 a character with three blanks after the name.
  const std::vector<Box> kExpected = {
      {640 - 48 - 32 - 6, 240, 48 + 30, 32, 153, 204, 255, 180},
      {640 - 64 - 32 - 6, 274, 64 + 30, 32, 255, 64, 64, 180},
  };
  EXPECT_EQ(Labels(), kExpected);
  // 554 + 78 and 538 + 94 both give 632: a longer name moves the left edge, not the right one.
  for (const Box& b : Labels()) EXPECT_EQ(b.x + b.w, 632);

  // The name is drawn in white from the right of the speaker icon, centred in the box.
  const std::vector<HostCall> chars = host.Calls("DrawCharacter");
  ASSERT_GE(chars.size(), 3u);
  EXPECT_EQ(Int(chars[0].args[0]), 554 + 31);
  EXPECT_EQ(Int(chars[0].args[1]), 240 + 8);
  EXPECT_EQ(Int(chars[0].args[2]), 'B');
  EXPECT_EQ(Int(chars[0].args[3]), 255);

  // Each label binds the speaker icon over its left square.
  const std::vector<HostCall> binds = host.Calls("BindTexture");
  // Exactly two, so nothing else may bind a texture in this frame; equal arguments mean both
  // labels share one icon.
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_EQ(binds[0].args, binds[1].args);
}

TEST_F(VoiceHudTest, AStoppedTalkerFreesHisLabelForTheNext) {
  Start();
  // None of them gets a team, which is why the label's colour is grey at the end.
  for (int i : {2, 5, 7}) AddPlayer(i, "P" + std::to_string(i));
  Talk(2, 1);
  Talk(5, 1);
  Talk(2, 0);
  Redraw();
  // The free label keeps its place at the top.
  ASSERT_EQ(Labels().size(), 1u);
  // Player 5 stays in the second place and does not move up when the first falls free.
  EXPECT_EQ(Labels()[0].y, 274);
  Talk(7, 1);
  Redraw();
  ASSERT_EQ(Labels().size(), 2u);
  EXPECT_EQ(Labels()[0].y, 240);  // player 7 took the free label
  EXPECT_EQ(Labels()[1].y, 274);
  EXPECT_EQ(Labels()[0].r, 204);  // no team: grey
}

TEST_F(VoiceHudTest, LocalTalkingIconSitsAboveTheDigitsInTheLowerRightCorner) {
  // Set before Start, since the textures are loaded during init and the corners below are worked
  // out from 32 x 16.
  host.SetTextureSize("gfx/form/icntlk_pl.tga", 32, 16);
  host.Entity(1);
  Start();
  Talk(-1, 1);
  Redraw();
  const std::vector<HostCall> vertices = host.Calls("AddVertex");
  // One quad and no other vertices in the frame; its corners run top left, bottom left, bottom
  // right, top right.
  ASSERT_EQ(vertices.size(), 4u);
  // x = 640 - 32 - 10; y = 480 - 16 - (24 x 3 + 6).
  const float kCorners[4][2] = {{598, 386}, {598, 402}, {630, 402}, {630, 386}};
  for (int i = 0; i < 4; ++i) {
    const HostCall& v = vertices[static_cast<std::size_t>(i)];
    EXPECT_EQ(Float(v.args[0]), kCorners[i][0]);
    EXPECT_EQ(Float(v.args[1]), kCorners[i][1]);
  }
  EXPECT_EQ(host.Calls("SetRenderMode")[0].args, (std::vector<HostArg>{HostInt(2)}));
  EXPECT_EQ(host.Calls("SetColor4f")[0].args,
            (std::vector<HostArg>{HostFloat(1), HostFloat(1), HostFloat(1), HostFloat(1)}));
  Talk(-1, 0);
  Redraw();
  EXPECT_EQ(host.Calls("AddVertex").size(), 0u);
}

// All four players talk, but only player 2 qualifies: 1 is the local player, 3 has an old message
// number and 4 carries the effect bit.
TEST_F(VoiceHudTest, HeadSpritesFollowTalkingPlayersButNotTheLocalOneInFirstPerson) {
  // The number is the sprite's height over the player's origin: 8 + 60 gives the 68 expected
  // below. The text after it must not disturb the reading.
  host.AddFile("scripts/voicemodel.txt", "60 // above the head\n");
  Start();
  for (int i : {1, 2, 3, 4}) {
    AddPlayer(i, "P" + std::to_string(i));
    ClientEntity& e = host.Entity(i);
    e.curState.messageNum = i == 3 ? 9 : 10;  // player 3 lags behind the local player
    // The x position tells whose sprite was made: 200 can only come from player 2.
    e.origin[0] = 100.0f * i;
    e.origin[2] = 8.0f;
  }
  host.Entity(1).curState.messageNum = 10;
  host.Entity(4).curState.effects = 0x80;  // not drawn
  for (int i : {1, 2, 3, 4}) Talk(i, 1);
  host.Client<void (*)(int, int)>(hs::HUD_VoiceStatus)(-1, 1);

  CreateEntities();
  ASSERT_EQ(host.visibleEntities.size(), 1u);
  const ClientEntity& icon = host.visibleEntities[0];
  EXPECT_EQ(icon.origin[0], 200.0f);
  EXPECT_EQ(icon.origin[2], 68.0f);
  EXPECT_EQ(icon.curState.renderMode, 5);
  EXPECT_EQ(icon.curState.renderAmount, 255);
  EXPECT_EQ(icon.curState.renderFx, 14);
  EXPECT_EQ(icon.curState.frameRate, 1.0f);
  EXPECT_EQ(icon.curState.scale, 0.5f);
  EXPECT_EQ(icon.baseline.renderAmount, 255);
  ASSERT_NE(icon.model, nullptr);
  // One byte more than the 64 copied from the start of the model, so the name ends in a zero even
  // if it fills them.
  char name[65];
  std::memcpy(name, icon.model, 64);
  name[64] = '\0';
  EXPECT_STREQ(name, "sprites/voiceicon.spr");
  EXPECT_EQ(Int(host.Calls("CreateVisibleEntity")[0].args[0]), 0);

  host.maxClients = 1;  // the third-person camera is for single-player games
  ASSERT_TRUE(host.RunCommand("thirdperson"));
  CreateEntities();
  ASSERT_EQ(host.visibleEntities.size(), 2u);
  // Player 1's sprite comes before player 2's, so the first entity now stands at 100.
  EXPECT_EQ(host.visibleEntities[0].origin[0], 100.0f);

  // With player 2 silent and player 1 hidden again in first person, players 3 and 4 still talk but
  // must stay without sprites.
  Talk(2, 0);
  ASSERT_TRUE(host.RunCommand("firstperson"));
  CreateEntities();
  EXPECT_EQ(host.visibleEntities.size(), 0u);
}

TEST_F(VoiceHudTest, NoLocalPlayerOrNoIconSpriteGivesNoHeadSprites) {
  Start();
  AddPlayer(2, "Bob");
  host.Entity(2);
  Talk(2, 1);
  host.localPlayerIndex = 9;  // absent
  CreateEntities();
  EXPECT_EQ(host.Calls("CreateVisibleEntity").size(), 0u);

  // A missing voicemodel.txt keeps the height 45.
  host.localPlayerIndex = 1;
  host.Entity(1);
  // The same talker gets his sprite once the local player exists, so the absence above was the
  // only obstacle. His origin is at 0, which leaves the bare height 45.
  CreateEntities();
  ASSERT_EQ(host.visibleEntities.size(), 1u);
  EXPECT_EQ(host.visibleEntities[0].origin[2], 45.0f);
}

TEST_F(VoiceHudTest, TexturesLoadAtInitAndAreFreedAtShutdown) {
  Start();
  std::vector<HostCall> loads = host.Calls("LoadTexture");
  std::vector<std::string> names;
  for (const HostCall& c : loads) {
    names.push_back(std::get<std::string>(c.args[0]));
    // rfind from position 0 can match only at the start, so this tests for the prefix.
    if (names.back().rfind("gfx/form/", 0) == 0) {
      EXPECT_EQ(Int(c.args[1]), 0);
      EXPECT_EQ(Int(c.args[2]), 6145);
    }
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "gfx/form/icntlk_pl.tga"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "gfx/form/speaker4.tga"), names.end());
  EXPECT_EQ(host.Calls("LoadSprite").back().args, (std::vector<HostArg>{HostText("sprites/voiceicon.spr")}));

  // The list of loads was copied above, so clearing leaves only what the shutdown does.
  host.ClearCalls();
  host.Client<void (*)()>(hs::HUD_Shutdown)();
  std::vector<std::string> freed;
  for (const HostCall& c : host.Calls("FreeTexture"))
    freed.push_back(host.TextureName(static_cast<int>(Int(c.args[0]))));
  // A count of exactly 1 catches a texture freed twice as well as one never freed.
  EXPECT_EQ(std::count(freed.begin(), freed.end(), "gfx/form/icntlk_pl.tga"), 1);
  EXPECT_EQ(std::count(freed.begin(), freed.end(), "gfx/form/speaker4.tga"), 1);
}

}  // namespace
