// CHudMenu: multi-part text menus, item choice, closing, the localised and
// key-bound display text, the buy and form menu commands and the touch menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu.h"
#include "predicted_state.h"
#include "observer_state.h"
#include "menu_library.h"
#include "text_fixture.h"

namespace {

class MenuTest : public TextFixture {
 protected:
  // The payload order is fixed: a 16-bit mask of valid items, the seconds as one byte, a byte that
  // is nonzero while more parts follow, then the text. Zero seconds means no time limit.
  int ShowMenu(int slots, int seconds, int more, const std::string& text) {
    std::vector<std::uint8_t> bytes;
    AppendShort(bytes, slots);
    bytes.push_back(static_cast<std::uint8_t>(seconds));
    bytes.push_back(static_cast<std::uint8_t>(more));
    AppendString(bytes, text);
    return host.SendMessage("ShowMenu", bytes);
  }
  std::vector<std::string> ClientCommands() const {
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls("ClientCommand")) out.push_back(std::get<std::string>(c.args[0]));
    return out;
  }
  // The local player in slot 1 with a team.
  void LocalPlayerInTeam(int team) {
    host.Entity(1);
    g_PlayerHudInfo[1].team = static_cast<std::int16_t>(team);
  }
  // A reference to the global element, so a field set here is the one the message handlers and
  // commands work on.
  CHudMenu& menu = g_Hud.m_Menu;
};

TEST_F(MenuTest, MenuInThreePartsShowsJoinedAfterTheLast) {
  // The third argument is 1, so this part is only stored; the frame after it must draw nothing.
  ASSERT_EQ(ShowMenu(0x7, 0, 1, "1. Alpha\n"), 1);
  Frame(10.1f);
  EXPECT_EQ(CharText(), "");
  ASSERT_EQ(ShowMenu(0x7, 0, 1, "2. Bravo\n"), 1);
  ASSERT_EQ(ShowMenu(0x7, 0, 0, "3. Charlie"), 1);
  EXPECT_STREQ(g_MenuDisplayText, "1. Alpha\n2. Bravo\n3. Charlie");
  Frame(10.2f);
  // The line feeds stay in the buffer but are not drawn as characters, so the drawn text runs
  // together.
  EXPECT_EQ(CharText(), "1. Alpha2. Bravo3. Charlie");
  // Two line ends: the lines start at 240 - 12 - 40 and are 24 apart, at x 20.
  const std::vector<PlacedChar> chars = Chars();
  EXPECT_EQ(chars.front().x, 20);
  EXPECT_EQ(chars.front().y, 188);
  // "1. Alpha" takes indices 0 to 7, so index 8 is the first character of the second line: 188 +
  // 24 = 212.
  EXPECT_EQ(chars[8].y, 212);
  EXPECT_EQ(chars.back().y, 236);
  EXPECT_EQ(chars.back().r, 255);
}

TEST_F(MenuTest, ChoosesOnlyValidItems) {
  ShowMenu(0x5, 0, 0, "1. a\n2. b\n3. c");  // items 1 and 3
  // Item n needs bit n - 1. 0x5 is binary 101, so item 2 is missing, while 0 and 40 have no bit in
  // a 32-bit mask at all. A refused choice also leaves the menu open.
  menu.ChooseItem(2);
  menu.ChooseItem(0);
  menu.ChooseItem(40);
  EXPECT_TRUE(ClientCommands().empty());
  EXPECT_EQ(menu.m_Shown, 1);
  menu.ChooseItem(3);
  EXPECT_EQ(ClientCommands(), std::vector<std::string>{"menuselect 3\n"});
  EXPECT_EQ(menu.m_Shown, 0);
  EXPECT_EQ(menu.m_Flags & kHudDrawn, 0);
  // -1: every item.
  ShowMenu(-1, 0, 0, "any");
  // Item 32 needs bit 31, so the 16-bit -1 must be sign-extended: 0xFFFF alone would cover only
  // items 1 to 16.
  menu.ChooseItem(32);
  EXPECT_EQ(ClientCommands().back(), "menuselect 32\n");
}

