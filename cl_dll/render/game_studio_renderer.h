// CGameStudioModelRenderer: the game's renderer for players, and through
// g_StudioRenderer the renderer of every studio model. It adds the minimal team
// models, aim poses from nine-blend sequences, gait legs below the spine, a body
// yaw that follows the movement, its own render-effect transforms and a blob
// shadow under the spine. g_StudioRenderer lives from module load to unload.
#pragma once

#include "studio_renderer.h"

// Paths of the minimal team models, by the cl_min_t / cl_min_ct value.
inline constexpr int kMinimalModelCount = 12;
extern const char* const kMinimalModelPaths[kMinimalModelCount];

class CGameStudioModelRenderer : public CStudioModelRenderer {
 public:
  CGameStudioModelRenderer();
  ~CGameStudioModelRenderer() override;

  int DrawPlayer(int flags, EntityState* player) override;
  void BuildBoneTransforms() override;
  void ApplyRenderFxTransform(ClientEntity* ent, float (*matrix)[4]) override;
  void ComputePitchBlend(const StudioSequence* seq, int* blend, float* pitch) override;
  void ComputeGaitMovement(EntityState* player) override;
  void AdvanceGait(EntityState* player) override;
  virtual int DrawPlayerBody(int flags, EntityState* player);
  virtual void ApplyYawBlend(EntityState* player);
  virtual void ApplyPitchBlend(EntityState* player);

  // A shadow quad in the ground plane below a point, shrinking with height.
  void DrawShadow(float x, float y, float z, float radius);

  // The table index of the minimal model for a player number, or -1 when the
  // player's team has none.
  static int MinimalModelIndex(int number);

 private:
  // Poses a sequence into the four slots from first (the result in first):
  // through the nine-blend grid driven by yaw and pitch (0..255) when it has
  // nine blends, else once.
  void PosePlayerSequence(StudioPoseSlot first, const StudioSequence& seq,
                          const StudioAnimRef& anim, float f, int yaw, int pitch);
  void CopyGaitLegs(const StudioPose& gait);
  // The client time at which an entity began to show render fx 18.
  double RenderFx18Start(const ClientEntity* ent);

  // Render fx 18 start times, armed when an entity first shows the effect and
  // forgotten once it has gone a frame without it.
  struct Fx18Latch {
    int index;
    int lastFrame;
    double start;
  };
  static constexpr int kFx18Latches = 32;
  Fx18Latch m_Fx18[kFx18Latches] = {};
  int m_Fx18Next = 0;
};

extern CGameStudioModelRenderer g_StudioRenderer;
