// CHudMenu: "ShowMenu", "FormMenu", "BuyClose", "AllowSpec", the buy and form
// menu commands, the choice of an item and the touch menu scripts.
#include "menu.h"

#include <cstdlib>
#include <cstring>

#include "hud_draw.h"
#include "hud_manager.h"
#include "key_buttons.h"
#include "menu_library.h"
#include "message_reader.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "predicted_state.h"
#include "str_util.h"
#include "text_message.h"

// Text and touch menus share one state: the slot mask, the shown flag and the close time. A text
// menu gathers in the raw buffer until its last part and is then expanded into the display buffer
// that Draw walks. A touch menu goes out as a library call or an exec script and leaves both
// buffers alone. ChooseItem tests the last mask received and ends in Close, as do an empty mask
// and a close time that has run out.
char g_MenuRawText[512];
char g_MenuDisplayText[512];

namespace {

constexpr int kTeamMenu = 2;
constexpr int kRadioMenuA = 35;

struct TouchMenu {
  int type;
  const char* terrorist;  // the local player is in team 1
  const char* other;
};

// OpenTouchMenu takes the row whose type matches; a type without a row closes the menu instead.
constexpr TouchMenu kTouchMenus[] = {
    {2, "exec touch/chooseteam.cfg", "exec touch/chooseteam.cfg"},
    {26, "exec touch/chooseteam_tr.cfg", "exec touch/chooseteam_tr.cfg"},
    {27, "exec touch/chooseteam_ct.cfg", "exec touch/chooseteam_ct.cfg"},
    {28, "exec touch/buy.cfg", "exec touch/buy.cfg"},
    {29, "exec touch/buy_pistol_t.cfg", "exec touch/buy_pistol_ct.cfg"},
    {30, "exec touch/buy_shotgun_t.cfg", "exec touch/buy_shotgun_ct.cfg"},
    {31, "exec touch/buy_rifle_t.cfg", "exec touch/buy_rifle_ct.cfg"},
    {32, "exec touch/buy_submachinegun_t.cfg", "exec touch/buy_submachinegun_ct.cfg"},
    {33, "exec touch/buy_machinegun_t.cfg", "exec touch/buy_machinegun_ct.cfg"},
    {34, "exec touch/buy_item_t.cfg", "exec touch/buy_item_ct.cfg"},
    {35, "exec touch/radioa.cfg", "exec touch/radioa.cfg"},
    {36, "exec touch/radiob.cfg", "exec touch/radiob.cfg"},
    {37, "exec touch/radioc.cfg", "exec touch/radioc.cfg"},
    {38, "exec touch/radioselector.cfg", "exec touch/radioselector.cfg"},
    {39, "exec touch/custom/dm_menu.cfg", "exec touch/custom/dm_menu.cfg"},
};

// The local player's record; null without a local player.
const PlayerHudInfo* LocalRecord() {
  const ClientEntity* local = g_Engine.GetLocalPlayer();
  // The range test comes before the index is used, so an entity outside 1 to kMaxPlayers counts as
  // no local player.
  if (local == nullptr || local->index < 1 || local->index > kMaxPlayers) return nullptr;
  return &g_PlayerHudInfo[local->index];
}

int LocalTeam() {
  const PlayerHudInfo* record = LocalRecord();
  return record != nullptr ? record->team : 0;
}

bool OnAssassinationMap() {
  const char* level = g_Engine.GetLevelName();
  if (level == nullptr) return false;
  // The level name matches with or without its directory and in either case: "maps/as_x.bsp" and
  // "AS_x" both count.
  return Str_CompareNoCaseN(level, "maps/as_", 8) == 0 || Str_CompareNoCaseN(level, "as_", 3) == 0;
}

}  // namespace

