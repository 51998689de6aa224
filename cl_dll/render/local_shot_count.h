// The local player's shot count: raised by every weapon event this client's
// own gun fires, read by the dynamic crosshair. 0 at load, never reset.
#pragma once

extern int g_LocalShotCount;