TEST_F(MenuTest, SlotKeysChooseFromAShownMenu) {
  ShowMenu(0x5, 0, 0, "1. a\n2. b\n3. c");
  ASSERT_TRUE(host.RunCommand("slot3"));
  EXPECT_EQ(ClientCommands(), std::vector<std::string>{"menuselect 3\n"});
  EXPECT_TRUE(host.Calls("PlaySoundByName").empty());  // the weapon menu stays shut
}

TEST_F(MenuTest, DisplayTimeClosesTheMenuAndZeroKeepsIt) {
  ShowMenu(0x1, 0, 0, "1. stay");
  Frame(500.0f);
  EXPECT_EQ(CharText(), "1. stay");
  EXPECT_EQ(menu.m_Shown, 1);

  // The closing time counts from the HUD clock when the message arrives: 10 + 5 = 15. The menu is
  // still drawn at 14.9 and is gone at exactly 15.0.
  g_Hud.m_Time = 10.0f;
  ShowMenu(0x1, 5, 0, "1. go");
  Frame(14.9f);
  EXPECT_EQ(CharText(), "1. go");
  Frame(15.0f);
  EXPECT_EQ(CharText(), "");
  EXPECT_EQ(menu.m_Shown, 0);
  EXPECT_EQ(menu.m_Flags & kHudDrawn, 0);
}

TEST_F(MenuTest, NoValidSlotsClosesAnOpenMenu) {
  BindMobile();
  ShowMenu(0x1, 0, 0, "1. open");
  ASSERT_EQ(menu.m_Shown, 1);
  // An empty mask is a request to close, and the touch buttons of the menu have to go with it.
  ShowMenu(0, 0, 0, "");
  EXPECT_EQ(menu.m_Shown, 0);
  EXPECT_EQ(menu.m_Flags & kHudDrawn, 0);
  ASSERT_EQ(host.Calls("TouchRemoveButton").size(), 1u);
  EXPECT_EQ(host.Calls("TouchRemoveButton")[0].args[0], HostText("_menu_*"));
  EXPECT_EQ(host.Calls("TouchSetClientOnly")[0].args[0], HostInt(0));
}

TEST_F(MenuTest, DisplayTextHasKeysLocalisedAndBindingsShown) {
  Localize_AddString("Menu_Buy", "Buy an item");
  host.bindings["attack"] = "MOUSE1";
  // The binding is stored as "attack" but the text names it "+attack"; the whole word, plus sign
  // included, gives way to the key in brackets.
  ShowMenu(0x3, 0, 0, "1. +attack to fire\n#Menu_Buy");
  EXPECT_STREQ(g_MenuDisplayText, "1. [MOUSE1] to fire\nBuy an item");
}

TEST_F(MenuTest, RadioMenusOpenTouchMenusWithExtendedMenus) {
  ShowMenu(0x3FF, 0, 0, "#RadioB");
  EXPECT_EQ(ClientCommands(), std::vector<std::string>{"exec touch/radiob.cfg"});
  EXPECT_EQ(menu.m_Flags & kHudDrawn, 0);
  // Without this the first exec command would still be in the record and the check for no commands
  // would fail.
  host.ClearCalls();
  host.SetCvar("_extended_menus", "0");
  ShowMenu(0x3FF, 0, 0, "#RadioB");
  EXPECT_TRUE(ClientCommands().empty());
  EXPECT_NE(menu.m_Flags & kHudDrawn, 0);
  EXPECT_STREQ(g_MenuDisplayText, "RadioB");
}

