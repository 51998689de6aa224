// HUD drawing helpers: quads, digit-sprite numbers, strings with the \d \r \w
// \y \R escapes and ^0..^9 colours, string widths and the character mapping.
// The mapping keeps one UTF-8 decoder state for the whole module; every string
// function feeds it a 0 byte first.
#include "hud_draw.h"

#include "hud_manager.h"
#include "player_hud_info.h"
#include "unicode.h"
#include "utl_storage.h"

namespace {

Utf8DecodeState g_MapCharState;

struct Rgb {
  int r, g, b;
};

// Colours of ^0..^7; ^8 and ^9 wrap to 0 and 1.
constexpr Rgb kCaretColors[8] = {{100, 100, 100}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {0, 255, 255}, {255, 0, 255}, {240, 180, 24}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Applies a \d \r \w \y escape; false for any other letter.
bool ApplyEscapeColor(char letter, Rgb& color) {
  switch (letter) {
    case 'd': color = {128, 128, 128}; return true;
    case 'r': color = {255, 16, 16}; return true;
    case 'w': color = {255, 255, 255}; return true;
    case 'y': color = {255, 160, 0}; return true;
    default: return false;
  }
}

// ^digit: a colour when hud_colored is on; otherwise the code is only skipped.
void ApplyCaretColor(char digit, Rgb& color) {
  const ConsoleVariable* colored = g_Hud.m_Colored;
  if (colored != nullptr && colored->value != 0.0f) color = kCaretColors[(digit - '0') % 8];
}

bool EndsText(char c) { return c == '\0' || c == '\n'; }

int MappedWidth(unsigned char byte) {
  const int mapped = HudDraw_MapChar(byte);
  return mapped != 0 ? g_Hud.GetCharWidth(static_cast<unsigned char>(mapped)) : 0;
}

void DrawDigit(int digit, int x, int y, int r, int g, int b) {
  const int index = g_Hud.m_Number0Index + digit;
  SpriteRect rect;
  g_Engine.SetSprite(HudSprite_GetHandle(index), r, g, b);
  g_Engine.DrawSpriteAdditive(0, x, y, HudSprite_GetRect(&rect, index));
}

// Digits are drawn only while all ten sprites from number_0 on are known.
bool DigitsLoaded() { return g_Hud.m_Number0Index >= 0; }

int DigitWidth() {
  SpriteRect rect;
  HudSprite_GetRect(&rect, g_Hud.m_Number0Index);
  return rect.right - rect.left;
}

// A run of StringRight: one character (in UTF-8 mode with its continuation
// bytes), its mapped font character and its colour.
struct TextRun {
  int first, last;
  int mapped;
  Rgb color;
};

// Draws the runs from the last to the first so that they end at x; returns the
// left edge of the last run drawn, x when none is.
int DrawRunsRight(const CUtlGrowArray<TextRun>& runs, const char* text, int x, int y, int minX,
                  float scale) {
  int left = x;
  for (int i = runs.Count() - 1; i >= 0; --i) {
    const TextRun& run = runs[i];
    const int edge = left - g_Hud.GetCharWidth(static_cast<unsigned char>(run.mapped));
    if (edge < minX) break;
    left = edge;
    int cx = left;
    for (int k = run.first; k <= run.last; ++k)
      cx += HudDraw_Char(cx, y, static_cast<unsigned char>(text[k]), run.color.r, run.color.g,
                         run.color.b, scale);
  }
  return left;
}

}  // namespace

const float* UTIL_PlayerTeamColor(int playerIndex) {
  static const float kTerrorist[3] = {1.0f, 0.25f, 0.25f};
  static const float kCt[3] = {0.6f, 0.8f, 1.0f};
  static const float kGreen[3] = {0.0f, 1.0f, 0.0f};
  static const float kOther[3] = {0.8f, 0.8f, 0.8f};
  if (playerIndex < 1 || playerIndex > kMaxPlayers) return kOther;
  switch (g_PlayerHudInfo[playerIndex].team) {
    case 1: return kTerrorist;
    case 2: return kCt;
    case 4: return kGreen;
    default: return kOther;
  }
}

void HudDraw_FillRect(float x1, float y1, float x2, float y2) {
  TriangleApi* tri = g_Engine.TriangleApi;
  tri->BeginPrimitive(2);
  tri->SetTexCoord(0.0f, 0.0f);
  tri->AddVertex(x1, y1, 0.0f);
  tri->SetTexCoord(0.0f, 1.0f);
  tri->AddVertex(x1, y2, 0.0f);
  tri->SetTexCoord(1.0f, 1.0f);
  tri->AddVertex(x2, y2, 0.0f);
  tri->SetTexCoord(1.0f, 0.0f);
  tri->AddVertex(x2, y1, 0.0f);
  tri->EndPrimitive();
}

int HudDraw_Number(int x, int y, int number, int r, int g, int b) {
  if (number < 0) number = 0;
  const int w = DigitWidth();
  int count = 1;
  for (int n = number; n >= 10; n /= 10) ++count;
  if (DigitsLoaded()) {
    int dx = x + w * (count - 1);
    int n = number;
    for (int i = 0; i < count; ++i, dx -= w, n /= 10) DrawDigit(n % 10, dx, y, r, g, b);
  }
  return x + w * count;
}

int HudDraw_NumberPadded(int x, int y, bool zeros, int digits, int number, int r, int g, int b) {
  if (number < 0) number = 0;
  const int w = DigitWidth();
  if (DigitsLoaded()) {
    int dx = x + w * (digits - 1);
    int n = number;
    int drawn = 0;
    // At least one digit, so that 0 shows; zeros fill the rest of the field.
    do {
      DrawDigit(n % 10, dx, y, r, g, b);
      n /= 10;
      dx -= w;
      ++drawn;
    } while (n > 0 || (zeros && drawn < digits));
  }
  return x + digits * w;
}

int HudDraw_NumberFlags(int x, int y, int flags, int number, int r, int g, int b) {
  // The field has room for three digits at most.
  if (number > 999) number = 999;
  const int w = DigitWidth();
  const int p = (flags & kNumberThreeDigits) != 0 ? x + w : x;
  const int u = (flags & (kNumberTwoDigits | kNumberThreeDigits)) != 0 ? p + w : p;
  const bool draw = DigitsLoaded();
  if (number < 1) {
    if ((flags & kNumberDrawZero) == 0) return x;
    if (draw) DrawDigit(0, u, y, r, g, b);
    return u + w;
  }
  if (number >= 100) {
    if (draw) {
      DrawDigit(number / 100, x, y, r, g, b);
      DrawDigit(number / 10 % 10, x + w, y, r, g, b);
      DrawDigit(number % 10, x + 2 * w, y, r, g, b);
    }
    return x + 3 * w;
  }
  if (number >= 10) {
    if (draw) {
      DrawDigit(number / 10, p, y, r, g, b);
      DrawDigit(number % 10, p + w, y, r, g, b);
    }
    return p + 2 * w;
  }
  if (draw) DrawDigit(number, u, y, r, g, b);
  return u + w;
}

int HudDraw_MapChar(int byte) {
  const unsigned char c = static_cast<unsigned char>(byte);
  if (g_HudUtf8 == 0) return c;
  // A lone ASCII byte, which both code pages keep as it is, and the decoder
  // left as a lone byte leaves it: the common case, without the calls.
  if (c < 0x80 && g_MapCharState.expected == 0 &&
      (g_ConsoleCodePage == 1251 || g_ConsoleCodePage == 1252)) {
    g_MapCharState.code = 0;
    g_MapCharState.seen = 0;
    return c;
  }
  const std::uint32_t cp = Utf8_DecodeByte(&g_MapCharState, c);
  if (cp == 0) return 0;
  if (g_ConsoleCodePage == 1251) return Unicode_ToCp1251(cp);
  if (g_ConsoleCodePage == 1252) return Unicode_ToCp1252(cp);
  return '?';
}

int HudDraw_Char(int x, int y, int ch, int r, int g, int b, float scale) {
  if (scale != 0.0f && g_MobileApiPresent != 0) {
    const int advance = g_MobileApi.DrawScaledCharacter(x, y, ch, r, g, b, scale);
    return static_cast<int>(static_cast<float>(advance) / g_Hud.m_Scale);
  }
  return g_Engine.DrawCharacter(x, y, ch, r, g, b);
}

int HudDraw_String(int x, int y, int maxX, const char* text, int r, int g, int b, float scale) {
  HudDraw_MapChar(0);
  if (text == nullptr) return x;
  Rgb color{r, g, b};
  for (const char* p = text; !EndsText(*p);) {
    char c = *p;
    if (c == '\\' && !EndsText(p[1])) {
      if (ApplyEscapeColor(p[1], color)) {
        p += 2;
        continue;
      }
      if (p[1] == 'R')
        return HudDraw_StringRight(g_Hud.m_ScreenInfo.width / 2, y, 0, p + 2, color.r, color.g,
                                   color.b, scale);
      // An unknown escape draws its letter.
      c = *++p;
    } else if (c == '^' && IsDigit(p[1])) {
      ApplyCaretColor(p[1], color);
      p += 2;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    if (maxX > 0 &&
        x + g_Hud.GetCharWidth(static_cast<unsigned char>(HudDraw_MapChar(byte))) > maxX)
      break;
    x += HudDraw_Char(x, y, byte, color.r, color.g, color.b, scale);
    ++p;
  }
  return x;
}

int HudDraw_StringRight(int x, int y, int minX, const char* text, int r, int g, int b,
                        float scale) {
  HudDraw_MapChar(0);
  if (text == nullptr) return x;
  Rgb color{r, g, b};
  // One array for every call keeps a frame free of allocations once it has
  // grown to the longest text. A nested call (through \R below) starts only
  // after this one has drawn its runs.
  static CUtlGrowArray<TextRun> runs;
  runs.Clear();
  int i = 0;
  while (!EndsText(text[i])) {
    const char c = text[i];
    if (c == '\\' && !EndsText(text[i + 1])) {
      const char letter = text[i + 1];
      if (letter == 'R') {
        DrawRunsRight(runs, text, x, y, minX, scale);
        return HudDraw_String(minX, y, x, text + i + 2, color.r, color.g, color.b, scale);
      }
      // Colour escapes change the colour; unknown ones are dropped whole.
      ApplyEscapeColor(letter, color);
      i += 2;
      continue;
    }
    if (c == '^' && IsDigit(text[i + 1])) {
      ApplyCaretColor(text[i + 1], color);
      i += 2;
      continue;
    }
    int last = i;
    if (g_HudUtf8 != 0)
      while (static_cast<unsigned char>(text[last + 1]) >= 0x80 &&
             static_cast<unsigned char>(text[last + 1]) <= 0xBF)
        ++last;
    HudDraw_MapChar(0);
    int mapped = 0;
    for (int k = i; k <= last; ++k) mapped = HudDraw_MapChar(static_cast<unsigned char>(text[k]));
    if (mapped != 0) runs.Append(TextRun{i, last, mapped, color});
    i = last + 1;
  }
  return DrawRunsRight(runs, text, x, y, minX, scale);
}

int HudDraw_StringWidth(const char* text) {
  HudDraw_MapChar(0);
  if (text == nullptr) return 0;
  int width = 0;
  for (const char* p = text; !EndsText(*p);) {
    if (p[0] == '\\' && !EndsText(p[1])) {
      const char letter = p[1];
      p += 2;
      Rgb ignored{};
      if (letter == 'R' || ApplyEscapeColor(letter, ignored)) continue;
      // Measured as HudDraw_String draws it: the letter alone.
      width += MappedWidth(static_cast<unsigned char>(letter));
      continue;
    }
    if (p[0] == '^' && IsDigit(p[1])) {
      p += 2;
      continue;
    }
    width += MappedWidth(static_cast<unsigned char>(*p));
    ++p;
  }
  return width;
}

HudRgb HudColor_Unpack(int packed) {
  return {(packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF};
}

HudRgb HudColor_Scale(HudRgb color, int alpha) {
  return {color.r * alpha / 255, color.g * alpha / 255, color.b * alpha / 255};
}
