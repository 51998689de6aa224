// Owns g_LocalShotCount (see the header).
#include "local_shot_count.h"

int g_LocalShotCount = 0;
