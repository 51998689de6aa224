// The pickup history against the stand-in: rows from the three pickup
// messages, their place, colour and fade, the row choice on full or low
// screens, the draw time's whole seconds and the missing item sprite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ammo_fixture.h"

namespace {

class PickupHistoryTest : public AmmoFixture {
 protected:
  PickupHistory& History() { return g_PickupHistory; }
};

TEST_F(PickupHistoryTest, AmmoRowShowsIconAndCountAndFades) {
  DescribeWeapons();  // the AK47's icon stands for type 2; the row gap becomes 30
  ASSERT_EQ(History().rowGap, 30);
  EXPECT_EQ(host.SendMessage("AmmoPickup", {2, 30}), 1);
  EXPECT_EQ(History().rows[0].type, PickupHistory::kAmmo);
  EXPECT_EQ(History().rows[0].displayUntil, 6.0f);  // HUD time 1 + 5 seconds
  EXPECT_EQ(History().nextRow, 1);

  host.ClearCalls();
  EXPECT_EQ(History().Draw(4.0f), 1);
  // Alpha (6 - 4) x 80 = 160; y = 480 - 2 x 30 - 3 x 24.
  ASSERT_EQ(host.Calls("DrawSpriteAdditive").size(), 1u);
  EXPECT_EQ(Ints(host.Calls("SetSprite")[0]),
            (std::vector<long long>{Handle("ak47_ammo"), 160, 100, 0}));
  EXPECT_EQ(Ints(host.Calls("DrawSpriteAdditive")[0]),
            (std::vector<long long>{0, 616, 348, 0, 18, 0, 18}));
  // Right-aligned: drawn from the last character leftwards.
  EXPECT_EQ(DrawnChars(), (std::vector<DrawnChar>{{598, '0', 160, 100, 0}, {590, '3', 160, 100, 0}}));

  // Expired: the row empties and, the history being empty, the rows start over.
  History().Draw(6.0f);
  EXPECT_EQ(History().rows[0].type, PickupHistory::kEmpty);
  EXPECT_EQ(History().nextRow, 0);
}

TEST_F(PickupHistoryTest, WeaponAndItemRows) {
  DescribeWeapons();
  SetAmmo(3, 5);
  EXPECT_EQ(host.SendMessage("WeapPickup", {28}), 1);
  EXPECT_EQ(host.SendMessage("WeapPickup", {26}), 1);
  EXPECT_EQ(host.SendMessage("ItemPickup", {'g', 'r', 'e', 'n', 'a', 'd', 'e', 0}), 1);
  EXPECT_EQ(host.SendMessage("WeapPickup", {200}), 1);  // no such weapon: a row that draws nothing
  host.ClearCalls();
  History().Draw(1.0f);  // alpha 255
  struct Drawn {
    long long handle, r, g, b, x, y;
    bool operator==(const Drawn&) const = default;
  };
  std::vector<Drawn> drawn;
  long long handle = 0, r = 0, g = 0, b = 0;
  for (const HostCall& c : host.Calls()) {
    if (c.name == "SetSprite") {
      const std::vector<long long> v = Ints(c);
      handle = v[0], r = v[1], g = v[2], b = v[3];
    } else if (c.name == "DrawSpriteAdditive") {
      drawn.push_back({handle, r, g, b, std::get<long long>(c.args[1]), std::get<long long>(c.args[2])});
    }
  }
  const std::vector<Drawn> expected = {
      {Handle("ak47_w"), 255, 16, 16, 560, 348},      // no ammunition: red
      {Handle("deagle_w"), 255, 160, 0, 560, 313},    // row 1, 35 higher
      {Handle("items"), 255, 160, 0, 598, 278},
  };
  EXPECT_EQ(drawn.size(), expected.size());
  for (std::size_t i = 0; i < drawn.size() && i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(drawn[i] == expected[i]) << drawn[i].handle << " " << drawn[i].r << " "
                                         << drawn[i].x << " " << drawn[i].y;
  }
}

TEST_F(PickupHistoryTest, AmmoTypeZeroFindsItsWeaponsIcon) {
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_usp", 0, 100, -1, 255, 1, 4, 16, 0)), 1);
  SpriteRect rc = {};
  EXPECT_EQ(HudWeapons_AmmoPicture(0, &rc), Handle("usp_ammo"));
  EXPECT_EQ(rc.right, 18);
  EXPECT_EQ(HudWeapons_AmmoPicture(9, &rc), 0);
}

TEST_F(PickupHistoryTest, ThirteenthPickupOverwritesRowZero) {
  g_Hud.m_ScreenInfo.height = 768;
  for (int i = 0; i < 12; ++i)
    ASSERT_EQ(host.SendMessage("AmmoPickup", {static_cast<std::uint8_t>(i), 1}), 1);
  EXPECT_EQ(History().nextRow, 12);
  ASSERT_EQ(host.SendMessage("AmmoPickup", {20, 9}), 1);
  EXPECT_EQ(History().rows[0].id, 20);
  EXPECT_EQ(History().rows[0].count, 9);
  EXPECT_EQ(History().nextRow, 1);
  g_Hud.m_ScreenInfo.height = 480;
}

TEST_F(PickupHistoryTest, LowScreenRestartsTheRowsEarlier) {
  // Rows 20 apart (the bucket height): on 300 pixels row 4 would come within
  // 100 pixels of the top.
  g_Hud.m_ScreenInfo.height = 300;
  for (int i = 0; i < 4; ++i) host.SendMessage("AmmoPickup", {1, 1});
  EXPECT_EQ(History().nextRow, 4);
  host.SendMessage("AmmoPickup", {1, 2});
  EXPECT_EQ(History().nextRow, 1);
  EXPECT_EQ(History().rows[0].count, 2);
  g_Hud.m_ScreenInfo.height = 480;
}

TEST_F(PickupHistoryTest, DrawTimeCountsWholeSecondsAndShortensShownRows) {
  host.SetCvar("hud_drawhistory_time", "2.9");
  host.SendMessage("AmmoPickup", {1, 1});
  EXPECT_EQ(History().rows[0].displayUntil, 3.0f);
  host.SetCvar("hud_drawhistory_time", "1");
  host.SendMessage("AmmoPickup", {1, 1});
  History().Draw(1.5f);
  EXPECT_EQ(History().rows[0].displayUntil, 2.0f);
}

TEST_F(PickupHistoryTest, EmptyAmmoAndMissingItemsWriteNoRow) {
  EXPECT_EQ(host.SendMessage("AmmoPickup", {1, 0}), 1);
  EXPECT_EQ(History().nextRow, 0);
  EXPECT_EQ(host.SendMessage("AmmoPickup", {}), 1);  // type and count 255
  EXPECT_EQ(History().nextRow, 1);
  host.ClearConsole();
  EXPECT_EQ(host.SendMessage("ItemPickup", {'n', 'o', 'n', 'e', 0}), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), "GetSpriteIndex: none sprite not found\n");
  EXPECT_EQ(History().nextRow, 2);
  EXPECT_EQ(History().rows[1].type, PickupHistory::kEmpty);
}

TEST_F(PickupHistoryTest, ResetClearsRowsButKeepsTheNextRow) {
  host.SendMessage("AmmoPickup", {1, 1});
  Ammo().Reset();
  EXPECT_EQ(History().rows[0].type, PickupHistory::kEmpty);
  EXPECT_EQ(History().nextRow, 1);
}

}  // namespace
