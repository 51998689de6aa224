// Weather: the rain and snow emitters the server defines with "Rain", "Snow",
// "WeatherPos" and "ReceiveW", the slowly turning wind, the cached sprites and
// the particles they spawn each frame (rain drops with splashes and ripples,
// wind puffs, snow flakes). Owns g_WeatherManager, built when the module loads;
// the particles it spawns belong to the particle list.
#pragma once

#include <vector>

#include "particle_system.h"

// Emitter flag bits.
enum WeatherEmitterFlags : int {
  kWeatherDefine = 0x1,      // a message without it removes the emitter
  kWeatherNoSkyTest = 0x2,
  kWeatherNoDrift = 0x4,
  kWeatherFixedCentre = 0x8,
  kWeatherRound = 0x10,
  kWeatherNoPuffs = 0x20,
  kWeatherNoSplashes = 0x40,
  kWeatherNoRipples = 0x80,
  kWeatherNoBrushes = 0x100,
  kWeatherNoWater = 0x200,   // drops survive water, flakes skip the water test
  kWeatherBox = 0x1000,
};

struct WeatherEmitterHeader {
  int index = 0;
  int flags = 0;
  short count = 150;  // per emission at density 1
  float interval = 0.3f;
  short radius = 400;
  short heightMin = 100;
  short heightMax = 300;
  Vec3 position = {};
  Vec3 boxMin = {};
  Vec3 boxMax = {};
  float nextEmission = 0.0f;
};

struct WeatherParticleGroup {
  float sizeMin = 0.0f;
  float sizeMax = 0.0f;
  Vec3 color = {255.0f, 255.0f, 255.0f};
  unsigned char brightness = 0;
  unsigned char renderMode = 0;
  unsigned char lighting = 0;  // kDrawOwnColor, kDrawColorTimesLight, kDrawColorTimesIntensity or 0
};

struct RainEmitter {
  RainEmitter();
  WeatherEmitterHeader header;
  WeatherParticleGroup drop;
  float stretch = 40.0f;
  float fallSpeedMin = 500.0f;
  float fallSpeedMax = 1800.0f;
  float life = 1.0f;
  WeatherParticleGroup puff;
  float puffLife = 6.0f;
  WeatherParticleGroup splash;
  WeatherParticleGroup ripple;
  Model* dropSprite = nullptr;
  Model* puffSprite = nullptr;
  Model* splashSprite = nullptr;
  Model* rippleSprite = nullptr;
};

struct SnowEmitter {
  SnowEmitter();
  WeatherEmitterHeader header;
  WeatherParticleGroup flake;  // brightness is the maximum brightness
  unsigned char startBrightness = 154;
  float fallSpeedMin = 131.0f;
  float fallSpeedMax = 210.0f;
  float life = 3.0f;
  Model* flakeSprite = nullptr;
};

enum WeatherSprite : int {
  kSpriteRainDrop, kSpriteWindPuff, kSpriteSplash, kSpriteRipple, kSpriteSnowFlake,
  kWeatherSprites,
};

class CWeatherManager {
 public:
  void Init();
  void Reset();
  void CreateDefaultEmitter();
  void ClearEmitters();
  void AddRainEmitter(const RainEmitter& emitter);
  void AddSnowEmitter(const SnowEmitter& emitter);
  void RemoveRainEmitter(int index);
  void RemoveSnowEmitter(int index);

  int OnRain(const char* name, int size, void* data);
  int OnSnow(const char* name, int size, void* data);
  int OnWeatherPos(const char* name, int size, void* data);
  int OnReceiveW(const char* name, int size, void* data);

  void Frame();

  // The default sprite of a kind, loaded once and cached.
  Model* DefaultSprite(WeatherSprite kind);

  int m_WeatherType = 0;  // 0 none, 1 rain, 2 snow
  Vec3 m_Centre = {};
  Model* m_Sprites[kWeatherSprites] = {};
  Vec3 m_Wind = {};
  Vec3 m_TargetWind = {};
  float m_TargetWindSpeed = 0.0f;
  float m_NextWindChange = 0.0f;
  float m_LastFrameTime = 0.0f;
  float m_TargetWindYaw = 0.0f;
  float m_Density = 0.0f;
  std::vector<RainEmitter> m_Rain;
  std::vector<SnowEmitter> m_Snow;

 private:
  void UpdateWind();
  void EmitRain(const RainEmitter& emitter);
  void EmitSnow(const SnowEmitter& emitter);
  void EmitRainDrop(const RainEmitter& emitter, Vec3 point);
  void EmitSnowFlake(const SnowEmitter& emitter, Vec3 point);
  void EmitWindPuff(const RainEmitter& emitter, Vec3 point);
  // False when the emitter's area is not potentially visible.
  bool EmitterArea(const WeatherEmitterHeader& header, Vec3* centre);
  Vec3 SpawnPoint(const WeatherEmitterHeader& header, Vec3 centre);
  // True when a particle may spawn at q; *end receives the trace's end point.
  bool SkyTest(const WeatherEmitterHeader& header, Vec3 q, Vec3* end);

  int m_SpawnBudget = 0;  // spawn points this frame may still try, over all emitters
  ConsoleVariable* m_SnowSpeed = nullptr;
  ConsoleVariable* m_SnowRate = nullptr;
  ConsoleVariable* m_SnowDistance = nullptr;
  ConsoleVariable* m_SnowMeltTime = nullptr;
  ConsoleVariable* m_SnowSize = nullptr;
};

extern CWeatherManager g_WeatherManager;

// Live particles the weather lets the list hold: it spawns no drop, flake,
// puff, splash or ripple beyond them. The messages can ask for 32767 particles
// per emission every 0.01 s, living 327 s, on any number of emitters; this
// bounds the per-frame work (an update per particle) and the memory. A frame
// also tries at most this many spawn points over all emitters (a trace each),
// so emitters whose sky test fails cost no more.
inline constexpr int kMaxWeatherParticles = 16384;
// True while the particle list has room for another weather particle.
bool Weather_HasRoom();

// Cull flag of a message's lighting byte: 1, 2, 3 give 0x10, 0x20, 0x40; others 0.
int Weather_LightingFlag(int lighting);
Model* Weather_LoadSprite(const char* path);
// The point between start and end where the contents change, to within 4 units.
Vec3 Weather_FindSurface(Vec3 start, Vec3 end);
float Weather_AngleMod(float degrees);
float Weather_ApproachAngle(float target, float current, float step);

// Draw and fog of the triangle pass.
void Tri_ApplyFog();
