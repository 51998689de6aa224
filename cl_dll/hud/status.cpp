// CHudStatusIcons and CHudStatusBar: "StatusIcon", "StatusText" and
// "StatusValue", the icon stack and the status line with its directives.
#include "status.h"

#include <cmath>
#include <cstring>

#include "console_text.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "message_reader.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "predicted_state.h"
#include "str_util.h"
#include "text_message.h"

namespace {

// Keeps two small displays that server messages feed: a stack of named icons, and a text line
// expanded from a template with numbered values. Icon messages change the slots directly, and Draw
// paints the occupied ones. Status messages only store their data and set m_Reparse; the next Draw
// then runs BuildStatusText, which fills m_StatusText and picks the colour. Besides its text, the
// parser updates the last named player kept in the health element and that player's seenHealth, so
// the order of directives in a template matters.
constexpr float kDefaultNameColor[3] = {1.0f, 0.7f, 0.0f};
constexpr int kNameChars = 31;

// Player slots start at 1; 0 means nobody.
bool IsPlayerIndex(int index) { return index >= 1 && index <= kMaxPlayers; }

// The titles text of a name when the engine's titles table has one, else the name.
const char* TitleOr(const char* name) {
  const TextMessage* record = g_Engine.GetTextMessage(name);
  return record != nullptr && record->message != nullptr ? record->message : name;
}

// Reads a decimal number at *p and moves past its digits; a number above 7
// reads as 8 (no value), no digits as 0.
int ReadValueNumber(const char*& p) {
  // Once n reaches 8, further digits are skipped without being added, so a long number cannot
  // overflow. "12" becomes 1, then 12, and is returned as 8, while p ends up behind both digits.
  int n = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (n < kStatusValues) n = n * 10 + (*p - '0');
  return n < kStatusValues ? n : kStatusValues;
}

}  // namespace

// ---- status icons -------------------------------------------------------------

int CHudStatusIcons::Init() {
  g_Engine.HookUserMessage("StatusIcon", [](const char* n, int s, void* d) {
    return g_Hud.m_StatusIcons.OnStatusIcon(n, s, d);
  });
  g_Hud.AddElement(this);
  Reset();
  return 1;
}

int CHudStatusIcons::VidInit() { return 1; }

void CHudStatusIcons::Reset() {
  std::memset(m_Icons, 0, sizeof(m_Icons));
  m_Flags &= ~kHudDrawn;
}

void CHudStatusIcons::ShowIcon(const char* name, int r, int g, int b) {
  if (name == nullptr) name = "";
  int slot = -1;
  // The search by name comes first so that showing an icon again updates its sprite and colour in
  // place instead of taking a second slot.
  for (int i = 0; i < kStatusIcons && slot < 0; ++i)
    if (Str_CompareNoCase(m_Icons[i].name, name) == 0) slot = i;
  for (int i = 0; i < kStatusIcons && slot < 0; ++i)
    if (m_Icons[i].sprite == 0) slot = i;
  if (slot < 0) slot = 0;
  Icon& icon = m_Icons[slot];
  const int index = g_Hud.GetSpriteIndex(name);
  icon.sprite = HudSprite_GetHandle(index);
  HudSprite_GetRect(&icon.rect, index);
  icon.r = static_cast<std::uint8_t>(r);
  icon.g = static_cast<std::uint8_t>(g);
  icon.b = static_cast<std::uint8_t>(b);
  Str_CopyBounded(icon.name, name, sizeof(icon.name));
  // A shown icon is drawn, whoever showed it.
  m_Flags |= kHudDrawn;
}

// Clearing the slot sets its sprite to 0, which marks it free. Other icons keep their slots, and
// Draw closes the gap because it gives free slots no height.
void CHudStatusIcons::HideIcon(const char* name) {
  for (Icon& icon : m_Icons)
    if (Str_CompareNoCase(icon.name, name != nullptr ? name : "") == 0) {
      std::memset(&icon, 0, sizeof(icon));
      return;
    }
}

int CHudStatusIcons::OnStatusIcon(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int state = reader.ReadByte();
  char icon[kStatusIconName * 2];
  Str_CopyBounded(icon, reader.ReadString(), sizeof(icon));
  // The colour bytes are read only for a nonzero state; a hide message is done after the name.
  if (state == 0) {
    HideIcon(icon);
    return 1;
  }
  const int r = reader.ReadByte();
  const int g = reader.ReadByte();
  const int b = reader.ReadByte();
  ShowIcon(icon, r, g, b);
  return 1;
}

