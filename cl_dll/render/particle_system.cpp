// CBaseParticle's behaviour, the particle list's walk (update, expire, cull,
// sort far to near, draw), the force fields and the view frustum. Owns
// g_ParticleList and the frustum, view-angle and last-time globals.
#include "particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "entity_hooks.h"

namespace {

// Moves, collides, culls and draws sprite particles kept by pointer in one lazily created list,
// shared by allocation, removal and the frame walk. A particle enters the list through its own
// operator new and leaves it through operator delete, so creating or deleting one changes the list
// even during a walk. UpdateAndDraw updates each particle, drops the expired, tests visibility,
// then sorts copied keys and renders. Frustum_Build must run before it in a frame, since the
// culling tests read the shared planes. The last-time global is written at the end, because the
// movement steps take their time difference from it.
CParticleList* g_ParticleList = nullptr;

TriangleApi& Tri() { return *g_Engine.TriangleApi; }
EventApi& Events() { return *g_Engine.EventApi; }

float Now() { return g_Engine.GetClientTime(); }

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool IsZero(Vec3 a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

// Unit vector; a zero vector counts as (0, 0, 1).
Vec3 UnitOrUp(Vec3 v) {
  const float len = std::sqrt(Dot(v, v));
  if (len == 0.0f) return {0.0f, 0.0f, 1.0f};
  return Scale(v, 1.0f / len);
}

float Clamp255(float v) { return v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v); }

// A hit of a brush-entity trace counts only on a brush model ('*' name).
bool IsBrushEntity(int entity) {
  // The physics entity may be missing or have no model; both count as no brush. The name is read
  // from the very start of the model structure.
  const PhysEntity* pe = Events().GetPhysEntity(entity);
  if (pe == nullptr || pe->model == nullptr) return false;
  return *reinterpret_cast<const char*>(pe->model) == '*';
}

// Float bits mapped to an unsigned key of the same order, then inverted so that
// ascending keys run far to near.
std::uint32_t FarToNearKey(float distanceSq) {
  std::uint32_t bits;
  std::memcpy(&bits, &distanceSq, sizeof(bits));
  // Non-negative floats get their sign bit set, negative ones have all bits flipped. For example
  // 4.0 (0x40800000) ends as 0x3F7FFFFF and 1.0 (0x3F800000) as 0x407FFFFF after the inversion, so
  // the farther particle has the smaller key.
  bits ^= (bits & 0x80000000u) != 0 ? 0xFFFFFFFFu : 0x80000000u;
  return ~bits;
}

// Plane p of the clip matrix m (column-major, as the renderer keeps it).
float ClipAt(const float* m, int row, int col) { return m[col * 4 + row]; }

}  // namespace

// All zero until the first Frustum_Build. In that state the point and box tests reject everything,
// while a sphere with a positive radius passes.
float g_ParticleFrustum[6][4];
Vec3 g_ParticleViewAngles;
float g_ParticleLastTime;

// ---- CBaseParticle ------------------------------------------------------------

void* CBaseParticle::operator new(std::size_t size) noexcept {
  // Being noexcept, a null return makes the new expression yield null without running the
  // constructor, so callers must test the result.
  CParticleList* list = CParticleList::Instance();
  return list != nullptr ? list->Allocate(size) : nullptr;
}

void CBaseParticle::operator delete(void* p) noexcept {
  if (p == nullptr) return;
  // Existing is used rather than Instance so that a late delete does not create a new list.
  // Without a list the memory is freed directly, which matches the global operator new in
  // Allocate.
  CParticleList* list = CParticleList::Existing();
  if (list != nullptr)
    list->Remove(p);
  else
    ::operator delete(p);
}

float CBaseParticle::Phase() const {
  return static_cast<float>(reinterpret_cast<std::uintptr_t>(this));
}

