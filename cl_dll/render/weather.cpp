// CWeatherManager: the emitters and their messages, the wind, the sprite
// cache and the spawning of rain drops, wind puffs and snow flakes each frame.
// Owns g_WeatherManager, built fifth of the module's globals.
#include "weather.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hud_manager.h"
#include "message_reader.h"
#include "module_globals.h"
#include "observer_state.h"
#include "predicted_state.h"
#include "weather_particles.h"

// Turns server messages into rain and snow emitters and, frame by frame, into particles near the
// viewer or in a fixed area. OnRain and OnSnow overlay a message on an emitter's defaults and
// store it under its index. Frame then sets the centre, density, wind and spawn budget that the
// emission code shares, so it must do this before any emitter runs. Each emitter that is due goes
// to EmitRain or EmitSnow, which pick a point, test it for open sky and create the particle with
// the current wind.
CWeatherManager g_WeatherManager CL_INIT_ORDER(kInitOrderWeatherManager);

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

// Indexed by WeatherSprite in DefaultSprite, so the order here has to follow that enumeration.
constexpr const char* kDefaultSprites[kWeatherSprites] = {
    "sprites/effects/rain.spr", "sprites/gas_puff_01.spr", "sprites/wsplash3.spr",
    "sprites/effects/ripple.spr", "sprites/effects/snowflake.spr",
};

float Now() { return g_Engine.GetClientTime(); }
EventApi& Events() { return *g_Engine.EventApi; }

float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A group's fields as a message carries them, each applied when it says so.
void ReadLooks(MessageReader& r, WeatherParticleGroup& g) {
  // Each byte is read whether or not it is used, because skipping one would shift all later
  // fields. Zero means "keep the default", so a message can't ask for a zero brightness or render
  // mode.
  const int renderMode = r.ReadByte();
  if (renderMode != 0) g.renderMode = static_cast<unsigned char>(renderMode);
  const int brightness = r.ReadByte();
  if (brightness != 0) g.brightness = static_cast<unsigned char>(brightness);
  const int red = r.ReadByte(), green = r.ReadByte(), blue = r.ReadByte();
  // The three channels count as one value: 0 0 0 keeps the default colour, while 0 0 40 replaces
  // all of it. Pure black therefore can't be sent.
  if (red + green + blue != 0)
    g.color = {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)};
  const int lighting = r.ReadByte();
  // A code above 3 is not ignored: it replaces the default lighting with no flag at all.
  if (lighting != 0) g.lighting = static_cast<unsigned char>(Weather_LightingFlag(lighting));
}

void ReadSizes(MessageReader& r, WeatherParticleGroup& g) {
  const int sizeMin = r.ReadShort();
  if (sizeMin > 0) g.sizeMin = static_cast<float>(sizeMin);
  const int sizeMax = r.ReadShort();
  if (sizeMax > 0) g.sizeMax = static_cast<float>(sizeMax);
}

void ReadLife(MessageReader& r, float* life) {
  // Times travel as hundredths of a second, so 250 becomes 2.5; zero or a negative number keeps
  // the default.
  const int hundredths = r.ReadShort();
  if (hundredths > 0) *life = static_cast<float>(hundredths) / 100.0f;
}

void ReadFallSpeeds(MessageReader& r, float* low, float* high) {
  const int a = r.ReadShort();
  // The sign is dropped, so -300 and 300 mean the same speed. The emit methods apply the downward
  // direction themselves.
  if (a != 0) *low = static_cast<float>(std::abs(a));
  const int b = r.ReadShort();
  if (b != 0) *high = static_cast<float>(std::abs(b));
}

Vec3 ReadVec(MessageReader& r) {
  Vec3 v;
  // Separate statements fix the order of the three reads; as arguments of one call they could be
  // evaluated in any order.
  v.x = r.ReadFloat();
  v.y = r.ReadFloat();
  v.z = r.ReadFloat();
  return v;
}

void ReadHeader(MessageReader& r, WeatherEmitterHeader& h) {
  // The caller must have read the flags already, since they decide which fields follow. A box
  // emitter carries two corners and nothing more; the others carry radius and heights, then a
  // position only with kWeatherFixedCentre. If both flags are set the box wins and no position is
  // read.
  const int count = r.ReadShort();
  if (count > 0) h.count = static_cast<short>(count);
  const int interval = r.ReadShort();
  if (interval > 0) h.interval = static_cast<float>(interval) / 100.0f;
  if ((h.flags & kWeatherBox) != 0) {
    h.boxMin = ReadVec(r);
    h.boxMax = ReadVec(r);
    return;
  }
  const int radius = r.ReadShort();
  if (radius > 0) h.radius = static_cast<short>(radius);
  const int heightMin = r.ReadShort();
  if (heightMin > 0) h.heightMin = static_cast<short>(heightMin);
  const int heightMax = r.ReadShort();
  if (heightMax > 0) h.heightMax = static_cast<short>(heightMax);
  if ((h.flags & kWeatherFixedCentre) != 0) h.position = ReadVec(r);
}

