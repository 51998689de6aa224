// The cursor position of the Windows build: the system cursor in screen pixels.
#include <windows.h>

#include "cursor_pos.h"

bool CursorPlatform_GetPos(int* x, int* y) {
  POINT p;
  if (!GetCursorPos(&p)) return false;
  *x = p.x;
  *y = p.y;
  return true;
}

bool CursorPlatform_SetPos(int x, int y) { return SetCursorPos(x, y) != 0; }