void CBaseParticle::Setup(Vec3 origin, Vec3 angles, Model* sprite, float size, float brightness) {
  std::strcpy(m_Name, "particle");
  // The base values stay fixed while size, brightness and angles are recomputed from them and the
  // age at each update, so rounding errors do not pile up.
  m_Size = m_BaseSize = size;
  m_GrowRate = m_ShrinkRate = 0.0f;
  m_StretchX = m_StretchY = 1.0f;
  m_Brightness = m_BaseBrightness = brightness;
  // Any rate below -0.5 switches fading off; zero would instead mean a fade across the whole life
  // span.
  m_FadeRate = -1.0f;
  const float now = Now();
  m_SpawnTime = now;
  // Zero means no expiry by time; the walk removes a particle only for a non-zero time that has
  // been reached.
  m_DieTime = 0.0f;
  m_GravityScale = 0.0f;
  m_FrameRate = m_FrameCount = m_Frame = 0;
  m_RenderMode = 0;
  m_Behaviour = m_CullFlags = 0;
  m_InPvs = 1;
  m_NextPvsCheck = now;
  m_Velocity = m_AngularVelocity = {};
  m_Angles = m_BaseAngles = angles;
  m_Origin = m_PrevOrigin = origin;
  m_Color = {255.0f, 255.0f, 255.0f};
  m_Bounce = 1.0f;
  m_EnteredWater = m_AffectedByForces = 0;
  m_LastUpdate = 0.0f;
  m_Sprite = sprite;
}

// The order matters: UpdateVelocity moves the origin first, then MoveAndCollide traces from the
// previous origin to the new one and may pull the particle back.
void CBaseParticle::Update(float time) {
  if ((m_Behaviour & kAnimateOnce) != 0)
    AdvanceFrameThenExpire(time);
  else
    AdvanceFrame(time);
  ShrinkScale(time);
  GrowScale(time);
  FadeBrightness(time);
  RotateAngles(time);
  UpdateVelocity(time);
  MoveAndCollide(time);
}

void CBaseParticle::AdvanceFrame(float time) {
  // A zero frame count must leave here, as fmod by zero gives no number that could be converted to
  // a frame.
  if (m_FrameRate == 0 || m_FrameCount == 0) return;
  // At 10 frames per second with 4 frames, an age of 1.5 seconds gives 15, and 15 modulo 4 shows
  // frame 3.
  const float f = (time - m_SpawnTime) * static_cast<float>(m_FrameRate);
  // Bounded before the conversion: a particle can live for hours.
  m_Frame = static_cast<int>(std::fmod(std::trunc(f), static_cast<float>(m_FrameCount)));
}

void CBaseParticle::AdvanceFrameThenExpire(float time) {
  const float f = (time - m_SpawnTime) * static_cast<float>(m_FrameRate);
  if (f > static_cast<float>(m_FrameCount)) {
    // Setting the death time to the current time is enough: the walk tests it right after Update
    // and deletes the particle in the same frame.
    m_DieTime = time;
    return;
  }
  m_Frame = static_cast<int>(f);
  if (m_Frame > m_FrameCount) m_Frame = m_FrameCount - 1;
}

void CBaseParticle::GrowScale(float time) {
  if (m_GrowRate == 0.0f) return;
  // Runs after ShrinkScale and also starts from the base size, so with both rates set the growth
  // result replaces the shrunken one. A base of 10 with rate 0.5 reaches 25 after one second.
  m_Size = m_BaseSize + (time - m_SpawnTime) * m_GrowRate * 30.0f;
  if (m_Size < 0.0001f) m_DieTime = time;
}

void CBaseParticle::ShrinkScale(float time) {
  if (m_ShrinkRate == 0.0f) return;
  m_Size = m_BaseSize - (time - m_SpawnTime) * m_ShrinkRate * 30.0f;
  if (m_Size < 0.0001f) m_DieTime = time;
}