// The sprite a message names; its default when the name is empty.
Model* MessageSprite(MessageReader& r, WeatherSprite kind) {
  // The name is consumed from the message even when the caller then discards the sprite. Only
  // default sprites are cached; a named one goes through the engine's loader at each message.
  const char* path = r.ReadString();
  if (path[0] == '\0') return g_WeatherManager.DefaultSprite(kind);
  return Weather_LoadSprite(path);
}

// A setting that is not registered reads as 0, which Frame takes as "no override" for snow and as
// no weather for the density.
float FloatOf(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

// A positive setting as a count or radius field, saturated at the field's range.
short ShortOf(float v) { return static_cast<short>(v < 32767.0f ? v : 32767.0f); }

}  // namespace

RainEmitter::RainEmitter() {
  // These values hold wherever a message sends zero, and the default emitter uses them unchanged.
  // Equal minimum and maximum give every drop the same size.
  drop.sizeMin = drop.sizeMax = 2.0f;
  drop.brightness = 128;
  drop.renderMode = 4;
  drop.lighting = kDrawOwnColor;
  puff.sizeMin = 50.0f;
  puff.sizeMax = 75.0f;
  puff.color = {128.0f, 128.0f, 128.0f};
  puff.brightness = 128;
  puff.renderMode = 4;
  puff.lighting = kDrawOwnColor;
  splash.sizeMin = 20.0f;
  splash.sizeMax = 25.0f;
  splash.brightness = 150;
  splash.renderMode = 5;
  splash.lighting = kDrawColorTimesIntensity;
  ripple.sizeMin = ripple.sizeMax = 15.0f;
  ripple.brightness = 150;
  ripple.renderMode = 5;
  ripple.lighting = kDrawColorTimesIntensity;
}

SnowEmitter::SnowEmitter() {
  // The count is per emission and is multiplied by the density: at density 1 this is 512 attempts
  // each half second, at density 3 it is 1536.
  header.count = 512;
  header.interval = 0.5f;
  header.radius = 1024;
  flake.sizeMin = 2.1f;
  flake.sizeMax = 2.6f;
  flake.color = {200.0f, 200.0f, 200.0f};
  flake.brightness = 154;
  flake.renderMode = 5;
  flake.lighting = kDrawOwnColor;
}

bool Weather_HasRoom() {
  // Also false when there is no particle list, so callers need only this one test before creating
  // a particle.
  const CParticleList* list = CParticleList::Instance();
  return list != nullptr && list->Count() < kMaxWeatherParticles;
}

int Weather_LightingFlag(int lighting) {
  switch (lighting) {
    case 1: return kDrawOwnColor;
    case 2: return kDrawColorTimesLight;
    case 3: return kDrawColorTimesIntensity;
    // Zero adds no bit when the emit methods combine the lighting with the cull flags.
    default: return 0;
  }
}

Model* Weather_LoadSprite(const char* path) {
  // A failed load gives null. The emitter can still be stored with it, as each emit method checks
  // its sprite and creates nothing.
  const int handle = g_Engine.LoadSprite(path);
  return handle != 0 ? g_Engine.GetSpritePointer(handle) : nullptr;
}

Vec3 Weather_FindSurface(Vec3 start, Vec3 end) {
  // Bisects the segment for the place where the contents change, such as a water surface. The
  // start keeps the contents it had at first, so the result lies on the start's side, within about
  // 4 units of the change. If the contents never change, the result closes in on the end.
  const int startContents = g_Engine.PointContents(&start.x, nullptr);
  // Halving 16000 units down to 4 takes 12 steps; the cap stops odd input.
  for (int step = 0; step < 64; ++step) {
    const Vec3 d = {end.x - start.x, end.y - start.y, end.z - start.z};
    // Written as a negated comparison so that a NaN length also ends the loop.
    if (!(Length(d) > 4.0f)) break;
    const Vec3 mid = {start.x + d.x * 0.5f, start.y + d.y * 0.5f, start.z + d.z * 0.5f};
    if (g_Engine.PointContents(&mid.x, nullptr) == startContents)
      start = mid;
    else
      end = mid;
  }
  return start;
}

float Weather_AngleMod(float degrees) {
  // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become 330.
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a;
}

float Weather_ApproachAngle(float target, float current, float step) {
  target = Weather_AngleMod(target);
  current = Weather_AngleMod(current);
  // Takes the shorter way round the circle. From 10 towards 350 the difference of 340 becomes -20,
  // so a step of 5 gives 5 rather than 15. The result can leave the 0 to 360 range, as 358 plus 5
  // gives 363; the next call wraps it again.
  float diff = target - current;
  if (diff > 180.0f) diff -= 360.0f;
  if (diff < -180.0f) diff += 360.0f;
  if (diff > step) return current + step;
  if (diff < -step) return current - step;
  return target;
}

