// The weapon list against the stand-in: "WeaponList" and "CurWeapon" accept
// and reject, the weapon sprite lists, Think's slot table and confirming
// click, the slot keys, invnext/invprev, cancelselect, autobuy and rebuy,
// "HideWeapon", "Brass" and the counters and bars drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ammo_fixture.h"

namespace {

class AmmoTest : public AmmoFixture {};

TEST_F(AmmoTest, WeaponListAcceptsAndRejects) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;
    int result;
  };
  // Between them the rows fix the accepted ranges: id 0 to 31, slot 0 to 5, position 0 to 22, ammo
  // type -1 to 31. The builder masks each number to a byte, so -1 travels as 255. A maximum of 0
  // is refused for a type in use, even for ammo2 type 0.
  const Case kCases[] = {
      {"valid", WeaponList("weapon_p90", 5, 100, -1, 255, 0, 8, 30, 0), 1},
      {"free record id 0", WeaponList("weapon_none", -1, 255, -1, 255, 0, 0, 0, 0), 1},
      {"last position and type", WeaponList("weapon_p90", 31, 1, 31, 1, 5, 22, 30, 0), 1},
      {"id 32", WeaponList("weapon_p90", 5, 100, -1, 255, 0, 8, 32, 0), 0},
      {"id -1", WeaponList("weapon_p90", 5, 100, -1, 255, 0, 8, -1, 0), 0},
      {"slot 6", WeaponList("weapon_p90", 5, 100, -1, 255, 6, 8, 30, 0), 0},
      {"slot -1", WeaponList("weapon_p90", 5, 100, -1, 255, -1, 8, 30, 0), 0},
      {"position 23", WeaponList("weapon_p90", 5, 100, -1, 255, 0, 23, 30, 0), 0},
      {"ammo type 32", WeaponList("weapon_p90", 32, 100, -1, 255, 0, 8, 30, 0), 0},
      {"ammo type -2", WeaponList("weapon_p90", -2, 100, -1, 255, 0, 8, 30, 0), 0},
      {"ammo2 type 32", WeaponList("weapon_p90", 5, 100, 32, 255, 0, 8, 30, 0), 0},
      {"ammo with max 0", WeaponList("weapon_p90", 5, 0, -1, 255, 0, 8, 30, 0), 0},
      {"ammo2 with max 0", WeaponList("weapon_p90", 5, 100, 0, 0, 0, 8, 30, 0), 0},
      {"slash in name", WeaponList("../weapon_p90", 5, 100, -1, 255, 0, 8, 30, 0), 0},
      {"backslash in name", WeaponList("a\\b", 5, 100, -1, 255, 0, 8, 30, 0), 0},
      {"dots in name", WeaponList("weapon..p90", 5, 100, -1, 255, 0, 8, 30, 0), 0},
      {"drive in name", WeaponList("c:weapon_p90", 5, 100, -1, 255, 0, 8, 30, 0), 0},
      {"empty message", {}, 0},  // id -1
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Wiping the whole table lets the loop below notice a refused message that wrote into a record
    // other than the one its id names.
    std::memset(g_HudWeapons, 0, sizeof(g_HudWeapons));
    host.ClearCalls();
    EXPECT_EQ(host.SendMessage("WeaponList", c.message), c.result);
    // A refusal has to come before any side effect: no record gets a name and no sprite list is
    // requested.
    if (c.result == 0) {
      for (const HudWeapon& w : g_HudWeapons) EXPECT_EQ(w.name[0], '\0');
      EXPECT_TRUE(host.Calls("GetSpriteList").empty());
    }
  }
  // The rows after the third wiped the table again, so its message is sent once more. The index 2
  // depends on the order of kCases.
  ASSERT_EQ(host.SendMessage("WeaponList", kCases[2].message), 1);
  const HudWeapon& p90 = g_HudWeapons[30];
  EXPECT_STREQ(p90.name, "weapon_p90");
  EXPECT_EQ(p90.maxAmmo, 1);
  EXPECT_EQ(p90.slot, 5);
  EXPECT_EQ(p90.position, 22);
  EXPECT_EQ(p90.clip, 0);
}

