// Engine stand-in: the services the particle system and the weather add: the
// renderer's matrices, potential visibility and light, sprite model records
// and a counting mode of the triangle slots for benchmarks.
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine_host.h"

// Supplies view matrices, visibility, light and sprite records to the module, and can swap the
// recording slots for cheap counters. SetView builds the two matrices that GetMatrix copies out
// and WorldToScreen multiplies by. LoadSprite remembers the path of each handle, and
// GetSpritePointer needs that path to build a model record. InstallParticleServices must run
// before the sprite functions and SetTriangleCounting, since they all work on the state it
// creates.
struct HostParticleState {
  std::map<int, std::string> spritePaths;  // by handle, as LoadSprite gave them out
  std::map<std::string, int> spriteFrames;
  std::map<int, std::unique_ptr<unsigned char[]>> spriteModels;
  int (*loadSprite)(const char*) = nullptr;  // the default LoadSprite
  std::map<int, void*> replaced;            // triangle slots the counting mode took over
  // Holds the saved function only while replaced is not empty. It is kept apart because the
  // replaced map is written back to the triangle table, and this slot belongs to the engine table.
  void* anglesToVectors = nullptr;
};

namespace {

constexpr int kModelRecordSize = 128;
constexpr int kModelFrameCountAt = 72;
constexpr double kRadians = 3.14159265358979323846 / 180.0;

EngineHost& H() { return EngineHost::Current(); }

std::vector<HostArg> Vec(const float* v) {
  if (v == nullptr) return {std::string("(null)")};
  return {HostFloat(v[0]), HostFloat(v[1]), HostFloat(v[2])};
}

// Turns pitch, yaw and roll in degrees into forward, right and up. Angles (0, 90, 0) give forward
// (0, 1, 0), right (1, 0, 0) and up (0, 0, 1). A positive pitch tilts forward downwards, hence the
// minus on f[2].
void Directions(const float* angles, double* f, double* r, double* u) {
  const double sp = std::sin(angles[0] * kRadians), cp = std::cos(angles[0] * kRadians);
  const double sy = std::sin(angles[1] * kRadians), cy = std::cos(angles[1] * kRadians);
  const double sr = std::sin(angles[2] * kRadians), cr = std::cos(angles[2] * kRadians);
  f[0] = cp * cy, f[1] = cp * sy, f[2] = -sp;
  r[0] = -sr * sp * cy + cr * sy, r[1] = -sr * sp * sy - cr * cy, r[2] = -sr * cp;
  u[0] = cr * sp * cy + sr * sy, u[1] = cr * sp * sy - sr * cy, u[2] = cr * cp;
}

void GetMatrix(int pname, float* matrix) {
  H().Record("GetMatrix", {HostInt(pname)});
  if (matrix == nullptr) return;
  if (pname == 0x0BA7)
    std::memcpy(matrix, H().projection, sizeof(H().projection));
  else if (pname == 0x0BA6)
    std::memcpy(matrix, H().modelView, sizeof(H().modelView));
  else
    std::memset(matrix, 0, 16 * sizeof(float));
}

// Multiplies by modelView and then projection, both stored column by column, so element [4 *
// column + row] is used. The result is in the -1 to 1 range of the view, not in pixels.
int WorldToScreen(const float* world, float* screen) {
  const EngineHost& h = H();
  double eye[4], clip[4];
  for (int row = 0; row < 4; ++row)
    eye[row] = h.modelView[row] * world[0] + h.modelView[4 + row] * world[1] +
               h.modelView[8 + row] * world[2] + h.modelView[12 + row];
  for (int row = 0; row < 4; ++row)
    clip[row] = h.projection[row] * eye[0] + h.projection[4 + row] * eye[1] +
                h.projection[8 + row] * eye[2] + h.projection[12 + row] * eye[3];
  H().Record("WorldToScreen", Vec(world));
  // With the matrices of SetView this value is the distance ahead of the eye. At zero or below the
  // point is not in front: the answer is 1 and screen is left untouched, so the caller must test
  // the result before reading it.
  if (clip[3] <= 0.0) return 1;
  for (int i = 0; i < 3; ++i) screen[i] = static_cast<float>(clip[i] / clip[3]);
  return 0;
}

int IsBoxVisible(const float* mins, const float* maxs) {
  std::vector<HostArg> args = Vec(mins);
  for (const HostArg& a : Vec(maxs)) args.push_back(a);
  H().Record("IsBoxVisible", std::move(args));
  return H().boxVisible;
}

void LightAtPoint(const float* pos, float* color) {
  H().Record("LightAtPoint", Vec(pos));
  if (color != nullptr) std::memcpy(color, H().lightColor, sizeof(H().lightColor));
}

HostParticleState& State();

int LoadSprite(const char* path) {
  const int handle = State().loadSprite(path);
  // Failed loads are not remembered, so handle 0 gets no path here and GetSpritePointer answers
  // null for it.
  if (handle != 0 && path != nullptr) State().spritePaths[handle] = path;
  return handle;
}

void* GetSpritePointer(int sprite) {
  H().Record("GetSpritePointer", {HostInt(sprite)});
  HostParticleState& s = State();
  auto path = s.spritePaths.find(sprite);
  if (path == s.spritePaths.end()) return nullptr;
  std::unique_ptr<unsigned char[]>& model = s.spriteModels[sprite];
  // The record is built once per handle, so repeated calls return the same address.
  if (model == nullptr) {
    model.reset(new unsigned char[kModelRecordSize]());
    // At most 63 bytes are copied into a zeroed record, so byte 63 stays zero and ends a longer
    // path, well before the frame count at 72.
    std::strncpy(reinterpret_cast<char*>(model.get()), path->second.c_str(), 63);
  }
  // Written on each call, not just at creation, so a count set later with SetSpriteFrames reaches
  // a record that was already handed out.
  const int count = H().SpriteFrames(path->second);
  std::memcpy(model.get() + kModelFrameCountAt, &count, sizeof(count));
  return model.get();
}

// The counting mode: each call adds one and touches nothing else.
void Count() { ++H().triangleCalls; }
void CountInt(int) { Count(); }
void CountVoid() { Count(); }
void CountColor(float, float, float, float) { Count(); }
void CountTexCoord(float, float) { Count(); }
void CountVertex(const float*) { Count(); }
int CountBind(void*, int) {
  Count();
  return 1;
}
// Gives the same answer as the recording function, so culling in the module takes the same path
// while counting.
int CountBoxVisible(const float*, const float*) {
  Count();
  return H().boxVisible;
}
void CountLight(const float*, float* color) {
  Count();
  std::memcpy(color, H().lightColor, sizeof(H().lightColor));
}
void CountMatrix(int pname, float* matrix) {
  Count();
  if (pname == 0x0BA7)
    std::memcpy(matrix, H().projection, sizeof(H().projection));
  else if (pname == 0x0BA6)
    std::memcpy(matrix, H().modelView, sizeof(H().modelView));
  else
    std::memset(matrix, 0, 16 * sizeof(float));
}
void CountAngles(const float* angles, float* forward, float* right, float* up) {
  Count();
  // Most calls of a frame repeat the last angles: their vectors are kept, so
  // that the trigonometry does not dominate what a benchmark measures.
  static float lastAngles[3];
  static double f[3], r[3], u[3];
  static bool known = false;
  // The flag is needed for the first call: lastAngles starts as zeros and would match zero angles
  // while the kept vectors are still empty. The comparison is by bytes, so 0 and -0 differ, which
  // costs one more computation and no wrong result.
  if (!known || std::memcmp(lastAngles, angles, sizeof(lastAngles)) != 0) {
    Directions(angles, f, r, u);
    std::memcpy(lastAngles, angles, sizeof(lastAngles));
    known = true;
  }
  for (int i = 0; i < 3; ++i) {
    if (forward != nullptr) forward[i] = static_cast<float>(f[i]);
    if (right != nullptr) right[i] = static_cast<float>(r[i]);
    if (up != nullptr) up[i] = static_cast<float>(u[i]);
  }
}

}  // namespace

