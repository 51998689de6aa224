// The overlay elements of the built module, driven through the engine
// stand-in as the engine drives them: the input's hooks into a shown message
// of the day (attack closes it, forward and back and the mouse's pitch scroll
// it instead of moving and turning), and the elements' places in the draw order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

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
    "bombicon 640 scenario 0 0 24 24\n";

long long Int(const HostArg& a) { return std::get<long long>(a); }

class OverlaysModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    host.AddFile("sprites/hud.txt", kHudTxt);
    host.Engine().Set(
        hs::GetPlayerInfo, +[](int, void* out) { std::memset(out, 0, 32); });
    host.Bind();
    host.Client<void (*)()>(hs::HUD_Init)();
    ASSERT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
    UpdateClientData();
    std::string text;
    for (int i = 0; i < 100; ++i) text += (i != 0 ? "\nline " : "line ") + std::to_string(i);
    std::vector<std::uint8_t> motd = {1};
    motd.insert(motd.end(), text.begin(), text.end());
    motd.push_back(0);
    ASSERT_EQ(host.SendMessage("MOTD", motd), 1);
    host.ClearCalls();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void UpdateClientData() {
    struct {
      float origin[3], angles[3];
      int weaponBits;
      float fov;
    } data = {{}, {}, static_cast<int>(0x80000000u), 0.0f};
    EXPECT_EQ(host.Client<int (*)(void*, float)>(hs::HUD_UpdateClientData)(&data, 1.0f), 1);
  }
  UserCommand Move() {
    UserCommand cmd;
    std::memset(&cmd, 0, sizeof(cmd));
    host.Client<void (*)(float, UserCommand*, int)>(hs::CL_CreateMove)(0.01f, &cmd, 1);
    return cmd;
  }
  void Run(const std::string& line) { ASSERT_TRUE(host.RunCommand(line)) << line; }
  void Redraw(float time = 2.0f) {
    host.ClearCalls();
    host.Client<int (*)(float, int)>(hs::HUD_Redraw)(time, 0);
  }
  // The message of the day's box, found by its place and size on 640 x 480.
  bool BoxDrawn() const {
    for (const HostCall& c : host.Calls("FillRectangleBlend"))
      if (Int(c.args[1]) == 25 && Int(c.args[3]) == 390 && Int(c.args[7]) == 153) return true;
    return false;
  }
  // y of the first line drawn in the box, and its first characters.
  std::pair<long long, std::string> FirstLine() const {
    std::pair<long long, std::string> line{-1, ""};
    for (const HostCall& c : host.Calls("DrawCharacter")) {
      if (line.first != -1 && Int(c.args[1]) != line.first) break;
      line.first = Int(c.args[1]);
      line.second += static_cast<char>(Int(c.args[2]));
    }
    return line;
  }

  EngineHost host;
};

TEST_F(OverlaysModuleTest, AttackClosesTheShownBoxInsteadOfFiring) {
  Redraw();
  ASSERT_TRUE(BoxDrawn());
  Run("+attack");
  EXPECT_EQ(Move().buttons & 1, 0);
  Redraw();
  EXPECT_FALSE(BoxDrawn());
  EXPECT_EQ(Move().buttons & 1, 1);  // with the box closed attack fires again
}

TEST_F(OverlaysModuleTest, ForwardAndBackScrollTheBoxInsteadOfMoving) {
  Run("+forward");
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Move().forwardMove, 0.0f);
  Redraw();
  // Scrolled by 0.5 for the press and 1 for each later command: the line at 42 is line 8.
  EXPECT_EQ(FirstLine(), (std::pair<long long, std::string>{42, "line 8"}));
  Run("-forward");
  Run("+back");
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Move().forwardMove, 0.0f);
  Run("-back");
  Redraw();
  EXPECT_EQ(FirstLine(), (std::pair<long long, std::string>{37, "line 0"}));

  // Closed, the keys move the player again.
  Run("+attack");
  Move();
  Run("-attack");
  Run("+forward");
  Move();
  EXPECT_EQ(Move().forwardMove, 400.0f);
}

TEST_F(OverlaysModuleTest, MousePitchScrollsTheBoxAndTheViewStays) {
  host.viewAngles[0] = 10.0f;
  host.viewAngles[1] = 90.0f;
  host.ExportAs<void (*)(float, float)>("IN_ClientLookEvent")(5.0f, 100.0f);
  UserCommand cmd = Move();
  EXPECT_EQ(cmd.viewAngles[0], 10.0f);
  EXPECT_EQ(cmd.viewAngles[1], 90.0f);
  Redraw();
  // 100 x sensitivity 3 down from the top: the first line at 337.
  EXPECT_EQ(FirstLine(), (std::pair<long long, std::string>{337, "line 0"}));

  // With cl_hide_motd set the mouse turns the view even before the box closes.
  host.SetCvar("cl_hide_motd", "1");
  host.ExportAs<void (*)(float, float)>("IN_ClientLookEvent")(0.0f, 1.0f);
  cmd = Move();
  EXPECT_EQ(cmd.viewAngles[0], 13.0f);
}

TEST_F(OverlaysModuleTest, ElementsDrawInTheirPlaces) {
  ASSERT_EQ(host.SendMessage("SetFOV", {20}), 1);
  UpdateClientData();
  ASSERT_EQ(host.SendMessage("NVGToggle", {1}), 1);
  const std::vector<std::uint8_t> scenario = {1, 'b', 'o', 'm', 'b', 'i', 'c', 'o', 'n', 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(host.SendMessage("Scenario", scenario), 1);
  Redraw();
  const std::vector<HostCall>& calls = host.Calls();
  auto first = [&](auto match) {
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (match(calls[i])) return static_cast<long long>(i);
    return -1LL;
  };
  const long long scope = first([](const HostCall& c) { return c.name == "SetRenderMode"; });
  const long long wash = first([](const HostCall& c) {
    return c.name == "FillRectangleBlend" && Int(c.args[2]) == 640 && Int(c.args[7]) == 110;
  });
  const long long icon = first([](const HostCall& c) {
    return c.name == "DrawSpriteAdditive" && Int(c.args[3]) == 0 && Int(c.args[4]) == 24 &&
           Int(c.args[5]) == 0 && Int(c.args[6]) == 24 && Int(c.args[2]) == 480 - 36;
  });
  const long long box = first([](const HostCall& c) {
    return c.name == "FillRectangleBlend" && Int(c.args[1]) == 25 && Int(c.args[7]) == 153;
  });
  EXPECT_EQ(scope, 0);
  EXPECT_GT(wash, scope);
  EXPECT_GT(icon, wash);
  EXPECT_GT(box, icon);
  EXPECT_EQ(host.Calls("AllocDynamicLight").size(), 1u);
}

}  // namespace