// WeaponListTxt gives each entry a sprite file of its own, so comparing handles shows which line
// of the list was picked for each field.
TEST_F(AmmoTest, WeaponListReadsTheFieldsAndTheSpriteList) {
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_ak47", 2, 255, -1, 90, 0, 1, 28, 1)), 1);
  const HudWeapon& w = g_HudWeapons[28];
  EXPECT_EQ(w.ammoType, 2);
  EXPECT_EQ(w.maxAmmo, -1);  // 255
  EXPECT_EQ(w.ammo2Type, -1);
  // The second maximum is stored as sent, although the type beside it is -1.
  EXPECT_EQ(w.maxAmmo2, 90);
  EXPECT_EQ(w.flags, 1);
  EXPECT_EQ(Texts("GetSpriteList"), std::vector<std::string>{"sprites/weapon_ak47.txt"});
  // The list also holds a 320 entry named "weapon_s" and an entry "Weapon" with a capital; taking
  // either by mistake would give the handle of ak47_lo or ak47_case.
  EXPECT_EQ(w.active.handle, Handle("ak47_s"));
  // The 640 entry starts at 0 and is 30 high, so its bottom is 30; the 320 entry would give 10.
  EXPECT_EQ(w.active.rect.bottom, 30);
  EXPECT_EQ(w.inactive.handle, Handle("ak47_w"));
  EXPECT_EQ(w.ammo.handle, Handle("ak47_ammo"));
  EXPECT_EQ(w.ammo2.handle, Handle("ak47_ammo2"));
  EXPECT_EQ(w.crosshair.handle, Handle("ak47_xhair"));
  EXPECT_EQ(w.autoaim.handle, Handle("ak47_auto"));
  EXPECT_EQ(w.zoom.handle, Handle("ak47_zoom"));
  EXPECT_EQ(w.zoomAutoaim.handle, Handle("ak47_zoomauto"));
  // The row gap grows with the active height once "ammo" is found after "weapon_s".
  EXPECT_EQ(g_PickupHistory.rowGap, 30);

  // Without zoom entries the zoom sprites fall back to the crosshair's.
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_usp", 4, 100, -1, 255, 1, 4, 16, 0)), 1);
  // Both zoom sprites take the plain crosshair, so zoomAutoaim does not fall back to the autoaim
  // sprite.
  EXPECT_EQ(g_HudWeapons[16].zoom.handle, Handle("usp_xhair"));
  EXPECT_EQ(g_HudWeapons[16].zoomAutoaim.handle, Handle("usp_xhair"));

  // A weapon without a list keeps no sprites.
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_knife", -1, 255, -1, 255, 2, 1, 29, 0)), 1);
  // The message is still accepted when the list file does not exist, and a handle of 0 marks a
  // sprite that was not found.
  EXPECT_EQ(g_HudWeapons[29].active.handle, 0);
  EXPECT_EQ(g_HudWeapons[29].crosshair.handle, 0);
}

// The 300 letters are cut to 127 in the record, and the path is built from the cut name, so the
// record and the requested file agree.
TEST_F(AmmoTest, LongWeaponNameIsCutBeforeItNamesTheList) {
  const std::string name(300, 'w');
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList(name, 2, 90, -1, 255, 0, 1, 28, 0)), 1);
  EXPECT_EQ(std::string(g_HudWeapons[28].name), name.substr(0, 127));
  EXPECT_EQ(Texts("GetSpriteList"), std::vector<std::string>{"sprites/" + name.substr(0, 127) + ".txt"});
}

TEST_F(AmmoTest, CurWeaponAcceptsAndRejects) {
  DescribeWeapons();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;
    int result;
    int clip;          // of the AK47 afterwards
    bool current;      // the AK47 became current
  };
  // The bytes are state, id and clip. 0xFB is -5 as a signed byte and is stored as 5, while an
  // absent clip byte reads as -1 and stays -1.
  const Case kCases[] = {
      {"empty", {}, 0, 0, false},
      {"one byte", {1}, 0, 0, false},
      {"id 0", {1, 0, 5}, 0, 0, false},
      {"id 32", {1, 32, 5}, 0, 0, false},
      {"not current", {0, 28, 7}, 1, 7, false},
      {"current", {1, 28, 30}, 1, 30, true},
      {"clip missing", {1, 28}, 1, -1, true},
      {"negative clip", {1, 28, 0xFB}, 1, 5, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each row starts from the same state, since an accepted row before it would otherwise leave
    // its clip, current weapon and fade behind.
    g_HudWeapons[28].clip = 0;
    Ammo().m_CurrentWeapon = nullptr;
    Ammo().m_Fade = 0.0f;
    // 99 is only a mark: it tells a crosshair that was switched off, which reads 0, from one that
    // was not touched.
    Ammo().m_SpriteCrosshair = 99;
    EXPECT_EQ(host.SendMessage("CurWeapon", c.message), c.result);
    EXPECT_EQ(g_HudWeapons[28].clip, c.clip);
    EXPECT_EQ(Ammo().m_CurrentWeapon == &g_HudWeapons[28], c.current);
    // The fade restarts at 200 only when the weapon becomes current; a message with state 0
    // updates the clip alone.
    EXPECT_EQ(Ammo().m_Fade, c.current ? 200.0f : 0.0f);
    // Refused by id: the sprite crosshair goes off; an id of 32 leaves it.
    const bool off = c.result == 0 ? c.message.size() < 2 || c.message[1] < 1 : c.current;
    // For example {1, 0, 5} switches the crosshair off, {1, 32, 5} leaves the 99, and {1, 28, 30}
    // switches it off because the view is not zoomed at FOV 90.
    EXPECT_EQ(Ammo().m_SpriteCrosshair == 0, off);
  }
}

