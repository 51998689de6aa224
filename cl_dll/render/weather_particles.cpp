// Per-frame behaviour of the weather's particle kinds and what a rain drop
// leaves where it lands: a splash on solid ground, a ripple on water.
#include "weather_particles.h"

#include <cmath>

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

float Now() { return g_Engine.GetClientTime(); }

// An inline brush model has a name that begins with '*', such as "*1". The cast reads the model's
// first bytes as that name, so it needs the name to stay at the start of Model.
bool IsBrushEntity(int entity) {
  const PhysEntity* pe = g_Engine.EventApi->GetPhysEntity(entity);
  return pe != nullptr && pe->model != nullptr && *reinterpret_cast<const char*>(pe->model) == '*';
}

}  // namespace

void CPartRainDrop::Update(float time) {
  Vec3 view;
  g_Engine.GetViewAngles(&view.x);
  m_Angles.y = view.y;
  Vec3 right;
  g_Engine.AnglesToVectors(&view.x, nullptr, &right.x, nullptr);
  // The part of the velocity along the view's right axis sets the lean: with 100 across and a fall
  // of -1000, the roll is atan(-0.1), about -5.7 degrees.
  const float across = right.x * m_Velocity.x + right.y * m_Velocity.y + right.z * m_Velocity.z;
  // A drop at rest has no fall to lean along.
  m_Angles.z = m_Velocity.z != 0.0f ? std::atan(across / m_Velocity.z) * kRadToDeg : 0.0f;
  // The step is per call, not per second, so a higher frame rate brightens the drop sooner. The
  // last step can end just under 161.5.
  if (m_Brightness < 155.0f) m_Brightness += 6.5f;
  CBaseParticle::Update(time);
}

void CPartRainDrop::OnCollide(Vec3 position, Vec3 normal, int entity, int inWater) {
  if (m_Done != 0 || (m_Splashed != 0 && m_Rippled != 0)) return;
  // A drop that hits water without kDieInWater stays open, so it can ripple here and still splash
  // on a later hit.
  if (!(inWater != 0 && (m_Behaviour & kDieInWater) == 0)) m_Done = 1;
  EventApi& events = *g_Engine.EventApi;
  // The trace runs from 32 units above to 16 below, so it crosses the surface even when the drop
  // has already sunk a little into it.
  const Vec3 start = {m_Origin.x, m_Origin.y, m_Origin.z + 32.0f};
  const Vec3 end = {m_Origin.x, m_Origin.y, m_Origin.z - 16.0f};
  TraceResult tr{};
  events.SetTraceHull(2);
  events.PlayerTrace(&start.x, &end.x, (m_Behaviour & kCollideBrushes) != 0 ? 3 : 8, -1, &tr);
  if (tr.entity > 0 && !IsBrushEntity(tr.entity)) {
    tr = TraceResult{};
    events.PlayerTrace(&start.x, &end.x, 8, -1, &tr);
  }
  Vec3 at = {tr.endPos[0], tr.endPos[1], tr.endPos[2]};
  const float now = Now();
  // Equal contents at both ends mean no water surface lies between them, which gives a splash.
  // Different contents give a ripple.
  if (g_Engine.PointContents(&at.x, nullptr) == g_Engine.PointContents(&start.x, nullptr)) {
    if (m_Splashed != 0 || m_SplashEnabled == 0 || m_SplashSprite == nullptr || !Weather_HasRoom())
      return;
    CBaseParticle* p = new CBaseParticle();
    if (p == nullptr) return;
    const float size = g_Engine.RandomFloat(m_Splash.sizeMin, m_Splash.sizeMax);
    const Vec3 origin = {m_Origin.x + normal.x, m_Origin.y + normal.y, m_Origin.z + normal.z};
    p->Setup(origin, {90.0f, 0.0f, 0.0f}, m_SplashSprite, size, m_Splash.brightness);
    p->m_RenderMode = m_Splash.renderMode;
    p->m_Color = m_Splash.color;
    p->m_CullFlags = kCullPvs | m_Splash.lighting | kDrawFaceViewer;
    p->m_Mass = 1.0f;
    p->m_GravityScale = 0.1f;
    p->m_FrameCount = Model_SpriteFrameCount(m_SplashSprite) - 1;
    p->m_FrameRate = g_Engine.RandomLong(30, 45);
    p->m_Behaviour = kAnimateOnce;
    p->m_DieTime = now + 0.3f;
    m_Splashed = 1;
  } else {
    if (m_Rippled != 0 || m_RippleEnabled == 0 || m_RippleSprite == nullptr || !Weather_HasRoom())
      return;
    const Vec3 surface = Weather_FindSurface(start, at);
    CBaseParticle* p = new CBaseParticle();
    if (p == nullptr) return;
    Vec3 angles;
    const Vec3 facing = {normal.x, normal.y, -normal.z};
    Math_VectorToAngles(&facing, &angles);
    const float size = g_Engine.RandomFloat(m_Ripple.sizeMin, m_Ripple.sizeMax);
    p->Setup(surface, angles, m_RippleSprite, size, m_Ripple.brightness);
    p->m_RenderMode = m_Ripple.renderMode;
    p->m_Color = m_Ripple.color;
    p->m_CullFlags = m_Ripple.lighting;
    p->m_GrowRate = 1.0f;
    p->m_FadeRate = 2.0f;
    p->m_DieTime = now + 2.0f;
    m_Rippled = 1;
  }
}

