// In-process fixture for the scoreboard and the radar: the gauges' fixture on a
// 1024 x 768 screen (console characters 8 pixels wide), a sprite list that also
// holds the 128 x 128 radar sprites, English titles for the board, and texts
// regrouped from the characters drawn.
#pragma once

#include <string>
#include <vector>

#include "gauge_fixture.h"
#include "localize.h"

// x is the leftmost character's, whichever way the text was drawn. The colour is that of the
// character drawn first; a change within a run is not noticed.
struct DrawnText {
  long long x, y;
  std::string text;
  long long r, g, b;
  bool operator==(const DrawnText&) const = default;
};

// GoogleTest finds this by the type of its argument and uses it in failure messages, so it must
// stay in the namespace of DrawnText.
inline void PrintTo(const DrawnText& t, std::ostream* os) {
  *os << "{\"" << t.text << "\" at " << t.x << " " << t.y << ", rgb " << t.r << " " << t.g << " "
      << t.b << "}";
}

class ScoresFixture : public GaugeFixture {
 protected:
  // The sprite list and the screen size are in place before Init and VidInit, so the HUD starts up
  // with them.
  void SetUp() override {
    GaugeFixture::SetUp();
    // The list opens with its number of sprites. That first line is replaced by a count two
    // higher, to match the two radar lines appended.
    host.AddFile("sprites/hud.txt", GaugeHudTxt().replace(0, GaugeHudTxt().find('\n'),
                                                          std::to_string(kGaugeSpriteCount + 2)) +
                                        "radar 640 radar 0 0 128 128\n"
                                        "radaropaque 640 radaropaque 0 0 128 128\n");
    host.screenWidth = 1024;
    host.screenHeight = 768;
    // g_Hud outlives a test, so these elements are made anew before Init and VidInit set them up.
    g_Hud.m_Scoreboard = CHudScoreboard();
    g_Hud.m_Radar = CHudRadar();
    g_Hud.m_Timer = CHudTimer();
    g_Hud.Init();
    g_Hud.VidInit();
    g_Hud.OnInitHUD("InitHUD", 0, nullptr);
    // Free-for-all is the default here; a team test sets the mode to 1 itself.
    g_Hud.m_GameMode = 0;
    g_Hud.m_Intermission = 0;
    g_Hud.m_ServerName[0] = '\0';
    // The lengths of these titles are built into the tests' expected positions: a longer "HP"
    // would no longer start at 665 - 16 = 649.
    for (const auto& [key, text] :
         std::vector<std::pair<const char*, const char*>>{{"PlayerPing", "Ping"},
                                                          {"PlayerDeath", "Deaths"},
                                                          {"PlayerScore", "Score"},
                                                          {"Tacops_ACCOUNT", "Money"},
                                                          {"Tacops_HEALTH", "HP"},
                                                          {"Tacops_DEAD", "Dead"},
                                                          {"Tacops_BOMB", "Bomb"},
                                                          {"Tacops_VIP", "VIP"},
                                                          {"Tacops_DEFUSE_KIT", "Kit"},
                                                          {"Tacops_ScoreBoard_Ter", "Terrorists"},
                                                          {"Tacops_ScoreBoard_CT", "CTs"},
                                                          {"Spectators", "Spectators"}})
      Localize_AddString(key, text);
    // Startup makes calls of its own, which must not show up in a test's results.
    host.ClearCalls();
    host.ClearConsole();
  }

  // State held in globals is reset here, or the next test could start with a visible board or with
  // these titles.
  void TearDown() override {
    g_Hud.m_Scoreboard.m_KeyHeld = 0;
    g_Hud.m_Scoreboard.m_CustomShown = 0;
    g_Hud.m_Intermission = 0;
    Localize_Shutdown();
    GaugeFixture::TearDown();
  }

  // Runs of characters drawn side by side on one line, in drawing order; a
  // right-aligned text is drawn from its last character.
  std::vector<DrawnText> Texts() const {
    std::vector<DrawnText> out;
    // The x of the character drawn last, which tells the direction in which a run is growing.
    long long lastX = 0;
    for (const HostCall& c : host.Calls("DrawCharacter")) {
      const long long x = std::get<long long>(c.args[0]), y = std::get<long long>(c.args[1]);
      const char ch = static_cast<char>(std::get<long long>(c.args[2]));
      const bool sameLine = !out.empty() && out.back().y == y;
      // The character must follow both the last one drawn and the run's end: "Bob" comes at 143,
      // 151 and 159. A text that starts just where another ends on the same line is joined to it.
      const bool forward = sameLine && x == lastX + 8 &&
                           out.back().x + 8 * static_cast<long long>(out.back().text.size()) == x;
      // The last character drawn must be the run's first: "$800" ending at 731 comes as 723, 715,
      // 707 and 699. After a single character a run can grow either way.
      const bool backward = sameLine && x == lastX - 8 && out.back().x == lastX;
      if (forward) {
        out.back().text += ch;
      } else if (backward) {
        out.back().text.insert(out.back().text.begin(), ch);
        out.back().x = x;
      } else {
        // A gap, a jump or a new line starts a new run, which takes its colour from this
        // character.
        out.push_back({x, y, std::string(1, ch), std::get<long long>(c.args[3]),
                       std::get<long long>(c.args[4]), std::get<long long>(c.args[5])});
      }
      lastX = x;
    }
    return out;
  }

  // The first text run that reads text; an empty text at -1 -1 when none does.
  DrawnText Find(const std::string& text) const {
    // The runs are rebuilt from the recorded calls on each search, so a result reflects what was
    // drawn since the last ClearCalls.
    for (const DrawnText& t : Texts())
      if (t.text == text) return t;
    return {-1, -1, "", 0, 0, 0};
  }

  // For calls with integer arguments alone: std::get throws on an argument of another type.
  std::vector<std::vector<long long>> Ints(const char* name) const {
    std::vector<std::vector<long long>> out;
    for (const HostCall& c : host.Calls(name)) {
      std::vector<long long> args;
      for (const HostArg& a : c.args) args.push_back(std::get<long long>(a));
      out.push_back(args);
    }
    return out;
  }

  // Goes the way the engine does: the host learns the name and ping, and the client is sent the
  // scores. The player counts as local when the index is the host's localPlayerIndex, so that must
  // be changed before this call.
  void Player(int index, const std::string& name, int frags, int deaths, int ping = 20,
              const char* team = nullptr) {
    host.SetPlayer(index, name, ping, index == host.localPlayerIndex);
    // ScoreInfo is a byte for the index, then shorts for frags, deaths and a 0.
    std::vector<std::uint8_t> score = {static_cast<std::uint8_t>(index)};
    Append(score, Short(frags));
    Append(score, Short(deaths));
    Append(score, Short(0));
    EXPECT_EQ(host.SendMessage("ScoreInfo", score), 1);
    // Without a team no TeamInfo is sent, which leaves the player unassigned, as Eve in the team
    // game.
    if (team != nullptr) {
      std::vector<std::uint8_t> info = {static_cast<std::uint8_t>(index)};
      AppendString(info, team);
      EXPECT_EQ(host.SendMessage("TeamInfo", info), 1);
    }
  }
};