TEST_F(AmmoTest, CurWeaponZoomedPicksTheZoomSprite) {
  DescribeWeapons();
  // Anything below the normal 90 would do as a zoomed view; it must be set before the message,
  // which picks the sprite on arrival.
  g_Hud.m_Fov = 40;
  // State 2 picks the autoaim form of the zoom sprite and state 1 the plain one.
  EXPECT_EQ(host.SendMessage("CurWeapon", {2, 28, 30}), 1);
  EXPECT_EQ(Ammo().m_SpriteCrosshair, Handle("ak47_zoomauto"));
  EXPECT_EQ(host.SendMessage("CurWeapon", {1, 28, 30}), 1);
  EXPECT_EQ(Ammo().m_SpriteCrosshair, Handle("ak47_zoom"));
  EXPECT_EQ(Ammo().m_SpriteCrosshairColor[0], 255);

  host.ClearCalls();
  Ammo().Draw(2.0f);
  ASSERT_EQ(host.Calls("DrawSpriteHoles").size(), 1u);
  // The 256 x 256 sprite is centred on 640 x 480: (640 - 256) / 2 = 192 and (480 - 256) / 2 = 112.
  // The last four numbers are its left, right, top and bottom.
  EXPECT_EQ(Ints(host.Calls("DrawSpriteHoles")[0]),
            (std::vector<long long>{0, 192, 112, 0, 256, 0, 256}));
}

// Id 7 is in range but has no description. The message still makes its record current and stores
// the clip, and Draw has to cope with a current weapon that has no name or sprites.
TEST_F(AmmoTest, UnknownWeaponBecomesCurrentWithoutCounters) {
  EXPECT_EQ(host.SendMessage("CurWeapon", {1, 7, 12}), 1);
  EXPECT_EQ(Ammo().m_CurrentWeapon, &g_HudWeapons[7]);
  EXPECT_EQ(g_HudWeapons[7].clip, 12);
  EXPECT_EQ(Ammo().Draw(2.0f), 1);
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
}

TEST_F(AmmoTest, ThinkClearsOnlyTheEntriesOfTheRecordsItExamines) {
  DescribeWeapons();
  // A second description in the Deagle's place, as a server may send.
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_p90", 3, 120, -1, 255, 1, 1, 30, 0)), 1);
  // Records 26 and 30 both claim slot 1 position 1, and only the Deagle is owned.
  Own({28, 26});
  EXPECT_EQ(g_WeaponSlots[0][1], &g_HudWeapons[28]);
  EXPECT_EQ(g_WeaponSlots[1][1], &g_HudWeapons[26]);
  EXPECT_EQ(g_WeaponSlots[1][4], nullptr);
  // The P90 is not owned; its record must not take the Deagle off its place,
  // nor may the free record 0 clear slot 0 position 0.
  g_WeaponSlots[0][0] = &g_HudWeapons[28];
  // Id 3 has no description; it makes the weapon bits differ from the set applied before, while
  // the AK47 and the Deagle stay owned.
  Own({28, 26, 3});
  EXPECT_EQ(g_WeaponSlots[1][1], &g_HudWeapons[26]);
  EXPECT_EQ(g_WeaponSlots[0][0], &g_HudWeapons[28]);
  // Now the Deagle's own record is the one that gives up the place, as it is still the entry found
  // there.
  Own({28});
  EXPECT_EQ(g_WeaponSlots[1][1], nullptr);
  // The applied bits are kept whole, with the suit's bit 31 included.
  EXPECT_EQ(g_AppliedWeaponBits, static_cast<int>(0x80000000u | (1u << 28)));
}

// With game type 2, Think adds newly owned weapons to the slot table but does not take lost ones
// out, so the AK47 stays after the second call.
TEST_F(AmmoTest, SiblingGameKeepsWeaponsNoLongerOwned) {
  DescribeWeapons();
  g_Hud.m_GameType = 2;
  Own({28});
  Own({26});
  EXPECT_EQ(g_WeaponSlots[0][1], &g_HudWeapons[28]);
  // g_Hud is a global that outlives the test, so the game type is put back. The check above is an
  // EXPECT, so this line runs even if that fails.
  g_Hud.m_GameType = 1;
}

