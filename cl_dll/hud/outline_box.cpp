// The outlined box shared by the progress bar, the spectator bar and the
// message of the day; it draws through g_Engine only.
#include "outline_box.h"

#include "engine_api.h"

void DrawBoxWithOutline(int x, int y, int width, int height, int r, int g, int b, int a,
                        bool border) {
  g_Engine.FillRectangleBlend(x, y, width, height, r, g, b, a);
  if (!border) return;
  // Each line leaves one corner to the next, so no pixel is drawn twice.
  g_Engine.FillRectangle(x + 1, y, width - 1, 1, 255, 140, 0, 255);
  g_Engine.FillRectangle(x, y, 1, height - 1, 255, 140, 0, 255);
  g_Engine.FillRectangle(x + width - 1, y + 1, 1, height - 1, 255, 140, 0, 255);
  g_Engine.FillRectangle(x, y + height - 1, width - 1, 1, 255, 140, 0, 255);
}
