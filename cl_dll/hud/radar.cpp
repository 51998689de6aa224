// CHudRadar's messages, blip textures, projection and drawing.
#include "radar.h"

#include <cmath>

#include "console_text.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "localize.h"
#include "message_reader.h"
#include "player_hud_info.h"
#include "str_util.h"
#include "voice_status_hud.h"

// Keeps position and blink records for teammates, the bomb and hostages, and draws them as
// coloured blips over a radar sprite. The message handlers just write records; Draw later reads
// them, advances their blinks, projects each visible one through ProjectBlip and picks a shape by
// height. Player and bomb records live in g_PlayerHudInfo, where the radio code also starts
// blinks, while hostages have their own array here. VidInit has to run before Draw, since it loads
// the sprites, sets the radius that projection and drawing depend on, and decides between textured
// blips and plain filled rectangles.
HostageRadarInfo g_HostageRadarInfo[kMaxHostages + 1] = {};

namespace {

constexpr float kPi = 3.14159265358979f;
// Counts toggles, not seconds: at kBlinkInterval it lasts 99999 * 0.5 s, nearly 14 hours of
// drawing, so in practice a message or Reset ends the blink first.
constexpr int kBlinkForever = 99999;
constexpr float kBlinkInterval = 0.5f;
// 15 toggles 0.1 s apart show a killed hostage for about 1.5 s; at count 0 HostageBlink hides it
// for good.
constexpr int kHostageKilledBlinks = 15;
constexpr float kHostageKilledInterval = 0.1f;
constexpr float kUnitsPerPixel = 32.0f;  // world units per radar pixel
constexpr float kSteps = 128.0f;         // height difference beyond which T shapes show
constexpr int kTextureFlags = 0x11801;

// Coordinates travel in eighths of a unit.
void ReadCoords(MessageReader& reader, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(reader.ReadShort()) / 8.0f;
}

// A variable that was not registered reads as 0, which selects the additive radar sprite in Draw.
float CvarValue(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

int Fill(float x, float y, int w, int h, int r, int g, int b, int a) {
  g_Engine.FillRectangle(static_cast<int>(x), static_cast<int>(y), w, h, r, g, b, a);
  return 0;
}

// Rows from the top; '#' opaque white.
using BlipPattern = const char* [8];
constexpr BlipPattern kPatternT = {"########", "########", "...##...", "...##...",
                                   "...##...", "...##...", "...##...", "...##..."};
constexpr BlipPattern kPatternCross = {"##....##", "###..###", ".######.", "..####..",
                                       "..####..", ".######.", "###..###", "##....##"};
constexpr BlipPattern kPatternFlippedT = {"...##...", "...##...", "...##...", "...##...",
                                          "...##...", "...##...", "########", "########"};

// Every pixel is white and the pattern sets just its alpha, so the colour DrawBlip sets beforehand
// tints the whole shape. Pixels are four bytes each, row by row: row 2, column 3 starts at byte (2
// * 8 + 3) * 4 = 76. Callers treat a result of 0 as failure.
int CreateBlipTexture(const char* name, const BlipPattern& pattern) {
  unsigned char pixels[8 * 8 * 4];
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      unsigned char* p = pixels + (row * 8 + col) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = pattern[row][col] == '#' ? 255 : 0;
    }
  return g_RenderApi.CreateTexture(name, 8, 8, pixels, kTextureFlags);
}

// Makes at most one toggle per call and writes the new state back through the references. The next
// time moves on from the previous due time, not from now, so the rhythm does not drift: due at
// 10.0 with interval 0.5, a call at 10.1 toggles and sets 10.5. After a long gap it catches up by
// one toggle per call. Callers must rule out a count of 0 first, or it would go negative.
bool AdvanceBlink(float time, float& nextTime, float interval, std::int32_t& count,
                  std::uint8_t& on) {
  if (time > nextTime) {
    on = on != 0 ? 0 : 1;
    --count;
    nextTime += interval;
  }
  return on != 0;
}

}  // namespace