void CPartSnowFlake::Update(float time) {
  if (m_Landed == 0 && m_EnteredWater == 0 && m_Brightness < static_cast<float>(m_MaxBrightness)) {
    m_Brightness += 4.5f;
    if (m_Brightness > 255.0f) m_Brightness = 255.0f;
  }
  // The steps are called one by one instead of through CBaseParticle::Update, because a drifting
  // flake replaces UpdateVelocity with its own motion.
  FadeBrightness(time);
  RotateAngles(time);
  if (m_NextDriftToggle <= time) {
    m_Drifting = m_Drifting != 0 ? 0 : 1;
    m_NextDriftToggle = Now() + static_cast<float>(g_Engine.RandomLong(2, 4));
  }
  if (m_Drifting == 0 || m_Landed != 0) {
    UpdateVelocity(time);
  } else {
    const float dt = time - g_WeatherManager.m_LastFrameTime;
    m_Origin.x += m_Velocity.x * dt;
    m_Origin.y += m_Velocity.y * dt;
    m_Origin.z += m_Velocity.z * dt;
    // The squared sine is never negative, so the sway moves the flake towards +x by 0 to 0.3 units
    // a call.
    const float s = std::sin(time * 5.0f + Phase());
    m_Origin.x += s * s * 0.3f;
  }
  MoveAndCollide(time);
}

void CPartSnowFlake::OnCollide(Vec3 position, Vec3 normal, int entity, int inWater) {
  if (m_Landed != 0) return;
  m_FadeRate = 0.0f;
  const float now = Now();
  if (inWater != 0) {
    m_InWater = 1;
  } else {
    m_CullFlags |= kDrawFaceViewer;
    m_Velocity = {};
    m_Landed = 1;
    m_GrowRate = 0.0f;
    m_Frame = 0;
    m_Mass = 1.0f;
    m_GravityScale = 0.0f;
    // A flake that entered water earlier is already melting, so landing keeps the fade times it
    // has.
    if (m_InWater != 0) return;
  }
  // Melts: a linear fade over half a second.
  m_BaseBrightness = m_Brightness;
  m_SpawnTime = now;
  m_DieTime = now + 0.5f;
}

// The puff brightens until three seconds remain, then dims, by steps that grow with its age. At
// age 1 the rise is 9 a call; at age 5 the fall is 2 a call. Dropping below zero ends its life at
// once.
void CPartWind::Update(float time) {
  if (m_DieTime - time <= 3.0f) {
    if (m_Brightness > 0.0f) m_Brightness -= (time - m_SpawnTime) * 0.4f;
    if (m_Brightness < 0.0f) {
      m_Brightness = 0.0f;
      m_DieTime = Now();
    }
  } else if (m_Brightness < 105.0f) {
    m_Brightness = (time - m_SpawnTime) * 5.0f + 4.0f + m_Brightness;
  }
  CBaseParticle::Update(time);
}