int CHudMenu::Init() {
  g_Hud.AddElement(this);
  g_Engine.HookUserMessage("ShowMenu", [](const char* n, int s, void* d) {
    return g_Hud.m_Menu.OnShowMenu(n, s, d);
  });
  g_Engine.HookUserMessage("FormMenu", [](const char* n, int s, void* d) {
    return g_Hud.m_Menu.OnFormMenu(n, s, d);
  });
  g_Engine.HookUserMessage("BuyClose", [](const char* n, int s, void* d) {
    return g_Hud.m_Menu.OnBuyClose(n, s, d);
  });
  g_Engine.HookUserMessage("AllowSpec", [](const char* n, int s, void* d) {
    return g_Hud.m_Menu.OnAllowSpec(n, s, d);
  });
  g_Engine.AddCommand("client_buy_open", CmdClientBuyOpen);
  g_Engine.AddCommand("client_buy_close", CmdClientBuyClose);
  g_Engine.AddCommand("showformmenu", CmdShowFormMenu);
  m_ExtendedMenus = g_Engine.RegisterVariable("_extended_menus", "1", 1);
  InitHUDData();
  m_AllowSpectate = 1;
  return 1;
}

int CHudMenu::VidInit() { return 1; }

void CHudMenu::InitHUDData() {
  m_Shown = 0;
  m_ValidSlots = 0;
  Reset();
}

// Drops a half-received menu, so the next part is copied rather than appended. The display text
// and the shown state stay.
void CHudMenu::Reset() {
  g_MenuRawText[0] = '\0';
  m_WaitingForMore = 0;
}

void CHudMenu::RemoveTouchButtons() {
  if (g_MobileApiPresent == 0) return;
  g_MobileApi.TouchRemoveButton("_menu_*");
  g_MobileApi.TouchSetClientOnly(0);
}

void CHudMenu::Close() {
  m_Flags &= ~kHudDrawn;
  m_Shown = 0;
  RemoveTouchButtons();
}

void CHudMenu::ChooseItem(int item) {
  if (item < 1 || item > 32) return;
  // Item n is bit n - 1: a mask of 5 allows items 1 and 3. The unsigned shift keeps item 32
  // defined.
  if ((static_cast<unsigned>(m_ValidSlots) & (1u << (item - 1))) == 0) return;
  char command[32];
  Str_Format(command, sizeof(command), "menuselect %d\n", item);
  g_Engine.ClientCommand(command);
  Close();
}

void CHudMenu::OpenTouchMenu(int type) {
  const int team = LocalTeam();
  // With the menu library, types 2 and 26 to 34 return from inside this block. The others, such as
  // the radio menus 35 to 37, fall through to the scripts.
  if (g_MenuExports != nullptr && g_Engine.GetCvarFloat("cl_oldtouchmenus") == 0.0f) {
    const int modern = g_Hud.m_GameType == 1 ? 1 : 0;
    if (type == kTeamMenu) {
      const PlayerHudInfo* local = LocalRecord();
      // A player without a team counts as not alive, whatever the record says.
      const bool alive = g_LocalTeam != 0 && local != nullptr && local->isDead == 0;
      int flags = 0;
      // Flags add up: a dead Counter-Terrorist on an assassination map, with spectating allowed,
      // gets 1 + 2 + 4 = 7.
      if (m_AllowSpectate != 0 && (!alive || g_StatusBit1Clear == 0)) flags |= 1;
      if (OnAssassinationMap() && g_LocalTeam == kTeamCt) flags |= 2;
      if (team != 0) flags |= 4;
      Menu_ShowGameMenu(kTeamMenu, flags, 0);
      return;
    }
    if (type == 26 || type == 27) {
      Menu_ShowGameMenu(type, modern, team != 0 ? 1 : 0);
      return;
    }
    if (type >= 28 && type <= 34) {
      // The buy menus get the team number itself, where types 26 and 27 get just 0 or 1.
      Menu_ShowGameMenu(type, modern, team);
      return;
    }
  }
  for (const TouchMenu& menu : kTouchMenus) {
    if (menu.type != type) continue;
    m_Shown = 1;
    g_Engine.ClientCommand(team == kTeamTerrorist ? menu.terrorist : menu.other);
    return;
  }
  // -1 is the fallback CmdShowFormMenu passes for its argument; it leaves an open menu alone.
  if (type != -1) Close();
}