TEST_F(AmmoTest, ClickConfirmsTheChoice) {
  DescribeWeapons();
  Own({28, 26});
  host.RunCommand("slot2");
  ASSERT_EQ(g_WeaponMenuSelection, &g_HudWeapons[26]);
  host.ClearCalls();
  // Bit 1 is the attack button. The 8 stands for any other button held at the same time and has to
  // survive, since only the click is taken by the menu.
  g_Hud.m_ButtonBits = 1 | 8;
  Ammo().Think();
  EXPECT_EQ(Texts("ServerCommand"), std::vector<std::string>{"weapon_deagle"});
  // The choice leaves in two ways: the weapon's name as a server command, and its id here, waiting
  // for the next movement command.
  EXPECT_EQ(g_PendingWeaponSelect, 26);
  EXPECT_EQ(g_WeaponMenuSelection, nullptr);
  EXPECT_EQ(g_Hud.m_ButtonBits, 8);
  EXPECT_EQ(Texts("PlaySoundByName"), std::vector<std::string>{"common/wpn_select.wav"});
  EXPECT_EQ(std::get<double>(host.Calls("PlaySoundByName")[0].args[1]), 1.0);

  // An empty menu closes without a command.
  g_PendingWeaponSelect = 0;
  host.RunCommand("slot4");
  // An open menu without a choice is held as this marker, not as null. It is no real weapon, so
  // code that confirms a choice must tell it apart first.
  ASSERT_EQ(g_WeaponMenuSelection, g_WeaponMenuOpenEmpty);
  host.ClearCalls();
  g_Hud.m_ButtonBits = 1;
  Ammo().Think();
  EXPECT_TRUE(host.Calls("ServerCommand").empty());
  EXPECT_EQ(g_PendingWeaponSelect, 0);
  EXPECT_EQ(g_WeaponMenuSelection, nullptr);
}

TEST_F(AmmoTest, SlotKeysFollowTheMenuStates) {
  DescribeWeapons();
  SetAmmo(3, 10);
  SetAmmo(4, 10);
  struct Case {
    const char* what;
    bool fast;
    // Null is a closed menu, and g_WeaponMenuOpenEmpty an open one with nothing chosen.
    HudWeapon* before;
    // Ids only; the loop adds the suit's bit, so an empty list means the suit alone.
    std::vector<int> owned;
    const char* command;
    HudWeapon* after;
    std::vector<std::string> sounds;
    std::vector<std::string> server;
  };
  HudWeapon* const ak = &g_HudWeapons[28];
  HudWeapon* const deagle = &g_HudWeapons[26];
  HudWeapon* const usp = &g_HudWeapons[16];
  HudWeapon* const empty = g_WeaponMenuOpenEmpty;
  const std::vector<std::string> on = {"common/wpn_hudon.wav"};
  const std::vector<std::string> move = {"common/wpn_moveselect.wav"};
  // Fast switching sends a weapon at once only when it is alone in its slot; with two there the
  // menu opens as usual. Pressing the open slot's key steps from position 1 to 4 and then back to
  // 1, with the move sound, while opening or changing slot plays the other sound.
  const Case kCases[] = {
      {"closed, slot with weapons", false, nullptr, {28, 26, 16}, "slot2", deagle, on, {}},
      {"closed, fast, two in the slot", true, nullptr, {28, 26, 16}, "slot2", deagle, on, {}},
      {"closed, fast, alone in the slot", true, nullptr, {28, 26, 16}, "slot1", nullptr, on, {"weapon_ak47"}},
      {"closed, empty slot", false, nullptr, {28}, "slot3", empty, on, {}},
      {"closed, fast, empty slot", true, nullptr, {28}, "slot3", nullptr, on, {}},
      {"same slot moves on", false, deagle, {28, 26, 16}, "slot2", usp, move, {}},
      {"same slot wraps", false, usp, {28, 26, 16}, "slot2", deagle, move, {}},
      {"other slot", false, deagle, {28, 26, 16}, "slot1", ak, on, {}},
      {"slot7 does nothing", false, deagle, {28, 26, 16}, "slot7", deagle, {}, {}},
      {"no weapon but the suit", false, nullptr, {}, "slot1", nullptr, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.SetCvar("hud_fastswitch", c.fast ? "1" : "0");
    // The reset empties the slot table but keeps the descriptions, so DescribeWeapons need not be
    // repeated; Think then fills the slots from this row's bits.
    HudWeapons_Reset(false);
    unsigned bits = 0x80000000u;
    for (int id : c.owned) bits |= 1u << id;
    g_Hud.m_WeaponBits = static_cast<int>(bits);
    Ammo().Think();
    SetAmmo(3, 10);
    SetAmmo(4, 10);
    // The menu state is written last, just before the log is cleared, so the key press starts from
    // exactly the state the row names.
    g_WeaponMenuSelection = c.before;
    g_PendingWeaponSelect = 0;
    host.ClearCalls();
    ASSERT_TRUE(host.RunCommand(c.command));
    EXPECT_EQ(g_WeaponMenuSelection, c.after);
    EXPECT_EQ(Texts("PlaySoundByName"), c.sounds);
    EXPECT_EQ(Texts("ServerCommand"), c.server);
    // 28 is fixed here because the AK47 is the only weapon these rows send; a row that sends
    // another needs an expected id of its own.
    EXPECT_EQ(g_PendingWeaponSelect, c.server.empty() ? 0 : 28);
  }
}

TEST_F(AmmoTest, SlotKeysDoNothingWhileWeaponsAreHidden) {
  DescribeWeapons();
  Own({28});
  for (int hide : {kHideWeapons, kHideAll}) {
    // The flags are written directly because the "HideWeapon" message would close the menu as
    // well, and here the commands themselves must respect them.
    g_Hud.m_HideFlags = hide;
    host.RunCommand("slot1");
    host.RunCommand("invnext");
    EXPECT_EQ(g_WeaponMenuSelection, nullptr);
  }
  EXPECT_TRUE(host.Calls("PlaySoundByName").empty());
}

TEST_F(AmmoTest, InvNextAndInvPrevCycleAndCloseAfterOneWrap) {
  DescribeWeapons();
  Own({28, 26, 16});
  // From the held weapon when the menu is closed.
  Ammo().m_CurrentWeapon = &g_HudWeapons[28];
  host.RunCommand("invnext");
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[26]);
  host.RunCommand("invnext");
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[16]);
  host.RunCommand("invnext");  // wraps to slot 0
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[28]);
  host.RunCommand("invprev");  // wraps back to slot 4 and down to the USP
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[16]);
  host.RunCommand("invprev");
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[26]);

  // Without any weapon in the slots the scan wraps twice and closes the menu.
  HudWeapons_Reset(false);
  // Starting from the open marker makes the closing visible as a change to null. It is set again
  // below because the first command has already closed the menu.
  g_WeaponMenuSelection = g_WeaponMenuOpenEmpty;
  host.RunCommand("invnext");
  EXPECT_EQ(g_WeaponMenuSelection, nullptr);
  g_WeaponMenuSelection = g_WeaponMenuOpenEmpty;
  host.RunCommand("invprev");
  EXPECT_EQ(g_WeaponMenuSelection, nullptr);
}