// ---- emitters and messages ------------------------------------------------------

Model* CWeatherManager::DefaultSprite(WeatherSprite kind) {
  // Loads on first use and keeps the pointer until Reset. A failed load stays null, so the next
  // request tries again.
  if (m_Sprites[kind] == nullptr) m_Sprites[kind] = Weather_LoadSprite(kDefaultSprites[kind]);
  return m_Sprites[kind];
}

void CWeatherManager::Init() {
  Reset();
  m_Density = FloatOf(g_Hud.m_Weather);
  m_WeatherType = 0;
  struct Setting {
    ConsoleVariable* CWeatherManager::*handle;
    const char* name;
    const char* value;
  };
  // Member pointers let one loop fill all the handles. For Frame, 0 leaves an emitter's own value
  // alone, while the positive defaults for rate and distance replace the count and radius of the
  // snow emitters.
  static constexpr Setting kSettings[] = {
      {&CWeatherManager::m_SnowSpeed, "gl_snow_speed", "0"},
      {&CWeatherManager::m_SnowRate, "gl_snow_rate", "512"},
      {&CWeatherManager::m_SnowDistance, "gl_snow_distance", "1024"},
      {&CWeatherManager::m_SnowMeltTime, "gl_snow_melttime", "0"},
      {&CWeatherManager::m_SnowSize, "gl_snow_size", "0"},
  };
  for (const Setting& s : kSettings)
    if (this->*s.handle == nullptr) this->*s.handle = g_Engine.RegisterVariable(s.name, s.value, 1);
  CreateDefaultEmitter();
}

void CWeatherManager::Reset() {
  // Forgetting the pointers makes the next DefaultSprite call load the sprites afresh.
  for (Model*& sprite : m_Sprites) sprite = nullptr;
  m_Rain.clear();
  m_Snow.clear();
  m_Centre = {};
  m_Wind.x = g_Engine.RandomFloat(-80.0f, 80.0f);
  m_Wind.y = g_Engine.RandomFloat(-80.0f, 80.0f);
  m_Wind.z = 0.0f;
  m_TargetWind.x = g_Engine.RandomFloat(-80.0f, 80.0f);
  m_TargetWind.y = g_Engine.RandomFloat(-80.0f, 80.0f);
  m_TargetWind.z = 0.0f;
  // Due at once, so the first UpdateWind draws a new target and computes its speed and yaw, which
  // are not set here.
  m_NextWindChange = Now();
}

void CWeatherManager::CreateDefaultEmitter() {
  if (m_WeatherType == 1) {
    RainEmitter rain;
    // The index stays at the header's default. That must be 0, because OnReceiveW takes this
    // emitter away by index 0.
    rain.header.flags = kWeatherDefine;
    rain.dropSprite = DefaultSprite(kSpriteRainDrop);
    rain.puffSprite = DefaultSprite(kSpriteWindPuff);
    rain.splashSprite = DefaultSprite(kSpriteSplash);
    rain.rippleSprite = DefaultSprite(kSpriteRipple);
    AddRainEmitter(rain);
  } else if (m_WeatherType == 2) {
    SnowEmitter snow;
    snow.header.flags = kWeatherDefine;
    snow.flakeSprite = DefaultSprite(kSpriteSnowFlake);
    AddSnowEmitter(snow);
  }
}

void CWeatherManager::ClearEmitters() {
  m_Rain.clear();
  m_Snow.clear();
}

void CWeatherManager::AddRainEmitter(const RainEmitter& emitter) {
  // An index is unique within its kind, and the first emitter wins: a second definition is
  // dropped, so the server has to remove an emitter before it can redefine it. Rain and snow have
  // separate lists and may share an index.
  for (const RainEmitter& e : m_Rain)
    if (e.header.index == emitter.header.index) {
      g_Engine.ConsolePrintf("Rain with index %d already exists!\n", emitter.header.index);
      return;
    }
  m_Rain.push_back(emitter);
}

void CWeatherManager::AddSnowEmitter(const SnowEmitter& emitter) {
  for (const SnowEmitter& e : m_Snow)
    if (e.header.index == emitter.header.index) {
      g_Engine.ConsolePrintf("Snow with index %d already exists!\n", emitter.header.index);
      return;
    }
  m_Snow.push_back(emitter);
}

void CWeatherManager::RemoveRainEmitter(int index) {
  for (auto it = m_Rain.begin(); it != m_Rain.end(); ++it)
    if (it->header.index == index) {
      // erase invalidates the iterator, so the loop must end here. One removal is enough because
      // indices are unique; an unknown index changes nothing.
      m_Rain.erase(it);
      return;
    }
}

void CWeatherManager::RemoveSnowEmitter(int index) {
  for (auto it = m_Snow.begin(); it != m_Snow.end(); ++it)
    if (it->header.index == index) {
      m_Snow.erase(it);
      return;
    }
}