// The hooks capture nothing, so they reach the element through g_Hud.m_Radar instead of this.
int CHudRadar::Init() {
  g_Engine.HookUserMessage("Radar", [](const char* n, int s, void* d) {
    return g_Hud.m_Radar.OnRadar(n, s, d);
  });
  g_Engine.AddCommand("drawradar", CmdDrawRadar);
  g_Engine.AddCommand("hideradar", CmdHideRadar);
  g_Engine.HookUserMessage("HostageK", [](const char* n, int s, void* d) {
    return g_Hud.m_Radar.OnHostageK(n, s, d);
  });
  g_Engine.HookUserMessage("HostagePos", [](const char* n, int s, void* d) {
    return g_Hud.m_Radar.OnHostagePos(n, s, d);
  });
  g_Engine.HookUserMessage("BombDrop", [](const char* n, int s, void* d) {
    return g_Hud.m_Radar.OnBombDrop(n, s, d);
  });
  g_Engine.HookUserMessage("BombPickup", [](const char* n, int s, void* d) {
    return g_Hud.m_Radar.OnBombPickup(n, s, d);
  });
  g_Engine.HookUserMessage("Location", [](const char* n, int s, void* d) {
    return g_Hud.m_Radar.OnLocation(n, s, d);
  });
  m_Flags = kHudDrawn;
  m_RadarType = g_Engine.RegisterVariable("cl_radartype", "0", 1);
  m_TexturedBlips = 0;
  g_Hud.AddElement(this);
  return 1;
}

void CHudRadar::CmdDrawRadar() { g_Hud.m_Radar.m_Flags |= kHudDrawn; }
// Clears just the drawn bit; drawradar or InitHUDData sets it again.
void CHudRadar::CmdHideRadar() { g_Hud.m_Radar.m_Flags &= ~kHudDrawn; }

int CHudRadar::VidInit() {
  // Textured blips need a nonzero host version and all three textures; otherwise DrawBlip falls
  // back to filled rectangles. The version is tested first, so no textures are created without it.
  m_TexturedBlips = g_HostVersion != 0 && CreateBlipTextures() ? 1 : 0;
  m_RadarSprite = GetSpriteIndex("radar");
  m_RadarHandle = HudSprite_GetHandle(m_RadarSprite);
  HudSprite_GetRect(&m_RadarRect, m_RadarSprite);
  m_OpaqueSprite = GetSpriteIndex("radaropaque");
  m_OpaqueHandle = HudSprite_GetHandle(m_OpaqueSprite);
  HudSprite_GetRect(&m_OpaqueRect, m_OpaqueSprite);
  // A sprite 128 wide gives 64, which serves both as the centre offset of blips and as their
  // greatest distance from it.
  m_Radius = static_cast<int>(static_cast<float>(m_RadarRect.right - m_RadarRect.left) * 0.5f);
  return 1;
}

// All or nothing: if a later texture fails, the earlier ones are freed and the members stay
// untouched. Once created, the textures are reused by further calls until Shutdown clears the
// flag.
bool CHudRadar::CreateBlipTextures() {
  if (m_TexturesCreated != 0) return true;
  const int t = CreateBlipTexture("radarT", kPatternT);
  if (t == 0) return false;
  const int cross = CreateBlipTexture("radarcross", kPatternCross);
  if (cross == 0) {
    g_RenderApi.FreeTexture(t);
    return false;
  }
  const int flipped = CreateBlipTexture("radarflippedT", kPatternFlippedT);
  if (flipped == 0) {
    g_RenderApi.FreeTexture(t);
    g_RenderApi.FreeTexture(cross);
    return false;
  }
  m_TTexture = t;
  m_CrossTexture = cross;
  m_FlippedTTexture = flipped;
  m_TexturesCreated = 1;
  return true;
}

// Clearing the count has opposite effects: players become steadily visible, while the bomb and
// hostages vanish until a message starts their blink again. Positions are kept. The loop covers
// the drawn player records and the bomb's record 33, not those above it.
void CHudRadar::Reset() {
  for (int i = 0; i <= kBombRecord; ++i) g_PlayerHudInfo[i].flashCount = 0;
  for (HostageRadarInfo& h : g_HostageRadarInfo) h.flashCount = 0;
}

void CHudRadar::InitHUDData() {
  m_Flags |= kHudDrawn;
  Reset();
}

