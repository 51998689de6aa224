// The engine stand-in's movement world: convex brushes (boxes, optionally cut
// by sloped planes) with contents, an owning physics entity and a texture, and
// the physics entities the movement record lists. It answers the record's
// callbacks (traces with the record's current hull, contents, ladders, files,
// random draws through the host's scripted queue, sounds, clock) and offers the
// same queries to the trace slots of EventApi and EngineApi.
//
// Usage (one HostWorld at a time, alive inside an EngineHost):
//
//   EngineHost host;
//   HostWorld world;
//   world.AddBox({-512, -512, -16}, {512, 512, 0}, kHostSolid, "floor");
//   std::unique_ptr<PlayerMove> pm = world.NewRecord();   // callbacks, vars, hulls, entities
//   pm->origin[2] = 36.03125f;
//   host.ExportAs<void (*)(PlayerMove*, int)>("HUD_PlayerMove")(pm.get(), 0);
//   host.Calls("MoveSound");                              // the sounds it played
//
// The record's traces and position tests use the hull of the record filled
// last (its useHull at the time of the call). Traces stop 1/32 unit short of the plane they hit; a miss has fraction 1, a
// zero normal and entity -1. Solid brushes block; liquids, currents and ladders
// only answer contents. Sounds are recorded as "MoveSound" (channel, sample,
// volume, attenuation, flags, pitch), stuck reports as "ReportStuck" (entity);
// console and developer prints collect in Console() and Developer().
//
// While a world lives it also answers the engine's trace slots: EventApi
// SetTraceHull, PlayerTrace (with the hull chosen last; recorded as "SetTraceHull"
// and "PlayerTrace" with start, end, flags and ignore), GetPhysEntity,
// EntityIndexFromTrace (the physics entity's info), TraceTexture, and EngineApi
// PointContents, WaterEntity (the entity of the liquid brush at a point, else 0)
// and TraceLine (recorded with start, end, flags, hull and ignore). Its
// destructor gives the slots back what they held before. The module copies
// EngineApi when it is bound, so a world whose EngineApi slots it should use is
// made before the host binds; the EventApi slots are read at each call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine_api.h"

class SlotTable;

inline constexpr int kHostEmpty = -1;
inline constexpr int kHostSolid = -2;
inline constexpr int kHostWater = -3;
inline constexpr int kHostSlime = -4;
inline constexpr int kHostLadder = -16;

struct HostVec {
  float x, y, z;
};

// A plane of a brush: points p with dot(normal, p) <= dist are inside.
struct HostPlane {
  HostVec normal;
  float dist;
};

struct HostBrush {
  HostVec mins, maxs;             // bounds; also the brush's six axial planes
  std::vector<HostPlane> planes;  // all planes, the axial ones first
  int contents = kHostSolid;      // -2 solid, -3 water, -4 slime, -9..-14 currents, -16 ladder
  int entity = 0;                 // physics entity index; 0 the world
  std::string texture;
};

class HostWorld {
 public:
  HostWorld();
  ~HostWorld();
  HostWorld(const HostWorld&) = delete;
  HostWorld& operator=(const HostWorld&) = delete;
  static HostWorld& Current();

  // ---- building ----
  // Back to an empty world: no brushes, the world entity only, default settings.
  void Reset();
  // Adds a box brush; returns its brush index.
  int AddBox(HostVec mins, HostVec maxs, int contents = kHostSolid, const std::string& texture = "",
             int entity = 0);
  // A box cut by more planes (a ramp: a box with one sloped plane).
  int AddBrush(HostVec mins, HostVec maxs, const std::vector<HostPlane>& cuts, int contents = kHostSolid,
               const std::string& texture = "", int entity = 0);
  // Adds a physics entity (the world is entity 0 from the start); returns its index.
  int AddEntity(int info, bool player = false, HostVec origin = {0, 0, 0});
  // A ladder: a brush of ladder contents owned by a move entity with a brush
  // model and skin -16; returns the move entity's index.
  int AddLadder(HostVec mins, HostVec maxs, const std::string& texture = "");
  PhysEntity& Entity(int index) { return entities_[static_cast<std::size_t>(index)]; }
  const std::vector<HostBrush>& Brushes() const { return brushes_; }

  // ---- the movement record ----
  // A zeroed record filled by Fill.
  std::unique_ptr<PlayerMove> NewRecord();
  // Callbacks, movement variables, hull sizes, physics and move entities, and
  // the defaults of a walking, standing, living client-side player.
  void Fill(PlayerMove& pm);
  MoveVars moveVars{};
  double clock = 100.0;  // seconds, what ClockSeconds answers

  // ---- queries ----
  static constexpr HostVec kHullMins[4] = {{-16, -16, -36}, {-16, -16, -18}, {0, 0, 0}, {-32, -32, -32}};
  static constexpr HostVec kHullMaxs[4] = {{16, 16, 36}, {16, 16, 18}, {0, 0, 0}, {32, 32, 32}};
  // Sweeps the box mins..maxs from start to end through the solid brushes.
  TraceResult Trace(const float* start, const float* end, HostVec mins, HostVec maxs, int ignore = -1) const;
  TraceResult TraceHull(const float* start, const float* end, int hull, int ignore = -1) const;
  // -1 when the box fits at the position, else the blocking entity.
  int TestPosition(const float* position, HostVec mins, HostVec maxs, TraceResult* trace) const;
  // Contents at a point: currents read as water, with the current in trueContents.
  int PointContents(const float* point, int* trueContents) const;
  // Texture of the first solid brush the segment hits; null when none.
  const char* TraceTexture(const float* start, const float* end) const;
  PhysEntity* PhysEntityAt(int index);  // null outside the entity list

  // ---- logs ----
  const std::string& Console() const { return console_; }
  const std::string& Developer() const { return developer_; }
  void ClearLogs() {
    console_.clear();
    developer_.clear();
  }

  // Callback plumbing for host_world.cpp.
  PlayerMove* record() const { return record_; }
  void Print(bool developer, const std::string& text) { (developer ? developer_ : console_) += text; }
  struct Model;
  Model* ModelOf(int brush);
  const HostBrush* BrushOfModel(const ::Model* model) const;

 private:
  std::vector<HostBrush> brushes_;
  std::vector<PhysEntity> entities_;
  std::vector<PhysEntity> moveEntities_;
  std::vector<std::unique_ptr<Model>> models_;
  PlayerMove* record_ = nullptr;
  std::string console_, developer_;
  struct Replaced {
    SlotTable* table;
    int slot;
    void* previous;
  };
  std::vector<Replaced> replaced_;  // the host's slots the world answers, restored at the end
};