int CWeatherManager::OnRain(const char* name, int size, void* data) {
  MessageReader r(name, data, size);
  RainEmitter e;
  e.header.index = r.ReadLong();
  e.header.flags = r.ReadShort();
  // Without the define flag the message is a removal, and nothing after the flags is read.
  if ((e.header.flags & kWeatherDefine) == 0) {
    RemoveRainEmitter(e.header.index);
    return 1;
  }
  ReadHeader(r, e.header);
  // The size is needed again below: size 4 with length 80 gives a stretch of 20.
  const int size16 = r.ReadShort();
  if (size16 > 0) e.drop.sizeMin = e.drop.sizeMax = static_cast<float>(size16);
  const int length = r.ReadShort();
  // The stretch is a length over the message's size; without a size there is nothing to divide.
  if (length > 0 && size16 > 0) e.stretch = static_cast<float>(length) / static_cast<float>(size16);
  ReadLooks(r, e.drop);
  ReadFallSpeeds(r, &e.fallSpeedMin, &e.fallSpeedMax);
  ReadLife(r, &e.life);
  ReadSizes(r, e.puff);
  ReadLooks(r, e.puff);
  ReadLife(r, &e.puffLife);
  ReadSizes(r, e.splash);
  ReadLooks(r, e.splash);
  const int rippleSize = r.ReadShort();
  if (rippleSize > 0) e.ripple.sizeMin = e.ripple.sizeMax = static_cast<float>(rippleSize);
  ReadLooks(r, e.ripple);
  e.dropSprite = MessageSprite(r, kSpriteRainDrop);
  // All three names are read before the flags are looked at, so that a switched-off effect doesn't
  // disturb the order of the reads.
  Model* puff = MessageSprite(r, kSpriteWindPuff);
  Model* splash = MessageSprite(r, kSpriteSplash);
  Model* ripple = MessageSprite(r, kSpriteRipple);
  if ((e.header.flags & kWeatherNoPuffs) == 0) e.puffSprite = puff;
  if ((e.header.flags & kWeatherNoSplashes) == 0) e.splashSprite = splash;
  if ((e.header.flags & kWeatherNoRipples) == 0) e.rippleSprite = ripple;
  AddRainEmitter(e);
  return 1;
}

int CWeatherManager::OnSnow(const char* name, int size, void* data) {
  MessageReader r(name, data, size);
  SnowEmitter e;
  e.header.index = r.ReadLong();
  e.header.flags = r.ReadShort();
  // Same layout rule as for rain: a message without the define flag ends here and removes the
  // emitter.
  if ((e.header.flags & kWeatherDefine) == 0) {
    RemoveSnowEmitter(e.header.index);
    return 1;
  }
  ReadHeader(r, e.header);
  ReadSizes(r, e.flake);
  ReadLooks(r, e.flake);
  ReadFallSpeeds(r, &e.fallSpeedMin, &e.fallSpeedMax);
  ReadLife(r, &e.life);
  e.flakeSprite = MessageSprite(r, kSpriteSnowFlake);
  AddSnowEmitter(e);
  return 1;
}

int CWeatherManager::OnWeatherPos(const char* name, int size, void* data) {
  MessageReader r(name, data, size);
  const int index = r.ReadLong();
  const int selector = r.ReadByte();
  WeatherEmitterHeader* target = nullptr;
  // Rain is searched first, so when both kinds share an index the rain emitter is the one that
  // moves.
  for (RainEmitter& e : m_Rain)
    if (e.header.index == index) {
      target = &e.header;
      break;
    }
  if (target == nullptr)
    for (SnowEmitter& e : m_Snow)
      if (e.header.index == index) {
        target = &e.header;
        break;
      }
  if (target == nullptr) return 1;
  // The flags are left alone, so the new values matter only if they fit the emitter: EmitterArea
  // uses a position only with kWeatherFixedCentre and corners only with kWeatherBox.
  if (selector == 0) {
    target->position = ReadVec(r);
  } else {
    target->boxMin = ReadVec(r);
    target->boxMax = ReadVec(r);
  }
  return 1;
}

int CWeatherManager::OnReceiveW(const char* name, int size, void* data) {
  MessageReader r(name, data, size);
  const int type = r.ReadByte();
  // Types other than 0, 1 and 2 are ignored. Sending the same type twice adds nothing, because the
  // index is already taken.
  if (type == 0) {
    m_WeatherType = 0;
    RemoveRainEmitter(0);
    RemoveSnowEmitter(0);
  } else if (type == 1 || type == 2) {
    m_WeatherType = type;
    CreateDefaultEmitter();
  }
  return 1;
}

// ---- the frame ------------------------------------------------------------------