void CBaseParticle::FadeBrightness(float time) {
  if (m_FadeRate < -0.5f) return;
  if (m_FadeRate != 0.0f) {
    // With base 200 and rate 2, one second takes off 60 and leaves 140.
    m_Brightness = m_BaseBrightness - (time - m_SpawnTime) * m_FadeRate * 30.0f;
  } else {
    const float life = m_DieTime - m_SpawnTime;
    // A particle without a life span has nothing to fade towards.
    if (life <= 0.0f) return;
    // The fade is linear and reaches zero at the death time: base 200 with a life of 4 seconds is
    // at 150 after one second.
    m_Brightness = m_BaseBrightness * (1.0f - (time - m_SpawnTime) / life);
  }
  if (m_Brightness < 1.0f) m_DieTime = time;
}

void CBaseParticle::RotateAngles(float time) {
  if (IsZero(m_AngularVelocity)) return;
  const float speed = std::sqrt(Dot(m_AngularVelocity, m_AngularVelocity));
  m_Angles = Add(m_BaseAngles, Scale(m_AngularVelocity, (time - m_SpawnTime) * speed * 30.0f));
}

void CBaseParticle::UpdateVelocity(float time) {
  const float dt = time - g_ParticleLastTime;
  // The velocity change for this step, negative for positive gravity. Gravity 800, scale 1 and a
  // step of 0.01 seconds give -8.
  const float g = -dt * g_ParticleGravity * m_GravityScale;
  if (IsZero(m_Velocity) && g == 0.0f) return;
  // The move uses the velocity from before this step's gravity, which is added last and takes
  // effect on the next move.
  m_Origin = Add(m_Origin, Scale(m_Velocity, dt));
  if ((m_Behaviour & kWobble) != 0) {
    const float p = Phase();
    m_Origin.x += 2.0f * std::sin(time * 5.0f + p);
    m_Origin.y += std::sin(time * 7.5f + p);
  }
  m_Velocity.z += g;
}

void CBaseParticle::MoveAndCollide(float time) {
  // Cleared behaviour flags mark a particle that has come to rest or never collides, so it costs
  // no trace.
  if (m_Behaviour == 0) return;
  m_LastUpdate = time;
  const bool collide = (m_Behaviour & (kCollideWorld | kCollideBrushes)) != 0;
  if (!collide && (m_Behaviour & kTestWater) == 0) return;
  const float dt = time - g_ParticleLastTime;
  const float g = -dt * g_ParticleGravity * m_GravityScale;
  bool hit = false;
  TraceResult tr{};
  if (collide) {
    const bool brushes = (m_Behaviour & kCollideBrushes) != 0;
    Events().SetTraceHull(2);
    Events().PlayerTrace(&m_PrevOrigin.x, &m_Origin.x, brushes ? 3 : 8, -1, &tr);
    hit = tr.fraction != 1.0f;
    // Entity 0 is accepted without the model check. Any other entity hit in brush mode must have a
    // brush model, or the particle passes through as if nothing was hit.
    if (hit && tr.entity != 0 && brushes && !IsBrushEntity(tr.entity)) hit = false;
  }
  if (hit) {
    const Vec3 end = {tr.endPos[0], tr.endPos[1], tr.endPos[2]};
    const Vec3 normal = {tr.planeNormal[0], tr.planeNormal[1], tr.planeNormal[2]};
    m_Velocity = Scale(m_Velocity, 0.6f);
    // At rest gravity no longer pulls: without its collision flags it would
    // fall through the ground.
    if (std::sqrt(Dot(m_Velocity, m_Velocity)) < 10.0f) {
      m_Origin = end;
      m_Velocity = m_AngularVelocity = {};
      m_Behaviour = 0;
      m_GravityScale = 0.0f;
    }
    // Restarts from the previous origin with the slowed velocity for the travelled share of the
    // step. At speed 100, a step of 0.1 and fraction 0.5, the trace ran 5 units but the particle
    // moves 3, staying short of the surface.
    m_Origin = Add(m_PrevOrigin, Scale(m_Velocity, dt * tr.fraction));
    // On a nearly level floor a particle falling no faster than three steps of gravity is settled.
    // With g at -8 that is a vertical speed from -24 to 0; without this it would keep making tiny
    // bounces.
    if (normal.z > 0.9f && m_Velocity.z >= 3.0f * g && m_Velocity.z <= 0.0f) {
      m_Velocity = m_AngularVelocity = {};
      m_Behaviour = 0;
      m_GravityScale = 0.0f;
    } else if ((m_Behaviour & kDieOnCollide) != 0) {
      // OnCollide below still runs for this hit before the walk removes the particle.
      m_DieTime = Now();
    } else {
      // The default bounce of 1 halves the speed after reflection: falling at 100, slowed to 60
      // above, it leaves the floor at 30. A bounce of 0 skips the reflection and the scaling below
      // stops it; 2 keeps the 60.
      const float damp = m_Bounce * 0.5f;
      if (damp != 0.0f) {
        m_Velocity = Sub(m_Velocity, Scale(normal, 2.0f * Dot(m_Velocity, normal)));
        m_Angles.y = -m_Angles.y;
      }
      if (damp != 1.0f) {
        m_Velocity = Scale(m_Velocity, damp);
        m_Angles = Scale(m_Angles, 0.9f);
      }
    }
    OnCollide(end, normal, tr.entity, 0);
  } else if ((m_Behaviour & kTestWater) != 0 && m_EnteredWater == 0 &&
             g_Engine.PointContents(&m_Origin.x, nullptr) == kContentsWater) {
    // Water is tested only in a step without a hit. It is reported with an upward normal and a
    // last argument of 1, where a solid hit passes 0.
    OnCollide(m_Origin, {0.0f, 0.0f, 1.0f}, 0, 1);
    // Keeps a particle that stays under water from reporting its entry again at each step.
    m_EnteredWater = 1;
    if ((m_Behaviour & kDieInWater) != 0) m_DieTime = Now();
  }
  m_PrevOrigin = m_Origin;
}

