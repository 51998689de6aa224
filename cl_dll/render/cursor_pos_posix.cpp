// Builds without a system cursor to move: the stand-in position answers.
#include "cursor_pos.h"

bool CursorPlatform_GetPos(int* x, int* y) { return false; }

bool CursorPlatform_SetPos(int x, int y) { return false; }
