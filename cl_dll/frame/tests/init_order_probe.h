// A global that logs its construction, for the init-order test.
#pragma once

#include <string>

#include "module_globals.h"

std::string& InitOrderLog();

struct InitOrderProbe {
  explicit InitOrderProbe(const char* name);
};