void CHudRadar::Shutdown() {
  if (m_TexturesCreated == 0) return;
  g_RenderApi.FreeTexture(m_TTexture);
  g_RenderApi.FreeTexture(m_FlippedTTexture);
  g_RenderApi.FreeTexture(m_CrossTexture);
  m_TexturesCreated = 0;
  // Sends DrawBlip back to rectangles, so it cannot bind the textures just freed.
  m_TexturedBlips = 0;
}

int CHudRadar::OnRadar(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  // Read into a local first, so a message with an index outside 1 to 64 changes no record.
  float origin[3];
  ReadCoords(reader, origin);
  if (index >= 1 && index <= kMaxPlayers)
    for (int i = 0; i < 3; ++i) g_PlayerHudInfo[index].radarOrigin[i] = origin[i];
  return 1;
}

int CHudRadar::OnLocation(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  const char* location = reader.ReadString();
  if (index >= 1 && index <= kMaxPlayers) {
    PlayerHudInfo& info = g_PlayerHudInfo[index];
    Str_CopyBounded(info.location, location, sizeof(info.location));
    // Passes on the stored copy, so the voice display gets the same shortened text as the radar.
    GetVoiceStatusHud()->SetPlayerLocation(index, info.location);
  }
  return 0;
}

int CHudRadar::OnBombDrop(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  PlayerHudInfo& bomb = g_PlayerHudInfo[kBombRecord];
  ReadCoords(reader, bomb.radarOrigin);
  const int planted = reader.ReadByte();
  // The blink is also what makes the bomb visible, as Draw skips a bomb whose count is 0.
  bomb.flashCount = kBlinkForever;
  bomb.flashInterval = kBlinkInterval;
  bomb.flashNextTime = g_Hud.m_Time;
  Str_CopyBounded(bomb.teamName, "TERRORIST", sizeof(bomb.teamName));
  bomb.isDead = 0;
  bomb.flashOn = 1;
  // Nonzero makes Draw show a cross whatever the height difference.
  bomb.playerClass = static_cast<std::int16_t>(planted);
  // A planted bomb ends the round clock.
  if (planted != 0) g_Hud.m_Timer.m_Flags = 0;
  return 1;
}

int CHudRadar::OnBombPickup(const char* name, int size, void* data) {
  PlayerHudInfo& bomb = g_PlayerHudInfo[kBombRecord];
  bomb.flashCount = 0;
  bomb.isDead = 1;
  return 1;
}

// A flag of 1 starts or restarts the blink; other values just move the hostage and mark it alive,
// leaving a running blink alone. A hostage whose count is 0 therefore stays hidden until a message
// with flag 1 comes.
int CHudRadar::OnHostagePos(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int flag = reader.ReadByte();
  const int index = reader.ReadByte();
  float origin[3];
  ReadCoords(reader, origin);
  if (index < 1 || index > kMaxHostages) return 1;
  HostageRadarInfo& h = g_HostageRadarInfo[index];
  for (int i = 0; i < 3; ++i) h.origin[i] = origin[i];
  h.dead = 0;
  if (flag == 1) {
    h.flashCount = kBlinkForever;
    h.flashNextTime = g_Hud.m_Time;
    h.flashInterval = kBlinkInterval;
  }
  return 1;
}

// The message carries no position, so the red blip blinks where the hostage was last reported.
int CHudRadar::OnHostageK(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  if (index < 1 || index > kMaxHostages) return 1;
  HostageRadarInfo& h = g_HostageRadarInfo[index];
  h.dead = 1;
  h.flashNextTime = g_Hud.m_Time;
  h.flashCount = kHostageKilledBlinks;
  h.flashInterval = kHostageKilledInterval;
  return 1;
}

// A count of 0 means steadily visible here, the reverse of HostageBlink. Calling it can advance
// the blink, so call it once per record and frame.
bool CHudRadar::PlayerBlink(float time, int record) {
  PlayerHudInfo& info = g_PlayerHudInfo[record];
  if (info.flashCount == 0) return true;
  return AdvanceBlink(time, info.flashNextTime, info.flashInterval, info.flashCount, info.flashOn);
}

