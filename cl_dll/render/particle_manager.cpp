// IParticleMan_Active: a frame of the particle system (forces, frustum, the
// list's update and draw, the statistics lines), the gravity and view angles
// handed over by the temporary-entity hook, and the manager's lifetime.
// Owns g_ParticleMan, g_ParticleForces (built last of the module's globals)
// and the cl_pmanstats handle.
#include "particle_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "entity_hooks.h"
#include "module_globals.h"

IParticleMan_Active* g_ParticleMan;
std::vector<ParticleForce> g_ParticleForces CL_INIT_ORDER(kInitOrderParticleForces);
ConsoleVariable* g_ParticleStatsVar;

namespace {

// An engine that unloads the module without HUD_Shutdown leaves the manager
// and the list behind; they go with the module's globals, without calling the
// engine, which may be gone.
struct ParticleLeftovers {
  ~ParticleLeftovers() {
    delete g_ParticleMan;
    g_ParticleMan = nullptr;
    CParticleList::DestroyInstance();
  }
};
ParticleLeftovers g_ParticleLeftovers CL_INIT_ORDER(kInitOrderParticleForces);

}  // namespace

IParticleMan_Active::IParticleMan_Active() {
  try {
    g_ParticleForces.reserve(kMaxParticleForces);
  } catch (const std::bad_alloc&) {
    // AddForce then grows the list as it can.
  }
}

void IParticleMan_Active::Init(EngineApi* engine) {
  g_ParticleStatsVar = g_Engine.RegisterVariable("cl_pmanstats", "0", 0);
}

void IParticleMan_Active::SetGravityAndViewAngles(float gravity, Vec3 viewAngles) {
  g_ParticleGravity = gravity;
  if (g_Engine.GetClientTime() != g_ParticleLastTime) g_ParticleViewAngles = viewAngles;
}

void IParticleMan_Active::ResetAll() {
  if (CParticleList* list = CParticleList::Existing()) list->DeleteAll();
  g_ParticleForces.clear();
}

void IParticleMan_Active::AddForce(Vec3 origin, Vec3 direction, float radius, float strength,
                                   float duration) {
  if (g_ParticleForces.size() >= kMaxParticleForces) return;
  try {
    g_ParticleForces.push_back(
        {origin, direction, radius, strength, g_Engine.GetClientTime() + duration});
  } catch (const std::bad_alloc&) {
  }
}

CBaseParticle* IParticleMan_Active::SpawnParticle(Vec3 origin, Vec3 angles, Model* sprite,
                                                  float size, float brightness,
                                                  const char* name) {
  CBaseParticle* p = new CBaseParticle();
  if (p == nullptr) return nullptr;
  p->Setup(origin, angles, sprite, size, brightness);
  if (name != nullptr) {
    std::strncpy(p->m_Name, name, sizeof(p->m_Name) - 1);
    p->m_Name[sizeof(p->m_Name) - 1] = '\0';
  }
  return p;
}

void IParticleMan_Active::Frame() {
  g_ParticleMan = this;
  const float now = g_Engine.GetClientTime();
  // Expired forces go; the order of the rest may change.
  for (std::size_t i = 0; i < g_ParticleForces.size();) {
    const ParticleForce& f = g_ParticleForces[i];
    if (f.expiry != 0.0f && f.expiry < now) {
      g_ParticleForces[i] = g_ParticleForces.back();
      g_ParticleForces.pop_back();
    } else {
      ++i;
    }
  }
  CParticleList* list = CParticleList::Instance();
  if (list == nullptr) return;
  for (const ParticleForce& f : g_ParticleForces)
    list->ApplyForce(f.origin, f.direction, f.radius, f.strength);
  Frustum_Build();
  list->UpdateAndDraw();
  if (g_ParticleStatsVar != nullptr && g_ParticleStatsVar->value == 1.0f) {
    g_Engine.LinePrintf(15, "Number of Particles: %d", list->Count());
    g_Engine.LinePrintf(16, "Particles Drawn: %d", list->Drawn());
  }
}

void ParticleMan_Create() {
  // A second Initialize replaces the manager instead of leaking it.
  ParticleMan_Destroy();
  g_ParticleMan = new (std::nothrow) IParticleMan_Active();
  if (g_ParticleMan != nullptr) g_ParticleMan->Init(&g_Engine);
}

void ParticleMan_Destroy() {
  delete g_ParticleMan;
  g_ParticleMan = nullptr;
}