void CWeatherManager::Frame() {
  const float now = Now();
  const ClientEntity* followed = nullptr;
  // Weather follows the observed player, except in modes 0 and 3 or when that entity can't be
  // found; then the local origin serves.
  if (g_ObserverMode > 0 && g_ObserverMode != 3)
    followed = g_Engine.GetEntityByIndex(g_ObserverTarget);
  const float* origin = followed != nullptr ? followed->origin : g_Hud.m_Origin;
  m_Centre = {origin[0], origin[1], origin[2] + 36.0f};

  float weather = FloatOf(g_Hud.m_Weather);
  if (weather > 3.0f) {
    g_Engine.SetCvarValue("cl_weather", 3.0f);
    weather = 3.0f;
  }
  const bool hardware = g_StudioApi.IsHardware != nullptr && g_StudioApi.IsHardware() != 0;
  // Without hardware rendering the density is 0, and both emit loops return before doing any work.
  m_Density = hardware ? weather : 0.0f;

  bool wind = false;
  for (const RainEmitter& e : m_Rain)
    if ((e.header.flags & (kWeatherNoDrift | kWeatherNoPuffs)) != (kWeatherNoDrift | kWeatherNoPuffs))
      wind = true;
  for (const SnowEmitter& e : m_Snow)
    if ((e.header.flags & kWeatherNoDrift) == 0) wind = true;
  if (wind) UpdateWind();
  // One allowance for all emitters in this frame. Rain runs first, so snow gets what is left.
  m_SpawnBudget = kMaxWeatherParticles;

  for (RainEmitter& e : m_Rain) {
    if (e.header.nextEmission > now) continue;
    EmitRain(e);
    // Counted from now, not from the time that was due, so a long frame leads to one emission and
    // no burst to catch up. The time moves on even if nothing was visible.
    e.header.nextEmission = now + e.header.interval;
  }
  for (SnowEmitter& e : m_Snow) {
    if (e.header.nextEmission > now) continue;
    // The settings change a copy. Applied to the stored emitter, a speed factor of 2 would double
    // the fall speed again at every emission.
    SnowEmitter copy = e;
    if (FloatOf(m_SnowRate) > 0.0f) copy.header.count = ShortOf(FloatOf(m_SnowRate));
    if (FloatOf(m_SnowDistance) > 0.0f) copy.header.radius = ShortOf(FloatOf(m_SnowDistance));
    if (FloatOf(m_SnowSpeed) > 0.0f) {
      copy.fallSpeedMin *= FloatOf(m_SnowSpeed);
      copy.fallSpeedMax *= FloatOf(m_SnowSpeed);
    }
    if (FloatOf(m_SnowMeltTime) > 0.0f) copy.life = FloatOf(m_SnowMeltTime);
    if (FloatOf(m_SnowSize) > 0.0f) copy.flake.sizeMin = copy.flake.sizeMax = FloatOf(m_SnowSize);
    EmitSnow(copy);
    // The stored emitter must get the new time, since the copy is discarded.
    e.header.nextEmission = now + e.header.interval;
  }
  // Updated even when UpdateWind is skipped, so the wind's first turn afterwards covers one frame
  // and not the whole pause.
  m_LastFrameTime = now;
}

void CWeatherManager::UpdateWind() {
  const float now = Now();
  // Every 15 to 30 seconds a new target is drawn. A target of (-30, -40) has speed 50 and an angle
  // of about -126.9 degrees, which floor makes -127 and the wrap turns into 233.
  if (now >= m_NextWindChange) {
    m_TargetWind.x = g_Engine.RandomFloat(-80.0f, 80.0f);
    m_TargetWind.y = g_Engine.RandomFloat(-80.0f, 80.0f);
    m_TargetWind.z = 0.0f;
    m_NextWindChange = now + g_Engine.RandomFloat(15.0f, 30.0f);
    m_TargetWindSpeed = Length(m_TargetWind);
    if (m_TargetWind.x == 0.0f && m_TargetWind.y == 0.0f) {
      m_TargetWindYaw = 0.0f;
    } else {
      m_TargetWindYaw = std::floor(std::atan2(m_TargetWind.y, m_TargetWind.x) * kRadToDeg);
      if (m_TargetWindYaw < 0.0f) m_TargetWindYaw += 360.0f;
    }
  }
  const float speed = Length(m_Wind);
  Vec3 direction = speed > 0.0f ? Vec3{m_Wind.x / speed, m_Wind.y / speed, m_Wind.z / speed}
                                : Vec3{0.0f, 0.0f, 1.0f};
  Vec3 angles;
  Math_VectorToAngles(&direction, &angles);
  float yaw = angles.y;
  if (yaw != m_TargetWindYaw)
    yaw = Weather_ApproachAngle(m_TargetWindYaw, yaw, (now - m_LastFrameTime) * 5.0f);
  // Pitch 0 also for a calm: the wind stays horizontal.
  angles = {0.0f, yaw, 0.0f};
  Vec3 forward;
  g_Engine.AnglesToVectors(&angles.x, &forward.x, nullptr, nullptr);
  m_Wind = {forward.x * m_TargetWindSpeed, forward.y * m_TargetWindSpeed, 0.0f};
}

