// DrawBoxWithOutline: the dark box with an optional orange one-pixel frame that
// the progress bar, the spectator bar and the message of the day draw.
#pragma once

// Fills (x, y, width, height) blended in (r, g, b, a); with border, four
// one-pixel lines in the HUD's orange frame it.
void DrawBoxWithOutline(int x, int y, int width, int height, int r, int g, int b, int a, bool border);