bool CBaseParticle::IsVisible() {
  const float r = m_Size / 5.0f;
  const float now = Now();
  // The engine's box test is repeated at most every tenth of a second and its answer kept in
  // between, so a fast particle can carry a slightly old result.
  if (m_NextPvsCheck <= now) {
    const Vec3 mins = {m_Origin.x - r, m_Origin.y - r, m_Origin.z - r};
    const Vec3 maxs = {m_Origin.x + r, m_Origin.y + r, m_Origin.z + r};
    m_InPvs = Tri().IsBoxVisible(&mins.x, &maxs.x) != 0 ? 1 : 0;
    m_NextPvsCheck = now + 0.1f;
  }
  // Only one frustum test runs, with the sphere taking precedence over the box and the box over
  // the point. A particle with none of these flags skips the frustum.
  if ((m_CullFlags & kCullSphere) != 0) {
    if (!Frustum_SphereVisible(m_Origin.x, m_Origin.y, m_Origin.z, r)) return false;
  } else if ((m_CullFlags & kCullBox) != 0) {
    if (!Frustum_BoxVisible(m_Origin.x, m_Origin.y, m_Origin.z, r)) return false;
  } else if ((m_CullFlags & kCullPoint) != 0) {
    if (!Frustum_PointVisible(m_Origin.x, m_Origin.y, m_Origin.z)) return false;
  }
  // The stored visibility result counts only for particles that ask for it through kCullPvs.
  return m_InPvs != 0 || (m_CullFlags & kCullPvs) == 0;
}

