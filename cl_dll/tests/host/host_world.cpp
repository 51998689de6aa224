// The engine stand-in's movement world: brush traces, contents, ladders and the
// movement record's callbacks. Callbacks find the world through
// HostWorld::Current() and the host through EngineHost::Current().
#include "host_world.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine_host.h"

namespace {

// Holds a world of convex brushes and answers movement, effects and view code that traces through
// it. The Add methods build the world, then Fill copies its entities into a PlayerMove and sets
// callbacks that return here through HostWorld::Current(). Entities added after Fill are missing
// from that record until it is filled again, while brushes are read live. The world keeps the
// address of the record filled last to pick the hull, so that record must stay alive while
// callbacks run. Construction also takes over the host's trace slots and destruction restores
// them, so the host must exist first and go last.
HostWorld* g_CurrentWorld = nullptr;

// Distance, 1/32 of a unit, by which a hit stops short of the plane, so that the next trace from
// there starts outside the brush.
constexpr float kBackOff = 0.03125f;

float Dot(const HostVec& n, const float* p) { return n.x * p[0] + n.y * p[1] + n.z * p[2]; }

// Lowest value of dot(n, v) over the box mins..maxs.
float Support(const HostVec& n, const HostVec& mins, const HostVec& maxs) {
  // Takes on each axis the box side lying furthest against the normal. For normal (0, 0, 1) and a
  // box from -36 to 36 in z the result is -36; for (0, 0, -1) it is -36 too, from the upper side.
  return n.x * (n.x > 0 ? mins.x : maxs.x) + n.y * (n.y > 0 ? mins.y : maxs.y) +
         n.z * (n.z > 0 ? mins.z : maxs.z);
}

// Sweeps a box against one brush (its planes moved out by the box), keeping
// the earliest hit in trace; the brush's entity is named on a hit or a start
// inside it.
void ClipBrush(const HostBrush& b, const float* start, const float* end, const HostVec& mins,
               const HostVec& maxs, TraceResult& trace) {
  // Starts with no entry found (-1) and the exit at the end of the sweep. The loop raises enter to
  // the latest entry and lowers leave to the earliest exit.
  float enter = -1.0f, leave = 1.0f;
  const HostPlane* hit = nullptr;
  bool startOut = false, endOut = false;
  for (const HostPlane& p : b.planes) {
    // Moving the plane out by the box turns the box sweep into a sweep of its origin. A floor at
    // height 0 and a box with mins.z of -36 give 0 - (-36) = 36, the height of the origin when the
    // box rests on the floor.
    const float dist = p.dist - Support(p.normal, mins, maxs);
    const float d1 = Dot(p.normal, start) - dist;
    const float d2 = Dot(p.normal, end) - dist;
    if (d1 >= 0) startOut = true;
    if (d2 >= 0) endOut = true;
    // Starting in front of one plane and not getting behind it is enough to miss a convex brush,
    // so the remaining planes need no look.
    if (d1 >= 0 && (d2 >= kBackOff || d2 >= d1)) return;
    // Behind this plane all the way: it neither lets the sweep in nor out.
    if (d1 < 0 && d2 < 0) continue;
    if (d1 > d2) {
      // With d1 = 10 and d2 = -10 this is (10 - 0.03125) / 20 = 0.4984375, which stops 0.03125 in
      // front of the plane.
      const float f = (d1 - kBackOff) / (d1 - d2);
      // The sweep is inside only after crossing the last of its entry planes, so the largest
      // fraction gives the contact and its normal.
      if (f > enter) {
        enter = f;
        hit = &p;
      }
    } else {
      const float f = (d1 + kBackOff) / (d1 - d2);
      if (f < leave) leave = f;
    }
  }
  // The start is behind all planes. If the end is outside, only startSolid and the entity are set
  // and the fraction stays, so a mover can get out of a brush it is stuck in.
  if (!startOut) {
    trace.startSolid = 1;
    trace.entity = b.entity;
    if (!endOut) {
      trace.allSolid = 1;
      trace.fraction = 0.0f;
    }
    return;
  }
  // enter < leave means that all entry planes are crossed before an exit, so the brush is really
  // met. The last test compares with earlier brushes, since the callers pass the same trace for
  // one brush after another.
  if (hit != nullptr && enter < leave && enter > -1.0f && enter < trace.fraction) {
    // A start closer to the plane than kBackOff gives a negative fraction: d1 = 0.01 and d2 =
    // -0.99 make (0.01 - 0.03125) / 1 = -0.02125, which is raised to 0 so the mover is not pushed
    // backwards.
    trace.fraction = enter < 0.0f ? 0.0f : enter;
    trace.planeNormal[0] = hit->normal.x;
    trace.planeNormal[1] = hit->normal.y;
    trace.planeNormal[2] = hit->normal.z;
    trace.entity = b.entity;
  }
}

// Whether the swept box can touch the brush at all.
bool SweepOverlaps(const HostBrush& b, const float* start, const float* end, const HostVec& mins,
                   const HostVec& maxs) {
  // Indexes x, y and z as an array, so HostVec must keep them as three adjacent floats in that
  // order.
  const float* bmin = &b.mins.x;
  const float* bmax = &b.maxs.x;
  const float* hmin = &mins.x;
  const float* hmax = &maxs.x;
  for (int i = 0; i < 3; ++i) {
    // The extra unit on both sides is wider than kBackOff, so this quick rejection does not drop a
    // brush that ClipBrush would still count as touched.
    const float lo = (start[i] < end[i] ? start[i] : end[i]) + hmin[i] - 1.0f;
    const float hi = (start[i] > end[i] ? start[i] : end[i]) + hmax[i] + 1.0f;
    if (hi < bmin[i] || lo > bmax[i]) return false;
  }
  return true;
}

// Touching counts as outside, in the bounds test as well as in the plane test, so a box resting
// exactly on a floor is not stuck in it.
bool PointInside(const HostBrush& b, const float* point, const HostVec& mins, const HostVec& maxs) {
  // The bounds first: most brushes are nowhere near.
  if (point[0] + maxs.x <= b.mins.x || point[0] + mins.x >= b.maxs.x || point[1] + maxs.y <= b.mins.y ||
      point[1] + mins.y >= b.maxs.y || point[2] + maxs.z <= b.mins.z || point[2] + mins.z >= b.maxs.z)
    return false;
  for (const HostPlane& p : b.planes)
    if (Dot(p.normal, point) - (p.dist - Support(p.normal, mins, maxs)) >= 0) return false;
  return true;
}

// The entity has to be -1 here because 0 is the world, a valid thing to hit.
TraceResult Miss(const float* end) {
  TraceResult trace{};
  trace.fraction = 1.0f;
  trace.entity = -1;
  std::memcpy(trace.endPos, end, sizeof(trace.endPos));
  return trace;
}

// Text beyond 1023 characters is cut off. The caller starts and ends the va_list.
std::string FormatV(const char* fmt, va_list ap) {
  if (fmt == nullptr) return "(null format)";
  char buffer[1024];
  std::vsnprintf(buffer, sizeof(buffer), fmt, ap);
  return buffer;
}

// The mask keeps the index within the four hulls: a useHull of 5 reads hull 1.
HostVec HullMins(const PlayerMove* pm) {
  const float* v = pm->playerMins[pm->useHull & 3];
  return {v[0], v[1], v[2]};
}
HostVec HullMaxs(const PlayerMove* pm) {
  const float* v = pm->playerMaxs[pm->useHull & 3];
  return {v[0], v[1], v[2]};
}

// ---- the record's callbacks ----

HostWorld& W() { return HostWorld::Current(); }

// Searches a string of the form \key\value\key\value: in "\a\1\b\2" the key "b" gives "2". A
// missing key gives an empty string. The result is one static buffer that the next call
// overwrites, so a caller must copy a value it wants to keep.
const char* InfoValueOf(const char* keyString, const char* key) {
  static char value[256];
  value[0] = '\0';
  if (keyString == nullptr || key == nullptr) return value;
  const char* p = keyString;
  // Each round must begin at a backslash, so a string without a leading one yields nothing.
  while (*p == '\\') {
    ++p;
    const char* keyEnd = std::strchr(p, '\\');
    if (keyEnd == nullptr) break;
    const char* valueStart = keyEnd + 1;
    const char* valueEnd = std::strchr(valueStart, '\\');
    if (valueEnd == nullptr) valueEnd = valueStart + std::strlen(valueStart);
    // The lengths are compared as well, or a key "na" would match the entry "name".
    if (static_cast<std::size_t>(keyEnd - p) == std::strlen(key) && std::strncmp(p, key, std::strlen(key)) == 0) {
      std::size_t n = static_cast<std::size_t>(valueEnd - valueStart);
      // Longer values are cut to 255 characters to leave room for the terminator.
      if (n >= sizeof(value)) n = sizeof(value) - 1;
      std::memcpy(value, valueStart, n);
      value[n] = '\0';
      return value;
    }
    p = valueEnd;
  }
  return value;
}

// Reads the hull from the record at each call, so a change of useHull between two calls takes
// effect at once.
int TestPosition(const float* position, TraceResult* trace) {
  const PlayerMove* pm = W().record();
  return W().TestPosition(position, HullMins(pm), HullMaxs(pm), trace);
}

void DeveloperPrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  W().Print(true, FormatV(fmt, ap));
  va_end(ap);
}

void ConsolePrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  W().Print(false, FormatV(fmt, ap));
  va_end(ap);
}

double ClockSeconds() { return W().clock; }

void ReportStuck(int entity, TraceResult* trace) {
  EngineHost::Current().Record("ReportStuck", {HostInt(entity)});
}

int PointContents(const float* point, int* trueContents) { return W().PointContents(point, trueContents); }

// The clip node is simply a brush index, as ModelOf stores it in the hull. The hull pointer is
// only checked for null, and a number outside the brush list reads as empty space.
int HullContentsAt(MoveHull* hull, int firstClipNode, const float* point) {
  const std::vector<HostBrush>& brushes = W().Brushes();
  if (hull == nullptr || firstClipNode < 0 || firstClipNode >= static_cast<int>(brushes.size()))
    return kHostEmpty;
  const HostBrush& b = brushes[static_cast<std::size_t>(firstClipNode)];
  const PlayerMove* pm = W().record();
  return PointInside(b, point, HullMins(pm), HullMaxs(pm)) ? b.contents : kHostEmpty;
}

// traceFlags has no effect: the trace considers solid brushes whatever it says.
TraceResult PlayerTrace(const float* start, const float* end, int traceFlags, int ignore) {
  const PlayerMove* pm = W().record();
  return W().Trace(start, end, HullMins(pm), HullMaxs(pm), ignore);
}