TEST_F(MenuTest, TouchMenuScriptsFollowTheTeam) {
  struct Case {
    int type, team;
    const char* command;  // null: the menu closes and nothing runs
  };
  // Where a script has team variants, team 1 gets its own and the other teams listed get the _ct
  // one, including team 0 with type 34. Types 38 and 39 show names without a team part.
  const Case kCases[] = {
      {2, 1, "exec touch/chooseteam.cfg"},
      {27, 2, "exec touch/chooseteam_ct.cfg"},
      {29, 1, "exec touch/buy_pistol_t.cfg"},
      {29, 2, "exec touch/buy_pistol_ct.cfg"},
      {34, 0, "exec touch/buy_item_ct.cfg"},
      {38, 1, "exec touch/radioselector.cfg"},
      {39, 2, "exec touch/custom/dm_menu.cfg"},
      {3, 1, nullptr},
      {255, 1, nullptr},
  };
  for (const Case& c : kCases) {
    LocalPlayerInTeam(c.team);
    // Set open before each case, so that a close by types 3 and 255 can be told from a menu that
    // was never shown.
    menu.m_Shown = 1;
    host.ClearCalls();
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(c.type)};
    AppendShort(bytes, 0x3FF);
    EXPECT_EQ(host.SendMessage("FormMenu", bytes), 1);
    EXPECT_EQ(menu.m_ValidSlots, 0x3FF);
    if (c.command != nullptr) {
      EXPECT_EQ(ClientCommands(), std::vector<std::string>{c.command}) << c.type;
      EXPECT_EQ(menu.m_Shown, 1) << c.type;
    } else {
      EXPECT_TRUE(ClientCommands().empty()) << c.type;
      EXPECT_EQ(menu.m_Shown, 0) << c.type;
    }
  }
}

TEST_F(MenuTest, ConnectedMenuLibraryShowsTeamAndBuyMenus) {
  host.menuPresent = true;
  g_MenuExports = static_cast<IGameMenuExports*>(host.MenuObject());
  host.SetCvar("cl_oldtouchmenus", "0");
  struct Case {
    int type, team, localTeam, dead, statusBit1Clear, allowSpectate, gameType;
    const char* level;
    std::vector<HostArg> shown;  // type, flags, extra
  };
  // Flag 1 needs spectating allowed and either a dead player or g_StatusBit1Clear at 0; the second
  // row has neither of the two and gets 2 | 4. Flag 2 appears for team 2 on an as_ level, with or
  // without the maps/ folder. Flag 4 is missing for team 0.
  const Case kCases[] = {
      // Team menu: spectating allowed while dead; an assassination map for the CTs.
      {2, 2, 2, 1, 1, 1, 0, "maps/as_oilrig.bsp", {HostInt(2), HostInt(1 | 2 | 4), HostInt(0)}},
      {2, 2, 2, 0, 1, 1, 0, "as_tundra", {HostInt(2), HostInt(2 | 4), HostInt(0)}},
      {2, 1, 1, 0, 0, 1, 0, "de_dust", {HostInt(2), HostInt(1 | 4), HostInt(0)}},
      {2, 0, 0, 0, 1, 0, 0, "de_dust", {HostInt(2), HostInt(0), HostInt(0)}},
      {27, 2, 2, 0, 0, 1, 1, "de_dust", {HostInt(27), HostInt(1), HostInt(1)}},
      {29, 1, 1, 0, 0, 1, 0, "de_dust", {HostInt(29), HostInt(0), HostInt(1)}},
  };
  for (const Case& c : kCases) {
    LocalPlayerInTeam(c.team);
    g_PlayerHudInfo[1].isDead = static_cast<std::uint8_t>(c.dead);
    g_LocalTeam = c.localTeam;
    g_StatusBit1Clear = c.statusBit1Clear;
    menu.m_AllowSpectate = c.allowSpectate;
    g_Hud.m_GameType = c.gameType;
    host.levelName = c.level;
    host.ClearCalls();
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(c.type)};
    AppendShort(bytes, 0x3FF);
    EXPECT_EQ(host.SendMessage("FormMenu", bytes), 1);
    const std::vector<HostCall> shown = host.Calls("MenuShow");
    ASSERT_EQ(shown.size(), 1u) << c.type << " " << c.level;
    EXPECT_EQ(shown[0].args, c.shown) << c.type << " " << c.level;
    EXPECT_TRUE(ClientCommands().empty());
  }
  // The old touch menus keep the scripts; closing the buy menu reaches the library.
  host.SetCvar("cl_oldtouchmenus", "1");
  host.ClearCalls();
  menu.OpenTouchMenu(29);
  EXPECT_TRUE(host.Calls("MenuShow").empty());
  EXPECT_EQ(host.SendMessage("BuyClose", {}), 1);
  EXPECT_EQ(host.Calls("MenuCloseBuyMenu").size(), 1u);
  // These are globals rather than fixture members, so they would outlive this test if not put
  // back.
  g_MenuExports = nullptr;
  g_LocalTeam = 0;
  g_StatusBit1Clear = 0;
  g_Hud.m_GameType = 0;
}