// Keys count from 1, so "slot6" is slot 5. The cycle covers slots 0 to 4 only, and from the C4 it
// goes on to the Deagle in either direction.
TEST_F(AmmoTest, WeaponOfSlotSixIsChosenButNeverCycled) {
  ASSERT_EQ(host.SendMessage("WeaponList", WeaponList("weapon_c4", 6, 1, -1, 255, 5, 0, 6, 0)), 1);
  DescribeWeapons();
  // The AK47 is described but not owned, so the wrap to slot 0 finds nothing there and moves on to
  // the Deagle in slot 1.
  Own({6, 26});
  host.RunCommand("slot6");
  ASSERT_EQ(g_WeaponMenuSelection, &g_HudWeapons[6]);
  host.RunCommand("invnext");
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[26]);
  g_WeaponMenuSelection = &g_HudWeapons[6];
  host.RunCommand("invprev");
  EXPECT_EQ(g_WeaponMenuSelection, &g_HudWeapons[26]);
  g_WeaponMenuSelection = &g_HudWeapons[6];
  host.ClearCalls();
  Ammo().Draw(2.0f);
  // Five buckets, and the C4's slot is drawn as no column.
  EXPECT_EQ(host.Calls("DrawSpriteAdditive").size(), 5u);
}

// With the menu closed the command passes "escape" on to the engine; with it open the key is used
// up by closing the menu.
TEST_F(AmmoTest, CancelSelectClosesTheMenuOrEscapes) {
  host.RunCommand("cancelselect");
  EXPECT_EQ(Texts("ClientCommand"), std::vector<std::string>{"escape"});
  g_WeaponMenuSelection = g_WeaponMenuOpenEmpty;
  host.ClearCalls();
  host.RunCommand("cancelselect");
  EXPECT_EQ(g_WeaponMenuSelection, nullptr);
  EXPECT_TRUE(host.Calls("ClientCommand").empty());
  EXPECT_EQ(Texts("PlaySoundByName"), std::vector<std::string>{"common/wpn_hudoff.wav"});
}

