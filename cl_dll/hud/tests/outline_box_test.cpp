// The outlined box: the blended fill and, with a border, the four orange lines
// that frame it without drawing a pixel twice.
#include "outline_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "round_fixture.h"

namespace {

using Rects = std::vector<std::vector<long long>>;

class OutlineBoxTest : public RoundFixture {};

TEST_F(OutlineBoxTest, BorderFramesTheFillWithFourOrangeLines) {
  DrawBoxWithOutline(10, 20, 100, 50, 1, 2, 3, 153, true);
  EXPECT_EQ(Fills("FillRectangleBlend"), (Rects{{10, 20, 100, 50, 1, 2, 3, 153}}));
  EXPECT_EQ(Fills(), (Rects{{11, 20, 99, 1, 255, 140, 0, 255},
                            {10, 20, 1, 49, 255, 140, 0, 255},
                            {109, 21, 1, 49, 255, 140, 0, 255},
                            {10, 69, 99, 1, 255, 140, 0, 255}}));
  // The fill comes first, under the frame.
  EXPECT_EQ(host.Calls().front().name, "FillRectangleBlend");
}

TEST_F(OutlineBoxTest, WithoutBorderOnlyTheFill) {
  DrawBoxWithOutline(0, 0, 640, 480, 0, 0, 0, 153, false);
  EXPECT_EQ(Fills("FillRectangleBlend"), (Rects{{0, 0, 640, 480, 0, 0, 0, 153}}));
  EXPECT_TRUE(Fills().empty());
}

}  // namespace
