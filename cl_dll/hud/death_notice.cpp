// CHudDeathNotice: "DeathMsg" into the kill feed, the kill sound and the
// console line, and the feed's drawing. Owns g_DeathNotices and the kill sound
// setting handles.
#include "death_notice.h"

#include <cstring>

#include "console_text.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "message_reader.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "str_util.h"

// Rows are filled from the top without holes, and sprite 0 marks a free one. The extra row at the
// end stays free, so RemoveEntry always has an empty row to move up.
DeathNoticeItem g_DeathNotices[kDeathNoticeRows + 1];

namespace {

ConsoleVariable* g_KillSoundVar;
ConsoleVariable* g_KillSoundPathVar;

constexpr float kMaxRowSeconds = 6.0f;  // whatever hud_deathnotice_time says
// Value of the victim byte when no player died; the weapon text of the message then names the
// victim.
constexpr int kVictimNotPlayer = 255;

// Guards every use of a message byte as an index into g_PlayerInfo; players count from 1.
bool IsPlayerIndex(int index) { return index >= 1 && index <= kMaxPlayers; }

float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

// Drops entry n; the ones below move up and the last row becomes free.
void RemoveEntry(int n) {
  // Source and target overlap, hence memmove. n must be below kDeathNoticeRows; for the last
  // visible row, exactly the free extra row is moved.
  std::memmove(&g_DeathNotices[n], &g_DeathNotices[n + 1],
               sizeof(DeathNoticeItem) * static_cast<std::size_t>(kDeathNoticeRows - n));
  g_DeathNotices[kDeathNoticeRows] = DeathNoticeItem{};
}

// The player's name from the refreshed player info table; an empty slot gives "".
void CopyPlayerName(char* out, int index) {
  const char* name = g_PlayerInfo[index].name;
  Str_CopyBounded(out, name != nullptr ? name : "", kDeathNoticeNameSize);
}

int SpriteWidth(int index) {
  SpriteRect rc;
  HudSprite_GetRect(&rc, index);
  return rc.right - rc.left;
}

void DrawIcon(int index, int r, int g, int b, int x, int y) {
  SpriteRect rc;
  HudSprite_GetRect(&rc, index);
  g_Engine.SetSprite(HudSprite_GetHandle(index), r, g, b);
  g_Engine.DrawSpriteAdditive(0, x, y, &rc);
}

// The order of the cases matters: a victim that is no player ends the line early, and a missing
// killer is tested before a team kill. A death by "d_world" names no weapon, and neither does a
// team kill.
void PrintConsoleLine(const DeathNoticeItem& item, const char* iconName, const char* weapon) {
  const bool world = std::strcmp(iconName, "d_world") == 0;
  if (item.victimNotPlayer) {
    g_Engine.ConsolePrint(item.killer);
    g_Engine.ConsolePrint(" killed a ");
    g_Engine.ConsolePrint(item.victim);
    g_Engine.ConsolePrint("\n");
    return;
  }
  if (item.noKiller) {
    g_Engine.ConsolePrint(item.victim);
    g_Engine.ConsolePrint(world ? " died" : " killed self");
  } else if (item.teamKill) {
    g_Engine.ConsolePrint(item.killer);
    g_Engine.ConsolePrint(" killed his teammate ");
    g_Engine.ConsolePrint(item.victim);
  } else {
    if (item.headshot) g_Engine.ConsolePrint("*** ");
    g_Engine.ConsolePrint(item.killer);
    g_Engine.ConsolePrint(" killed ");
    g_Engine.ConsolePrint(item.victim);
  }
  if (!world && !item.teamKill) {
    g_Engine.ConsolePrint(item.headshot ? " with a headshot from " : " with ");
    g_Engine.ConsolePrint(weapon);
  }
  if (item.headshot) g_Engine.ConsolePrint(" ***");
  g_Engine.ConsolePrint("\n");
}

}  // namespace

int CHudDeathNotice::Init() {
  g_Hud.AddElement(this);
  g_Engine.HookUserMessage("DeathMsg", [](const char* n, int s, void* d) {
    return g_Hud.m_DeathNotice.OnDeathMsg(n, s, d);
  });
  m_DisplayTime = g_Engine.RegisterVariable("hud_deathnotice_time", "6", 1);
  g_KillSoundVar = g_Engine.RegisterVariable("cl_killsound", "0", 1);
  g_KillSoundPathVar = g_Engine.RegisterVariable("cl_killsound_path", "buttons/bell1.wav", 1);
  // The element starts undrawn; OnDeathMsg sets kHudDrawn and Draw clears it once the feed is
  // empty.
  m_Flags = 0;
  return 1;
}

int CHudDeathNotice::VidInit() {
  // Also the icon Draw uses for a row whose own sprite index is -1.
  m_SkullIcon = g_Hud.GetSpriteIndex("d_skull");
  m_HeadshotIcon = g_Hud.GetSpriteIndex("d_headshot");
  return 1;
}

void CHudDeathNotice::InitHUDData() {
  for (DeathNoticeItem& item : g_DeathNotices) item = DeathNoticeItem{};
}

