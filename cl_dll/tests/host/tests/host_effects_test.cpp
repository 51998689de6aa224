// The stand-in's effects and event services, called through their raw tables
// as the module calls them.
#include <gtest/gtest.h>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

TEST(HostEffectsServices, IsLocalPlayerAnswersTheZeroBasedLocalIndex) {
  EngineHost host;
  auto isLocal = reinterpret_cast<int (*)(int)>(host.Event().Get(hs::EvIsLocalPlayer));
  host.localPlayerIndex = 3;
  EXPECT_EQ(isLocal(2), 1);
  EXPECT_EQ(isLocal(3), 0);
  EXPECT_EQ(isLocal(-1), 0);
  ASSERT_EQ(host.Calls("IsLocalPlayer").size(), 3u);
  EXPECT_EQ(host.Calls("IsLocalPlayer")[0].args, std::vector<HostArg>{HostInt(2)});
}

}  // namespace
