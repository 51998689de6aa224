// CHudRadar: the round radar at the top left. Teammates are blips relative to
// the local player's position and heading; terrorists also see the dropped or
// planted bomb, counter-terrorists the hostages; the local player's map
// location is written under it. Blips blink for players who talk or use the
// radio. Positions come from "Radar", "HostagePos" and "BombDrop".
#pragma once

#include <cstdint>

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kMaxHostages = 24;  // hostage records 1..24
inline constexpr int kBombRecord = 33;   // the g_PlayerHudInfo record of the dropped bomb
inline constexpr int kRadarPlayers = 32; // player records the radar draws

struct HostageRadarInfo {
  float origin[3];
  float flashInterval;
  float flashNextTime;
  std::uint8_t dead;
  std::int32_t flashCount;  // blinks still to come; a hostage shows only while blinking
};
extern HostageRadarInfo g_HostageRadarInfo[kMaxHostages + 1];

struct RadarBlipPoint {
  float x, y;  // from the radar centre, in pixels
  float z;     // own height minus the target's
};

class CHudRadar : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;
  void InitHUDData() override;
  void Shutdown() override;

  int OnRadar(const char* name, int size, void* data);
  int OnHostageK(const char* name, int size, void* data);
  int OnHostagePos(const char* name, int size, void* data);
  int OnBombDrop(const char* name, int size, void* data);
  int OnBombPickup(const char* name, int size, void* data);
  int OnLocation(const char* name, int size, void* data);

  static void CmdDrawRadar();
  static void CmdHideRadar();

  bool CreateBlipTextures();
  // Each advances the record's blink when its time has come; true when visible.
  static bool PlayerBlink(float time, int record);
  static bool HostageBlink(float time, int hostage);
  RadarBlipPoint ProjectBlip(const float* own, const float* target, const float* angles) const;

  int m_RadarSprite = -1;
  int m_RadarHandle = 0;
  SpriteRect m_RadarRect = {};
  int m_OpaqueSprite = -1;
  int m_OpaqueHandle = 0;
  SpriteRect m_OpaqueRect = {};
  ConsoleVariable* m_RadarType = nullptr;
  std::uint8_t m_TexturedBlips = 0;
  std::uint8_t m_TexturesCreated = 0;
  int m_CrossTexture = 0;
  int m_TTexture = 0;
  int m_FlippedTTexture = 0;
  int m_Radius = 0;  // half the radar sprite's width

 private:
  enum class Shape { kSquare, kT, kFlippedT, kCross };
  void DrawBlip(const RadarBlipPoint& p, Shape shape, int r, int g, int b, int a) const;
  static Shape ShapeByHeight(float z);
};
