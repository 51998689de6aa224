// The text elements of the built module, driven through the engine stand-in
// as the engine drives them: messages through the hooks the module
// registered, titles through the stand-in's titles table, and HUD_Redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// The leading 11 counts the rows below it, ten digits and dmg_concuss, so an added row needs a new
// count. The icon check in the last case is worked out from the 32 x 24 size given here.
constexpr char kHudTxt[] =
    "11\n"
    "number_0 640 numbers 0 0 20 24\n"
    "number_1 640 numbers 20 0 20 24\n"
    "number_2 640 numbers 40 0 20 24\n"
    "number_3 640 numbers 60 0 20 24\n"
    "number_4 640 numbers 80 0 20 24\n"
    "number_5 640 numbers 100 0 20 24\n"
    "number_6 640 numbers 120 0 20 24\n"
    "number_7 640 numbers 140 0 20 24\n"
    "number_8 640 numbers 160 0 20 24\n"
    "number_9 640 numbers 180 0 20 24\n"
    "dmg_concuss 640 icons 0 0 32 24\n";

// Each text gets its own terminating zero, so an empty one still takes a byte and keeps its place,
// as the second SayText string does.
std::vector<std::uint8_t> Bytes(std::vector<std::uint8_t> head, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    head.insert(head.end(), t.begin(), t.end());
    head.push_back(0);
  }
  return head;
}

class TextModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.SetPlayer(1, "Alice", 0, true);
    host.SetPlayer(2, "Bob");
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    // Drops whatever start-up recorded, so that the checks in the cases cover only their own
    // messages.
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  // Clears the record first, so calls made while a message is handled must be checked before the
  // next Redraw, as the chat sound is.
  void Redraw(float time) {
    host.ClearCalls();
    host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, 0);
  }
  // Argument 2 is the character code. Places are not compared and a line break leaves no trace, so
  // "1. Yes\n2. No" reads back as "1. Yes2. No".
  std::string DrawnCharacters() const {
    std::string s;
    for (const HostCall& c : host.Calls("DrawCharacter"))
      s += static_cast<char>(std::get<long long>(c.args[2]));
    return s;
  }

  EngineHost host;
};

TEST_F(TextModuleTest, TeamChatIsEchoedSoundedAndDrawn) {
  EXPECT_EQ(host.SendMessage("TeamInfo", Bytes({2}, {"TERRORIST"})), 1);
  EXPECT_EQ(host.SendMessage("SayText", Bytes({2}, {"#Tacops_Chat_T", "", "go go go"})), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "(Terrorist) Bob : go go go");
  EXPECT_EQ(host.Calls("PlaySoundByName").size(), 1u);
  Redraw(2.0f);
  std::vector<std::string> pieces;
  for (const HostCall& c : host.Calls("DrawConsoleString")) pieces.push_back(std::get<std::string>(c.args[2]));
  // The console holds the chat line as one string, while the frame draws it as two pieces: the
  // part up to the colon and the words sent.
  EXPECT_EQ(pieces, (std::vector<std::string>{"(Terrorist) Bob : ", "go go go"}));
  EXPECT_EQ(host.Calls("SetTextColor")[0].args,
            (std::vector<HostArg>{HostFloat(1.0f), HostFloat(0.25f), HostFloat(0.25f)}));
}

TEST_F(TextModuleTest, TitleFromTheTitlesTableIsDrawn) {
  // With no fades the title lives only for its 3 second hold, so it shows at 2 and is gone at 5.
  host.SetTitle({.name = "Greeting", .effect = 0, .color1 = {255, 255, 255, 255}, .x = 0.1f,
                 .y = 0.1f, .fadein = 0.0f, .fadeout = 0.0f, .holdtime = 3.0f,
                 .text = "Welcome", .nullText = false});
  EXPECT_EQ(host.SendMessage("HudText", Bytes({}, {"#Greeting"})), 1);
  Redraw(2.0f);
  EXPECT_EQ(DrawnCharacters(), "Welcome");
  Redraw(5.0f);
  EXPECT_EQ(DrawnCharacters(), "");
}

TEST_F(TextModuleTest, MenuAndCentreTextAndConcussion) {
  EXPECT_EQ(host.SendMessage("ShowMenu", Bytes({3, 0, 0, 0}, {"1. Yes\n2. No"})), 1);
  Redraw(2.0f);
  EXPECT_EQ(DrawnCharacters(), "1. Yes2. No");

  EXPECT_EQ(host.SendMessage("TextMsg", Bytes({4}, {"Round %s1", "won"})), 1);
  EXPECT_EQ(host.Console(HostChannel::kCenter), "Round won");

  EXPECT_EQ(host.SendMessage("Concuss", {1}), 1);
  Redraw(2.5f);
  // The icon at the left edge, above the screen centre by its height and 5.
  const std::vector<HostArg> icon = {HostInt(0), HostInt(5),  HostInt(240 - 29), HostInt(0),
                                     HostInt(32), HostInt(0), HostInt(24)};
  // Counts exact matches, not calls, so other additive sprites in the frame do no harm. The
  // expected y is 240 - (24 + 5) = 211.
  int found = 0;
  for (const HostCall& c : host.Calls("DrawSpriteAdditive")) found += c.args == icon ? 1 : 0;
  EXPECT_EQ(found, 1);
}

}  // namespace
