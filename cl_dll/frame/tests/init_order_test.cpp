// The module's globals are built in the order module_globals.h ranks them, not
// in link order: the objects below sit in two files linked in the reverse of
// their ranks.
#include <gtest/gtest.h>

#include <string>

#include "init_order_probe.h"

std::string& InitOrderLog() {
  static std::string log;
  return log;
}

InitOrderProbe::InitOrderProbe(const char* name) { InitOrderLog() += name; }

namespace {

InitOrderProbe g_LastProbe CL_INIT_ORDER(kInitOrderParticleForces)("forces;");
InitOrderProbe g_MiddleProbe CL_INIT_ORDER(kInitOrderLocalizeDict)("dict;");

TEST(ModuleInitOrder, FollowsTheRanksAcrossFiles) {
  EXPECT_EQ(InitOrderLog(), "renderer;hud;dict;noesc;forces;");
}

}  // namespace
