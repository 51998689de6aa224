// CHudSayText: "SayText", the chat formats, line printing, wrapping,
// scrolling and drawing; see say_text.h.
#include "say_text.h"

#include <cstring>

#include "console_text.h"
#include "health.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "localize.h"
#include "message_reader.h"
#include "observer_state.h"
#include "player_hud_info.h"
#include "str_util.h"

// An empty string marks a free row. New text goes only into rows 0..4, and the last row stays
// empty so that each scroll can pull a blank row up from it.
char g_SayLines[kSayLines + 1][kSayLineSize];
// Holds pointers and not copies, one for each row of g_SayLines. Both arrays must be shifted
// together, or a line would take the name colour of its neighbour.
const float* g_SayNameColors[kSayLines + 1];
float g_SayScrollTime;
int g_SayYStart;
int g_SayLineHeight;

namespace {

constexpr float kDefaultColor[3] = {1.0f, 0.7f, 0.0f};
constexpr float kGreen[3] = {0.0f, 1.0f, 0.0f};
constexpr int kPieceChars = 255;
constexpr int kLeftMargin = 10;

struct ChatFormat {
  char key[32];
  char format[64];
  std::int32_t argCount;
  std::uint8_t living;  // shown also to a living, non-observing player
};

// The bytes \x01 and \x03 are the colour codes that Draw interprets. A hex escape takes in every
// hex digit after it, so text that starts with 0-9 or a-f right behind a code needs a split
// literal.
constexpr ChatFormat kChatFormats[] = {
    {"#Tacops_Chat_CT", "\x03(Counter-Terrorist) %s1 : \x01%s2", 2, 1},
    {"#Tacops_Chat_T", "\x03(Terrorist) %s1 : \x01%s2", 2, 1},
    {"#Tacops_Chat_CT_Dead", "\x03*DEAD*(Counter-Terrorist) %s1 : \x01%s2", 2, 0},
    {"#Tacops_Chat_T_Dead", "\x03*DEAD*(Terrorist) %s1 : \x01%s2", 2, 0},
    {"#Tacops_Chat_Spec", "\x03(Spectator) %s1 : \x03%s2", 2, 0},
    {"#Tacops_Chat_All", "\x03%s1 : \x01%s2", 2, 1},
    {"#Tacops_Chat_AllDead", "\x03*DEAD* %s1: \x01%s2", 2, 0},
    {"#Tacops_Chat_AllSpec", "\x03*SPEC* %s1: \x03%s2", 2, 0},
    {"#Tacops_Name_Change", "\x03* %s1 changed name to %s2", 2, 1},
    {"#Tacops_Chat_T_Loc", "\x03*(Terrorist) %s1 @ %s3 : \x01%s2", 3, 1},
    {"#Tacops_Chat_CT_Loc", "\x03*(Counter-Terrorist) %s1 @ %s3 : \x01%s2", 3, 1},
    {"#Spec_PlayerItem", "%s1", 1, 1},
};
// 32 + 64 + 4 + 1 is 101 bytes, padded to 104 by the alignment of the 32-bit count.
static_assert(sizeof(ChatFormat) == 104);

bool IsPlayerIndex(int index) { return index >= 1 && index <= kMaxPlayers; }

// A variable that could not be registered reads as 0, which for hud_saytext_internal means that no
// lines are drawn.
float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

int CharWidth(char c) {
  const char text[2] = {c, '\0'};
  return GetConsoleStringWidth(text);
}

int FirstEmptyLine() {
  for (int i = 0; i < kSayLines; ++i)
    if (g_SayLines[i][0] == '\0') return i;
  return -1;
}

}  // namespace

void StripChatColors(const char* text, char* out, int size) {
  if (out == nullptr || size < 1) return;
  int n = 0;
  // Null text is treated as empty, and the bound keeps one byte for the terminator. Bytes above
  // 127 are kept whether char is signed or not: they are either below 1 or above 4.
  for (const char* p = text != nullptr ? text : ""; *p != '\0' && n < size - 1; ++p)
    if (*p < kSayColorDefault || *p > kSayColorGreen) out[n++] = *p;
  out[n] = '\0';
}

int CHudSayText::Init() {
  g_Hud.AddElement(this);
  g_Engine.HookUserMessage("SayText", [](const char* n, int s, void* d) {
    return g_Hud.m_SayText.OnSayText(n, s, d);
  });
  InitHUDData();
  m_Internal = g_Engine.RegisterVariable("hud_saytext_internal", "1", 0);
  m_LineTime = g_Engine.RegisterVariable("hud_saytext_time", "5", 0);
  m_Console = g_Engine.RegisterVariable("hud_saytext_console", "1", 0);
  m_Flags |= kHudIntermission;
  return 1;
}

int CHudSayText::VidInit() { return 1; }

