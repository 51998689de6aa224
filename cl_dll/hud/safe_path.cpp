// UTIL_IsSafeRelativePath: model and sound names that the server sends are
// checked here before they reach the engine's file system.
#include "safe_path.h"

#include <cstring>

bool UTIL_IsSafeRelativePath(const char* path) {
  if (path == nullptr) return false;
  if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr) return false;
  const char* part = path;
  for (const char* p = path;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') return true;
      part = p + 1;
    }
  }
}
