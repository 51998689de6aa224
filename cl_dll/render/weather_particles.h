// The particle kinds of the weather: rain drops (which splash on the ground
// and ripple on water), snow flakes (which drift, land and melt) and wind
// puffs. Each is a CBaseParticle owned by the particle list.
#pragma once

#include "particle_system.h"
#include "weather.h"

class CPartRainDrop : public CBaseParticle {
 public:
  void Update(float time) override;
  void OnCollide(Vec3 position, Vec3 normal, int entity, int inWater) override;

  unsigned char m_SplashEnabled = 1;
  unsigned char m_RippleEnabled = 1;
  WeatherParticleGroup m_Splash;
  WeatherParticleGroup m_Ripple;
  Model* m_SplashSprite = nullptr;
  Model* m_RippleSprite = nullptr;
  unsigned char m_Done = 0;
  unsigned char m_Splashed = 0;
  unsigned char m_Rippled = 0;
};

class CPartSnowFlake : public CBaseParticle {
 public:
  void Update(float time) override;
  void OnCollide(Vec3 position, Vec3 normal, int entity, int inWater) override;

  unsigned char m_Drifting = 0;
  float m_NextDriftToggle = 0.0f;
  int m_MaxBrightness = 0;
  unsigned char m_Landed = 0;
  unsigned char m_InWater = 0;
};

class CPartWind : public CBaseParticle {
 public:
  void Update(float time) override;
};