TEST_F(MenuTest, ShowFormMenuCommand) {
  EXPECT_TRUE(host.RunCommand("showformmenu"));
  EXPECT_EQ(host.Console(HostChannel::kConsole), "usage: showformmenu <menuType>\n");
  EXPECT_TRUE(host.RunCommand("showformmenu 28"));
  EXPECT_EQ(ClientCommands(), std::vector<std::string>{"exec touch/buy.cfg"});
  // -1 and a number out of range change nothing.
  menu.m_Shown = 1;
  host.ClearCalls();
  EXPECT_TRUE(host.RunCommand("showformmenu -1"));
  // Twenty digits exceed even a 64-bit integer, so the number parsing must cope with overflow and
  // not wrap into a valid type.
  EXPECT_TRUE(host.RunCommand("showformmenu 99999999999999999999"));
  EXPECT_TRUE(ClientCommands().empty());
  EXPECT_EQ(menu.m_Shown, 1);
}

TEST_F(MenuTest, BuyCommandsAndMessages) {
  BindMobile();
  // A value other than -1 makes the reset by client_buy_open visible. The command fills the text
  // but does not set the drawn flag.
  menu.m_CloseTime = 30.0f;
  menu.m_Flags = 0;
  EXPECT_TRUE(host.RunCommand("client_buy_open"));
  EXPECT_EQ(menu.m_CloseTime, -1.0f);
  EXPECT_STREQ(g_MenuDisplayText, "Buy");
  EXPECT_EQ(menu.m_Flags, 0);

  ShowMenu(0x1, 0, 0, "1. buy");
  host.ClearCalls();
  EXPECT_EQ(host.SendMessage("BuyClose", {}), 1);
  EXPECT_EQ(host.Calls("TouchRemoveButton").size(), 1u);
  EXPECT_EQ(menu.m_Shown, 1);  // BuyClose leaves the menu as it is

  EXPECT_TRUE(host.RunCommand("client_buy_close"));
  EXPECT_EQ(menu.m_Shown, 0);
}

TEST_F(MenuTest, AllowSpecAndShortPayloads) {
  EXPECT_EQ(host.SendMessage("AllowSpec", {0}), 1);
  EXPECT_EQ(menu.m_AllowSpectate, 0);
  // Sent after a 0, so the change shows that a missing byte counts as allowed. The 3 below is
  // stored as 1.
  EXPECT_EQ(host.SendMessage("AllowSpec", {}), 1);
  EXPECT_EQ(menu.m_AllowSpectate, 1);
  EXPECT_EQ(host.SendMessage("AllowSpec", {3}), 1);
  EXPECT_EQ(menu.m_AllowSpectate, 1);

  // Fewer than 2 bytes: every item valid, the rest missing.
  EXPECT_EQ(host.SendMessage("ShowMenu", {}), 1);
  EXPECT_EQ(menu.m_ValidSlots, -1);
  EXPECT_EQ(menu.m_CloseTime, -1.0f);
  // The low byte comes first, so 1, 0 is mask 1. The 4 seconds are added to a clock at 10, giving
  // 14, and the missing last byte and text are tolerated.
  EXPECT_EQ(host.SendMessage("ShowMenu", {1, 0, 4}), 1);
  EXPECT_EQ(menu.m_ValidSlots, 1);
  EXPECT_FLOAT_EQ(menu.m_CloseTime, 14.0f);
  // FormMenu with fewer than 3 bytes: every item valid, type 255 closes.
  EXPECT_EQ(host.SendMessage("FormMenu", {2, 1}), 1);
  EXPECT_EQ(menu.m_ValidSlots, -1);
  EXPECT_EQ(host.SendMessage("FormMenu", {}), 1);
  EXPECT_EQ(menu.m_Shown, 0);
}

}  // namespace