TEST_F(AmmoTest, AutobuyAndRebuySendTheirFiles) {
  struct Case {
    const char* command;
    const char* file;
    const char* content;  // null: missing
    std::vector<std::string> server;
    std::string console;
  };
  // Autobuy is split into tokens and joined with single spaces, dropping quotes, line breaks and
  // comments, whereas rebuy sends its text as one quoted argument. An empty autobuy file still
  // sends the bare command.
  const Case kCases[] = {
      {"autobuy", "autobuy.txt", nullptr, {}, "Can't open autobuy.txt file.\n"},
      {"rebuy", "rebuy.txt", nullptr, {}, "Can't open rebuy.txt file.\n"},
      {"autobuy", "autobuy.txt", "m4a1 ak47\n\"vest helm\" // comment\n",
       {"cl_setautobuy m4a1 ak47 vest helm"}, ""},
      {"autobuy", "autobuy.txt", "", {"cl_setautobuy"}, ""},
      {"rebuy", "rebuy.txt", "deagle m4a1 vesthelm", {"cl_setrebuy \"deagle m4a1 vesthelm\""}, ""},
      {"rebuy", "rebuy.txt", "", {"cl_setrebuy \""}, ""},
  };
  // The missing files come first: the stand-in keeps a file once added.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + (c.content != nullptr ? c.content : " missing"));
    if (c.content != nullptr) host.AddFile(c.file, c.content);
    host.ClearCalls();
    host.ClearConsole();
    ASSERT_TRUE(host.RunCommand(c.command));
    EXPECT_EQ(Texts("ServerCommand"), c.server);
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console);
    ASSERT_EQ(host.Calls("LoadFile").size(), 1u);
    EXPECT_EQ(std::get<long long>(host.Calls("LoadFile")[0].args[1]), 5);
    // The count must return to 0 on every path, as the command owns the buffer it loaded and has
    // to give it back.
    EXPECT_EQ(host.LoadedFileCount(), 0);  // freed
  }
}

TEST_F(AmmoTest, LongRebuyLineStaysBounded) {
  std::string content;
  // The words add up to 80 + 810 + 1000 = 1890 characters, well past the 1023 expected below.
  for (int i = 0; i < 200; ++i) content += "weapon" + std::to_string(i) + " ";
  host.AddFile("rebuy.txt", content);
  host.RunCommand("rebuy");
  ASSERT_EQ(Texts("ServerCommand").size(), 1u);
  EXPECT_EQ(Texts("ServerCommand")[0].size(), 1023u);
}

TEST_F(AmmoTest, AmmoXSetsTypesInRange) {
  SetAmmo(5, 42);
  // 31 is the last valid type. Type 32 and an empty message are still answered with 1, but store
  // nothing the checks can see.
  SetAmmo(31, 7);
  EXPECT_EQ(host.SendMessage("AmmoX", {32, 9}), 1);
  EXPECT_EQ(host.SendMessage("AmmoX", {}), 1);
  EXPECT_EQ(host.SendMessage("AmmoX", {6}), 1);  // count missing: 255
  EXPECT_EQ(g_AmmoCounts[5], 42);
  EXPECT_EQ(g_AmmoCounts[31], 7);
  EXPECT_EQ(g_AmmoCounts[6], 255);
}