namespace {
// Does not own the state: the host's particles_ does. Installing the services again points it at
// the newer host's state.
HostParticleState* g_State = nullptr;
HostParticleState& State() { return *g_State; }
}  // namespace

void EngineHost::InstallParticleServices() {
  particles_ = std::make_shared<HostParticleState>();
  g_State = particles_.get();
  namespace hs = host_slot;
  // The default has to be fetched before the next line replaces it. In the other order the saved
  // pointer would be this file's LoadSprite, which would call itself without end.
  particles_->loadSprite = reinterpret_cast<int (*)(const char*)>(engine_.Get(hs::LoadSprite));
  engine_.Set(hs::LoadSprite, LoadSprite);
  engine_.SetRaw(hs::GetSpritePointer, reinterpret_cast<void*>(&GetSpritePointer));
  triangle_.Set(hs::WorldToScreen, WorldToScreen);
  triangle_.Set(hs::GetMatrix, GetMatrix);
  triangle_.Set(hs::IsBoxVisible, IsBoxVisible);
  triangle_.Set(hs::LightAtPoint, LightAtPoint);
}

void EngineHost::SetSpriteFrames(const std::string& path, int frames) {
  particles_->spriteFrames[path] = frames;
}

int EngineHost::SpriteFrames(const std::string& path) const {
  auto frames = particles_->spriteFrames.find(path);
  // A sprite without a set count has one frame.
  return frames != particles_->spriteFrames.end() ? frames->second : 1;
}

