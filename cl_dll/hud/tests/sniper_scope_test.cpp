// The sniper scope against the stand-in: its arc textures and their error
// report, its place on the draw list, the FOV threshold, and the quadrants,
// bands and cross lines at 1280 x 720.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlays_fixture.h"

namespace {

// One quad of HudDraw_FillRect with the texture bound when it was drawn.
struct Quad {
  // The texture's name rather than its number, so the expectations don't depend on the order of
  // loading.
  std::string texture;
  // The top left and bottom right corners; the other two are not kept.
  double x1, y1, x2, y2;
  bool operator==(const Quad&) const = default;
};

// Printed in GoogleTest's failure messages. It has to share the unnamed namespace with Quad to be
// found.
void PrintTo(const Quad& q, std::ostream* os) {
  *os << "{" << q.texture << " " << q.x1 << " " << q.y1 << " " << q.x2 << " " << q.y2 << "}";
}

class SniperScopeTest : public OverlayFixture {
 protected:
  // The mode's size is set before VidInit, which works out the circle's edges from it. The calls
  // and messages of this first VidInit are then cleared, so a test sees those of its own.
  void SetUp() override {
    OverlayFixture::SetUp();
    host.SetCvar("vid_width", "1280");
    host.SetCvar("vid_height", "720");
    g_Hud.VidInit();
    host.ClearCalls();
    host.ClearConsole();
  }
  CHudSniperScope& Scope() { return g_Hud.m_SniperScope; }

  // Replays the recorded calls in order: a bind sets the current texture, vertices gather their x
  // and y, and the end of a primitive turns them into one quad. A texture stays current until the
  // next bind, so several quads can share it.
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    std::string bound;
    std::vector<double> corners;
    for (const HostCall& c : host.Calls()) {
      if (c.name == "BindTexture") {
        bound = host.TextureName(static_cast<int>(std::get<long long>(c.args[1])));
      } else if (c.name == "AddVertex") {
        corners.push_back(std::get<double>(c.args[0]));
        corners.push_back(std::get<double>(c.args[1]));
      } else if (c.name == "EndPrimitive") {
        // Corners in the order top left, bottom left, bottom right, top right.
        out.push_back({bound, corners.at(0), corners.at(1), corners.at(4), corners.at(5)});
        // Without this the next quad would read the corners of the first one again.
        corners.clear();
      }
    }
    return out;
  }
};

TEST_F(SniperScopeTest, VidInitLoadsTheArcsAndPlacesTheCircle) {
  // With no texture missing, the four loads succeed and the error console stays empty.
  host.missingTextures.clear();
  ASSERT_EQ(Scope().VidInit(), 1);
  std::vector<std::string> names;
  for (const HostCall& c : host.Calls("LoadTexture")) {
    names.push_back(std::get<std::string>(c.args[0]));
    EXPECT_EQ(std::get<long long>(c.args[1]), 0);
    EXPECT_EQ(std::get<long long>(c.args[2]), 0x1801);
  }
  // The load order is clockwise from the top left. The file without a suffix is the lower right
  // arc.
  EXPECT_EQ(names, (std::vector<std::string>{"sprites/scope_arc_nw.tga", "sprites/scope_arc_ne.tga",
                                             "sprites/scope_arc.tga", "sprites/scope_arc_sw.tga"}));
  EXPECT_EQ(host.Console(HostChannel::kError), "");
  // The circle spans x 280 to 1000 on a 1280 x 720 mode.
  EXPECT_EQ(Scope().m_Left, 280.0f);
  // The radius is half the height, 360, around the centre at 640: 640 - 360 = 280 and 640 + 360 =
  // 1000.
  EXPECT_EQ(Scope().m_Right, 1000.0f);
  EXPECT_EQ(Scope().m_CenterX, 640.0f);
  EXPECT_EQ(Scope().m_CenterY, 360.0f);
}

// Two of the four files are missing, yet one message covers both and VidInit still answers 1.
TEST_F(SniperScopeTest, AMissingArcIsReportedOnceAndFreedNever) {
  host.missingTextures = {"sprites/scope_arc.tga", "sprites/scope_arc_sw.tga"};
  ASSERT_EQ(Scope().VidInit(), 1);
  EXPECT_EQ(host.Console(HostChannel::kError),
            "^3Error^7: Cannot load Sniper Scope arcs. Check sprites/scope_arc*.tga files\n");
  // A failed load leaves 0, which Shutdown takes as nothing to free.
  EXPECT_EQ(Scope().m_ArcSouthEast, 0);

  // Drawing goes on with texture 0 in the missing places.
  g_Hud.m_Fov = 20;
  host.ClearCalls();
  Scope().Draw(1.0f);
  // Four arcs, two bands and two lines, as with the full set of textures.
  EXPECT_EQ(Quads().size(), 8u);

  host.ClearCalls();
  Scope().Shutdown();
  std::vector<std::string> freed;
  for (const HostCall& c : host.Calls("FreeTexture"))
    freed.push_back(host.TextureName(static_cast<int>(std::get<long long>(c.args[0]))));
  // The two arcs that did load are freed, in load order.
  EXPECT_EQ(freed, (std::vector<std::string>{"sprites/scope_arc_nw.tga", "sprites/scope_arc_ne.tga"}));
  // The number is cleared once freed, so the second Shutdown below frees nothing twice.
  EXPECT_EQ(Scope().m_ArcNorthWest, 0);
  host.ClearCalls();
  Scope().Shutdown();
  EXPECT_TRUE(host.Calls("FreeTexture").empty());
}

