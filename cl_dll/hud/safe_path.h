// The check that keeps a file name from the server inside the game's own
// directories before the engine opens it.
#pragma once

// True for a relative path with no drive and no ".." component; such a name
// stays below the directory the engine resolves it in.
bool UTIL_IsSafeRelativePath(const char* path);
