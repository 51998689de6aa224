// A busy HUD of the built module, brought up through its exports and real user
// messages only, for the HUD_Redraw benchmark and the message fuzz test: 32
// players in two teams with scores, a full weapon list with the weapon menu
// open, ammunition, a full chat, four death notices, a title, the round timer,
// money, armour, health, status icons, teammates on the radar and the team
// scoreboard shown, on a 1920 x 1080 screen that has room for all its rows.
// The caller loads and binds the module; every message sent is kept, so that
// the fuzz test can send cut-down copies of valid ones. Elements added to the
// module later draw in the same frames, with whatever the messages above give
// them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine_api.h"
#include "engine_host.h"

namespace busy_hud {

inline constexpr int kPlayers = 32;
inline constexpr int kWeapons = 24;  // ids 1..24 over the five menu slots
inline constexpr float kStartTime = 10.0f;

struct SentMessage {
  std::string name;
  std::vector<std::uint8_t> bytes;
  int answer;  // the handler's; -1 when nothing is hooked
};

inline void AppendString(std::vector<std::uint8_t>& to, const std::string& text) {
  to.insert(to.end(), text.begin(), text.end());
  to.push_back(0);
}
inline void AppendShort(std::vector<std::uint8_t>& to, int v) {
  to.push_back(static_cast<std::uint8_t>(v & 0xFF));
  to.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void AppendLong(std::vector<std::uint8_t>& to, int v) {
  AppendShort(to, v & 0xFFFF);
  AppendShort(to, (v >> 16) & 0xFFFF);
}

inline std::string WeaponName(int id) { return "weapon_w" + std::to_string(id); }

// Every sprite the elements look up by name, each from a file of its own.
inline std::string HudTxt() {
  std::vector<std::string> lines;
  auto add = [&lines](const std::string& name, int w, int h) {
    lines.push_back(name + " 640 " + name + " 0 0 " + std::to_string(w) + " " + std::to_string(h));
  };
  for (int d = 0; d < 10; ++d)
    lines.push_back("number_" + std::to_string(d) + " 640 numbers " + std::to_string(20 * d) +
                    " 0 20 24");
  for (int b = 1; b <= 5; ++b) add("bucket" + std::to_string(b), 20, 20);
  add("selection", 170, 45);
  add("dmg_bio", 32, 32);
  for (const char* icon : {"dmg_poison", "dmg_chem", "dmg_cold", "dmg_drown", "dmg_heat",
                           "dmg_gas", "dmg_rad", "dmg_shock", "dmg_concuss", "dmg_buy",
                           "dmg_defuse", "dmg_rescue"})
    add(icon, 32, 32);
  for (const char* s : {"cross", "plus", "minus", "dollar", "stopwatch", "suit_empty",
                        "suit_full", "suithelmet_empty", "suithelmet_full", "flash_empty",
                        "flash_full", "flash_beam", "c4", "buyzone", "d_skull", "d_headshot",
                        "d_ak47", "d_m4a1", "d_awp", "d_knife", "title_left", "title_right"})
    add(s, 24, 24);
  add("radar", 128, 128);
  add("radaropaque", 128, 128);
  std::string text = std::to_string(lines.size()) + "\n";
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

inline std::string WeaponTxt(const std::string& w) {
  return "8\n"
         "crosshair 640 " + w + "_xhair 0 0 24 24\n"
         "autoaim 640 " + w + "_auto 0 0 24 24\n"
         "zoom 640 " + w + "_zoom 0 0 256 256\n"
         "zoom_autoaim 640 " + w + "_zoomauto 0 0 256 256\n"
         "weapon 640 " + w + "_w 0 0 80 20\n"
         "weapon_s 640 " + w + "_s 0 0 80 30\n"
         "ammo 640 " + w + "_ammo 0 0 18 18\n"
         "ammo2 640 " + w + "_ammo2 0 0 16 16\n";
}

class BusyHud {
 public:
  explicit BusyHud(EngineHost& host) : host_(host) {}

  // Files, players and settings; then HUD_Init, HUD_VidInit, "InitHUD" and the
  // suit with every weapon through HUD_UpdateClientData.
  void Start() {
    namespace hs = host_slot;
    host_.AddFile("sprites/hud.txt", HudTxt());
    for (int id = 1; id <= kWeapons; ++id)
      host_.AddFile("sprites/" + WeaponName(id) + ".txt", WeaponTxt(WeaponName(id)));
    host_.maxClients = kPlayers;
    // Tall enough for every row of the scoreboard.
    host_.screenWidth = 1920;
    host_.screenHeight = 1080;
    host_.SetCvar("vid_width", "1920");
    host_.SetCvar("vid_height", "1080");
    host_.levelName = "maps/de_busy.bsp";
    for (int i = 1; i <= kPlayers; ++i)
      host_.SetPlayer(i, "Player number " + std::to_string(i), 20 + i, i == 1);
    host_.SetCvar("hud_saytext_time", "60");  // the chat stays up through the frames
    EngineHost::Title title;
    title.name = "BUSY_TITLE";
    title.effect = 2;
    title.x = -1.0f;
    title.y = 0.3f;
    title.fadein = 0.01f;
    title.fxtime = 0.02f;
    title.holdtime = 100000.0f;
    title.text = "Round objectives: hold the bridge\nand keep the tunnel clear";
    host_.SetTitle(title);
    host_.clientTime = kStartTime;
    host_.Client<void (*)()>(hs::HUD_Init)();
    host_.Client<int (*)()>(hs::HUD_VidInit)();
    Send("InitHUD", {});
    Send("ResetHUD", {});
    UpdateClientData(kStartTime);
    Redraw(kStartTime);
  }

  // The messages and commands of the busy state, sent at HUD time kStartTime.
  void Fill() {
    Send("GameMode", {1});
    std::vector<std::uint8_t> server;
    AppendString(server, "Busy frame server");
    Send("ServerName", server);
    for (int i = 1; i <= kPlayers; ++i) {
      std::vector<std::uint8_t> team = {static_cast<std::uint8_t>(i)};
      AppendString(team, i % 8 == 0 ? "SPECTATOR" : (i % 2 == 1 ? "CT" : "TERRORIST"));
      Send("TeamInfo", team);
      std::vector<std::uint8_t> score = {static_cast<std::uint8_t>(i)};
      AppendShort(score, (i * 7) % 40);
      AppendShort(score, (i * 3) % 15);
      AppendShort(score, 0);
      AppendShort(score, i % 2 == 1 ? 2 : 1);
      Send("ScoreInfo", score);
      std::vector<std::uint8_t> health = {static_cast<std::uint8_t>(i)};
      AppendLong(health, 100 - i);
      Send("HealthInfo", health);
    }
    for (const char* team : {"CT", "TERRORIST"}) {
      std::vector<std::uint8_t> score;
      AppendString(score, team);
      AppendShort(score, team[0] == 'C' ? 7 : 5);
      Send("TeamScore", score);
    }
    for (int id = 1; id <= kWeapons; ++id) {
      std::vector<std::uint8_t> list;
      AppendString(list, WeaponName(id));
      const int slot = (id - 1) % 5, position = (id - 1) / 5 + 1;
      for (int v : {1 + id % 12, 90, id % 3 == 0 ? 13 : -1, id % 3 == 0 ? 30 : 255, slot, position,
                    id, 0})
        list.push_back(static_cast<std::uint8_t>(v & 0xFF));
      Send("WeaponList", list);
    }
    for (int type = 1; type <= 13; ++type)
      Send("AmmoX", {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(10 + 5 * type)});
    Send("CurWeapon", {1, 1, 25});
    Send("Health", {87});
    std::vector<std::uint8_t> armor;
    AppendShort(armor, 64);
    Send("Battery", armor);
    Send("ArmorType", {1});
    std::vector<std::uint8_t> money;
    AppendLong(money, 12550);
    Send("Money", money);
    std::vector<std::uint8_t> round;
    AppendShort(round, 175);
    Send("RoundTime", round);
    for (const char* icon : {"buyzone", "c4"}) {
      std::vector<std::uint8_t> status = {1};
      AppendString(status, icon);
      for (int c : {0, 160, 0}) status.push_back(static_cast<std::uint8_t>(c));
      Send("StatusIcon", status);
    }
    for (int i = 3; i <= kPlayers; i += 2) {  // teammates of the local player (CT)
      std::vector<std::uint8_t> radar = {static_cast<std::uint8_t>(i)};
      AppendShort(radar, 8 * (i * 37 % 400 - 200));
      AppendShort(radar, 8 * (i * 53 % 400 - 200));
      AppendShort(radar, 0);
      Send("Radar", radar);
    }
    for (int i = 0; i < 6; ++i) {
      std::vector<std::uint8_t> say = {static_cast<std::uint8_t>(2 + i)};
      AppendString(say, "\x03Player number " + std::to_string(2 + i) +
                            "\x01: going through the tunnel now, cover the long corner please");
      Send("SayText", say);
    }
    const char* const weapons[] = {"ak47", "m4a1", "awp", "knife"};
    for (int i = 0; i < 4; ++i) {
      std::vector<std::uint8_t> death = {static_cast<std::uint8_t>(2 + 2 * i),
                                         static_cast<std::uint8_t>(3 + 2 * i),
                                         static_cast<std::uint8_t>(i % 2)};
      AppendString(death, weapons[i]);
      Send("DeathMsg", death);
    }
    std::vector<std::uint8_t> text;
    AppendString(text, "BUSY_TITLE");
    Send("HudText", text);
    host_.RunCommand("slot1");       // the weapon menu, open on the first slot
    host_.RunCommand("+showscores");  // the scoreboard, shown while held
  }

  // One frame as the engine runs it: the client data, then the redraw.
  void Frame(float time) {
    UpdateClientData(time);
    Redraw(time);
  }
  void UpdateClientData(float time) { UpdateClientData(time, 0x80000000u | WeaponBits()); }
  void UpdateClientData(float time, unsigned weaponBits) {
    HudClientData data = {{100.0f, 200.0f, 30.0f}, {5.0f, 90.0f, 0.0f},
                          static_cast<int>(weaponBits), 0.0f};
    host_.Client<int (*)(HudClientData*, float)>(host_slot::HUD_UpdateClientData)(&data, time);
  }
  void Redraw(float time) { host_.Client<int (*)(float, int)>(host_slot::HUD_Redraw)(time, 0); }

  int Send(const std::string& name, std::vector<std::uint8_t> bytes) {
    const int answer = host_.SendMessage(name, bytes);
    sent_.push_back({name, std::move(bytes), answer});
    return answer;
  }
  const std::vector<SentMessage>& Sent() const { return sent_; }

  static unsigned WeaponBits() {
    unsigned bits = 0;
    for (int id = 1; id <= kWeapons; ++id) bits |= 1u << id;
    return bits;
  }

 private:
  EngineHost& host_;
  std::vector<SentMessage> sent_;
};

}  // namespace busy_hud