// The range is 1 to 40 degrees: 40 still draws, 41 does not, and neither does an FOV of 0.
TEST_F(SniperScopeTest, DrawnAtFortyDegreesAndBelowOnly) {
  struct Case {
    int fov;
    bool drawn;
  } kCases[] = {{41, false}, {90, false}, {40, true}, {10, true}, {0, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fov);
    g_Hud.m_Fov = c.fov;
    host.ClearCalls();
    // Draw answers 0 when it drew the scope and 1 when it left it out.
    EXPECT_EQ(Scope().Draw(1.0f), c.drawn ? 0 : 1);
    // When left out, not even the render state is touched.
    EXPECT_EQ(host.Calls().empty(), !c.drawn);
  }
}

TEST_F(SniperScopeTest, MaskOfFourArcsTwoBandsAndTwoLines) {
  // The widest view that still shows the scope.
  g_Hud.m_Fov = 40;
  host.ClearCalls();
  Scope().Draw(1.0f);
  const std::vector<HostCall> calls = host.Calls();
  // The checks below index the first five calls, which set the render state before the first quad.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].name, "SetRenderMode");
  EXPECT_EQ(calls[0].args, (std::vector<HostArg>{HostInt(1)}));
  EXPECT_EQ(calls[1].name, "SetBrightness");
  EXPECT_EQ(calls[1].args, (std::vector<HostArg>{HostFloat(1.0f)}));
  EXPECT_EQ(calls[2].name, "SetColor4ub");
  EXPECT_EQ(calls[2].args, (std::vector<HostArg>{HostInt(0), HostInt(0), HostInt(0), HostInt(255)}));
  EXPECT_EQ(calls[3].name, "SetCullMode");
  EXPECT_EQ(calls[3].args, (std::vector<HostArg>{HostInt(1)}));
  EXPECT_EQ(calls[4].name, "SelectTextureUnit");
  EXPECT_EQ(calls[4].args, (std::vector<HostArg>{HostInt(0)}));
  // The arcs meet at (640, 360) and the bands fill the screen beside the circle, the left one
  // reaching 2 pixels into it. The lines are one pixel thick: the horizontal one runs across the
  // circle alone, the vertical one over the full height.
  EXPECT_EQ(Quads(), (std::vector<Quad>{{"sprites/scope_arc_nw.tga", 280, 0, 640, 360},
                                        {"sprites/scope_arc_ne.tga", 640, 0, 1000, 360},
                                        {"sprites/scope_arc.tga", 640, 360, 1000, 720},
                                        {"sprites/scope_arc_sw.tga", 280, 360, 640, 720},
                                        {"*white", 0, 0, 282, 720},
                                        {"*white", 1000, 0, 1280, 720},
                                        {"*white", 280, 361, 1000, 362},
                                        {"*white", 639, 0, 640, 720}}));
  for (const HostCall& c : host.Calls("BindTexture")) EXPECT_EQ(std::get<long long>(c.args[0]), 0);
}

TEST_F(SniperScopeTest, OnTheDrawListFirstOnlyWithAnEngineBuild) {
  // The version is a global, so it is kept here and put back before the second half, which also
  // needs it nonzero.
  const int version = g_HostVersion;
  g_HostVersion = 0;
  g_Hud.Init();
  EXPECT_EQ(g_Hud.m_HeadElement->element, &g_Hud.m_NVG);
  // The drawn flag is set even when the scope is not on the list, so the flag alone doesn't tell
  // whether it is drawn.
  EXPECT_EQ(Scope().m_Flags, kHudDrawn);
  g_HostVersion = version;
  g_Hud.Init();
  // An ASSERT, since the last check goes through this pointer. Init builds the list anew, so the
  // scope now comes before the element that was first.
  ASSERT_NE(g_Hud.m_HeadElement->next, nullptr);
  EXPECT_EQ(g_Hud.m_HeadElement->element, &Scope());
  EXPECT_EQ(g_Hud.m_HeadElement->next->element, &g_Hud.m_NVG);
}

}  // namespace
