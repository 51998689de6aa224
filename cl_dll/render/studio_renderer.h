// CStudioModelRenderer: draws studio models for the engine through g_StudioApi.
// It poses the skeleton from the model image the engine hands over, builds the
// bone and light matrices straight into the engine's arrays, computes the
// attachment points and asks the engine to draw each body part. Every pointer
// it holds is borrowed from the engine; it frees nothing and allocates only
// the one sequence-cache array per model record. Engine thread only.
//
// The model image comes from the engine and may have come from a server: it is
// read only through the bounded copies of studio_format.h, checked against the
// renderer's fixed limits before each draw (StudioModelInfo).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine_api.h"
#include "studio_format.h"

inline constexpr int kStudioMaxBones = 128;          // the engine's matrix arrays
inline constexpr int kStudioMaxControllers = 8;      // the adjustment array
inline constexpr int kStudioMaxAttachments = 4;      // ClientEntity holds four
inline constexpr int kStudioMaxSequenceGroups = 16;  // the sequence-cache array
inline constexpr int kStudioEntityControllers = 4;   // EntityState controller bytes

// StudioInterface draw flags.
inline constexpr int kStudioRender = 1;
inline constexpr int kStudioEvents = 2;

inline constexpr int kRenderFxPlayerCorpse = 17;
inline constexpr int kRenderFxGlowShell = 19;
inline constexpr int kMoveTypeFollow = 12;

// Frame counts above this are not a model's: a sequence claiming more is read
// as having none, which keeps every frame number a small integer.
inline constexpr int kStudioMaxFrames = 65536;

// trunc(v) as an int; NaN gives 0 and values beyond int's range its limits.
// The values come from the network and the model file.
inline int Studio_Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// A file image of known size: a main file or a sequence-group file.
struct StudioData {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

// The animation records of one blend: bone i's StudioAnim lies at offset +
// i * sizeof(StudioAnim) in data. A null data means no animation: every
// channel keeps its bone's default value.
struct StudioAnimRef {
  StudioData data;
  std::int64_t offset = 0;
};

// The model being drawn, copied out of the engine's image and checked: at most
// kStudioMaxBones bones, kStudioMaxControllers controllers and
// kStudioMaxSequenceGroups groups; every parent precedes its bone (or the bone
// counts as a root), every channel's controller index names a controller (or
// counts as none). Names are terminated within their fields.
struct StudioModelInfo {
  const Model* model = nullptr;  // the engine's record, for its name
  StudioData data;
  StudioHeader header = {};
  StudioBone bones[kStudioMaxBones] = {};
  StudioBoneController controllers[kStudioMaxControllers] = {};
};

// Fills info from the engine's image; returns false (info unusable) when the
// header is null or the model lies beyond the renderer's limits.
bool Studio_LoadModelInfo(StudioHeader* header, StudioModelInfo* info);

// Positions (3 floats) and quaternions (x, y, z, w) of every bone.
struct StudioPose {
  float positions[kStudioMaxBones][3];
  float quaternions[kStudioMaxBones][4];
};

// The static work poses: the main pose and three further blends, the same four
// for the previous sequence, and the gait pose.
enum StudioPoseSlot : int {
  kPoseMain,
  kPoseBlend2,
  kPoseBlend3,
  kPoseBlend4,
  kPosePrevious,
  kPosePrevious2,
  kPosePrevious3,
  kPosePrevious4,
  kPoseGait,
  kPoseCount,
};

class CStudioModelRenderer {
 public:
  CStudioModelRenderer();
  virtual ~CStudioModelRenderer();
  CStudioModelRenderer(const CStudioModelRenderer&) = delete;
  CStudioModelRenderer& operator=(const CStudioModelRenderer&) = delete;

  virtual void Init();
  // 1 when the entity was handled, 0 when it could not be drawn.
  virtual int DrawModel(int flags);
  virtual int DrawPlayer(int flags, EntityState* player);
  // The animation records of blend 0 of a sequence; no animation when its
  // group cannot be loaded.
  virtual StudioAnimRef FindSequenceAnim(Model* model, const StudioSequence* seq);
  virtual void BuildEntityTransform(int trivialAccept);
  virtual void BuildBoneTransforms();
  virtual void ComputeAttachments();
  virtual void SaveBoneState();
  virtual void MergeFollowedBones(Model* model);
  virtual float InterpolationFraction();
  virtual float ComputeFrame(const StudioSequence* seq);
  virtual void ApplyRenderFxTransform(ClientEntity* ent, float (*matrix)[4]);
  virtual void BlendBoneSets(float (*q1)[4], float (*pos1)[3], float (*q2)[4], float (*pos2)[3],
                             float s);
  virtual void ComputeControllerAdjust(float dadt, float* adjust, const std::uint8_t* current,
                                       const std::uint8_t* previous, std::uint8_t mouth);
  // anim is the bone's own StudioAnim record; frameCount is the sequence's.
  virtual void InterpolateBoneRotation(int frame, float s, int frameCount, const StudioBone* bone,
                                       const StudioAnimRef& anim, const float* adjust,
                                       float* quaternion);
  virtual void InterpolateBonePosition(int frame, float s, int frameCount, const StudioBone* bone,
                                       const StudioAnimRef& anim, const float* adjust,
                                       float* position);
  virtual void ComputeBonePose(StudioPose* pose, const StudioSequence* seq,
                               const StudioAnimRef& anim, float f);
  virtual void RenderWithEffects(StudioLighting* lighting);
  virtual void RenderPass();
  virtual void RenderPassSoftware();
  virtual void RenderPassHardware();
  virtual void ComputePitchBlend(const StudioSequence* seq, int* blend, float* pitch);
  virtual void ComputeGaitMovement(EntityState* player);
  virtual void AdvanceGait(EntityState* player);
  virtual void SetShadowSprite(int sprite);