int CHudStatusIcons::Draw(float time) {
  if (g_Engine.IsSpectateOnly() != 0) return 1;
  int y = g_Hud.m_ScreenInfo.height / 2;
  for (const Icon& icon : m_Icons) {
    if (icon.sprite == 0) continue;
    // Moves up by the icon's height plus a gap of 5 before drawing. On a 480-pixel screen, two
    // icons 32 high land at 203 and 166.
    y -= icon.rect.bottom - icon.rect.top + 5;
    // The bomb icon blinks red five times a second inside a bomb zone.
    const bool blink = g_InBombZone != 0 && std::strcmp(icon.name, "c4") == 0 &&
                       std::fmod(std::trunc(time * 10.0f), 2.0f) != 0.0f;
    // The blink follows tenths of a second: at time 1.37 the count is 13, odd, so the icon is red;
    // at 1.42 it is 14 and the icon has its own colour.
    if (blink)
      g_Engine.SetSprite(icon.sprite, 255, 16, 16);
    else
      g_Engine.SetSprite(icon.sprite, icon.r, icon.g, icon.b);
    g_Engine.DrawSpriteAdditive(0, 5, y, &icon.rect);
  }
  return 1;
}

// ---- status bar ---------------------------------------------------------------

int CHudStatusBar::Init() {
  g_Hud.AddElement(this);
  g_Engine.HookUserMessage("StatusText", [](const char* n, int s, void* d) {
    return g_Hud.m_StatusBar.OnStatusText(n, s, d);
  });
  g_Engine.HookUserMessage("StatusValue", [](const char* n, int s, void* d) {
    return g_Hud.m_StatusBar.OnStatusValue(n, s, d);
  });
  Reset();
  m_CenterId = g_Engine.RegisterVariable("hud_centerid", "0", 1);
  return 1;
}

int CHudStatusBar::VidInit() { return 1; }

void CHudStatusBar::Reset() {
  m_Flags &= ~kHudDrawn;
  m_Template[0] = '\0';
  for (int& v : m_Values) v = 0;
  // Sections numbered 0 depend on this value being nonzero, so it must be restored after the loop
  // clears the array.
  m_Values[0] = 1;
  m_NameColor = kDefaultNameColor;
}

int CHudStatusBar::OnStatusText(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  if (reader.ReadByte() != 0) return 1;  // the element keeps line 0 only
  Str_CopyBounded(m_Template, reader.ReadString(), sizeof(m_Template));
  m_Flags |= kHudDrawn;
  m_Reparse = 1;
  return 1;
}

int CHudStatusBar::OnStatusValue(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  // Refusing index 0 protects the constant 1 stored there, and the upper bound keeps the write
  // inside the array.
  if (index < 1 || index >= kStatusValues) return 1;
  m_Values[index] = reader.ReadShort();
  m_Flags |= kHudDrawn;
  m_Reparse = 1;
  return 1;
}