// Hostages keep no toggle of their own: a blinking hostage shows on the odd
// steps of its count.
bool CHudRadar::HostageBlink(float time, int hostage) {
  HostageRadarInfo& h = g_HostageRadarInfo[hostage];
  if (h.flashCount == 0) return false;
  // This local needs no storing, because the count's parity carries the state: at 15 it is on, the
  // toggle turns it off and leaves 14, which reads as off next time.
  std::uint8_t on = (h.flashCount & 1) != 0 ? 1 : 0;
  return AdvanceBlink(time, h.flashNextTime, h.flashInterval, h.flashCount, on);
}

// Turns a world position into an offset with the player's heading pointing up. The angle is yaw
// minus the target's bearing: with yaw 90, a target 320 units along +y gives angle 0 and distance
// 10, so (0, -10), straight ahead; one 320 units along +x gives 90 degrees and about (10, 0), to
// the right. Height does not affect the distance.
RadarBlipPoint CHudRadar::ProjectBlip(const float* own, const float* target,
                                      const float* angles) const {
  float dx = target[0] - own[0];
  float dy = target[1] - own[1];
  if (dx == 0.0f) dx = 0.00001f;
  if (dy == 0.0f) dy = 0.00001f;
  const float a = std::atan2(dy, dx);
  float r = std::sqrt(dx * dx + dy * dy) / kUnitsPerPixel;
  // Targets out of range stay on the rim, still showing their direction.
  if (r > static_cast<float>(m_Radius)) r = static_cast<float>(m_Radius);
  const float t = (angles[1] - a * (180.0f / kPi)) * (kPi / 180.0f);
  return {std::sin(t) * r, -std::cos(t) * r, own[2] - target[2]};
}

// The height is own minus target, so a negative value means the target is higher: 200 units above
// gives -200 and a T. Both limits are inclusive.
CHudRadar::Shape CHudRadar::ShapeByHeight(float z) {
  if (z <= -kSteps) return Shape::kT;
  if (z >= kSteps) return Shape::kFlippedT;
  return Shape::kSquare;
}

// Adding the radius moves the offset from the centre to screen coordinates, as the radar sprite is
// drawn at 0, 0.
void CHudRadar::DrawBlip(const RadarBlipPoint& p, Shape shape, int r, int g, int b, int a) const {
  const float cx = static_cast<float>(m_Radius) + p.x;
  const float cy = static_cast<float>(m_Radius) + p.y;
  if (m_TexturedBlips != 0) {
    int texture = g_Hud.m_WhiteTexture;
    // Half-size factor: the square spans 4 by 4 units, the patterned shapes 8 by 8, before the HUD
    // scale is applied.
    float s = 1.0f;
    switch (shape) {
      case Shape::kSquare: break;
      case Shape::kT: texture = m_TTexture; s = 2.0f; break;
      case Shape::kFlippedT: texture = m_FlippedTTexture; s = 2.0f; break;
      case Shape::kCross: texture = m_CrossTexture; s = 2.0f; break;
    }
    const float scale = g_Hud.m_Scale;
    g_RenderApi.BindTexture(0, texture);
    g_Engine.TriangleApi->SetColor4ub(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                      static_cast<unsigned char>(b), static_cast<unsigned char>(a));
    HudDraw_FillRect((cx - 2.0f * s) * scale, (cy - 2.0f * s) * scale, (cx + 2.0f * s) * scale,
                     (cy + 2.0f * s) * scale);
    return;
  }
  switch (shape) {
    case Shape::kSquare:
      Fill(cx - 2, cy - 2, 4, 4, r, g, b, a);
      break;
    case Shape::kT:
      Fill(cx - 2, cy - 2, 6, 2, r, g, b, a);
      Fill(cx, cy, 2, 4, r, g, b, a);
      break;
    case Shape::kFlippedT:
      Fill(cx, cy - 2, 2, 4, r, g, b, a);
      Fill(cx - 2, cy + 2, 6, 2, r, g, b, a);
      break;
    case Shape::kCross:
      Fill(cx, cy, 2, 2, r, g, b, a);
      Fill(cx - 2, cy - 2, 2, 2, r, g, b, a);
      Fill(cx - 2, cy + 2, 2, 2, r, g, b, a);
      Fill(cx + 2, cy - 2, 2, 2, r, g, b, a);
      Fill(cx + 2, cy + 2, 2, 2, r, g, b, a);
      break;
  }
}