  // ---- members, in the engine's order ----
  double m_ClientTime = 0.0;
  double m_PrevClientTime = 0.0;
  int m_DoInterp = 1;  // 0 only while a dead player is drawn
  int m_ShadowSprite = 0;
  int m_GaitEstimation = 1;
  int m_FrameCount = 0;
  ConsoleVariable* m_HiModels = nullptr;
  ConsoleVariable* m_Developer = nullptr;
  ConsoleVariable* m_DrawEntities = nullptr;
  ConsoleVariable* m_Shadows = nullptr;
  ClientEntity* m_CurrentEntity = nullptr;
  Model* m_RenderModel = nullptr;
  StudioPlayerInfo* m_PlayerInfo = nullptr;  // set only around the steps that use it
  int m_PlayerIndex = 0;                     // 0-based
  float m_GaitMovement = 0.0f;
  StudioHeader* m_StudioHeader = nullptr;
  void* m_BodyPart = nullptr;
  void* m_SubModel = nullptr;
  int m_TopColor = 0;
  int m_BottomColor = 0;
  Model* m_ChromeSprite = nullptr;
  int m_CachedBoneCount = 0;
  char m_CachedBoneNames[kStudioMaxBones][32] = {};
  float m_CachedBoneTransforms[kStudioMaxBones][3][4] = {};
  float m_CachedLightTransforms[kStudioMaxBones][3][4] = {};
  float m_SoftwareXScale = 0.0f;
  float m_SoftwareYScale = 0.0f;
  float m_ViewUp[3] = {};
  float m_ViewRight[3] = {};
  float m_ViewForward[3] = {};
  float m_ViewOrigin[3] = {};
  int* m_FirstCounter = nullptr;
  int* m_SecondCounter = nullptr;
  float (*m_RotationMatrix)[4] = nullptr;
  float (*m_AliasTransform)[4] = nullptr;
  float (*m_BoneTransforms)[3][4] = nullptr;
  float (*m_LightTransforms)[3][4] = nullptr;
  EntityState* m_PlayerState = nullptr;  // the player renderer's DrawPlayer argument

  // The checked copy of the model being drawn.
  StudioModelInfo m_Model;

 protected:
  // The per-draw engine state every draw entry fetches first; false when the
  // engine has no current entity or no matrices.
  bool BeginDraw();
  // Loads the checked copy of a model's header; false when there is none.
  bool LoadModel(Model* model);
  // The sequence record of an index, or a zeroed one (one frame, no
  // animation) when the model has none or the record lies outside the image.
  StudioSequence SequenceAt(int index) const;
  // The records of blend `blend`, which follow those of the blends before it.
  StudioAnimRef BlendAnim(const StudioAnimRef& anim, int blend) const;
  // Step 5 of the bone transforms for one bone: its matrix from the pose,
  // chained to its parent, with the first-person mirroring when asked.
  void BuildBoneMatrix(int bone, const StudioPose& pose, bool mirror);
  void BuildAllBoneMatrices(const StudioPose& pose, bool mirror);
  // The general renderer's pose of a sequence with 1, 2 or 4 blends into the
  // four slots from first, blended into first; weights are the blend bytes,
  // mixed with the latched ones by dadt (dadt 1 and latched null: unmixed).
  void PoseBlends(StudioPoseSlot first, const StudioSequence& seq, const StudioAnimRef& anim,
                  float f, const std::uint8_t* weights, float dadt, const std::uint8_t* latched);
  // The bones before the first one named "Bip01 Spine" take the gait pose.
  void CopyGaitLegsBeforeSpine(const StudioPose& gait);
  void LightModel(StudioLighting* lighting, float* direction);
  void IncrementModelCounters();
  // Sequence numbers not below the model's sequence count (or negative) become 0.
  void ResetSequences(EntityState* player);
  // Moves the player info's gait frame on: by the distance walked when the gait
  // sequence has linear movement, else by time x fps (x the entity's frame
  // rate when asked), wrapped into the sequence's frames.
  void AdvanceGaitFrame(EntityState* player, bool withFrameRate);
  // With a gait sequence: the gait moved on and the entity transform built.
  void BuildGaitTransform(EntityState* player);
  void CopyAttachmentsToEngineEntity();
  // Flips cl_righthand for the first-person knife and shield models; returns
  // true when it did, with the value to put back.
  bool FlipRightHandForMirroredModel(float* restore);
  void RestoreRightHand(float value);
  // ApplyRenderFxTransform's random distortion of render fx 15 and 16.
  void ApplyDistortion(float (*matrix)[4]);
};

// Called by HUD_GetStudioModelInterface once g_StudioApi holds the engine's table.
void Studio_InitRenderer();

// The entries of the StudioInterface handed to the engine.
int Studio_DrawModel(int flags);
int Studio_DrawPlayer(int flags, EntityState* player);

// The static work poses; engine thread only.
extern StudioPose g_StudioPoses[kPoseCount];