void CHudSayText::InitHUDData() {
  std::memset(g_SayLines, 0, sizeof(g_SayLines));
  for (const float*& color : g_SayNameColors) color = nullptr;
  g_SayScrollTime = 0.0f;
  g_SayYStart = 0;
  g_SayLineHeight = 0;
}

int CHudSayText::OnSayText(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int player = reader.ReadByte();
  char first[kSayLineSize];
  Str_CopyBounded(first, reader.ReadString(), sizeof(first));
  // Zeroed because a table row may ask for more arguments than the message held: a format with %s3
  // then gets an empty string.
  char args[3][kSayLineSize] = {};
  int read = 0;
  while (read < 3 && !reader.Bad() && reader.position < reader.size) {
    const char* arg = reader.ReadString();
    // An empty string that ends the message is no argument.
    if (arg[0] == '\0' && reader.position >= reader.size) break;
    Str_CopyBounded(args[read++], arg, kSayLineSize);
  }

  const char* format = first;
  int count = read;
  // A key that is not in the table stays the format itself, with as many arguments as were read,
  // and so does text without '#'.
  if (first[0] == '#') {
    for (const ChatFormat& row : kChatFormats) {
      if (std::strcmp(row.key, first) != 0) continue;
      // Drops the message before it reaches the console, the screen or the talk sound.
      if (!row.living && !IsLocalPlayerDead() && g_ObserverMode == 0) return 1;
      format = row.format;
      count = row.argCount;
      break;
    }
  }

  // The server may leave the speaker's name blank: an empty first argument from player 3 is filled
  // with that player's name from the engine.
  if (IsPlayerIndex(player) && count >= 1 && args[0][0] == '\0') {
    g_Engine.GetPlayerInfo(player, &g_PlayerInfo[player]);
    if (g_PlayerInfo[player].name != nullptr)
      Str_CopyBounded(args[0], g_PlayerInfo[player].name, kSayLineSize);
  }

  const char* const texts[3] = {args[0], args[1], args[2]};
  char text[kSayLineSize];
  const int length = Localize_Substitute(text, sizeof(text), format, texts, count);
  PrintLine(text, length, player);
  return 1;
}

void CHudSayText::PrintLine(const char* text, int length, int playerIndex) {
  if (text == nullptr) text = "";
  if (CvarValue(m_Console) != 0.0f && text[0] != '\0') {
    char plain[kSayLineSize];
    StripChatColors(text, plain, sizeof(plain));
    g_Engine.ConsolePrint(plain);
  }

  int line = FirstEmptyLine();
  // With all five rows taken, a scroll removes at least the top one and leaves row 4 empty, so the
  // second search finds a row.
  if (line < 0) {
    ScrollLines();
    line = FirstEmptyLine();
  }
  g_SayNameColors[line] = nullptr;
  if (IsPlayerIndex(playerIndex)) {
    g_Engine.GetPlayerInfo(playerIndex, &g_PlayerInfo[playerIndex]);
    g_SayNameColors[line] = UTIL_PlayerTeamColor(playerIndex);
  }
  Str_CopyBounded(g_SayLines[line], text, kSayLineSize);
  // Has to run before the start position is computed below, since it also sets g_SayLineHeight.
  WrapLine(line);

  // Only a line placed at the top starts the clock; otherwise the clock already runs for the line
  // above.
  if (line == 0) g_SayScrollTime = CvarValue(m_LineTime) + g_Hud.m_Time;
  m_Flags |= kHudDrawn;
  g_Engine.PlaySoundByName("misc/talk.wav", 1.0f);
  const int height = g_Hud.m_ScreenInfo.height;
  // Leaves room for six line heights above the base. At a height of 600 and lines of 14, a player
  // gets 540 - 84 = 456 and an observer 480 - 84 = 396.
  g_SayYStart = (g_ObserverMode != 0 ? 4 * height / 5 : height - 60) - 6 * g_SayLineHeight;
}

// The limit is not reached in practice: after five scrolls all rows are empty, and an empty top
// row ends the loop.
int CHudSayText::ScrollLines() { return ScrollLinesAtMost(kSayLines + 1); }

int CHudSayText::ScrollLinesAtMost(int maxScrolls) {
  int scrolled = 0;
  while (scrolled < maxScrolls) {
    // The ranges overlap, hence memmove. Rows 1..5 move to 0..4, and the empty sixth row clears
    // the last shown one.
    std::memmove(g_SayLines[0], g_SayLines[1], sizeof(g_SayLines[0]) * kSayLines);
    std::memmove(&g_SayNameColors[0], &g_SayNameColors[1], sizeof(g_SayNameColors[0]) * kSayLines);
    g_SayLines[kSayLines][0] = '\0';
    g_SayNameColors[kSayLines] = nullptr;
    ++scrolled;
    // A continuation line that reaches the top goes with the line it continues.
    if (g_SayLines[0][0] != ' ') break;
    // The mark lasts only if maxScrolls ends the loop here; otherwise the next pass overwrites the
    // top row.
    g_SayLines[0][0] = kSayContinuation;
  }
  return scrolled;
}

