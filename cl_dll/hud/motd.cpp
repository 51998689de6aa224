// CHudMOTD: collects the "MOTD" pieces into one text of at most kMotdMaxText
// bytes, shows it once complete as lines in an outlined dark box, and eases the
// scroll position the input code moves back within the text. Lines are drawn
// straight from the text, each ending at its line feed.
#include <cmath>
#include <cstring>

#include "hud_draw.h"
#include "hud_manager.h"
#include "message_reader.h"
#include "outline_box.h"
#include "overlays.h"

namespace {

constexpr char kWebPageMark[] = "<!DOCTYPE HTML>";
constexpr int kWebPageMarkLength = sizeof(kWebPageMark) - 1;
constexpr int kBoxMargin = 30;     // the box keeps this far from the screen's left, right and top
constexpr int kBoxSpare = 100;     // screen height the scrolling box leaves free
constexpr int kFirstLineOffset = 37;
constexpr int kScrollTopStop = 34;
constexpr int kWalkBottomMargin = 20;

// The scroll position in whole pixels, saturated so that any float the mouse
// may have added stays defined.
long long ScrollPixels(float scroll) {
  const double v = static_cast<double>(scroll) + kFirstLineOffset;
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647LL - 1;
  return static_cast<long long>(v);
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int CHudMOTD::Init() {
  g_Hud.AddElement(this);
  g_Engine.HookUserMessage("MOTD", [](const char* n, int s, void* d) {
    return g_Hud.m_MOTD.OnMOTD(n, s, d);
  });
  m_HideMotd = g_Engine.RegisterVariable("cl_hide_motd", "0", 1);
  Reset();
  return 1;
}

int CHudMOTD::VidInit() { return 1; }

void CHudMOTD::Reset() {
  m_Flags &= ~kHudDrawn;
  m_Text.Free();
  m_LineCount = 0;
  m_Active = 0;
  m_WebPage = 0;
  m_Truncated = 0;
}

bool CHudMOTD::IsHiddenBySetting() const {
  return m_HideMotd != nullptr && m_HideMotd->value != 0.0f;
}

int CHudMOTD::OnMOTD(const char* name, int size, void* data) {
  if (IsHiddenBySetting()) return 1;
  if ((m_Flags & kHudDrawn) != 0) Reset();  // a new text starts empty
  if (m_WebPage != 0) return 1;

  MessageReader reader(name, data, size);
  const int final = reader.ReadByte();
  const char* piece = reader.ReadString();

  const int oldLength = m_Text.Length();
  int n = m_Truncated != 0 ? 0 : static_cast<int>(std::strlen(piece));
  if (n > kMotdMaxText - oldLength) {
    // Bounded: the server decides how many pieces come. The text keeps its
    // first kMotdMaxText bytes, cut before a split UTF-8 sequence; the rest of
    // this piece and every later piece of the same text are dropped.
    n = kMotdMaxText - oldLength;
    while (n > 0 && IsContinuationByte(piece[n])) --n;
    if (m_Truncated == 0)
      g_Engine.ConsolePrintf("CHudMOTD: message of the day longer than %d bytes, the rest is dropped\n",
                             kMotdMaxText);
    m_Truncated = 1;
  }
  if (n > 0) m_Text.Append(piece, n);

  // Only the new bytes and the mark's length before them can hold a new mark.
  const int from = oldLength > kWebPageMarkLength - 1 ? oldLength - (kWebPageMarkLength - 1) : 0;
  if (n > 0 && std::strstr(m_Text.Get() + from, kWebPageMark) != nullptr) {
    Reset();
    m_WebPage = 1;
    return 1;
  }

  if (final != 0) {
    int lines = 1, longest = 0, count = 0;
    for (const char* p = m_Text.Get(); *p != '\0'; ++p) {
      if (*p == '\n') {
        if (count > longest) longest = count;
        ++lines;
        count = 1;  // the line feed counts towards the line it starts
      } else {
        ++count;
      }
    }
    if (count > longest) longest = count;
    m_Flags |= kHudDrawn;
    m_LineCount = lines;
    m_LongestLine = longest;
    m_Active = 1;
  }
  return 1;
}

int CHudMOTD::Draw(float time) {
  if (m_Active == 0) return 1;
  if (IsHiddenBySetting()) {
    Reset();
    return 1;
  }

  const int screenWidth = g_Hud.m_ScreenInfo.width;
  const int screenHeight = g_Hud.m_ScreenInfo.height;
  const int textWidth = g_Hud.GetCharWidth('M') * m_LongestLine;
  const int textHeight = kMotdLineHeight * m_LineCount;
  int left = (screenWidth - textWidth) / 2;
  if (left < kBoxMargin) left = kBoxMargin;
  const int right = left + textWidth;

  int top, boxHeight;
  long long y;
  if (textHeight > screenHeight - kBoxSpare) {
    y = ScrollPixels(m_ScrollPos);
    // Past either end the position eases back by a third of the overshoot per frame.
    if (y > kScrollTopStop) m_ScrollPos -= static_cast<float>((y - kScrollTopStop) / 3);
    if (textHeight + y < screenHeight - kBoxSpare)
      m_ScrollPos += static_cast<float>((screenHeight - textHeight - y - kBoxSpare) / 3);
    top = kBoxMargin;
    boxHeight = screenHeight - kBoxSpare;
  } else {
    top = (screenHeight - textHeight) / 2;
    y = top;
    boxHeight = textHeight;
  }

  const int clipRight = screenWidth - kBoxMargin < right ? screenWidth - kBoxMargin : right;
  const int boxWidth = clipRight - left;
  DrawBoxWithOutline(left - 5, top - 5, boxWidth + 10, boxHeight + 10, 0, 0, 0, 153, true);

  const long long boxBottom = static_cast<long long>(top) + boxHeight;
  for (const char* line = m_Text.Get();;) {
    if (y > kBoxMargin && y + kMotdLineHeight <= boxBottom)
      HudDraw_String(left, static_cast<int>(y), clipRight, line, 255, 180, 0, 0.0f);
    y += kMotdLineHeight;
    const char* feed = std::strchr(line, '\n');
    if (feed == nullptr || y > screenHeight - kWalkBottomMargin) break;
    line = feed + 1;
  }
  return 1;
}