void CBaseParticle::Render() {
  if (Now() == m_DieTime) return;
  Vec3 light = {};
  // Own-colour particles skip the light lookup; their light stays zero and is not used for the
  // colour.
  if ((m_CullFlags & kDrawOwnColor) == 0) Tri().LightAtPoint(&m_Origin.x, &light.x);
  const float intensity = (light.x + light.y + light.z) / 3.0f;
  if ((m_CullFlags & (kDrawFaceViewer | kDrawFaceViewerYaw)) != 0) {
    m_Angles.x = g_ParticleViewAngles.x;
    m_Angles.y = g_ParticleViewAngles.y;
    // The yaw variant takes the first two view angles but keeps the particle's own third one, so
    // its spin in the view plane survives.
    if ((m_CullFlags & kDrawFaceViewerYaw) == 0) m_Angles.z = g_ParticleViewAngles.z;
  }
  Vec3 color;
  if ((m_CullFlags & kDrawOwnColor) != 0)
    color = m_Color;
  else if ((m_CullFlags & kDrawColorTimesLight) != 0)
    color = {m_Color.x * light.x / 255.0f, m_Color.y * light.y / 255.0f, m_Color.z * light.z / 255.0f};
  else if ((m_CullFlags & kDrawColorTimesIntensity) != 0)
    color = Scale(m_Color, intensity / 255.0f);
  else
    color = light;
  // Lit colours can exceed 255, so they are bounded before the division that brings them to 0 to
  // 1.
  color = {Clamp255(color.x), Clamp255(color.y), Clamp255(color.z)};

  Vec3 right, up;
  g_Engine.AnglesToVectors(&m_Angles.x, nullptr, &right.x, &up.x);
  right = Scale(right, m_Size * m_StretchX);
  up = Scale(up, m_Size * m_StretchY);
  // Half of each edge is taken off so that the quad is centred on the origin.
  const Vec3 a = Sub(Sub(m_Origin, Scale(right, 0.5f)), Scale(up, 0.5f));
  // The corner order must match kTex entry by entry, or the sprite is drawn turned or mirrored.
  const Vec3 corners[4] = {Add(a, up), a, Add(a, right), Add(Add(a, right), up)};
  static constexpr float kTex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

  TriangleApi& tri = Tri();
  tri.BindSpriteFrame(m_Sprite, m_Frame);
  tri.SetRenderMode(m_RenderMode);
  tri.SetCullMode(1);
  tri.BeginPrimitive(2);
  tri.SetColor4f(color.x / 255.0f, color.y / 255.0f, color.z / 255.0f, m_Brightness / 255.0f);
  for (int i = 0; i < 4; ++i) {
    tri.SetTexCoord(kTex[i][0], kTex[i][1]);
    tri.AddVertexV(&corners[i].x);
  }
  tri.EndPrimitive();
  // Puts render and cull mode back to 0 so that this particle's settings do not reach later
  // drawing.
  tri.SetRenderMode(0);
  tri.SetCullMode(0);
}

// ---- CParticleList ------------------------------------------------------------

CParticleList* CParticleList::Instance() {
  if (g_ParticleList == nullptr) g_ParticleList = new (std::nothrow) CParticleList();
  return g_ParticleList;
}

CParticleList* CParticleList::Existing() { return g_ParticleList; }

void CParticleList::DestroyInstance() {
  delete g_ParticleList;
  g_ParticleList = nullptr;
}

CParticleList::~CParticleList() {
  // Whatever is left is only memory: the owner ran DeleteAll at shutdown.
  for (CBaseParticle* p : m_Particles) ::operator delete(static_cast<void*>(p));
  for (CBaseParticle* p : m_Pending) ::operator delete(static_cast<void*>(p));
}