int CHudDeathNotice::OnDeathMsg(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // The reader moves forward with each call, so these reads have to stay in the order of the
  // message.
  const int killer = reader.ReadByte();
  const int victim = reader.ReadByte();
  const int headshot = reader.ReadByte();
  char iconName[32];
  Str_Format(iconName, sizeof(iconName), "d_%s", reader.ReadString());
  // Points past "d_" into iconName, so it is valid only within this call and holds at most 29
  // characters.
  const char* weapon = iconName + 2;

  m_Flags |= kHudDrawn;
  g_Hud.m_Scoreboard.RecordKill(killer, victim);
  g_Hud.m_Spectator.AddDeathMark(victim);
  // Has to run before the names and thisPlayer are read from g_PlayerInfo below.
  RefreshPlayerInfo();

  int n = 0;
  while (n < kDeathNoticeRows && g_DeathNotices[n].sprite != 0) ++n;
  // A full feed loses its oldest row, and the new death takes the last visible one.
  if (n == kDeathNoticeRows) {
    RemoveEntry(0);
    n = kDeathNoticeRows - 1;
  }
  DeathNoticeItem& item = g_DeathNotices[n];
  item = DeathNoticeItem{};

  // Colours are set for every index (grey outside the players), so a row never
  // draws with a missing colour.
  item.killerColor = UTIL_PlayerTeamColor(killer);
  item.victimColor = UTIL_PlayerTeamColor(victim);
  bool localKiller = false;
  if (IsPlayerIndex(killer)) {
    CopyPlayerName(item.killer, killer);
    localKiller = g_PlayerInfo[killer].thisPlayer != 0;
  }
  if (IsPlayerIndex(victim)) CopyPlayerName(item.victim, victim);

  if (victim == kVictimNotPlayer) {
    item.victimNotPlayer = 1;
    Str_CopyBounded(item.victim, weapon, sizeof(item.victim));
  } else {
    // Suicides and deaths with killer 0 show no killer name, and they play no kill sound.
    item.noKiller = killer == victim || killer == 0;
    item.teamKill = std::strcmp(iconName, "d_teammate") == 0;
  }
  item.headshot = headshot;
  item.sprite = g_Hud.GetSpriteIndex(iconName);
  item.displayUntil = CvarValue(m_DisplayTime) + g_Hud.m_Time;

  const float killSound = CvarValue(g_KillSoundVar);
  // Sounds for kills by the local player or by the player being watched, with the setting as
  // volume. Should the watched index be 0, a death with killer 0 still stays silent because
  // noKiller is set.
  if ((localKiller || killer == g_ObserverTarget) && IsPlayerIndex(victim) && !item.noKiller &&
      killSound > 0.0f) {
    const char* sample = g_KillSoundPathVar != nullptr && g_KillSoundPathVar->string != nullptr
                             ? g_KillSoundPathVar->string
                             : "";
    g_Engine.PlaySoundByName(sample, killSound);
  }

  PrintConsoleLine(item, iconName, weapon);
  return 1;
}

int CHudDeathNotice::Draw(float time) {
  const int width = g_Hud.m_ScreenInfo.width;
  const int height = g_Hud.m_ScreenInfo.height;
  // Outside observer mode the feed starts 32 lines down on a 480-line screen, scaled and rounded:
  // 51 at a height of 768.
  const int top = g_ObserverMode != 0 ? height / 5
                                      : static_cast<int>(height / 480.0f * 32.0f + 0.5f);
  int rows = 0;
  // The loop header doesn't advance n: after a removal the next row already sits at n and would
  // otherwise be skipped.
  for (int n = 0; n < kDeathNoticeRows && g_DeathNotices[n].sprite != 0;) {
    DeathNoticeItem& item = g_DeathNotices[n];
    if (time > item.displayUntil) {
      RemoveEntry(n);
      continue;
    }
    // Limits the remaining time, which also helps when the HUD time restarts: a row due at 500
    // with the time at 2 now ends at 8.
    if (item.displayUntil > time + kMaxRowSeconds) item.displayUntil = time + kMaxRowSeconds;
    ++rows;

    const int y = top + 20 * n + 2;
    const int icon = item.sprite == -1 ? m_SkullIcon : item.sprite;
    // Rows end at the right edge, so the start is found by subtracting widths. With a width of
    // 640, an icon of 32 and a victim name of 60, the icon starts at 548.
    int x = width - SpriteWidth(icon) - GetConsoleStringWidth(item.victim);
    if (item.headshot) x -= SpriteWidth(m_HeadshotIcon);

    if (!item.noKiller) {
      SetConsoleTextColor(item.killerColor[0], item.killerColor[1], item.killerColor[2]);
      // The killer's name goes 5 pixels left of the icon, and adding 5 to its end brings x back: a
      // name 50 wide starts at 493, ends at 543, and x is 548 again.
      x = DrawConsoleString(x - GetConsoleStringWidth(item.killer) - 5, y, item.killer) + 5;
    }

    // Team kills tint the icons green, other deaths orange.
    const int r = item.teamKill ? 10 : 255;
    const int g = item.teamKill ? 240 : 80;
    const int b = item.teamKill ? 10 : 0;
    DrawIcon(icon, r, g, b, x, y);
    x += SpriteWidth(icon);
    if (item.headshot) {
      DrawIcon(m_HeadshotIcon, r, g, b, x, y);
      x += SpriteWidth(m_HeadshotIcon);
    }

    // Such a victim is named in the console line only, although its width was subtracted above.
    if (!item.victimNotPlayer) {
      SetConsoleTextColor(item.victimColor[0], item.victimColor[1], item.victimColor[2]);
      DrawConsoleString(x, y, item.victim);
    }
    ++n;
  }
  // Without rows the element stops asking to be drawn until the next "DeathMsg".
  if (rows == 0) m_Flags &= ~kHudDrawn;
  return 1;
}