int CHudRadar::Draw(float time) {
  if ((g_Hud.m_HideFlags & kHideHealth) != 0 || g_Engine.IsSpectateOnly() != 0 || !g_Hud.HasSuit())
    return 1;
  const int local = g_Hud.m_Scoreboard.m_LocalPlayer;
  const int team = g_PlayerHudInfo[local].team;

  if (CvarValue(m_RadarType) != 0.0f) {
    g_Engine.SetSprite(m_OpaqueHandle, 200, 200, 200);
    g_Engine.DrawSpriteHoles(0, 0, 0, &m_OpaqueRect);
  } else {
    g_Engine.SetSprite(m_RadarHandle, 25, 75, 25);
    g_Engine.DrawSpriteAdditive(0, 0, 0, &m_OpaqueRect);
  }
  if (m_TexturedBlips != 0) {
    g_Engine.TriangleApi->SetRenderMode(5);
    g_Engine.TriangleApi->SetCullMode(1);
    g_Engine.TriangleApi->SetBrightness(1.0f);
  }

  // Record 0 is never a player; records past 32 are not shown.
  for (int i = 1; i <= kRadarPlayers; ++i) {
    const PlayerHudInfo& info = g_PlayerHudInfo[i];
    // PlayerBlink comes last on purpose: it changes the record, so skipped players do not use up
    // their blinks.
    if (i == local || info.isDead != 0 || info.team != team || !PlayerBlink(time, i)) continue;
    const bool marked = info.hasBomb != 0 || info.isVip != 0;
    const RadarBlipPoint p = ProjectBlip(g_Hud.m_Origin, info.radarOrigin, g_Hud.m_Angles);
    DrawBlip(p, ShapeByHeight(p.z), 255, marked ? 16 : 255, marked ? 16 : 255, 255);
  }

  const PlayerHudInfo& bomb = g_PlayerHudInfo[kBombRecord];
  // The count must be tested here because PlayerBlink returns true at 0; without it, a bomb record
  // that was merely reset would show as a steady blip.
  if (team == kTeamTerrorist && bomb.isDead == 0 && bomb.flashCount != 0 &&
      PlayerBlink(time, kBombRecord)) {
    const RadarBlipPoint p = ProjectBlip(g_Hud.m_Origin, bomb.radarOrigin, g_Hud.m_Angles);
    DrawBlip(p, bomb.playerClass != 0 ? Shape::kCross : ShapeByHeight(p.z), 255, 0, 0, 255);
  }

  if (team == kTeamCt)
    for (int h = 1; h <= kMaxHostages; ++h) {
      if (!HostageBlink(time, h)) continue;
      const HostageRadarInfo& hostage = g_HostageRadarInfo[h];
      const RadarBlipPoint p = ProjectBlip(g_Hud.m_Origin, hostage.origin, g_Hud.m_Angles);
      if (hostage.dead != 0)
        DrawBlip(p, ShapeByHeight(p.z), 255, 0, 0, 255);
      else
        DrawBlip(p, ShapeByHeight(p.z), 4, 25, 110, 255);
    }

  const char* location = g_PlayerHudInfo[local].location;
  if (location[0] != '\0') {
    const char* text = Localize_Lookup(location);
    // Text still starting with '#' is treated as an untranslated token and not written.
    if (text != nullptr && text[0] != '#') {
      const int width = m_OpaqueRect.right - m_OpaqueRect.left;
      const int height = m_OpaqueRect.bottom - m_OpaqueRect.top;
      // Centres the text under the radar: width 128 and text 60 give 64 - 30 = 34. Text wider than
      // the radar would start off screen, so it is held at 0.
      int x = width / 2 - GetConsoleStringWidth(text) / 2;
      if (x < 0) x = 0;
      SetConsoleTextColor(0.0f, 1.0f, 0.0f);
      DrawConsoleString(x, height + 10, text);
    }
  }
  return 0;
}
