// The stand-in's services for the weapon list, called through its raw tables
// as the module calls them: the local-player test and the temporary model.
#include <gtest/gtest.h>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// Calls two services through the host's event and effects tables and checks both the answer and
// what was recorded. The first compares a zero-based index with the host's one-based local player;
// the second returns no entity but keeps its arguments, with vectors spread into single floats.
TEST(HostAmmoServices, IsLocalPlayerAnswersTheZeroBasedLocalIndex) {
  EngineHost host;
  auto isLocal = reinterpret_cast<int (*)(int)>(host.Event().Get(hs::EvIsLocalPlayer));
  host.localPlayerIndex = 3;
  // The local player is 3 counting from one, so the zero-based match is 2, and passing 3 itself
  // must fail.
  EXPECT_EQ(isLocal(2), 1);
  EXPECT_EQ(isLocal(3), 0);
  EXPECT_EQ(isLocal(-1), 0);
  ASSERT_EQ(host.Calls("IsLocalPlayer").size(), 3u);
  EXPECT_EQ(host.Calls("IsLocalPlayer")[0].args, std::vector<HostArg>{HostInt(2)});
}

TEST(HostAmmoServices, SpawnTempModelIsRecordedAndGivesNoEntity) {
  EngineHost host;
  auto spawn = reinterpret_cast<void* (*)(const float*, const float*, const float*, float, int, int)>(
      host.Effects().Get(hs::SpawnTempModel));
  const float pos[3] = {1, 2, 3}, dir[3] = {4, 5, 6}, angles[3] = {0, 0, 1.5f};
  EXPECT_EQ(spawn(pos, dir, angles, 2.5f, 7, 1), nullptr);
  // Three vectors of three floats, then one float and two ints, give 12 entries in parameter
  // order.
  const std::vector<HostArg> expected = {HostFloat(1), HostFloat(2), HostFloat(3),   HostFloat(4),
                                         HostFloat(5), HostFloat(6), HostFloat(0),   HostFloat(0),
                                         HostFloat(1.5f), HostFloat(2.5f), HostInt(7), HostInt(1)};
  ASSERT_EQ(host.Calls("SpawnTempModel").size(), 1u);
  EXPECT_EQ(host.Calls("SpawnTempModel")[0].args, expected);
}

}  // namespace
