// The screen cursor position in screen pixels: the camera's one call into the
// operating system. The Windows build asks Windows; elsewhere, and wherever the
// stand-in is switched on (tests), a position held here answers instead, and
// Cursor_SetPos moves it.
#pragma once

void Cursor_GetPos(int* x, int* y);
void Cursor_SetPos(int x, int y);
// While on, both calls use the stand-in position instead of the platform.
void Cursor_UseStandIn(bool on);

// The platform backend (cursor_pos_win32.cpp, cursor_pos_posix.cpp); each
// returns false when the platform has no cursor, and the stand-in answers.
bool CursorPlatform_GetPos(int* x, int* y);
bool CursorPlatform_SetPos(int x, int y);