int CHudMenu::OnShowMenu(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_ValidSlots = reader.ReadShort();
  const int displayTime = reader.ReadChar();
  const int moreFollows = reader.ReadChar();
  const char* text = reader.ReadString();

  // Turns a duration into a HUD time: 10 seconds at time 50 closes at 60. Zero or less gives -1,
  // which Draw never times out.
  m_CloseTime = displayTime > 0 ? static_cast<float>(displayTime) + g_Hud.m_Time : -1.0f;
  if (m_ValidSlots == 0) {
    Close();
    return 1;
  }
  if (m_ExtendedMenus != nullptr && m_ExtendedMenus->value != 0.0f &&
      std::strncmp(text, "#Radio", 6) == 0 && text[6] >= 'A' && text[6] <= 'C') {
    // "#RadioB" gives 35 + 1 = 36, the second radio script. The six matched characters guarantee
    // that text[6] can be read.
    OpenTouchMenu(kRadioMenuA + (text[6] - 'A'));
    return 1;
  }

  if (m_WaitingForMore) {
    Str_AppendBounded(g_MenuRawText, text, sizeof(g_MenuRawText));
  } else {
    Str_CopyBounded(g_MenuRawText, text, sizeof(g_MenuRawText));
    // The first part of a longer menu: nothing of the last menu stays on screen.
    if (moreFollows != 0) g_MenuDisplayText[0] = '\0';
  }
  if (moreFollows == 0) {
    // Localising waits for the last part, so a key split between two messages is still expanded
    // whole.
    Str_CopyBounded(g_MenuDisplayText, ExpandLocalizedKeysStatic(g_MenuRawText),
                    sizeof(g_MenuDisplayText));
    char* expanded = nullptr;
    if (KB_ExpandBindings(g_MenuDisplayText, &expanded) != 0 && expanded != nullptr)
      Str_CopyBounded(g_MenuDisplayText, expanded, sizeof(g_MenuDisplayText));
    // The expanded string belongs to this function; freeing null is harmless when there was no
    // expansion.
    std::free(expanded);
  }
  // Set for an unfinished menu too, which shows the emptied display text until its last part
  // arrives.
  m_Flags |= kHudDrawn;
  m_Shown = 1;
  m_WaitingForMore = moreFollows != 0 ? 1 : 0;
  return 1;
}

int CHudMenu::OnFormMenu(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int type = reader.ReadByte();
  m_ValidSlots = reader.ReadShort();
  OpenTouchMenu(type);
  return 1;
}

int CHudMenu::OnBuyClose(const char* name, int size, void* data) {
  RemoveTouchButtons();
  Menu_CloseBuyMenu();
  return 1;
}

int CHudMenu::OnAllowSpec(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_AllowSpectate = reader.ReadByte() != 0 ? 1 : 0;
  return 1;
}

void CHudMenu::CmdClientBuyOpen() {
  g_Hud.m_Menu.m_CloseTime = -1.0f;
  Str_CopyBounded(g_MenuDisplayText, ExpandLocalizedKeysStatic("Buy"), sizeof(g_MenuDisplayText));
}

void CHudMenu::CmdClientBuyClose() { g_Hud.m_Menu.Close(); }

void CHudMenu::CmdShowFormMenu() {
  if (g_Engine.GetArgCount() < 2) {
    g_Engine.ConsolePrint("usage: showformmenu <menuType>\n");
    return;
  }
  g_Hud.m_Menu.OpenTouchMenu(Str_ParseInt(g_Engine.GetArgument(1), -1));
}

int CHudMenu::Draw(float time) {
  if (m_CloseTime > 0.0f && time >= m_CloseTime) {
    Close();
    return 1;
  }
  int lines = 0;
  for (const char* p = g_MenuDisplayText; *p != '\0'; ++p)
    if (*p == '\n') ++lines;
  const int width = g_Hud.m_ScreenInfo.width;
  // Starts at half the height, less 12 per pair of line feeds, less 40: height 480 with 9 feeds
  // gives 240 - 48 - 40 = 152.
  int y = g_Hud.m_ScreenInfo.height / 2 - (lines / 2) * 12 - 40;
  for (const char* line = g_MenuDisplayText; *line != '\0';) {
    HudDraw_String(20, y, width - 20, line, 255, 255, 255, 0.0f);
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) break;
    // After a final line feed this points at the terminator, so the loop ends without drawing an
    // empty line.
    line = end + 1;
    y += 24;
  }
  return 1;
}