// Splits line `line` at the last blank before the right margin (or before the
// character that passes it) and wraps the continuation the same way. The kept
// part always holds a character that is not a blank, so each continuation is
// shorter than the text it came from or is followed by one that is; and a
// scroll for room never takes the line being wrapped.
void CHudSayText::WrapLine(int line) {
  const int limit = g_Hud.m_ScreenInfo.width - 40;
  for (;;) {
    char* text = g_SayLines[line];
    g_SayLineHeight = GetConsoleLineHeight(text);
    if (GetConsoleStringWidth(text) + kLeftMargin <= limit) return;

    // The smallest allowed split lies behind the leading blanks and one more character: for " abc"
    // it is 2. Without it a continuation could split at its own leading blank and never get
    // shorter.
    int minSplit = 0;
    while (text[minSplit] == ' ') ++minSplit;
    ++minSplit;
    int split = -1, lastBlank = -1, x = kLeftMargin;
    for (int i = 0; text[i] != '\0'; ++i) {
      // A "/(...)" span adds no width, and blanks inside it are not used as split points.
      if (text[i] == '/' && text[i + 1] == '(') {
        const char* close = std::strchr(text + i + 2, ')');
        if (close == nullptr) break;  // no ")": the rest is not measured
        i = static_cast<int>(close - text);
        continue;
      }
      if (text[i] == ' ' && i != 0) lastBlank = i;
      x += CharWidth(text[i]);
      if (x > limit) {
        // The blank at the split goes to the continuation, where it serves as the leading blank
        // that ScrollLinesAtMost looks for.
        split = lastBlank >= minSplit ? lastBlank : i - 1;
        if (split < minSplit) split = minSplit;
        break;
      }
    }
    if (split < 0 || split >= static_cast<int>(std::strlen(text))) return;

    int next = FirstEmptyLine();
    if (next < 0) {
      if (line == 0) return;  // nothing above it may go: the line stays whole
      line -= ScrollLinesAtMost(line);
      text = g_SayLines[line];
      next = FirstEmptyLine();
    }
    char* continuation = g_SayLines[next];
    continuation[0] = '\0';
    // A split inside a word has no blank to carry over, so one is added to mark the row as a
    // continuation.
    if (text[split] != ' ') Str_CopyBounded(continuation, " ", kSayLineSize);
    Str_AppendBounded(continuation, text + split, kSayLineSize);
    g_SayNameColors[next] = g_SayNameColors[line];
    // Cut only after the tail has been copied, because the tail is read from this same buffer.
    text[split] = '\0';
    line = next;
  }
}

int CHudSayText::Draw(float time) {
  if (CvarValue(m_Internal) == 0.0f) return 1;
  const float lineTime = CvarValue(m_LineTime);
  // If the HUD time jumps back or hud_saytext_time is lowered, the old deadline could lie far
  // ahead; this limits the wait to one line time from now.
  if (g_SayScrollTime > time + lineTime) g_SayScrollTime = time + lineTime;
  if (time >= g_SayScrollTime) {
    if (g_SayLines[0][0] != '\0') {
      g_SayScrollTime = time + lineTime;
      ScrollLines();
    } else {
      m_Flags &= ~kHudDrawn;
    }
  }

  int y = g_SayYStart;
  for (int i = 0; i < kSayLines; ++i) {
    if (g_SayLines[i][0] == '\0') continue;
    const float* color = kDefaultColor;
    int x = kLeftMargin;
    char piece[kPieceChars + 1];
    int n = 0;
    // Draws the collected run in the current colour and moves x to its end. It must run before
    // each colour change, or the run would take the new colour.
    auto flush = [&]() {
      if (n == 0) return;
      piece[n] = '\0';
      SetConsoleTextColor(color[0], color[1], color[2]);
      x = DrawConsoleString(x, y, piece);
      n = 0;
    };
    for (const char* p = g_SayLines[i]; *p != '\0'; ++p) {
      if (*p == kSayColorDefault || *p == kSayColorName || *p == kSayColorGreen) {
        flush();
        // Every row starts in the default colour. A name code on a row without a name colour
        // leaves the current colour in force.
        if (*p == kSayColorDefault)
          color = kDefaultColor;
        else if (*p == kSayColorGreen)
          color = kGreen;
        else if (g_SayNameColors[i] != nullptr)
          color = g_SayNameColors[i];
        continue;
      }
      piece[n++] = *p;
      if (n == kPieceChars) flush();
    }
    flush();
    y += g_SayLineHeight;
  }
  return 1;
}