bool CWeatherManager::EmitterArea(const WeatherEmitterHeader& h, Vec3* centre) {
  if ((h.flags & kWeatherBox) != 0)
    *centre = {(h.boxMin.x + h.boxMax.x) * 0.5f, (h.boxMin.y + h.boxMax.y) * 0.5f, h.boxMin.z + 8.0f};
  else if ((h.flags & kWeatherFixedCentre) != 0)
    *centre = h.position;
  else
    *centre = m_Centre;
  // The centre is written before any return. An emitter that follows the viewer is taken as
  // visible; only the fixed ones are tested.
  if ((h.flags & (kWeatherBox | kWeatherFixedCentre)) == 0) return true;
  Vec3 mins, maxs;
  if ((h.flags & kWeatherBox) != 0) {
    mins = h.boxMin;
    maxs = h.boxMax;
  } else {
    const float r = h.radius;
    // The larger height is used, so the visibility box holds up when the two come in reverse
    // order.
    const float top = h.heightMin > h.heightMax ? h.heightMin : h.heightMax;
    mins = {centre->x - r, centre->y - r, centre->z};
    maxs = {centre->x + r, centre->y + r, centre->z + top};
  }
  return g_Engine.TriangleApi->IsBoxVisible(&mins.x, &maxs.x) != 0;
}

Vec3 CWeatherManager::SpawnPoint(const WeatherEmitterHeader& h, Vec3 centre) {
  if ((h.flags & kWeatherBox) != 0) {
    Vec3 p;
    p.x = g_Engine.RandomFloat(h.boxMin.x, h.boxMax.x);
    p.y = g_Engine.RandomFloat(h.boxMin.y, h.boxMax.y);
    // Only the upper two thirds of the box are used: a box from 0 to 300 spawns between 100 and
    // 300.
    p.z = g_Engine.RandomFloat(h.boxMin.z + (h.boxMax.z - h.boxMin.z) / 3.0f, h.boxMax.z);
    return p;
  }
  const float r = h.radius;
  Vec3 p = centre;
  if ((h.flags & kWeatherRound) != 0) {
    // The distance is uniform, not the area, so points crowd towards the centre. A negative
    // distance merely lands on the opposite side.
    const float distance = g_Engine.RandomFloat(-r, r);
    const float angle = g_Engine.RandomFloat(0.0f, 6.2831855f);
    p.x += distance * std::cos(angle);
    p.y += distance * std::sin(angle);
  } else {
    p.x += g_Engine.RandomFloat(-r, r);
    p.y += g_Engine.RandomFloat(-r, r);
  }
  // When the minimum is not below the maximum, the minimum is used as a fixed height: 200 and 0
  // give 200.
  p.z += h.heightMin < h.heightMax ? g_Engine.RandomFloat(h.heightMin, h.heightMax)
                                   : static_cast<float>(h.heightMin);
  return p;
}

namespace {

// One trace of the sky test: passes on an emitter that skips it, or where the
// texture hit is sky (a trace that names no texture does not reach the sky).
bool SkyTrace(int emitterFlags, Vec3 start, Vec3 end, int traceFlags) {
  TraceResult tr{};
  Events().SetTraceHull(2);
  // The trace has to come first, because the texture lookup needs the entity it hit.
  Events().PlayerTrace(&start.x, &end.x, traceFlags, -1, &tr);
  const char* texture = Events().TraceTexture(tr.entity, &start.x, &end.x);
  if ((emitterFlags & kWeatherNoSkyTest) != 0) return true;
  return texture != nullptr && std::strncmp(texture, "sky", 3) == 0;
}

}  // namespace

bool CWeatherManager::SkyTest(const WeatherEmitterHeader& h, Vec3 q, Vec3* end) {
  const int e = g_Engine.RandomLong(0, 5);
  // The ray leans with the player's movement, and in half of the cases its x part is mirrored.
  // From x 100 at speed 200 it ends at -100 or 300. The end point is returned even if the test
  // fails, and EmitRain reuses it for its puff traces.
  const float vx = e <= 2 ? -g_PlayerVelocity[0] : g_PlayerVelocity[0];
  *end = {q.x + vx, q.y + g_PlayerVelocity[1], 8000.0f};
  return SkyTrace(h.flags, q, *end, (h.flags & kWeatherNoBrushes) != 0 ? 8 : 3);
}

