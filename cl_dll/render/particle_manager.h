// The particle manager: the IParticleMan interface, its one implementation
// IParticleMan_Active behind g_ParticleMan (created by Initialize, destroyed
// at HUD_Shutdown) and the force fields it applies each frame, kept in
// g_ParticleForces for the life of the module.
#pragma once

#include <vector>

#include "particle_system.h"

struct ParticleForce {
  Vec3 origin;
  Vec3 direction;  // all zero: radial
  float radius;
  float strength;
  float expiry;  // client time; 0 = never
};

inline constexpr std::size_t kMaxParticleForces = 128;

class IParticleMan {
 public:
  virtual ~IParticleMan() = default;
  virtual void Init(EngineApi* engine) = 0;
  virtual void Frame() = 0;
  virtual void SetGravityAndViewAngles(float gravity, Vec3 viewAngles) = 0;
  virtual void ResetAll() = 0;
  virtual void AddForce(Vec3 origin, Vec3 direction, float radius, float strength,
                        float duration) = 0;
  virtual CBaseParticle* SpawnParticle(Vec3 origin, Vec3 angles, Model* sprite, float size,
                                       float brightness, const char* name) = 0;
  virtual void SetFlag(int flag) = 0;
};

class IParticleMan_Active : public IParticleMan {
 public:
  IParticleMan_Active();
  void Init(EngineApi* engine) override;
  void Frame() override;
  void SetGravityAndViewAngles(float gravity, Vec3 viewAngles) override;
  void ResetAll() override;
  // Drops the force silently when kMaxParticleForces are present.
  void AddForce(Vec3 origin, Vec3 direction, float radius, float strength,
                float duration) override;
  // Null when the particle cannot be allocated.
  CBaseParticle* SpawnParticle(Vec3 origin, Vec3 angles, Model* sprite, float size,
                               float brightness, const char* name) override;
  void SetFlag(int flag) override { m_Flag = flag != 0; }

 private:
  bool m_Flag = false;  // kept, not used
};

extern IParticleMan_Active* g_ParticleMan;
extern std::vector<ParticleForce> g_ParticleForces;
extern ConsoleVariable* g_ParticleStatsVar;  // cl_pmanstats

// Leaves g_ParticleMan null when the object cannot be created.
void ParticleMan_Create();
void ParticleMan_Destroy();
