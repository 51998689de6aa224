// HUD sprite lookups and the shared drawing helpers: filled quads, numbers in
// the digit sprites, strings with colour escapes, string widths, the character
// mapping for the console code page, scaled characters and team colours.
// Everything here draws through g_Engine and reads g_Hud.
#pragma once

#include "engine_api.h"

// -1, with the not-found message, when the name is not in the HUD sprite list.
int GetSpriteIndex(const char* name);
// 0 for a negative index.
int HudSprite_GetHandle(int index);
// The all-zero rectangle for a negative index.
SpriteRect* HudSprite_GetRect(SpriteRect* out, int index);

const float* UTIL_PlayerTeamColor(int playerIndex);

void HudDraw_FillRect(float x1, float y1, float x2, float y2);

// Digit drawers; each returns the x after the field it drew.
int HudDraw_Number(int x, int y, int number, int r, int g, int b);
int HudDraw_NumberPadded(int x, int y, bool zeros, int digits, int number, int r, int g, int b);
// flags: 1 draw a lone 0, 2 room for two digits, 4 room for three digits.
int HudDraw_NumberFlags(int x, int y, int flags, int number, int r, int g, int b);

int HudDraw_String(int x, int y, int maxX, const char* text, int r, int g, int b, float scale);
int HudDraw_StringRight(int x, int y, int minX, const char* text, int r, int g, int b, float scale);
int HudDraw_StringWidth(const char* text);
int HudDraw_Char(int x, int y, int ch, int r, int g, int b, float scale);
// The font character whose width stands for this byte; 0 inside a UTF-8 sequence.
int HudDraw_MapChar(int byte);

enum HudNumberFlags : int {
  kNumberDrawZero = 1,
  kNumberTwoDigits = 2,
  kNumberThreeDigits = 4,
};

// ---- colours ----------------------------------------------------------------

struct HudRgb {
  int r, g, b;
};

// The three components of a packed 0xRRGGBB colour.
HudRgb HudColor_Unpack(int packed);
// Each component scaled by alpha as integer(component x alpha / 255).
HudRgb HudColor_Scale(HudRgb color, int alpha);
