// The engine stand-in's voice services: players' unique ids through the raw
// engine table, and the temporary game directory on disk.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine_host.h"

namespace hs = host_slot;

namespace {

// Checks player ids copied through the engine table and a temporary game directory that becomes
// the process's working directory. Ids are set and removed on the host, and the raw call reports
// whether one was found. The directory test relies on the host's lifetime: its end must restore
// the old working directory and delete the temporary one.
TEST(HostVoice, UniqueIdIsGivenOnlyForPlayersThatHaveOne) {
  EngineHost host;
  auto uniqueId = reinterpret_cast<int (*)(int, unsigned char*)>(host.Engine().Get(hs::GetPlayerUniqueId));
  std::array<std::uint8_t, 16> id{};
  // Marking the first and last bytes makes a copy shorter than 16 bytes show up in the comparison.
  id[0] = 7;
  id[15] = 0xEE;
  host.SetPlayerUniqueId(3, id);
  unsigned char out[16] = {};
  EXPECT_EQ(uniqueId(3, out), 1);
  EXPECT_EQ(std::memcmp(out, id.data(), 16), 0);
  EXPECT_EQ(uniqueId(4, out), 0);
  host.RemovePlayerUniqueId(3);
  EXPECT_EQ(uniqueId(3, out), 0);
  EXPECT_EQ(host.TrapCount(), 0);
}

TEST(HostVoice, GameDirectoryOnDiskIsTheWorkingDirectoryUntilTheHostEnds) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::path root;
  {
    // The inner scope ends the host before the final checks, which look at what its destructor
    // leaves behind.
    EngineHost host;
    host.gameDirectory = "mygame";
    host.UseDiskGameDirectory();
    root = std::filesystem::current_path();
    EXPECT_NE(root, before);
    EXPECT_TRUE(std::filesystem::is_directory("mygame"));
    // The explicit length 3 keeps the null byte in the middle; without it the string would stop
    // after "x".
    ASSERT_TRUE(host.WriteDiskFile("mygame/a.bin", std::string("x\0y", 3)));
    // Plain C file access with a relative path works only because the working directory has moved.
    std::FILE* f = std::fopen("mygame/a.bin", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    bool exists = false;
    EXPECT_EQ(host.ReadDiskFile("mygame/a.bin", &exists), std::string("x\0y", 3));
    EXPECT_TRUE(exists);
    // An empty result could also mean an empty file, so the flag is what tells a missing one.
    EXPECT_EQ(host.ReadDiskFile("mygame/b.bin", &exists), "");
    EXPECT_FALSE(exists);
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