// Builds both matrices for an eye at origin. With fovY 90 and aspect 1 the focal factor is 1, so a
// point 100 ahead and 100 to the right comes out of WorldToScreen at x = 1, the right edge. The
// aspect must not be zero, as it is a divisor.
void EngineHost::SetView(const float* origin, const float* angles, float fovY, float aspect) {
  double f[3], r[3], u[3];
  Directions(angles, f, r, u);
  const double o[3] = {origin[0], origin[1], origin[2]};
  auto dot = [&](const double* a) { return a[0] * o[0] + a[1] * o[1] + a[2] * o[2]; };
  float* m = modelView;
  std::memset(m, 0, sizeof(modelView));
  for (int i = 0; i < 3; ++i) {
    m[i * 4 + 0] = static_cast<float>(r[i]);
    m[i * 4 + 1] = static_cast<float>(u[i]);
    // Forward is negated, so points ahead have a negative eye z. The -1 in p[11] turns that into
    // the positive divisor WorldToScreen tests for.
    m[i * 4 + 2] = static_cast<float>(-f[i]);
  }
  // These three terms move the eye to zero: the origin itself transforms to (0, 0, 0).
  m[12] = static_cast<float>(-dot(r));
  m[13] = static_cast<float>(-dot(u));
  m[14] = static_cast<float>(dot(f));
  m[15] = 1.0f;
  constexpr double kNear = 4.0, kFar = 8192.0;
  const double focal = 1.0 / std::tan(fovY * kRadians / 2.0);
  float* p = projection;
  std::memset(p, 0, sizeof(projection));
  p[0] = static_cast<float>(focal / aspect);
  p[5] = static_cast<float>(focal);
  // Together with p[14] this maps the near distance 4 to depth -1 and the far distance 8192 to
  // depth 1.
  p[10] = static_cast<float>((kFar + kNear) / (kNear - kFar));
  p[11] = -1.0f;
  p[14] = static_cast<float>(2.0 * kFar * kNear / (kNear - kFar));
}

void EngineHost::SetTriangleCounting(bool on) {
  namespace hs = host_slot;
  HostParticleState& s = *particles_;
  // Slots not listed here, such as WorldToScreen, keep their recording functions while counting is
  // on.
  const std::pair<int, void*> slots[] = {
      {hs::SetRenderMode, reinterpret_cast<void*>(&CountInt)},
      {hs::BeginPrimitive, reinterpret_cast<void*>(&CountInt)},
      {hs::EndPrimitive, reinterpret_cast<void*>(&CountVoid)},
      {hs::SetColor4f, reinterpret_cast<void*>(&CountColor)},
      {hs::SetTexCoord, reinterpret_cast<void*>(&CountTexCoord)},
      {hs::AddVertexV, reinterpret_cast<void*>(&CountVertex)},
      {hs::SetCullMode, reinterpret_cast<void*>(&CountInt)},
      {hs::BindSpriteFrame, reinterpret_cast<void*>(&CountBind)},
      {hs::GetMatrix, reinterpret_cast<void*>(&CountMatrix)},
      {hs::IsBoxVisible, reinterpret_cast<void*>(&CountBoxVisible)},
      {hs::LightAtPoint, reinterpret_cast<void*>(&CountLight)},
  };
  // An empty map means counting is off. Without this test a second switch-on would save the
  // counting functions as the originals, and switching off could no longer bring the recording
  // ones back.
  if (on && s.replaced.empty()) {
    for (const auto& [slot, fn] : slots) {
      s.replaced[slot] = triangle_.Get(slot);
      triangle_.SetRaw(slot, fn);
    }
    s.anglesToVectors = engine_.Get(hs::AnglesToVectors);
    engine_.SetRaw(hs::AnglesToVectors, reinterpret_cast<void*>(&CountAngles));
  } else if (!on && !s.replaced.empty()) {
    for (const auto& [slot, fn] : s.replaced) triangle_.SetRaw(slot, fn);
    // Clearing marks the mode as off, so a later switch-on saves the slots afresh.
    s.replaced.clear();
    engine_.SetRaw(hs::AnglesToVectors, s.anglesToVectors);
  }
}