// Fetches the slot at each call, so a test that replaces the engine's generator steers the
// movement code too.
int RandomLong(int low, int high) {
  auto draw = reinterpret_cast<int (*)(int, int)>(EngineHost::Current().Engine().Get(host_slot::RandomLong));
  return draw(low, high);
}

}  // namespace

// What the movement code sees as an opaque ::Model pointer. ModelKindOf and HullOfModel cast
// straight back to this type, so they may only be given pointers that came from ModelOf.
struct HostWorld::Model {
  int kind = 0;  // 0 brush model
  int brush = 0;
  MoveHull hull{};
};

namespace {

int ModelKindOf(::Model* model) { return reinterpret_cast<HostWorld::Model*>(model)->kind; }

// For a model this world does not know, both outputs keep their old contents.
void ModelBoundsOf(::Model* model, float* mins, float* maxs) {
  const HostBrush* b = W().BrushOfModel(model);
  if (b == nullptr) return;
  std::memcpy(mins, &b->mins, 3 * sizeof(float));
  std::memcpy(maxs, &b->maxs, 3 * sizeof(float));
}

// The entity's origin goes out as the offset, and the hull points into the model, which the world
// owns until Reset.
MoveHull* HullOfModel(PhysEntity* entity, float* offset) {
  if (entity == nullptr || entity->model == nullptr) return nullptr;
  std::memcpy(offset, entity->origin, 3 * sizeof(float));
  return &reinterpret_cast<HostWorld::Model*>(entity->model)->hull;
}

// A point trace against the one brush of the entity's model, as if it were solid.
float TraceOneModel(PhysEntity* entity, const float* start, const float* end, TraceResult* out) {
  TraceResult trace = Miss(end);
  const HostBrush* b = entity != nullptr ? W().BrushOfModel(entity->model) : nullptr;
  if (b != nullptr) {
    // The brush is tested where it stands in the world; the entity's origin is not applied. Its
    // contents are not checked, so a ladder brush stops this trace as well.
    ClipBrush(*b, start, end, {0, 0, 0}, {0, 0, 0}, trace);
    for (int i = 0; i < 3; ++i) trace.endPos[i] = start[i] + trace.fraction * (end[i] - start[i]);
  }
  if (out != nullptr) *out = trace;
  return trace.fraction;
}

// Goes through the engine's slot, so the bytes must be given back through the matching FreeFile
// slot.
unsigned char* LoadFile(const char* path, int usage, int* length) {
  auto load = reinterpret_cast<char* (*)(const char*, int, int*)>(
      EngineHost::Current().Engine().Get(host_slot::LoadFile));
  return reinterpret_cast<unsigned char*>(load(path, usage, length));
}

void FreeFile(unsigned char* data) {
  auto release = reinterpret_cast<void (*)(void*)>(EngineHost::Current().Engine().Get(host_slot::FreeFile));
  release(data);
}

// fgets over the loaded bytes: up to size - 1 characters, the line end kept;
// null once the position reaches the length.
char* ReadLine(unsigned char* data, int length, int* position, char* buffer, int size) {
  if (data == nullptr || position == nullptr || buffer == nullptr || size <= 0 || *position >= length)
    return nullptr;
  int n = 0;
  // The bytes "ab\ncd" give "ab\n" with position 3, then "cd" with position 5, then null. A line
  // longer than the buffer goes on in the next call.
  while (n < size - 1 && *position < length) {
    const char c = static_cast<char>(data[(*position)++]);
    buffer[n++] = c;
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return buffer;
}

void PlaySound(int channel, const char* sample, float volume, float attenuation, int flags, int pitch) {
  EngineHost::Current().Record("MoveSound", {HostInt(channel), HostText(sample != nullptr ? sample : "(null)"),
                                             HostFloat(volume), HostFloat(attenuation), HostInt(flags),
                                             HostInt(pitch)});
}

// The ground entity is ignored; the brushes are searched along the whole segment.
const char* TraceTexture(int groundEntity, const float* start, const float* end) {
  return W().TraceTexture(start, end);
}

// The engine's trace slots over the world, for the effects and view code.
// The hull of EventApi traces is the one SetTraceHull chose last.
int g_EventTraceHull = 0;
// EngineTraceLine returns a pointer to this, so a result lasts only until the next line trace.
TraceResult g_LineTrace;

HostArg Arg(float f) { return static_cast<double>(f); }

// Null is logged as three zeros, so the arguments after it keep their places in the log.
void PushPoint(std::vector<HostArg>& args, const float* v) {
  for (int i = 0; i < 3; ++i) args.push_back(Arg(v != nullptr ? v[i] : 0.0f));
}

void EventSetTraceHull(int hull) {
  EngineHost::Current().Record("SetTraceHull", {HostInt(hull)});
  g_EventTraceHull = hull;
}

// The call is logged before the pointers are checked; when one is null, the result record is left
// unwritten.
void EventPlayerTrace(const float* start, const float* end, int flags, int ignore, TraceResult* tr) {
  std::vector<HostArg> args;
  PushPoint(args, start);
  PushPoint(args, end);
  args.push_back(HostInt(flags));
  args.push_back(HostInt(ignore));
  EngineHost::Current().Record("PlayerTrace", std::move(args));
  if (tr == nullptr || start == nullptr || end == nullptr) return;
  // A hull number outside 0 to 3 falls back to 0 instead of being masked, so 5 gives hull 0 and
  // not 1.
  const int hull = g_EventTraceHull >= 0 && g_EventTraceHull < 4 ? g_EventTraceHull : 0;
  *tr = W().TraceHull(start, end, hull, ignore);
}

PhysEntity* EventGetPhysEntity(int index) { return W().PhysEntityAt(index); }

// Translates an index in the world's list into the number kept in info. After AddEntity(7, ...)
// returned 1, a trace that hit entity 1 gives 7; a miss gives -1.
int EventEntityIndexFromTrace(TraceResult* tr) {
  if (tr == nullptr || tr->entity < 0) return -1;
  const PhysEntity* pe = W().PhysEntityAt(tr->entity);
  return pe != nullptr ? pe->info : -1;
}

const char* EventTraceTexture(int ent, const float* start, const float* end) {
  return start != nullptr && end != nullptr ? W().TraceTexture(start, end) : nullptr;
}

int EnginePointContents(const float* point, int* trueContents) {
  if (point == nullptr) return kHostEmpty;
  return W().PointContents(point, trueContents);
}

// The physics entity of the water brush at the point; 0 (the world) otherwise.
int EngineWaterEntity(const float* point) {
  if (point == nullptr) return 0;
  for (const HostBrush& b : W().Brushes()) {
    if (b.contents != kHostWater && b.contents != kHostSlime && !(b.contents <= -9 && b.contents >= -14))
      continue;
    if (point[0] >= b.mins.x && point[0] <= b.maxs.x && point[1] >= b.mins.y &&
        point[1] <= b.maxs.y && point[2] >= b.mins.z && point[2] <= b.maxs.z)
      return b.entity;
  }
  return 0;
}

TraceResult* EngineTraceLine(const float* start, const float* end, int flags, int hull, int ignore) {
  std::vector<HostArg> args;
  PushPoint(args, start);
  PushPoint(args, end);
  args.push_back(HostInt(flags));
  args.push_back(HostInt(hull));
  args.push_back(HostInt(ignore));
  EngineHost::Current().Record("TraceLine", std::move(args));
  if (start == nullptr || end == nullptr) return nullptr;
  // An unusable hull number becomes 2 here, whereas the event trace falls back to 0.
  g_LineTrace = W().TraceHull(start, end, hull >= 0 && hull < 4 ? hull : 2, ignore);
  return &g_LineTrace;
}

// One row of the slot replacement list: the member function that picks the host's table, the slot
// number, and the function as a plain pointer so that different signatures fit in one array.
struct TraceSlot {
  SlotTable& (EngineHost::*table)();
  int slot;
  void* fn;
};

}  // namespace

HostWorld::HostWorld() {
  if (g_CurrentWorld != nullptr) ADD_FAILURE() << "only one HostWorld may exist at a time";
  g_CurrentWorld = this;
  // The hull choice is a global that outlives the world, so a choice left by an earlier test is
  // cleared.
  g_EventTraceHull = 0;
  Reset();
  // While the world lives, the engine's trace slots answer over it.
  namespace hs = host_slot;
  const TraceSlot slots[] = {
      {&EngineHost::Event, hs::EvSetTraceHull, reinterpret_cast<void*>(&EventSetTraceHull)},
      {&EngineHost::Event, hs::EvPlayerTrace, reinterpret_cast<void*>(&EventPlayerTrace)},
      {&EngineHost::Event, hs::EvGetPhysEntity, reinterpret_cast<void*>(&EventGetPhysEntity)},
      {&EngineHost::Event, hs::EvEntityIndexFromTrace,
       reinterpret_cast<void*>(&EventEntityIndexFromTrace)},
      {&EngineHost::Event, hs::EvTraceTexture, reinterpret_cast<void*>(&EventTraceTexture)},
      {&EngineHost::Engine, hs::PointContents, reinterpret_cast<void*>(&EnginePointContents)},
      {&EngineHost::Engine, hs::WaterEntity, reinterpret_cast<void*>(&EngineWaterEntity)},
      {&EngineHost::Engine, hs::TraceLine, reinterpret_cast<void*>(&EngineTraceLine)},
  };
  EngineHost& host = EngineHost::Current();
  for (const TraceSlot& t : slots) {
    SlotTable& table = (host.*t.table)();
    // The old entry must be read before it is overwritten, since the destructor puts it back.
    replaced_.push_back({&table, t.slot, table.Get(t.slot)});
    table.SetRaw(t.slot, t.fn);
  }
}

// Empties the world and restores the default movement variables, but leaves the replaced slots and
// the current record alone. Models are freed, so ::Model pointers from before dangle. A record
// filled earlier sees the new moveVars through its pointer but keeps its old entity copies.
void HostWorld::Reset() {
  brushes_.clear();
  entities_.clear();
  moveEntities_.clear();
  models_.clear();
  moveVars = MoveVars{};
  // The world must be entry 0, because brushes and traces name it by that index.
  PhysEntity world{};
  world.solid = 4;
  entities_.push_back(world);
  moveVars.gravity = 800.0f;
  moveVars.stopSpeed = 75.0f;
  moveVars.spectatorMaxSpeed = 500.0f;
  moveVars.accelerate = 5.0f;
  moveVars.airAccelerate = 10.0f;
  moveVars.friction = 4.0f;
  moveVars.edgeFriction = 2.0f;
  moveVars.bounce = 1.0f;
  moveVars.stepSize = 18.0f;
  moveVars.maxVelocity = 2000.0f;
  moveVars.footsteps = 1;
  moveVars.rollAngle = 0.0f;
  moveVars.rollSpeed = 200.0f;
}

HostWorld::~HostWorld() {
  for (const Replaced& r : replaced_) r.table->SetRaw(r.slot, r.previous);
  g_CurrentWorld = nullptr;
}

// Callbacks need a reference and have no way to report failure, so a call without a world stops
// the process with a message.
HostWorld& HostWorld::Current() {
  if (g_CurrentWorld == nullptr) {
    std::fprintf(stderr, "movement callback with no HostWorld alive\n");
    std::abort();
  }
  return *g_CurrentWorld;
}

// Returns the brush's index. The cuts can only take away from the box: mins and maxs stay as the
// bounds used for the quick rejections, so a plane lying outside them has no effect on the shape.
int HostWorld::AddBrush(HostVec mins, HostVec maxs, const std::vector<HostPlane>& cuts, int contents,
                        const std::string& texture, int entity) {
  HostBrush b;
  b.mins = mins;
  b.maxs = maxs;
  // A point is inside when normal * point is below dist for all planes. For the lower sides both
  // signs turn: mins.x = -16 gives normal (-1, 0, 0) with dist 16.
  b.planes = {{{1, 0, 0}, maxs.x},   {{-1, 0, 0}, -mins.x}, {{0, 1, 0}, maxs.y},
              {{0, -1, 0}, -mins.y}, {{0, 0, 1}, maxs.z},   {{0, 0, -1}, -mins.z}};
  for (const HostPlane& p : cuts) b.planes.push_back(p);
  b.contents = contents;
  b.entity = entity;
  b.texture = texture;
  brushes_.push_back(std::move(b));
  return static_cast<int>(brushes_.size()) - 1;
}

int HostWorld::AddBox(HostVec mins, HostVec maxs, int contents, const std::string& texture, int entity) {
  return AddBrush(mins, maxs, {}, contents, texture, entity);
}

// The returned index, not info, is what a brush's entity and a trace's ignore value refer to. The
// first entity added gets 1, after the world.
int HostWorld::AddEntity(int info, bool player, HostVec origin) {
  PhysEntity e{};
  e.info = info;
  e.player = player ? 1 : 0;
  e.origin[0] = origin.x;
  e.origin[1] = origin.y;
  e.origin[2] = origin.z;
  entities_.push_back(e);
  return static_cast<int>(entities_.size()) - 1;
}

// Makes a new model at each call, even for the same brush. It is allocated on its own, so its
// address survives growth of the list.
HostWorld::Model* HostWorld::ModelOf(int brush) {
  auto model = std::make_unique<Model>();
  model->brush = brush;
  model->hull.firstClipNode = brush;
  models_.push_back(std::move(model));
  return models_.back().get();
}

// Compares addresses without reading through the argument, so null or a foreign pointer just gives
// null. The result points into brushes_ and may be invalid after the next AddBrush.
const HostBrush* HostWorld::BrushOfModel(const ::Model* model) const {
  for (const std::unique_ptr<Model>& m : models_)
    if (reinterpret_cast<const ::Model*>(m.get()) == model) return &brushes_[static_cast<std::size_t>(m->brush)];
  return nullptr;
}

// The ladder goes into the separate list of move entities, and the returned index counts in that
// list. Its brush is not solid, so ordinary traces pass through it while PointContents reports it.
int HostWorld::AddLadder(HostVec mins, HostVec maxs, const std::string& texture) {
  const int brush = AddBox(mins, maxs, kHostLadder, texture, -1);
  PhysEntity e{};
  e.model = reinterpret_cast<::Model*>(ModelOf(brush));
  e.solid = 4;
  e.skin = kHostLadder;
  // Numbers ladders 100, 101 and so on, read before the entry is added.
  e.info = static_cast<int>(moveEntities_.size()) + 100;
  moveEntities_.push_back(e);
  return static_cast<int>(moveEntities_.size()) - 1;
}

// The caller owns the record, but the world keeps its address through Fill, so it must stay alive
// while callbacks are used.
std::unique_ptr<PlayerMove> HostWorld::NewRecord() {
  auto pm = std::make_unique<PlayerMove>();
  std::memset(pm.get(), 0, sizeof(PlayerMove));
  Fill(*pm);
  return pm;
}

void HostWorld::Fill(PlayerMove& pm) {
  // The last record filled decides the hull for the traces and position tests; with two records,
  // fill the one about to move last.
  record_ = &pm;
  pm.InfoValueOf = InfoValueOf;
  // The leading :: picks the free function above; inside this class the bare name means the
  // member.
  pm.TestPosition = ::TestPosition;
  pm.DeveloperPrintf = DeveloperPrintf;
  pm.ConsolePrintf = ConsolePrintf;
  pm.ClockSeconds = ClockSeconds;
  pm.ReportStuck = ReportStuck;
  pm.PointContents = ::PointContents;
  pm.HullContentsAt = HullContentsAt;
  pm.PlayerTrace = PlayerTrace;
  pm.RandomLong = ::RandomLong;
  pm.ModelKindOf = ModelKindOf;
  pm.ModelBoundsOf = ModelBoundsOf;
  pm.HullOfModel = HullOfModel;
  pm.TraceOneModel = TraceOneModel;
  pm.LoadFile = LoadFile;
  pm.FreeFile = FreeFile;
  pm.ReadLine = ReadLine;
  pm.PlaySound = PlaySound;
  pm.TraceTexture = ::TraceTexture;
  // A pointer, not a copy: changing the world's moveVars afterwards affects the record without
  // another Fill.
  pm.moveVars = &moveVars;
  for (int h = 0; h < 4; ++h) {
    std::memcpy(pm.playerMins[h], &kHullMins[h], 3 * sizeof(float));
    std::memcpy(pm.playerMaxs[h], &kHullMaxs[h], 3 * sizeof(float));
  }
  pm.physEntityCount = static_cast<int>(entities_.size());
  // Entities are copied by value, so later changes in the world or in the record do not reach the
  // other side.
  for (std::size_t i = 0; i < entities_.size() && i < kMaxPhysEntities; ++i) pm.physEntities[i] = entities_[i];
  pm.moveEntityCount = static_cast<int>(moveEntities_.size());
  for (std::size_t i = 0; i < moveEntities_.size() && i < kMaxMoveEntities; ++i)
    pm.moveEntities[i] = moveEntities_[i];

  pm.isMultiplayer = 1;
  pm.runFuncs = 1;
  pm.moveType = 3;
  // -1 means standing on nothing, since 0 would be the world.
  pm.groundEntity = -1;
  pm.waterType = kHostEmpty;
  pm.viewOffset[2] = 17.0f;
  pm.friction = 1.0f;
  pm.gravity = 1.0f;
  pm.maxSpeed = 250.0f;
}

// Runs one trace through all solid brushes, each shortening it further, so the nearest hit remains
// whatever the order they were added in.
TraceResult HostWorld::Trace(const float* start, const float* end, HostVec mins, HostVec maxs, int ignore) const {
  TraceResult trace = Miss(end);
  for (const HostBrush& b : brushes_) {
    // An ignore of -1 skips nothing, so brushes with entity -1 cannot be left out this way.
    if (b.contents != kHostSolid || (ignore != -1 && b.entity == ignore)) continue;
    if (!SweepOverlaps(b, start, end, mins, maxs)) continue;
    ClipBrush(b, start, end, mins, maxs, trace);
    // The fraction is already 0, so no other brush can give a nearer hit.
    if (trace.allSolid != 0) break;
  }
  // A free path copies the end point, because start + 1 * (end - start) may differ from it by
  // rounding.
  if (trace.fraction == 1.0f && trace.startSolid == 0) {
    std::memcpy(trace.endPos, end, sizeof(trace.endPos));
  } else {
    for (int i = 0; i < 3; ++i) trace.endPos[i] = start[i] + trace.fraction * (end[i] - start[i]);
  }
  return trace;
}

TraceResult HostWorld::TraceHull(const float* start, const float* end, int hull, int ignore) const {
  const int h = hull & 3;
  return Trace(start, end, kHullMins[h], kHullMaxs[h], ignore);
}

// Returns the entity of the first solid brush, in the order added, that the box is inside, or -1
// when the place is free. A result of 0 means stuck in the world, so callers must compare with -1.
int HostWorld::TestPosition(const float* position, HostVec mins, HostVec maxs, TraceResult* trace) const {
  for (const HostBrush& b : brushes_) {
    if (b.contents != kHostSolid || !PointInside(b, position, mins, maxs)) continue;
    if (trace != nullptr) {
      *trace = TraceResult{};
      trace->allSolid = trace->startSolid = 1;
      trace->entity = b.entity;
      std::memcpy(trace->endPos, position, sizeof(trace->endPos));
    }
    return b.entity;
  }
  if (trace != nullptr) *trace = Miss(position);
  return -1;
}

// Solid wins over all else; among other kinds the brush added first counts.
int HostWorld::PointContents(const float* point, int* trueContents) const {
  int contents = kHostEmpty;
  for (const HostBrush& b : brushes_) {
    if (!PointInside(b, point, {0, 0, 0}, {0, 0, 0})) continue;
    if (b.contents == kHostSolid) {
      contents = kHostSolid;
      break;
    }
    if (contents == kHostEmpty) contents = b.contents;
  }
  if (trueContents != nullptr) *trueContents = contents;
  // Values from -9 to -14 are reported as plain water; the unchanged value goes out through
  // trueContents.
  return contents <= -9 && contents >= -14 ? kHostWater : contents;
}

// Gives the texture of the nearest solid brush on a point trace, or null on a miss. The text
// belongs to the brush, so the pointer is good only while the brush list stays unchanged.
const char* HostWorld::TraceTexture(const float* start, const float* end) const {
  const HostBrush* best = nullptr;
  TraceResult trace = Miss(end);
  for (const HostBrush& b : brushes_) {
    if (b.contents != kHostSolid) continue;
    const float before = trace.fraction;
    ClipBrush(b, start, end, {0, 0, 0}, {0, 0, 0}, trace);
    // A brush counts only if it shortened the trace. One that merely contains the start leaves the
    // fraction alone and is passed over.
    if (trace.fraction < before) best = &b;
  }
  return best != nullptr ? best->texture.c_str() : nullptr;
}

// The pointer leads into a vector, so AddEntity may invalidate it.
PhysEntity* HostWorld::PhysEntityAt(int index) {
  if (index < 0 || index >= static_cast<int>(entities_.size())) return nullptr;
  return &entities_[static_cast<std::size_t>(index)];
}
