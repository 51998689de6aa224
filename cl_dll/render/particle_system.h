// The module's own sprite particles: CBaseParticle and its per-frame
// behaviour, the one list that owns every live particle (CParticleList behind
// g_ParticleList), the force fields and the view frustum used for culling.
// Particles are created and freed only through the list (the class operators
// new and delete forward to it); the engine thread alone touches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine_api.h"
#include "player_move.h"  // contents values
#include "vec_math.h"

// Cull and draw flags (CBaseParticle::m_CullFlags).
enum ParticleCullFlags : int {
  kCullPoint = 0x1,     // the origin must be inside the frustum
  kCullSphere = 0x2,    // a sphere of radius size/5
  kCullBox = 0x4,       // the whole cube of half-size size/5
  kCullPvs = 0x8,       // visible only while in the potentially visible set
  kDrawOwnColor = 0x10,
  kDrawColorTimesLight = 0x20,
  kDrawColorTimesIntensity = 0x40,
  kDrawFaceViewer = 0x80,     // all three view angles
  kDrawFaceViewerYaw = 0x100,  // pitch and yaw; the particle keeps its roll
};

// Behaviour flags (CBaseParticle::m_Behaviour).
enum ParticleBehaviourFlags : int {
  kCollideWorld = 0x1,
  kCollideBrushes = 0x2,
  kDieOnCollide = 0x4,
  kWobble = 0x8,
  kAnimateOnce = 0x10,
  kTestWater = 0x20,
  kDieInWater = 0x40,
};

class CBaseParticle {
 public:
  // Memory comes from the list and goes back to it; null when it cannot be had
  // (then nothing is constructed).
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  CBaseParticle() = default;
  virtual ~CBaseParticle() = default;
  virtual void Update(float time);
  virtual bool IsVisible();
  virtual void Render();
  virtual void AdvanceFrame(float time);
  virtual void AdvanceFrameThenExpire(float time);
  virtual void GrowScale(float time);
  virtual void ShrinkScale(float time);
  virtual void FadeBrightness(float time);
  virtual void RotateAngles(float time);
  virtual void UpdateVelocity(float time);
  virtual void MoveAndCollide(float time);
  virtual void OnCollide(Vec3 position, Vec3 normal, int entity, int inWater) {}
  virtual void OnExpire() {}
  virtual void Setup(Vec3 origin, Vec3 angles, Model* sprite, float size, float brightness);
  virtual void OnForceApplied() {}

  int m_CullFlags = 0;
  float m_NextPvsCheck = 0.0f;
  unsigned char m_InPvs = 0;
  int m_Behaviour = 0;
  float m_ViewDistanceSq = 0.0f;  // the sort key, set each frame while visible
  float m_Size = 0.0f;
  float m_GrowRate = 0.0f;    // per 1/30 s
  float m_ShrinkRate = 0.0f;  // per 1/30 s
  float m_StretchX = 1.0f;
  float m_StretchY = 1.0f;
  float m_Brightness = 0.0f;  // alpha 0..255
  float m_FadeRate = -1.0f;   // -1 none, 0 linear to the die time, else loss per 1/30 s
  float m_SpawnTime = 0.0f;
  float m_DieTime = 0.0f;  // 0 = lives until removed
  float m_GravityScale = 0.0f;
  int m_FrameRate = 0;
  int m_FrameCount = 0;
  int m_Frame = 0;
  int m_RenderMode = 0;
  Vec3 m_Origin = {};
  Vec3 m_Angles = {};
  Vec3 m_AngularVelocity = {};
  Vec3 m_Velocity = {};  // units per second
  Vec3 m_Color = {};     // 0..255
  float m_Mass = 1.0f;   // divisor of force fields
  Model* m_Sprite = nullptr;
  float m_Bounce = 1.0f;
  char m_Name[32] = {};
  unsigned char m_EnteredWater = 0;
  unsigned char m_AffectedByForces = 0;
  float m_BaseSize = 0.0f;
  Vec3 m_BaseAngles = {};
  float m_BaseBrightness = 0.0f;
  Vec3 m_PrevOrigin = {};
  float m_LastUpdate = 0.0f;

 protected:
  // The per-particle phase of the wobbles: the particle's address as a number.
  float Phase() const;
};

class CParticleList {
 public:
  static CParticleList* Instance();  // created on first use; null when that fails
  static CParticleList* Existing();  // null until created
  static void DestroyInstance();

  // Memory for a particle of size bytes, joined to the list; null when the
  // allocation fails. A particle allocated while the list walks its particles
  // joins after the walk.
  void* Allocate(std::size_t size);
  // Takes the particle out of the list and frees it; one not in the list is
  // reported and freed anyway.
  void Remove(void* particle);
  int ApplyForce(Vec3 origin, Vec3 direction, float radius, float strength);
  void UpdateAndDraw();
  void DeleteAll();

  int Count() const { return static_cast<int>(m_Particles.size() + m_Pending.size()); }
  int Drawn() const { return m_Drawn; }
  // In creation order, except that a frame moves the culled ones behind the
  // drawn ones (which are drawn far to near, whatever their place here).
  const std::vector<CBaseParticle*>& Particles() const { return m_Particles; }

 private:
  CParticleList() = default;
  ~CParticleList();

  std::vector<CBaseParticle*> m_Particles;
  std::vector<CBaseParticle*> m_Pending;  // allocated during a walk
  std::vector<CBaseParticle*> m_Culled;   // scratch of a frame; keeps its storage
  struct SortKey {
    std::uint32_t key;  // ascending runs far to near
    CBaseParticle* particle;
  };
  void SortFarToNear();
  std::vector<SortKey> m_SortKeys;     // scratch of a frame; keeps its storage
  std::vector<SortKey> m_SortScratch;  // the radix sort's other half; keeps its storage
  int m_Drawn = 0;
  bool m_Walking = false;
  bool m_Deferred = false;     // Remove leaves a null at m_RemoveHint
  std::size_t m_RemoveHint = 0;
};

// Six planes (right, left, bottom, top, far, near), each normal x, y, z and distance.
extern float g_ParticleFrustum[6][4];
extern Vec3 g_ParticleViewAngles;
extern float g_ParticleLastTime;

void Frustum_Build();
bool Frustum_PointVisible(float x, float y, float z);
bool Frustum_SphereVisible(float x, float y, float z, float radius);
bool Frustum_BoxVisible(float x, float y, float z, float halfSize);

// Enum values passed to TriangleApi::GetMatrix.
inline constexpr int kMatrixModelView = 0x0BA6;
inline constexpr int kMatrixProjection = 0x0BA7;
