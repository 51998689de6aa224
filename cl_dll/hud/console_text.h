// Text in the console font, or in the HUD's own characters while hud_textmode
// is on: the kill feed, the chat lines and the scoreboard draw their names
// through these. Owns the colour kept for the next string in HUD text mode.
#pragma once

// Pixel width of text as DrawConsoleString draws it; a null text is empty.
int GetConsoleStringWidth(const char* text);
// Pixel height of a line of text: 13 in HUD text mode, else the console font's.
int GetConsoleLineHeight(const char* text);
// Draws text at (x, y) in the colour of the last SetConsoleTextColor; returns
// the x after it. A null text draws nothing.
int DrawConsoleString(int x, int y, const char* text);
// Components 0..1; in HUD text mode they hold for the next DrawConsoleString only.
void SetConsoleTextColor(float r, float g, float b);