TEST_F(AmmoTest, HideWeaponClosesTheMenuUnlessSpectating) {
  struct Case {
    int flags;
    int spectateOnly;
    bool closes;
  };
  // Flags 1, 2, 4 and 0x40 close the menu and drop the crosshair, 8 does neither, and a spectator
  // keeps both even with flag 1. The flags themselves are stored in every row.
  const Case kCases[] = {{0, 0, false}, {1, 0, true}, {2, 0, true},  {4, 0, true},
                         {8, 0, false}, {0x40, 0, true}, {1, 1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    host.spectateOnly = c.spectateOnly;
    g_WeaponMenuSelection = g_WeaponMenuOpenEmpty;
    Ammo().m_SpriteCrosshair = 5;
    EXPECT_EQ(host.SendMessage("HideWeapon", {static_cast<std::uint8_t>(c.flags)}), 1);
    EXPECT_EQ(g_Hud.m_HideFlags, c.flags);
    EXPECT_EQ(g_WeaponMenuSelection == nullptr, c.closes);
    EXPECT_EQ(Ammo().m_SpriteCrosshair == 0, c.closes);
  }
  host.spectateOnly = 0;
  EXPECT_EQ(host.SendMessage("HideWeapon", {}), 1);
  // The absent byte reads as -1 and is kept as a byte, which sets all eight flags.
  EXPECT_EQ(g_Hud.m_HideFlags, 255);
}

TEST_F(AmmoTest, BrassSpawnsTheShellOnTheShootersSide) {
  // Origin (8, 16, 24) x 8, ignored coords, velocity (80, 0, 0) x 8, rotation
  // 64 (90 degrees), model 7, sound 1, life 2, shooter.
  auto brass = [](int shooter) {
    std::vector<std::uint8_t> m = {0};
    // Coordinates are 16-bit, low byte first, in eighths of a unit: 64 becomes 8, and 640 is sent
    // as 0x80, 0x02 and becomes 80.
    for (int v : {64, 128, 192, 0, 0, 0, 640, 0, 0}) {
      m.push_back(static_cast<std::uint8_t>(v & 0xFF));
      m.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // The rotation byte counts 256 steps to a turn, so 64 is 90 degrees. The 7 and 0 together are
    // the 16-bit model number.
    for (int v : {64, 7, 0, 1, 2}) m.push_back(static_cast<std::uint8_t>(v));
    m.push_back(static_cast<std::uint8_t>(shooter));
    return m;
  };
  const float r = 90.0f * (3.14159265358979323846f / 180.0f);
  struct Case {
    int shooter;
    const char* rightHand;
    bool viewSide;
  };
  // Shooter 1 is the local player. The shell takes the view's side only for that player and only
  // with cl_righthand at 1.
  const Case kCases[] = {{1, "1", true}, {2, "1", false}, {1, "0", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shooter);
    host.SetCvar("cl_righthand", c.rightHand);
    host.ClearCalls();
    EXPECT_EQ(host.SendMessage("Brass", brass(c.shooter)), 1);
    const std::vector<HostCall> spawned = host.Calls("SpawnTempModel");
    ASSERT_EQ(spawned.size(), 1u);
    const std::vector<HostArg>& a = spawned[0].args;
    const float s = c.viewSide ? 1.0f : -1.0f;
    // With r about 1.571 the view side gives x 8 + 14.14 = 22.14 and y 16 - 14.14 = 1.86; the
    // other side mirrors the offset and leaves the velocity as sent. The comparison is exact, so
    // these values must be computed in float with the same constants.
    const std::vector<HostArg> expected = {
        HostFloat(8.0f + s * 9.0f * r), HostFloat(16.0f - s * 9.0f * r), HostFloat(24.0f),
        HostFloat(c.viewSide ? 80.0f - 120.0f * r : 80.0f), HostFloat(c.viewSide ? 120.0f * r : 0.0f),
        HostFloat(0.0f), HostFloat(0.0f), HostFloat(0.0f), HostFloat(r), HostFloat(2.0f),
        HostInt(7), HostInt(1)};
    EXPECT_EQ(a, expected);
  }
  // In-eye observing, the observed player's shells are the view's.
  host.SetCvar("cl_righthand", "1");
  // In this mode the shooter is compared with the observed player, so the host is not asked who
  // the local player is. The fixture's TearDown resets both globals.
  g_ObserverMode = 4;
  g_ObserverTarget = 2;
  host.ClearCalls();
  host.SendMessage("Brass", brass(2));
  EXPECT_TRUE(host.Calls("IsLocalPlayer").empty());
  EXPECT_EQ(std::get<double>(host.Calls("SpawnTempModel")[0].args[0]),
            static_cast<double>(8.0f + 9.0f * r));
  // An empty message reads the defaults and still spawns.
  host.ClearCalls();
  EXPECT_EQ(host.SendMessage("Brass", {}), 1);
  EXPECT_EQ(host.Calls("SpawnTempModel").size(), 1u);
}

TEST_F(AmmoTest, CountersShowClipAndReserve) {
  DescribeWeapons();
  Own({28});
  SetAmmo(2, 90);
  // This also starts the fade at 200, and since the fixture's frame time is 0 it has not run down
  // when Draw is called.
  ASSERT_EQ(host.SendMessage("CurWeapon", {1, 28, 30}), 1);
  g_Hud.m_HideFlags = kHideCrosshair;  // the bars alone
  host.ClearCalls();
  EXPECT_EQ(Ammo().Draw(2.0f), 1);
  // Alpha 200: (255, 160, 0) x 200 / 255. Clip 30 at 640 - 160 - 18, three
  // digit places reserved; the bar; the reserve 90; then the icon raised by 2.
  std::vector<std::vector<long long>> drawn;
  for (const HostCall& c : host.Calls("DrawSpriteAdditive"))
    drawn.push_back({std::get<long long>(c.args[1]), std::get<long long>(c.args[2])});
  // The clip's places start at 462; 30 leaves the hundreds blank, so its digits are at 482 and
  // 502. The places end at 522, and the bar stands 10 further at 532. The reserve's places start
  // at 544, putting 90 at 564 and 584 and the icon at 604.
  const std::vector<std::vector<long long>> expected = {
      {482, 444}, {502, 444}, {564, 444}, {584, 444}, {604, 442}};
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(Fills(), (std::vector<std::vector<long long>>{{532, 444, 2, 24, 255, 160, 0, 200}}));
  ASSERT_FALSE(host.Calls("SetSprite").empty());
  // The digits get the colour already scaled, 160 x 200 / 255 = 125, while the bar above passes
  // the plain colour with alpha 200.
  EXPECT_EQ(Ints(host.Calls("SetSprite")[0]), (std::vector<long long>{Handle("numbers"), 200, 125, 0}));
}

TEST_F(AmmoTest, AmmoBarsDivideInFloatAndTreatNoMaximumAsEmpty) {
  struct Case {
    int count, maximum;
    std::vector<std::vector<long long>> fills;
  };
  // Of 20 pixels, 45 of 90 fills 10, where integer division would give 0. One round of 90 comes to
  // 0.2 and is raised to 1 pixel, and 200 is held to the full 20. A count of 0 draws nothing at
  // all.
  const Case kCases[] = {
      {45, 90, {{10, 20, 10, 4, 0, 160, 0, 255}, {20, 20, 10, 4, 255, 160, 0, 128}}},
      {1, 90, {{10, 20, 1, 4, 0, 160, 0, 255}, {11, 20, 19, 4, 255, 160, 0, 128}}},
      {200, 90, {{10, 20, 20, 4, 0, 160, 0, 255}, {30, 20, 0, 4, 255, 160, 0, 128}}},
      {5, 0, {{10, 20, 20, 4, 255, 160, 0, 128}}},
      {5, -1, {{10, 20, 20, 4, 255, 160, 0, 128}}},
      {0, 90, {}},
  };
  HudWeapon w = {};
  w.ammoType = 2;
  w.ammo2Type = -1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.count);
    g_AmmoCounts[2] = c.count;
    w.maxAmmo = c.maximum;
    host.ClearCalls();
    HudDraw_AmmoBar(&w, 10, 20, 20, 4);
    EXPECT_EQ(Fills(), c.fills);
  }
  // A null weapon has to be accepted; nothing is checked beyond the call returning.
  HudDraw_AmmoBar(nullptr, 10, 20, 20, 4);
  // The bar returns the x just past its right edge, 10 + 20, whatever part of it is filled.
  EXPECT_EQ(HudDraw_Bar(10, 20, 20, 4, 0.5f), 30);
}

