// Engine stand-in, studio services: the StudioApi slots the renderer calls,
// answered as the engine does over fixture models (built with the decompiler's
// studio_model_builder), with the bone, light, alias and rotation matrices,
// the per-player animation records and player states the engine owns. Also
// EngineApi::LoadModel and the EventApi trace slots of the player shadow.
// Every draw call is recorded in the host's call log; the slots no built code
// calls (3, 9, 26 to 29, 41, 44) stay traps.
//
//   HostStudio& studio = host.StudioHost();
//   const int index = studio.AddModel("models/w_thing.mdl", mb_build(desc).main);
//   ClientEntity& ent = host.Entity(5);
//   ent.model = studio.ModelByIndex(index);
//   studio.current = &ent;
//   void* si; host.BindStudio(1, &si);
//   EXPECT_EQ(HostStudioDrawModel(si, 3), 1);
//   studio.bones[0][0][3] ...
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_api.h"

class EngineHost;

// The movement code's trace result as the engine's PlayerTrace fills it (68 bytes).
struct HostTrace {
  int allSolid;
  int startSolid;
  int unread8[2];
  float fraction;
  float endPos[3];
  float planeNormal[3];
  unsigned char unread44[24];
};

inline constexpr int kHostStudioBones = 128;
inline constexpr int kHostStudioPlayers = 64;

class HostStudio {
 public:
  HostStudio();
  ~HostStudio();
  HostStudio(const HostStudio&) = delete;
  HostStudio& operator=(const HostStudio&) = delete;

  // Registers a model record under a name; indices count from 1 in the order
  // of registration. A non-empty image is the studio data GetModelData hands
  // out, as an exact-size copy so that a read past its end is caught.
  int AddModel(const std::string& name, const std::vector<std::uint8_t>& image);
  Model* ModelByIndex(int index) const;  // null outside 1..count
  Model* ModelByName(const std::string& name) const;  // case-insensitive; null when absent
  // A sequence-group file that LoadCacheFile finds by path.
  void AddGroupFile(const std::string& path, const std::vector<std::uint8_t>& image);

  // ---- what the engine answers ----
  ClientEntity* current = nullptr;  // GetCurrentEntity
  int frameCount = 1;
  double now = 0.0;
  double previous = 0.0;
  float viewOrigin[3] = {};
  float viewUp[3] = {0.0f, 0.0f, 1.0f};
  float viewRight[3] = {0.0f, -1.0f, 0.0f};
  float viewForward[3] = {1.0f, 0.0f, 0.0f};
  float aliasScale[2] = {1.0f, 1.0f};
  int hardware = 1;  // IsHardware
  int visible = 1;   // CheckBoundingBox
  int playerModel[kHostStudioPlayers] = {};  // SetupPlayerModel: model index per 0-based player
  HostTrace trace = {};  // what PlayerTrace answers; fraction 1 = nothing hit

  // ---- what the engine owns ----
  int counters[2] = {};
  int forceFaceFlags = 0;
  int renderMode = 0;
  int renderAmount = 0;
  float bones[kHostStudioBones][3][4] = {};
  float lights[kHostStudioBones][3][4] = {};
  float alias[3][4] = {};
  float rotation[3][4] = {};
  StudioPlayerInfo playerInfo[kHostStudioPlayers] = {};
  EntityState playerState[kHostStudioPlayers] = {};
  Model* chromeSprite = nullptr;

  // Callback plumbing for host_studio.cpp.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Fills the studio table, EngineApi::LoadModel and the EventApi trace slots.
void Host_InstallStudioDefaults(EngineHost& host);

// The two entries of the StudioInterface the module handed over.
int HostStudioDrawModel(void* studioInterface, int flags);
int HostStudioDrawPlayer(void* studioInterface, int flags, EntityState* player);
