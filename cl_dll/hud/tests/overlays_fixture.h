// In-process fixture for the overlay elements: the HUD fixture (640 x 480,
// characters 8 pixels wide, digits 20 x 24) with the overlays back in their
// starting state, since under Wine every case shares one process, and the
// message and drawing helpers their tests share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hud_fixture.h"
#include "observer_state.h"

class OverlayFixture : public HudFixture {
 protected:
  void SetUp() override {
    // A light held in an earlier case was the earlier stand-in's, gone with it.
    g_Hud.m_NVG.m_Light = nullptr;
    HudFixture::SetUp();
    g_Hud.m_MOTD.m_ScrollPos = 0.0f;
    g_ObserverMode = 0;
    host.spectateOnly = 0;
    host.ClearCalls();
    host.ClearConsole();
  }
  void TearDown() override {
    g_ObserverMode = 0;
    HudFixture::TearDown();
  }

  // A "MOTD" piece: the final byte, then the text and its terminator.
  int SendMotd(int final, const std::string& text) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(final)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return host.SendMessage("MOTD", bytes);
  }

  // (y, text) of each run of characters drawn on one line, in drawing order.
  std::vector<std::pair<long long, std::string>> DrawnLines() const {
    std::vector<std::pair<long long, std::string>> out;
    for (const HostCall& c : host.Calls("DrawCharacter")) {
      const long long y = std::get<long long>(c.args[1]);
      const char ch = static_cast<char>(std::get<long long>(c.args[2]));
      if (out.empty() || out.back().first != y) out.emplace_back(y, "");
      out.back().second += ch;
    }
    return out;
  }

  std::vector<std::vector<long long>> Ints(const char* name) const {
    std::vector<std::vector<long long>> out;
    for (const HostCall& c : host.Calls(name)) {
      std::vector<long long> args;
      for (const HostArg& a : c.args) args.push_back(std::get<long long>(a));
      out.push_back(args);
    }
    return out;
  }
};