void CWeatherManager::EmitRain(const RainEmitter& emitter) {
  const WeatherEmitterHeader& h = emitter.header;
  const float n = static_cast<float>(h.count) * m_Density;
  Vec3 centre;
  if (n <= 0.0f || !EmitterArea(h, &centre)) return;
  int counter = 0;
  for (int i = 0; static_cast<float>(i) < n; ++i) {
    // At the cap no more particles come: stop before the traces.
    if (!Weather_HasRoom() || m_SpawnBudget <= 0) return;
    --m_SpawnBudget;
    const Vec3 q = SpawnPoint(h, centre);
    Vec3 end;
    if (!SkyTest(h, q, &end)) continue;
    EmitRainDrop(emitter, q);
    if ((h.flags & kWeatherNoPuffs) != 0) continue;
    // Only drops that passed the sky test count. The counter restarts at 1, so puffs are tried on
    // the 16th, 31st and 46th such drop, 15 apart.
    if (counter != 15) {
      ++counter;
      continue;
    }
    counter = 1;
    const Vec3 start = {q.x, q.y, centre.z};
    if (!SkyTrace(h.flags, start, end, 8)) continue;
    const Vec3 down = {end.x, end.y, -8000.0f};
    TraceResult tr{};
    Events().SetTraceHull(2);
    Events().PlayerTrace(&start.x, &down.x, 8, -1, &tr);
    Vec3 ground = {tr.endPos[0], tr.endPos[1], tr.endPos[2]};
    const Vec3 above = {ground.x, ground.y, ground.z + 1.0f};
    // Different contents just above the hit mean that the trace went through something like water,
    // so the puff is moved up to that surface instead of lying at the bottom.
    if (g_Engine.PointContents(&above.x, nullptr) != g_Engine.PointContents(&start.x, nullptr))
      ground = Weather_FindSurface(start, ground);
    EmitWindPuff(emitter, ground);
  }
}

void CWeatherManager::EmitSnow(const SnowEmitter& emitter) {
  const WeatherEmitterHeader& h = emitter.header;
  const float n = static_cast<float>(h.count) * m_Density;
  Vec3 centre;
  if (n <= 0.0f || !EmitterArea(h, &centre)) return;
  for (int i = 0; static_cast<float>(i) < n; ++i) {
    if (!Weather_HasRoom() || m_SpawnBudget <= 0) return;
    --m_SpawnBudget;
    const Vec3 q = SpawnPoint(h, centre);
    Vec3 end;
    if (SkyTest(h, q, &end)) EmitSnowFlake(emitter, q);
  }
}

void CWeatherManager::EmitRainDrop(const RainEmitter& e, Vec3 point) {
  if (e.dropSprite == nullptr || !Weather_HasRoom()) return;
  CPartRainDrop* p = new CPartRainDrop();
  if (p == nullptr) return;
  const float now = Now();
  const int flags = e.header.flags;
  p->Setup(point, {0.0f, 0.0f, 0.0f}, e.dropSprite,
           g_Engine.RandomFloat(e.drop.sizeMin, e.drop.sizeMax), e.drop.brightness);
  std::strcpy(p->m_Name, "particle_rain");
  p->m_StretchY = e.stretch;
  if ((flags & kWeatherNoDrift) == 0) {
    // Rain moves at one to two times the wind: 40 becomes 40 to 80. Each axis draws its own
    // factor, so the direction scatters too.
    p->m_Velocity.x = g_Engine.RandomFloat(1.0f, 2.0f) * m_Wind.x;
    p->m_Velocity.y = g_Engine.RandomFloat(1.0f, 2.0f) * m_Wind.y;
  }
  // The absolute values and the minus sign make the drop fall whatever the signs of the speeds.
  p->m_Velocity.z = -g_Engine.RandomFloat(std::fabs(e.fallSpeedMin), std::fabs(e.fallSpeedMax));
  p->m_GravityScale = 0.0f;
  p->m_Behaviour = kCollideWorld | kDieOnCollide | kTestWater;
  if ((flags & kWeatherNoBrushes) == 0) p->m_Behaviour |= kCollideBrushes;
  // The water test is on for every drop; the flag only decides whether water ends it.
  if ((flags & kWeatherNoWater) == 0) p->m_Behaviour |= kDieInWater;
  p->m_CullFlags = kCullPvs | e.drop.lighting;
  p->m_RenderMode = e.drop.renderMode;
  p->m_Color = e.drop.color;
  p->m_DieTime = now + e.life;
  // The drop carries its own copies of the splash and ripple looks, so it doesn't depend on the
  // emitter, which a message may remove while the drop is falling.
  p->m_Splash = e.splash;
  p->m_Ripple = e.ripple;
  p->m_SplashSprite = e.splashSprite;
  p->m_RippleSprite = e.rippleSprite;
  p->m_SplashEnabled = (flags & kWeatherNoSplashes) == 0 ? 1 : 0;
  p->m_RippleEnabled = (flags & kWeatherNoRipples) == 0 ? 1 : 0;
}

