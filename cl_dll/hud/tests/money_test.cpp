// The money display at 640 x 480 (dollar 18 x 24): at rest, right after a gain
// or a loss and while the change fades, clamped and negative amounts, fields
// wider than five digits, the red blink and the states that hide it.
#include <gtest/gtest.h>

#include <vector>

#include "round_fixture.h"

namespace {

using Rects = std::vector<std::vector<long long>>;

class MoneyTest : public RoundFixture {
 protected:
  void SendMoney(int amount) { ASSERT_EQ(host.SendMessage("Money", Long(amount)), 1); }
  // A sprite and the digits of value in a field of the given width after it,
  // in drawing order: from the right.
  static std::vector<DrawnSprite> Field(int sprite, HudRgb c, long long x, long long y, int value,
                                        int width) {
    std::vector<DrawnSprite> out = {Icon(sprite, c, x, y)};
    long long dx = x + 18 + 20 * (width - 1);
    do {
      out.push_back(Digit(value % 10, c, dx, y));
      value /= 10;
      dx -= 20;
    } while (value > 0);
    return out;
  }
  static std::vector<DrawnSprite> Join(std::vector<DrawnSprite> a, const std::vector<DrawnSprite>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // Money 1000 that has come to rest at HUD time 7.
  void RestAt1000() {
    SendMoney(1000);
    Frame(7.0f);
  }
};

TEST_F(MoneyTest, AtRestTheAmountIsDrawnAtAlphaHundred) {
  RestAt1000();
  const HudRgb rest = {100, 62, 0};
  EXPECT_EQ(Sprites(), Field(kSpriteDollar, rest, 514, 408, 1000, 5));
  EXPECT_EQ(Fills(), (Rects{{518, 414, 2, 2, 100, 62, 0, 100}}));
  EXPECT_EQ(g_Hud.m_Money.m_Change, 0);
}

TEST_F(MoneyTest, GainShowsTheChangeAboveAndFadesOverFiveSeconds) {
  RestAt1000();
  SendMoney(1800);
  Frame(7.0f);  // no time has passed: fade 0
  const HudRgb green = {0, 160, 0};
  EXPECT_EQ(Sprites(), Join(Field(kSpritePlus, green, 514, 372, 800, 5),
                            Field(kSpriteDollar, green, 514, 408, 1800, 5)));
  EXPECT_EQ(Fills(), (Rects{{518, 378, 2, 2, 0, 160, 0, 255}, {518, 414, 2, 2, 0, 160, 0, 255}}));

  Frame(9.5f);  // half faded: change alpha 127, amount alpha 177
  const HudRgb changeHalf = {0, 79, 0};
  const HudRgb amountHalf = {88, 111, 0};
  EXPECT_EQ(Sprites(), Join(Field(kSpritePlus, changeHalf, 514, 372, 800, 5),
                            Field(kSpriteDollar, amountHalf, 514, 408, 1800, 5)));
  EXPECT_EQ(Fills(), (Rects{{518, 378, 2, 2, 0, 79, 0, 127}, {518, 414, 2, 2, 88, 111, 0, 177}}));

  Frame(12.5f);
  EXPECT_EQ(Sprites(), Field(kSpriteDollar, {100, 62, 0}, 514, 408, 1800, 5));
}

TEST_F(MoneyTest, LossShowsTheMinusInRed) {
  RestAt1000();
  SendMoney(400);
  Frame(7.0f);
  const HudRgb red = {255, 16, 16};
  EXPECT_EQ(Sprites(), Join(Field(kSpriteMinus, red, 514, 372, 600, 5),
                            Field(kSpriteDollar, red, 514, 408, 400, 5)));
  // Half faded the amount's green and blue move toward the HUD colour.
  Frame(9.5f);
  const std::vector<DrawnSprite> half = Sprites();
  ASSERT_EQ(half.size(), 8u);
  EXPECT_EQ(half[0], Icon(kSpriteMinus, {127, 7, 7}, 514, 372));
  // (255, 88, 8) at alpha 177.
  EXPECT_EQ(half[4], Icon(kSpriteDollar, {177, 61, 5}, 514, 408));
}

TEST_F(MoneyTest, AmountsAreClampedAndTheChangeIsFromTheStoredAmount) {
  struct Case {
    std::vector<std::uint8_t> message;
    int amount;
    int change;  // from 500
  };
  const Case kCases[] = {
      {Long(1000000), 999999, 999499},
      {Long(-5), 0, -500},
      {{0x10, 0x27, 0}, 0, -500},  // shorter than four bytes
      {Long(999999), 999999, 999499},
  };
  for (const Case& c : kCases) {
    SendMoney(500);
    ASSERT_EQ(host.SendMessage("Money", c.message), 1);
    EXPECT_EQ(g_Hud.m_Money.m_Amount, c.amount);
    EXPECT_EQ(g_Hud.m_Money.m_Change, c.change);
    EXPECT_EQ(g_Hud.m_Money.m_Flags & kHudDrawn, kHudDrawn);
    ASSERT_NE(host.FindCvar("tocl_currentmoney"), nullptr);
    EXPECT_EQ(host.FindCvar("tocl_currentmoney")->value, static_cast<float>(c.amount));
  }
}

TEST_F(MoneyTest, SixDigitValuesWidenTheirFieldOneDigitLeft) {
  SendMoney(123456);
  Frame(1.0f);
  const HudRgb green = {0, 160, 0};
  EXPECT_EQ(Sprites(), Join(Field(kSpritePlus, green, 494, 372, 123456, 6),
                            Field(kSpriteDollar, green, 494, 408, 123456, 6)));
  EXPECT_EQ(Fills(), (Rects{{498, 378, 2, 2, 0, 160, 0, 255}, {498, 414, 2, 2, 0, 160, 0, 255}}));
}

TEST_F(MoneyTest, BlinkAcctBlinksRedOnceASecondAndHidesTheChange) {
  RestAt1000();
  SendMoney(1500);
  ASSERT_EQ(host.SendMessage("BlinkAcct", {2}), 1);
  struct Step {
    float time;
    bool red;
    int countAfter;
  };
  // Red while more than half of the second has passed; each second counts one off.
  const Step kSteps[] = {{7.3f, false, 2}, {7.6f, true, 2}, {7.9f, true, 2}, {8.2f, true, 1},
                         {8.5f, false, 1}, {8.8f, true, 1}, {9.1f, true, 1}, {9.4f, true, 0}};
  for (const Step& s : kSteps) {
    Frame(s.time);
    const std::vector<DrawnSprite> drawn = Sprites();
    ASSERT_EQ(drawn.size(), 5u) << s.time;  // the amount only: no change while blinking
    // Red is (255, 16, 16) and the HUD colour (255, 160, 0), both at the amount's alpha.
    EXPECT_EQ(drawn[0].g == drawn[0].b, s.red) << s.time;
    EXPECT_EQ(g_Hud.m_Money.m_BlinkCount, s.countAfter) << s.time;
  }
  // Blinking over, the change fades on.
  Frame(9.7f);
  EXPECT_EQ(Sprites().size(), 9u);
}

TEST_F(MoneyTest, HiddenByHideFlagsNoSuitAndInEyeObserving) {
  struct Case {
    int hideFlags;
    bool suit;
    int observerMode;
    bool drawn;
  };
  const Case kCases[] = {{0, true, 0, true},          {kHideAll, true, 0, false},
                         {kHideMoney, true, 0, false}, {kHideTimer, true, 0, true},
                         {0, false, 0, false},         {0, true, 4, false},
                         {0, true, 1, true}};
  SendMoney(100);
  for (const Case& c : kCases) {
    g_Hud.m_HideFlags = c.hideFlags;
    g_Hud.m_WeaponBits = c.suit ? static_cast<int>(0x80000000u) : 0;
    g_ObserverMode = c.observerMode;
    host.ClearCalls();
    g_Hud.m_Money.Draw(1.0f);
    EXPECT_EQ(!Sprites().empty(), c.drawn) << c.hideFlags << " " << c.suit << " " << c.observerMode;
  }
}

TEST_F(MoneyTest, NothingShowsBeforeTheFirstMoneyMessage) {
  Frame(2.0f);
  EXPECT_TRUE(Sprites().empty());
  EXPECT_EQ(g_Hud.m_Money.m_Flags, 0);
}

}  // namespace
