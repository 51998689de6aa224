// The cursor position: the platform's where there is one, else the stand-in.
#include "cursor_pos.h"

namespace {

bool g_UseStandIn;
int g_StandIn[2];

}  // namespace

void Cursor_GetPos(int* x, int* y) {
  if (!g_UseStandIn && CursorPlatform_GetPos(x, y)) return;
  *x = g_StandIn[0];
  *y = g_StandIn[1];
}

void Cursor_SetPos(int x, int y) {
  if (!g_UseStandIn && CursorPlatform_SetPos(x, y)) return;
  g_StandIn[0] = x;
  g_StandIn[1] = y;
}

void Cursor_UseStandIn(bool on) { g_UseStandIn = on; }