void CWeatherManager::EmitSnowFlake(const SnowEmitter& e, Vec3 point) {
  if (e.flakeSprite == nullptr || !Weather_HasRoom()) return;
  CPartSnowFlake* p = new CPartSnowFlake();
  if (p == nullptr) return;
  const float now = Now();
  const int flags = e.header.flags;
  // The flake is set up with startBrightness; the emitter's brightness goes in separately as the
  // maximum.
  p->m_MaxBrightness = e.flake.brightness;
  p->Setup(point, {0.0f, 0.0f, 0.0f}, e.flakeSprite,
           g_Engine.RandomFloat(e.flake.sizeMin, e.flake.sizeMax), e.startBrightness);
  std::strcpy(p->m_Name, "snow_particle");
  p->m_FrameCount = Model_SpriteFrameCount(e.flakeSprite);
  if ((flags & kWeatherNoDrift) == 0) {
    // Snow divides where rain multiplies, so it moves at half to full wind speed: 40 becomes 20 to
    // 40.
    p->m_Velocity.x = m_Wind.x / g_Engine.RandomFloat(1.0f, 2.0f);
    p->m_Velocity.y = m_Wind.y / g_Engine.RandomFloat(1.0f, 2.0f);
  }
  p->m_Velocity.z = -g_Engine.RandomFloat(std::fabs(e.fallSpeedMin), std::fabs(e.fallSpeedMax));
  p->m_Behaviour = kCollideWorld;
  if ((flags & kWeatherNoBrushes) == 0) p->m_Behaviour |= kCollideBrushes;
  if ((flags & kWeatherNoWater) == 0) p->m_Behaviour |= kTestWater;
  // One draw picks at most one variation: a tenth of the flakes drift at half speed, a tenth fall
  // at 65, a tenth at 75, and the rest keep their values. The two fixed speeds also override
  // gl_snow_speed.
  const float r = g_Engine.RandomFloat(0.0f, 1.0f);
  if (r < 0.1f) {
    p->m_Velocity.x *= 0.5f;
    p->m_Velocity.y *= 0.5f;
  } else if (r < 0.2f) {
    p->m_Velocity.z = -65.0f;
  } else if (r < 0.3f) {
    p->m_Velocity.z = -75.0f;
  }
  p->m_RenderMode = e.flake.renderMode;
  p->m_CullFlags = kCullPvs | e.flake.lighting | kDrawFaceViewer;
  p->m_GrowRate = 0.0f;
  p->m_Frame = 0;
  p->m_Mass = 1.0f;
  p->m_GravityScale = 0.0f;
  p->m_Bounce = 0.0f;
  p->m_Color = e.flake.color;
  p->m_DieTime = now + e.life;
  // About half the flakes start out drifting, and the first toggle comes after 2, 3 or 4 seconds,
  // so flakes spawned together don't change in step.
  p->m_Drifting = g_Engine.RandomLong(0, 1) != 0 ? 1 : 0;
  p->m_NextDriftToggle = now + static_cast<float>(g_Engine.RandomLong(2, 4));
}

void CWeatherManager::EmitWindPuff(const RainEmitter& e, Vec3 point) {
  if (e.puffSprite == nullptr || !Weather_HasRoom()) return;
  CPartWind* p = new CPartWind();
  if (p == nullptr) return;
  const float now = Now();
  const float s = g_Engine.RandomFloat(e.puff.sizeMin, e.puff.sizeMax);
  // Raised by 0.3 of its size so that less of the sprite sinks into the ground: size 60 is lifted
  // 18 units.
  p->Setup({point.x, point.y, point.z + 0.3f * s}, {0.0f, 0.0f, 0.0f}, e.puffSprite, s,
           e.puff.brightness);
  p->m_FrameCount = Model_SpriteFrameCount(e.puffSprite);
  std::strcpy(p->m_Name, "wind_particle");
  // Applied without looking at kWeatherNoDrift, which is why Frame keeps the wind current for any
  // rain that has puffs.
  p->m_Velocity.x = m_Wind.x / g_Engine.RandomFloat(1.0f, 2.0f);
  p->m_Velocity.y = m_Wind.y / g_Engine.RandomFloat(1.0f, 2.0f);
  if (g_Engine.RandomFloat(0.0f, 1.0f) < 0.1f) {
    p->m_Velocity.x *= 0.5f;
    p->m_Velocity.y *= 0.5f;
  }
  p->m_Behaviour = kCollideWorld;
  p->m_GravityScale = 0.0f;
  p->m_RenderMode = e.puff.renderMode;
  p->m_CullFlags = kCullPvs | e.puff.lighting | kDrawFaceViewer;
  p->m_AngularVelocity.z = g_Engine.RandomFloat(-1.0f, 1.0f);
  p->m_GrowRate = 0.4f;
  p->m_Frame = 0;
  p->m_Mass = 1.0f;
  p->m_Bounce = 0.0f;
  p->m_Color = e.puff.color;
  p->m_FadeRate = -1.0f;
  p->m_DieTime = now + e.puffLife;
}
