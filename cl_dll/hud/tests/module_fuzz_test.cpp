// Random payloads to every user message the built module hooks, interleaved
// with HUD_UpdateClientData and HUD_Redraw, and random HUD_DirectorMessage
// payloads, from the busy HUD of busy_hud.h. The names come from the
// stand-in's registry, so every element that hooks a message is covered
// without a list here. Each payload is an exact-size heap copy, so the
// sanitizers catch a read past its end; a handler must also return promptly.
// The seed is fixed; the run stops after a time budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "busy_hud.h"
#include "engine_host.h"

namespace hs = host_slot;

namespace {

using Clock = std::chrono::steady_clock;

#if defined(_WIN32)
constexpr auto kBudget = std::chrono::milliseconds(1500);  // under Wine
#else
constexpr auto kBudget = std::chrono::seconds(4);
#endif
constexpr auto kSlowHandler = std::chrono::seconds(2);
constexpr int kMaxPayload = 300;

using Bytes = std::vector<std::uint8_t>;

class PayloadSource {
 public:
  PayloadSource(std::uint32_t seed, const std::vector<busy_hud::SentMessage>& valid)
      : random_(seed) {
    for (const busy_hud::SentMessage& m : valid) valid_[m.name].push_back(m.bytes);
  }

  // Random bytes of any size; short ones of small values, so that indices and
  // kinds land in their ranges; all 0xFF; a valid message of the busy state cut
  // short and sometimes bent; a message-like run of a byte, a text and shorts.
  Bytes Next(const std::string& name) {
    switch (Below(6)) {
      case 0: return Random(Below(kMaxPayload + 1), 256);
      case 1: return Random(Below(17), 8);
      case 2: return Bytes(Below(kMaxPayload + 1), 0xFF);
      case 3: {
        auto it = valid_.find(name);
        if (it != valid_.end()) {
          const std::vector<Bytes>& samples = it->second;
          Bytes b = samples[Below(static_cast<int>(samples.size()))];
          b.resize(Below(static_cast<int>(b.size()) + 1));
          if (!b.empty() && Below(2) == 0) b[Below(static_cast<int>(b.size()))] = Byte(256);
          return b;
        }
        return Shaped();
      }
      case 4: return Shaped();
      default: {
        Bytes b = Shaped();
        b.resize(Below(static_cast<int>(b.size()) + 1));
        return b;
      }
    }
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::uint8_t Byte(int below) { return static_cast<std::uint8_t>(Below(below)); }
  Bytes Random(int size, int below) {
    Bytes b(static_cast<std::size_t>(size));
    for (std::uint8_t& v : b) v = Byte(below);
    return b;
  }

 private:
  Bytes Shaped() {
    Bytes b = {Byte(40)};
    const int fields = Below(6);
    for (int f = 0; f < fields; ++f) {
      if (Below(2) == 0) {
        const int length = Below(f == 0 ? 200 : 40);
        for (int i = 0; i < length; ++i) b.push_back(static_cast<std::uint8_t>(' ' + Below(95)));
        if (Below(8) != 0) b.push_back(0);
      } else {
        b.push_back(Byte(256));
        b.push_back(Byte(4) == 0 ? 0xFF : 0);
      }
    }
    if (b.size() > static_cast<std::size_t>(kMaxPayload)) b.resize(kMaxPayload);
    return b;
  }

  std::mt19937 random_;
  std::map<std::string, std::vector<Bytes>> valid_;
};

class ModuleFuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Load());
    // The frames' drawing is counted, not recorded: more payloads fit the budget.
    host.SetHudCounting(true);
    host.Bind();
    hud.Start();
    hud.Fill();
    for (int f = 0; f < 5; ++f) hud.Frame(busy_hud::kStartTime + 0.01f * static_cast<float>(f));
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }

  void DirectorMessage(const Bytes& bytes) {
    // Exact size, as the messages: a read past the end is caught.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    host.Client<void (*)(int, unsigned char*)>(hs::HUD_DirectorMessage)(
        static_cast<int>(bytes.size()), copy.get());
  }

  EngineHost host;
  busy_hud::BusyHud hud{host};
};

TEST_F(ModuleFuzzTest, RandomPayloadsToEveryHookedMessageNeverCrashOrHang) {
  const std::vector<std::string> names = host.HookedMessages();
  // The registry holds what the elements hooked: a few of them, as a check that it is read.
  for (const char* known : {"WeaponList", "SayText", "DeathMsg", "ScoreInfo", "HudText", "InitHUD"})
    ASSERT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;

  PayloadSource source(20261226u, hud.Sent());
  const Clock::time_point end = Clock::now() + kBudget;
  std::map<std::string, int> sent;
  Clock::duration slowest{};
  std::string slowestName;
  float time = busy_hud::kStartTime + 1.0f;
  int round = 0;
  for (; Clock::now() < end; ++round) {
    for (const std::string& name : names) {
      const Bytes payload = source.Next(name);
      const Clock::time_point start = Clock::now();
      host.SendMessage(name, payload);
      const Clock::duration took = Clock::now() - start;
      if (took > slowest) slowest = took, slowestName = name;
      ++sent[name];
      if (source.Below(4) == 0) {
        const int size = source.Below(3) == 0 ? source.Below(9) : source.Below(kMaxPayload + 1);
        DirectorMessage(source.Random(size, source.Below(2) == 0 ? 256 : 12));
      }
      if (source.Below(3) == 0) {
        // Mostly forward; now and then a stalled or a backward clock, and
        // other weapons or no suit.
        time += source.Below(8) == 0 ? -0.5f : 0.01f * static_cast<float>(source.Below(30));
        const unsigned bits = source.Below(4) != 0 ? 0x80000000u | busy_hud::BusyHud::WeaponBits()
                                                   : static_cast<unsigned>(source.Below(1 << 30)) *
                                                         static_cast<unsigned>(1 + source.Below(4));
        hud.UpdateClientData(time, bits);
        hud.Redraw(time);
        host.ClearCalls();
      }
    }
    host.ClearConsole();
    // Now and then the board and the weapon menu come back up, the text mode
    // flips, or the video mode changes as the engine reports it.
    if (round % 8 == 0) {
      host.RunCommand("+showscores");
      host.RunCommand("slot" + std::to_string(1 + round % 5));
      host.SetCvar("hud_textmode", source.Below(2) == 0 ? "0" : "1");
    }
    if (round % 16 == 15) {
      constexpr int kModes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1920, 1080}};
      const int* mode = kModes[source.Below(4)];
      host.screenWidth = mode[0];
      host.screenHeight = mode[1];
      host.SetCvar("vid_width", std::to_string(mode[0]));
      host.SetCvar("vid_height", std::to_string(mode[1]));
      host.Client<int (*)()>(hs::HUD_VidInit)();
    }
  }
  RecordProperty("rounds", round);
  EXPECT_LT(slowest, kSlowHandler) << slowestName;
  for (const std::string& name : names) EXPECT_GE(sent[name], 1) << name;
  // The HUD still takes and draws a valid message after it all.
  host.ClearCalls();
  EXPECT_EQ(hud.Send("ResetHUD", {}), 1);
  hud.Frame(time + 0.05f);
}

}  // namespace