void* CParticleList::Allocate(std::size_t size) {
  // New particles go to the pending array during the walk, because the walk is repacking the main
  // one and would cut off anything appended to it.
  std::vector<CBaseParticle*>& into = m_Walking ? m_Pending : m_Particles;
  if (into.size() == into.capacity()) {
    try {
      // Room is made before the memory is taken, so the push_back below cannot throw and leave a
      // particle outside the list. Capacity goes from 64 to 128 and doubles onward.
      into.reserve(into.size() < 64 ? 64 : into.size() * 2);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  void* p = ::operator new(size, std::nothrow);
  // The pointer is stored before any constructor has run, so the entry must not be read until
  // creation is complete. The cast relies on CBaseParticle lying at the start of derived objects.
  if (p != nullptr) into.push_back(static_cast<CBaseParticle*>(p));
  return p;
}

void CParticleList::Remove(void* particle) {
  CBaseParticle* p = static_cast<CBaseParticle*>(particle);
  // While removal is deferred, the hint names the slot being processed and saves a search. Slots
  // are set to null rather than erased, since erasing would shift the indices the loop still uses.
  if (m_Deferred && m_RemoveHint < m_Particles.size() && m_Particles[m_RemoveHint] == p) {
    m_Particles[m_RemoveHint] = nullptr;  // the walk closes the gap
  } else {
    auto it = std::find(m_Particles.begin(), m_Particles.end(), p);
    if (it != m_Particles.end() && !m_Deferred) {
      m_Particles.erase(it);
    } else if (it != m_Particles.end()) {
      *it = nullptr;
    } else {
      auto pending = std::find(m_Pending.begin(), m_Pending.end(), p);
      if (pending != m_Pending.end())
        m_Pending.erase(pending);
      else
        g_Engine.ConsolePrintf("Couldn't find a particle in the particles array to erase!\n");
    }
  }
  ::operator delete(particle);
}

int CParticleList::ApplyForce(Vec3 origin, Vec3 direction, float radius, float strength) {
  const float radiusSq = radius * radius;
  for (CBaseParticle* p : m_Particles) {
    if (p->m_AffectedByForces == 0) continue;
    // Squared distance from the origin to the particle's cube.
    const float h = p->m_Size / 5.0f;
    float q2 = 0.0f;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float c[3] = {p->m_Origin.x, p->m_Origin.y, p->m_Origin.z};
    for (int i = 0; i < 3; ++i) {
      // Per axis, the distance is zero inside the cube. A force at 0 and a particle at 10 with
      // half size 2 are 8 apart.
      const float d = o[i] < c[i] - h ? c[i] - h - o[i] : (o[i] > c[i] + h ? o[i] - c[i] - h : 0.0f);
      q2 += d * d;
    }
    if (q2 > radiusSq) continue;
    const Vec3 offset = Sub(origin, p->m_Origin);
    const float dist = std::sqrt(Dot(offset, offset));
    const float half = radiusSq / 2.0f;
    // A zero radius gives a factor of 0 instead of dividing by zero.
    const float k = half > 0.0f ? std::max(0.0f, strength - dist * strength / half) : 0.0f;
    // The velocity is replaced, not added to: its old direction counts, its old speed is lost. A
    // still particle counts as moving up, so direction (1, 0, 0) with factor 50 and mass 1 gives
    // (50, 0, 50).
    if (!IsZero(direction))
      p->m_Velocity = Scale(Add(UnitOrUp(p->m_Velocity), UnitOrUp(direction)), k / p->m_Mass);
    else
      p->m_Velocity = Scale(Add(UnitOrUp(p->m_Velocity), UnitOrUp(offset)), -k / p->m_Mass);
    p->OnForceApplied();
  }
  return 1;
}

void CParticleList::UpdateAndDraw() {
  const float now = Now();
  // With the clock standing still, particles are not updated but are still tested and drawn.
  const bool newTime = now != g_ParticleLastTime;
  const ClientEntity* local = g_Engine.GetLocalPlayer();
  // Without a local player the distances are measured from the world origin.
  const Vec3 eye = local != nullptr ? Vec3{local->origin[0], local->origin[1], local->origin[2]}
                                    : Vec3{0.0f, 0.0f, 0.0f};
  m_Culled.clear();
  m_SortKeys.clear();  // taken in the walk, while the particle is at hand
  m_Walking = true;
  m_Deferred = true;
  // Drawn particles are packed to the front in order, culled ones collect in
  // m_Culled and follow them; expired ones drop out. New particles wait in
  // m_Pending until the walk is over.
  std::size_t write = 0;
  const std::size_t count = m_Particles.size();
  for (std::size_t i = 0; i < count; ++i) {
    CBaseParticle* p = m_Particles[i];
    if (p == nullptr) continue;
    // Must be set before Update and delete, so that Remove finds this particle at once and clears
    // its slot.
    m_RemoveHint = i;
    if (newTime) p->Update(now);
    if (p->m_DieTime != 0.0f && p->m_DieTime <= now) {
      p->OnExpire();
      delete p;
      continue;
    }
    if (p->IsVisible()) {
      const Vec3 d = Sub(p->m_Origin, eye);
      p->m_ViewDistanceSq = Dot(d, d);
      m_SortKeys.push_back({FarToNearKey(p->m_ViewDistanceSq), p});
      // The write position never passes the read position, so only slots already visited are
      // overwritten.
      m_Particles[write++] = p;
    } else {
      m_Culled.push_back(p);
    }
  }
  m_Walking = false;
  m_Deferred = false;
  m_Drawn = static_cast<int>(write);
  // Cuts off the stale slots behind the drawn particles before the culled and pending ones are
  // appended. Pending particles are first updated and drawn in the next frame.
  m_Particles.resize(write);
  m_Particles.insert(m_Particles.end(), m_Culled.begin(), m_Culled.end());
  m_Particles.insert(m_Particles.end(), m_Pending.begin(), m_Pending.end());
  m_Pending.clear();

  // Sorted by key copies, far to near (ties in walk order): the sort touches no
  // particle, and the array keeps its walk order, close to the order in memory.
  SortFarToNear();
  // Far to near is no order in memory: each particle is fetched ahead of its
  // turn, or nearly every draw would wait on a cache miss.
  constexpr std::size_t kAhead = 8;
  const std::size_t drawn = m_SortKeys.size();
  for (std::size_t i = 0; i < drawn; ++i) {
    if (i + kAhead < drawn) {
      const char* ahead = reinterpret_cast<const char*>(m_SortKeys[i + kAhead].particle);
      for (std::size_t line = 0; line < sizeof(CBaseParticle); line += 64) __builtin_prefetch(ahead + line);
    }
    m_SortKeys[i].particle->Render();
  }
  // Written only after all updates; set earlier, every step would see a time difference of zero.
  g_ParticleLastTime = now;
}

// Stable and allocation-free: an insertion sort for a few keys, otherwise a
// least-significant-digit radix sort over three 11-bit digits through a
// scratch array that keeps its storage. Digits that all keys share are skipped.
void CParticleList::SortFarToNear() {
  const std::size_t n = m_SortKeys.size();
  if (n < 2) return;
  if (n < 64) {
    for (std::size_t i = 1; i < n; ++i) {
      const SortKey k = m_SortKeys[i];
      std::size_t j = i;
      // The strict comparison leaves equal keys in their order, which keeps the sort stable.
      for (; j > 0 && m_SortKeys[j - 1].key > k.key; --j) m_SortKeys[j] = m_SortKeys[j - 1];
      m_SortKeys[j] = k;
    }
    return;
  }
  m_SortScratch.resize(n);
  constexpr int kBits = 11;
  constexpr std::uint32_t kMask = (1u << kBits) - 1;
  SortKey* from = m_SortKeys.data();
  SortKey* to = m_SortScratch.data();
  // The shifts are 0, 11 and 22; the last digit holds the remaining 10 bits.
  for (int shift = 0; shift < 32; shift += kBits) {
    std::size_t counts[kMask + 1] = {};
    for (std::size_t i = 0; i < n; ++i) ++counts[(from[i].key >> shift) & kMask];
    // A skipped pass does not swap the arrays, so the data stays where the last real pass left it.
    if (counts[(from[0].key >> shift) & kMask] == n) continue;
    std::size_t sum = 0;
    // Turns counts into start positions: 3, 2, 4 becomes 0, 3, 5.
    for (std::size_t& c : counts) {
      const std::size_t here = c;
      c = sum;
      sum += here;
    }
    // Reading from front to back keeps equal digits in order; later passes depend on this to
    // preserve the order of the lower digits.
    for (std::size_t i = 0; i < n; ++i) to[counts[(from[i].key >> shift) & kMask]++] = from[i];
    std::swap(from, to);
  }
  // After an odd number of real passes the result lies in the scratch array and is copied back.
  if (from != m_SortKeys.data()) std::copy(from, from + n, m_SortKeys.data());
}

void CParticleList::DeleteAll() {
  // The particles' own delete comes back here; each is found at its index.
  m_Deferred = true;
  // The size is read anew each round, so a particle created by OnExpire is appended and deleted in
  // the same loop.
  for (std::size_t i = 0; i < m_Particles.size(); ++i) {
    CBaseParticle* p = m_Particles[i];
    if (p == nullptr) continue;
    m_RemoveHint = i;
    p->OnExpire();
    delete p;
  }
  m_Deferred = false;
  const bool left = std::any_of(m_Particles.begin(), m_Particles.end(),
                                [](const CBaseParticle* p) { return p != nullptr; });
  if (left) g_Engine.ConsolePrintf("Didn't delete all particles?!");
  m_Particles.clear();
  m_Drawn = 0;
  // Gives the storage back as well, unlike the frame walk, which keeps its capacity.
  m_Particles.shrink_to_fit();
}

// ---- frustum ------------------------------------------------------------------

void Frustum_Build() {
  float projection[16] = {};
  float modelView[16] = {};
  Tri().GetMatrix(kMatrixProjection, projection);
  Tri().GetMatrix(kMatrixModelView, modelView);
  // clip = projection x model-view, both column-major.
  float clip[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += projection[k * 4 + row] * modelView[col * 4 + k];
      clip[col * 4 + row] = s;
    }
  // right, left, bottom, top, far, near: row 3 minus / plus rows 0, 1, 2.
  static constexpr int kRow[6] = {0, 0, 1, 1, 2, 2};
  static constexpr float kSign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  for (int p = 0; p < 6; ++p) {
    float* plane = g_ParticleFrustum[p];
    // For the right plane this is row 3 minus row 0, positive where clip x is below clip w: x of 2
    // with w of 1 gives -1, outside.
    for (int col = 0; col < 4; ++col)
      plane[col] = ClipAt(clip, 3, col) + kSign[p] * ClipAt(clip, kRow[p], col);
    // Frustum_NormalizePlane; a plane of zero length is left as it is.
    const float len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (len > 0.0f)
      for (int i = 0; i < 4; ++i) plane[i] /= len;
  }
}

bool Frustum_PointVisible(float x, float y, float z) {
  // A point lying exactly on a plane counts as outside.
  for (const float* p : g_ParticleFrustum)
    if (p[0] * x + p[1] * y + p[2] * z + p[3] <= 0.0f) return false;
  return true;
}

bool Frustum_SphereVisible(float x, float y, float z, float radius) {
  // The sphere is rejected only when wholly behind one plane: with radius 5, a centre 3 units
  // behind still passes.
  for (const float* p : g_ParticleFrustum)
    if (p[0] * x + p[1] * y + p[2] * z + p[3] <= -radius) return false;
  return true;
}

bool Frustum_BoxVisible(float x, float y, float z, float halfSize) {
  for (const float* p : g_ParticleFrustum)
    for (int corner = 0; corner < 8; ++corner) {
      // The three low bits of the corner number pick the signs: corner 5 is plus x, minus y, plus
      // z.
      const float cx = x + ((corner & 1) != 0 ? halfSize : -halfSize);
      const float cy = y + ((corner & 2) != 0 ? halfSize : -halfSize);
      const float cz = z + ((corner & 4) != 0 ? halfSize : -halfSize);
      if (p[0] * cx + p[1] * cy + p[2] * cz + p[3] <= 0.0f) return false;
    }
  return true;
}