TEST_F(AmmoTest, WeaponMenuDrawsBucketsAndTheActiveColumn) {
  DescribeWeapons();
  Own({28, 26, 16});
  // Only the Deagle's type gets rounds, so the AK47 counts as out of ammunition.
  SetAmmo(3, 10);
  host.RunCommand("slot2");
  host.ClearCalls();
  Ammo().Draw(2.0f);
  std::vector<std::vector<long long>> drawn;
  for (const HostCall& c : host.Calls("DrawSpriteAdditive"))
    drawn.push_back({std::get<long long>(c.args[1]), std::get<long long>(c.args[2]),
                     std::get<long long>(c.args[3])});
  // Buckets at y 10 from x 10: slot 0 is 20 wide, the active slot 1 as wide as
  // the Deagle's active sprite (80); then the Deagle chosen with its frame, the
  // USP inactive below it.
  const std::vector<std::vector<long long>> expected = {
      {10, 10, 20}, {35, 10, 40}, {120, 10, 60}, {145, 10, 80}, {170, 10, 100},
      {35, 30, 0},  {35, 30, 0},  {35, 65, 0}};
  // Columns are 5 apart: 10 + 20 + 5 = 35, then 35 + 80 + 5 = 120. Down the active column the USP
  // follows the Deagle's 30 pixels and the same gap, 30 + 30 + 5 = 65. The third number is the
  // left edge in the sprite sheet, which tells the buckets apart.
  EXPECT_EQ(drawn, expected);
  // Slot 0 shows a box for the AK47, red for its lack of ammunition; the
  // Deagle's bar at x + 10.
  const std::vector<std::vector<long long>> fills = Fills();
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0], (std::vector<long long>{10, 30, 20, 20, 255, 16, 16, 96}));
  // 10 of 35 rounds give a green part 5 pixels wide.
  EXPECT_EQ(fills[1], (std::vector<long long>{45, 30, 5, 4, 0, 160, 0, 255}));

  // The menu starts 10 pixels right of the radar's sprite.
  g_Hud.m_Radar.m_RadarRect.right = 128;
  host.ClearCalls();
  Ammo().Draw(2.1f);
  const std::vector<HostCall> moved = host.Calls("DrawSpriteAdditive");
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(std::get<long long>(moved[0].args[1]), 138);
  // The radar belongs to the global g_Hud, so its rectangle is cleared again for whatever runs
  // next.
  g_Hud.m_Radar.m_RadarRect = {};
}

TEST_F(AmmoTest, BucketsPastTheEndOfTheSpriteListAreNotDrawn) {
  // bucket1 is the list's last entry: the four after it do not exist.
  std::string list = "11\n";
  for (int d = 0; d < 10; ++d) list += "number_" + std::to_string(d) + " 640 n 0 0 20 24\n";
  list += "bucket1 640 b 0 0 20 20\n";
  host.AddFile("sprites/hud.txt", list);
  // The fixture has already read the full list, so both calls are repeated after the file is
  // replaced to make the HUD take up the shorter one.
  g_Hud.Init();
  g_Hud.VidInit();
  g_Hud.m_WeaponBits = static_cast<int>(0x80000000u);
  // The menu must be open, or Draw would skip the buckets for that reason and the check would
  // prove nothing.
  g_WeaponMenuSelection = g_WeaponMenuOpenEmpty;
  host.ClearCalls();
  Ammo().Draw(2.0f);
  // Not even bucket1 is drawn, although it is in the list: the five buckets are drawn together or
  // not at all.
  EXPECT_TRUE(host.Calls("DrawSpriteAdditive").empty());
}

}  // namespace
