// Console-font text and its HUD text-mode stand-in; see console_text.h.
#include "console_text.h"

#include "hud_draw.h"
#include "hud_manager.h"

namespace {

// Used in HUD text mode; white again after each string.
float g_ConsoleTextColor[3] = {1.0f, 1.0f, 1.0f};

// A setting whose handle is still null reads as off, so text then goes through the engine.
bool HudTextMode() { return g_Hud.m_TextMode != nullptr && g_Hud.m_TextMode->value != 0.0f; }

}  // namespace

int GetConsoleStringWidth(const char* text) {
  if (text == nullptr) text = "";
  if (HudTextMode()) return HudDraw_StringWidth(text);
  int width = 0, height = 0;
  g_Engine.GetConsoleStringSize(text, &width, &height);
  return width;
}

int GetConsoleLineHeight(const char* text) {
  if (HudTextMode()) return 13;
  int width = 0, height = 0;
  g_Engine.GetConsoleStringSize(text != nullptr ? text : "", &width, &height);
  return height;
}

int DrawConsoleString(int x, int y, const char* text) {
  if (text == nullptr) text = "";
  if (!HudTextMode()) return g_Engine.DrawConsoleString(x, y, text);
  // Components are truncated when scaled to 0..255: 0.5 gives 127, 1.0 gives 255.
  const int end = HudDraw_String(x, y, 9999, text, static_cast<int>(g_ConsoleTextColor[0] * 255.0f),
                                 static_cast<int>(g_ConsoleTextColor[1] * 255.0f),
                                 static_cast<int>(g_ConsoleTextColor[2] * 255.0f), 0.0f);
  // The colour serves one string only, so in HUD text mode a caller has to set it again before
  // each coloured string. The engine path above leaves the engine's colour as it is.
  for (float& c : g_ConsoleTextColor) c = 1.0f;
  return end;
}

void SetConsoleTextColor(float r, float g, float b) {
  // Each mode keeps its colour in its own place; DrawConsoleString makes the same test to pick the
  // matching one.
  if (!HudTextMode()) {
    g_Engine.SetTextColor(r, g, b);
    return;
  }
  g_ConsoleTextColor[0] = r;
  g_ConsoleTextColor[1] = g;
  g_ConsoleTextColor[2] = b;
}
