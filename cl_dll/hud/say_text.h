// CHudSayText: the last five chat lines at the lower left, also drawn during
// intermission. Formats "SayText" with its own chat formats, colours the
// speaker's name by team, wraps long lines, scrolls old lines away after
// hud_saytext_time seconds, echoes each line to the console and plays the
// talk sound. Owns the line buffers and their name colours (module globals,
// cleared by InitHUDData).
#pragma once

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kSayLines = 5;          // lines shown
inline constexpr int kSayLineSize = 1024;

// Chat colour codes inside a line.
enum SayColorCode : char {
  kSayColorDefault = 1,   // (1.0, 0.7, 0.0)
  kSayContinuation = 2,   // marks a continuation line after scrolling; drawn like other bytes
  kSayColorName = 3,      // the line's name colour
  kSayColorGreen = 4,
};

class CHudSayText : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void InitHUDData() override;

  int OnSayText(const char* name, int size, void* data);

  // Shows a chat line; a player index 1..64 colours the name codes of the line.
  void PrintLine(const char* text, int length, int playerIndex);
  // Returns the number of lines scrolled.
  int ScrollLines();

  ConsoleVariable* m_Internal = nullptr;  // hud_saytext_internal: 0 hides the lines
  ConsoleVariable* m_LineTime = nullptr;  // hud_saytext_time: seconds a top line stays
  ConsoleVariable* m_Console = nullptr;   // hud_saytext_console: 0 keeps chat out of the console

 private:
  // Scrolls as ScrollLines does, but at most maxScrolls lines.
  int ScrollLinesAtMost(int maxScrolls);
  void WrapLine(int line);
};

// Lines 0..4 are shown, the sixth is room for scrolling.
extern char g_SayLines[kSayLines + 1][kSayLineSize];
extern const float* g_SayNameColors[kSayLines + 1];  // null = none
extern float g_SayScrollTime;  // HUD time at which the top line scrolls away
extern int g_SayYStart;        // y of the top line
extern int g_SayLineHeight;

// Copies text without the chat colour codes 1..4; out always ends within size.
void StripChatColors(const char* text, char* out, int size);