// Each template line starts with the number of a value and is shown if that value is nonzero. With
// value 1 = 5 and value 2 = 80, "1%p1\n2 %h2: %i2%%" gives player 5's name followed by " Health:
// 80%", unless the titles table replaces the word. With value 2 at 0, the name stands alone. Line
// breaks are not copied, so the sections join into one line.
void CHudStatusBar::BuildStatusText() {
  char expanded[kStatusTextSize];
  ExpandLocalizedKeys(m_Template, expanded, sizeof(expanded));
  char* out = m_StatusText;
  // One byte is held back for the terminator. When the room is used up, put drops the rest, but
  // parsing continues and its side effects still happen.
  int room = kStatusTextSize - 1;
  auto put = [&](const char* text) {
    for (; *text != '\0' && room > 0; ++text, --room) *out++ = *text;
  };
  // A reference into the health element, so the last named player is remembered from one rebuild
  // to the next.
  int& lastNamed = g_Hud.m_Health.m_StatusBarPlayer;

  const char* p = expanded;
  while (*p != '\0') {
    while (*p == '\n') ++p;
    if (*p == '\0') break;
    const int section = ReadValueNumber(p);
    if (section >= kStatusValues || m_Values[section] == 0) {
      while (*p != '\0' && *p != '\n') ++p;
      continue;
    }
    while (*p != '\0' && *p != '\n') {
      if (*p != '%') {
        const char c[2] = {*p++, '\0'};
        put(c);
        continue;
      }
      ++p;
      if (*p == '%') {
        put("%");
        ++p;
        continue;
      }
      const char kind = *p;
      // The end of the string or line must not be stepped over, or the enclosing loops would miss
      // it.
      if (kind != '\0' && kind != '\n') ++p;
      const int v = ReadValueNumber(p);
      if (v >= kStatusValues) continue;
      const int value = m_Values[v];
      char number[16];
      switch (kind) {
        case 'c':
          if (value == 1) put(TitleOr("Friend"));
          else if (value == 2) put(TitleOr("Enemy"));
          else if (value == 3) put(TitleOr("Hostage"));
          break;
        case 'h':
          put(TitleOr("Health"));
          break;
        case 'i':
          Str_Format(number, sizeof(number), "%d", value);
          put(number);
          // The number is credited to the player named last, so a template has to place %p before
          // the %i that belongs to that player.
          if (IsPlayerIndex(lastNamed)) g_PlayerHudInfo[lastNamed].seenHealth = value;
          break;
        case 'p': {
          const char* shown = "******";
          char name[kNameChars + 1];
          if (IsPlayerIndex(value)) {
            // Fetched anew because the stored entry may lack its name: the scoreboard nulls name
            // pointers while listing players. If there is still no name, the asterisks are shown
            // and the last named player stays as it was.
            g_Engine.GetPlayerInfo(value, &g_PlayerInfo[value]);
            if (g_PlayerInfo[value].name != nullptr && g_PlayerInfo[value].name[0] != '\0') {
              Str_CopyBounded(name, g_PlayerInfo[value].name, sizeof(name));
              shown = name;
              lastNamed = value;
              m_NameColor = UTIL_PlayerTeamColor(value);
            }
          }
          put(shown);
          break;
        }
        default:
          break;
      }
    }
  }
  *out = '\0';
}

int CHudStatusBar::Draw(float time) {
  if (m_Reparse) {
    // Back to the default first, so that a text naming no player does not keep the previous
    // player's team colour.
    m_NameColor = kDefaultNameColor;
    BuildStatusText();
    m_Reparse = 0;
  }
  // Tested after the rebuild, so new values are still parsed and recorded while observing, though
  // nothing is drawn.
  if (g_ObserverMode > 0) return 0;
  if (m_StatusText[0] == '\0') {
    // An empty line switches the element off until the next status message sets the flag again.
    m_Flags &= ~kHudDrawn;
    return 1;
  }
  const int width = g_Hud.m_ScreenInfo.width, height = g_Hud.m_ScreenInfo.height;
  const int w = GetConsoleStringWidth(m_StatusText);
  const int h = GetConsoleLineHeight(m_StatusText);
  const float centerId = m_CenterId != nullptr ? m_CenterId->value : 0.0f;
  int x, y;
  // At 0 the text sits at the lower left, with an offset scaled from a 480-line screen: height 480
  // gives y = 440, height 960 gives 884. Other settings centre it and move it by that many text
  // heights from the middle.
  if (centerId == 0.0f) {
    x = 4;
    y = height - static_cast<int>(static_cast<float>(height) / 480.0f * 36.0f + 0.5f) - 4;
  } else {
    // A text wider than the screen would give a negative x; the minimum of 2 before halving keeps
    // x at 1 or more.
    x = (width - w > 2 ? width - w : 2) >> 1;
    // With height 480, a text height of 16 and a setting of 2, this is 272. The negated comparison
    // below also catches a value that is not a number.
    float fy = static_cast<float>(h) * centerId + static_cast<float>(height) / 2.0f;
    // The setting is the user's: kept within what an int holds.
    if (!(fy > -1.0e9f)) fy = -1.0e9f;
    if (fy > 1.0e9f) fy = 1.0e9f;
    y = static_cast<int>(fy);
  }
  SetConsoleTextColor(m_NameColor[0], m_NameColor[1], m_NameColor[2]);
  DrawConsoleString(x, y, m_StatusText);
  return 1;
}
