// The general studio model renderer: binding to the engine's studio table, the
// DrawModel entry with corpses and the mirrored first-person models, the render
// passes, and the default player operations that the player renderer replaces.
#include <cmath>
#include <cstring>

#include "hud_manager.h"
#include "predicted_state.h"
#include "studio_renderer.h"
#include "vec_math.h"

// Draws one studio model per call: fetch the engine's per-draw state, load a checked copy of the
// model, place and pose it, then light it and run the render passes. DrawModel serves plain
// entities and hands corpses to DrawPlayer, which adds the gait and a second model for the weapon.
// The steps pass their results through members, so order matters: BeginDraw sets the current
// entity, LoadModel fills m_Model for everything that reads the header, and the entity transform
// is built before the bones. Init has to come first, since BeginDraw refuses to draw without the
// matrix pointers it stores.
CStudioModelRenderer::CStudioModelRenderer() = default;

CStudioModelRenderer::~CStudioModelRenderer() = default;

void CStudioModelRenderer::Init() {
  m_HiModels = g_StudioApi.GetCvar("cl_himodels");
  m_Developer = g_StudioApi.GetCvar("developer");
  m_DrawEntities = g_StudioApi.GetCvar("r_drawentities");
  m_Shadows = g_Engine.RegisterVariable("cl_shadows", "1", 1);
  m_ChromeSprite = g_StudioApi.GetChromeSprite();
  g_StudioApi.GetModelCounters(&m_FirstCounter, &m_SecondCounter);
  // The casts only give the engine's own arrays a shape, nothing is copied: the bone and light
  // transforms are indexed by bone, row and column, the alias and rotation matrices by row and
  // column.
  m_BoneTransforms = reinterpret_cast<float (*)[3][4]>(g_StudioApi.GetBoneTransform());
  m_LightTransforms = reinterpret_cast<float (*)[3][4]>(g_StudioApi.GetLightTransform());
  m_AliasTransform = reinterpret_cast<float (*)[4]>(g_StudioApi.GetAliasTransform());
  m_RotationMatrix = reinterpret_cast<float (*)[4]>(g_StudioApi.GetRotationMatrix());
}

bool CStudioModelRenderer::BeginDraw() {
  m_CurrentEntity = g_StudioApi.GetCurrentEntity();
  if (m_CurrentEntity == nullptr) return false;
  g_StudioApi.GetTimes(&m_FrameCount, &m_ClientTime, &m_PrevClientTime);
  g_StudioApi.GetViewInfo(m_ViewOrigin, m_ViewUp, m_ViewRight, m_ViewForward);
  g_StudioApi.GetAliasScale(&m_SoftwareXScale, &m_SoftwareYScale);
  return m_BoneTransforms != nullptr && m_LightTransforms != nullptr &&
         m_AliasTransform != nullptr && m_RotationMatrix != nullptr;
}

// m_StudioHeader and m_Model.model change only once the load has succeeded, but a failed load can
// leave the rest of m_Model unusable. Callers must stop on false before reading it.
bool CStudioModelRenderer::LoadModel(Model* model) {
  if (model == nullptr) return false;
  StudioHeader* header = g_StudioApi.GetModelData(model);
  if (!Studio_LoadModelInfo(header, &m_Model)) return false;
  m_Model.model = model;
  m_StudioHeader = header;
  return true;
}

// lighting keeps the pointer to direction, so the caller's array must live as long as lighting is
// used. SetupLighting comes last because it takes what the two calls before it gathered.
void CStudioModelRenderer::LightModel(StudioLighting* lighting, float* direction) {
  lighting->lightDirection = direction;
  g_StudioApi.DynamicLight(m_CurrentEntity, lighting);
  g_StudioApi.EntityLight(lighting);
  g_StudioApi.SetupLighting(lighting);
}

void CStudioModelRenderer::CopyAttachmentsToEngineEntity() {
  if (m_CurrentEntity->index <= 0) return;
  ClientEntity* target = g_Engine.GetEntityByIndex(m_CurrentEntity->index);
  // Needed when the entity being drawn is not the engine's own record for its index. When it is,
  // the copy is skipped, as memcpy must not be given overlapping memory.
  if (target != nullptr && target != m_CurrentEntity)
    std::memcpy(target->attachments, m_CurrentEntity->attachments, sizeof(target->attachments));
}

void CStudioModelRenderer::IncrementModelCounters() {
  if (m_FirstCounter != nullptr) ++*m_FirstCounter;
  if (m_SecondCounter != nullptr) ++*m_SecondCounter;
}

// The knife and the shield are modelled for the other hand: cl_righthand is
// flipped while they are drawn in first person, except under game type 1.
bool CStudioModelRenderer::FlipRightHandForMirroredModel(float* restore) {
  const ConsoleVariable* rightHand = g_Hud.m_RightHand;
  const ClientEntity* viewModel = g_Engine.GetViewModel();
  if (rightHand == nullptr || viewModel == nullptr || m_CurrentEntity != viewModel) return false;
  if ((std::strstr(m_Model.header.name, "shield") == nullptr && !g_HoldingKnife) ||
      g_Hud.m_GameType == 1)
    return false;
  *restore = rightHand->value;
  g_Engine.SetCvarValue("cl_righthand", rightHand->value == 0.0f ? 1.0f : 0.0f);
  return true;
}

void CStudioModelRenderer::RestoreRightHand(float value) {
  g_Engine.SetCvarValue("cl_righthand", static_cast<float>(Studio_Trunc(value)));
}

int CStudioModelRenderer::DrawModel(int flags) {
  if (!BeginDraw()) return 0;
  ClientEntity* e = m_CurrentEntity;

  if (e->curState.renderFx == kRenderFxPlayerCorpse) {
    // For a corpse renderAmount carries the player's number, counted from 1, and not an opacity.
    // GetPlayerState counts from 0, so number 3 reads slot 2.
    const int number = e->curState.renderAmount;
    if (number < 1 || number > g_Engine.GetMaxClients()) return 0;
    const EntityState* state = g_StudioApi.GetPlayerState(number - 1);
    if (state == nullptr) return 0;
    // Works on a copy so that the engine's player state stays untouched. A zero weaponModel and
    // gaitSequence make DrawPlayer skip the weapon and the gait, while the place and angles come
    // from the corpse entity.
    EntityState corpse = *state;
    corpse.number = number;
    corpse.weaponModel = 0;
    corpse.gaitSequence = 0;
    corpse.moveType = 0;
    std::memcpy(corpse.origin, e->curState.origin, sizeof(corpse.origin));
    std::memcpy(corpse.angles, e->curState.angles, sizeof(corpse.angles));
    // Interpolation is off for this one call and comes back whatever DrawPlayer returns. While it
    // is 0, RenderPassHardware also leaves trivialAccept alone.
    const int saved = m_DoInterp;
    m_DoInterp = 0;
    const int result = DrawPlayer(flags, &corpse);
    m_DoInterp = saved;
    return result;
  }

  m_RenderModel = e->model;
  if (!LoadModel(m_RenderModel)) return 0;  // no studio data, or beyond the renderer's limits
  g_StudioApi.SetHeader(m_StudioHeader);
  g_StudioApi.SetRenderModel(m_RenderModel);
  BuildEntityTransform(0);

  // The box is tested only for a render call, so a call for events alone still poses a model that
  // is out of view. A model without body parts counts as handled, but its events are skipped too.
  if (flags & kStudioRender) {
    if (g_StudioApi.CheckBoundingBox() == 0) return 0;
    IncrementModelCounters();
    if (m_Model.header.bodypart_count == 0) return 1;
  }

  float rightHand = 0.0f;
  // Comes after the last early return, so no path leaves cl_righthand flipped, and before the
  // bones, so they are built under the flipped setting.
  const bool flipped = FlipRightHandForMirroredModel(&rightHand);

  if (e->curState.moveType == kMoveTypeFollow)
    MergeFollowedBones(m_RenderModel);
  else
    BuildBoneTransforms();
  SaveBoneState();

  if (flags & kStudioEvents) {
    // Computed before ClientEvents, so that effects placed at an attachment use the pose of this
    // frame.
    ComputeAttachments();
    g_StudioApi.ClientEvents();
    CopyAttachmentsToEngineEntity();
  }

  if (flags & kStudioRender) {
    StudioLighting lighting{};
    float direction[3] = {};
    LightModel(&lighting, direction);
    // colorMap packs two colours, the top one in the low byte and the bottom one in the next:
    // 0x1E0A gives top 10 and bottom 30.
    m_TopColor = e->curState.colorMap & 0xFF;
    m_BottomColor = (e->curState.colorMap >> 8) & 0xFF;
    g_StudioApi.SetRemapColors(m_TopColor, m_BottomColor);
    RenderWithEffects(&lighting);
  }

  if (flipped) RestoreRightHand(rightHand);
  return 1;
}

void CStudioModelRenderer::RenderWithEffects(StudioLighting* lighting) {
  ClientEntity* e = m_CurrentEntity;
  g_StudioApi.SetChromeOrigin();
  const int mode = e->curState.renderMode;
  const int fx = e->curState.renderFx;
  const int amount = e->curState.renderAmount;
  // The glow shell leaves this flag at 2 when it is done, so without the reset the next model's
  // first pass would be drawn as a shell.
  g_StudioApi.SetForceFaceFlags(0);
  RenderPass();
  if (fx == kRenderFxGlowShell) {
    TriangleApi* tri = g_Engine.TriangleApi;
    if (tri != nullptr) tri->BindSpriteFrame(m_ChromeSprite, 0);
    g_StudioApi.SetForceFaceFlags(2);
    RenderPass();
  }
  // The passes can be overridden, so the entity's three render values are put back whatever a pass
  // did to them.
  e->curState.renderMode = mode;
  e->curState.renderFx = fx;
  e->curState.renderAmount = amount;
}

void CStudioModelRenderer::RenderPass() {
  if (g_StudioApi.IsHardware() != 0)
    RenderPassHardware();
  else
    RenderPassSoftware();
}

void CStudioModelRenderer::RenderPassHardware() {
  ClientEntity* e = m_CurrentEntity;
  // Any force-face flag replaces the entity's own render mode by 5, which is how the second pass
  // of the glow shell differs from the first.
  const int mode = g_StudioApi.GetForceFaceFlags() != 0 ? 5 : e->curState.renderMode;
  g_StudioApi.SetupRenderer(mode);
  for (int i = 0; i < m_Model.header.bodypart_count; ++i) {
    g_StudioApi.SetupModel(i, &m_BodyPart, &m_SubModel);
    if (m_DoInterp != 0) e->trivialAccept = 0;
    g_StudioApi.SetRenderMode(mode);
    g_StudioApi.SetRenderAmount(e->curState.renderAmount);
    g_StudioApi.DrawPoints();
  }
  g_StudioApi.RestoreRenderer();
}

void CStudioModelRenderer::RenderPassSoftware() {
  g_StudioApi.SetupRenderer(0);
  for (int i = 0; i < m_Model.header.bodypart_count; ++i) {
    g_StudioApi.SetupModel(i, &m_BodyPart, &m_SubModel);
    g_StudioApi.DrawPoints();
  }
  g_StudioApi.RestoreRenderer();
}

void CStudioModelRenderer::SetShadowSprite(int sprite) { m_ShadowSprite = sprite; }

// Both records are corrected because later steps read either one: AdvanceGait takes the sequence
// from the entity and the gait from player. With 10 sequences 9 stays, while 10 and -1 become 0.
// It reads m_Model, so LoadModel must have succeeded, and it must run before DrawPlayer tests
// gaitSequence.
void CStudioModelRenderer::ResetSequences(EntityState* player) {
  const int count = m_Model.header.sequence_count;
  auto reset = [count](std::int32_t& sequence) {
    if (sequence < 0 || sequence >= count) sequence = 0;
  };
  reset(m_CurrentEntity->curState.sequence);
  reset(player->sequence);
  reset(m_CurrentEntity->curState.gaitSequence);
  reset(player->gaitSequence);
}

void CStudioModelRenderer::ApplyDistortion(float (*matrix)[4]) {
  // Both ends of RandomLong count, so a roll hits once in 50. The second roll is made only when
  // the first missed, so a call does one distortion at most and usually none.
  if (g_Engine.RandomLong(0, 49) == 0) {
    int row = g_Engine.RandomLong(0, 1);
    // Turns the roll of 0 or 1 into row 0 or 2, so row 1 is never stretched. Columns 0 to 2 each
    // get their own factor, and column 3, the position, keeps its value.
    if (row == 1) row = 2;
    for (int c = 0; c < 3; ++c) matrix[row][c] *= g_Engine.RandomFloat(1.0f, 1.484f);
  } else if (g_Engine.RandomLong(0, 49) == 0) {
    const float offset = g_Engine.RandomFloat(-10.0f, 10.0f);
    matrix[g_Engine.RandomLong(0, 2)][3] += offset;
  }
}

void CStudioModelRenderer::ApplyRenderFxTransform(ClientEntity* ent, float (*matrix)[4]) {
  const int fx = ent->curState.renderFx;
  if (fx == 15 || fx == 16) {
    ApplyDistortion(matrix);
  } else if (fx == 18) {
    // Grows with the time since animTime and stops at double: 0.05 seconds give 1.5, and 0.1
    // seconds or more give 2. Only column 1 is scaled, so the model stretches along one of its own
    // axes.
    double scale = 1.0 + (m_ClientTime - ent->curState.animTime) * 10.0;
    if (scale > 2.0) scale = 2.0;
    for (int r = 0; r < 3; ++r) matrix[r][1] *= static_cast<float>(scale);
  }
}

void CStudioModelRenderer::ComputePitchBlend(const StudioSequence* seq, int* blend, float* pitch) {
  // The blend covers three times the pitch, and what lies outside its range goes back divided by 3
  // for the body to turn. With a range of -45 to 45, pitch 20 becomes 60, so blend is 255 and
  // pitch 5; pitch 0 gives 127.5, cut to blend 127.
  const float p = *pitch * 3.0f;
  const float start = seq->blend_start[0];
  const float end = seq->blend_end[0];
  // A range this narrow, or reversed, cannot be divided by. The blend stays in the middle and the
  // whole pitch is left to the body.
  if (end - start < 0.1f) {
    *blend = 127;
    return;
  }
  if (p < start) {
    *blend = 0;
    *pitch = (p - start) / 3.0f;
  } else if (p > end) {
    *blend = 255;
    *pitch = (p - end) / 3.0f;
  } else {
    *blend = Studio_Trunc(255.0f * (p - start) / (end - start));
    *pitch = 0.0f;
  }
}

void CStudioModelRenderer::ComputeGaitMovement(EntityState* player) {
  StudioPlayerInfo* info = m_PlayerInfo;
  ClientEntity* e = m_CurrentEntity;
  double dt = m_ClientTime - m_PrevClientTime;
  if (dt < 0.0) dt = 0.0;
  if (dt > 1.0) dt = 1.0;
  // DrawPlayer stamps renderFrame once the bones are built, so a second draw in the same frame
  // does not move the gait again. The zero test also protects the division by dt below.
  if (info == nullptr || dt == 0.0 || info->renderFrame == m_FrameCount) {
    m_GaitMovement = 0.0f;
    return;
  }
  Vec3 moved = {e->origin[0] - info->prevGaitOrigin[0], e->origin[1] - info->prevGaitOrigin[1],
                e->origin[2] - info->prevGaitOrigin[2]};
  // Stored before the speed test, so slow drifting does not add up over frames into a step.
  std::memcpy(info->prevGaitOrigin, e->origin, sizeof(info->prevGaitOrigin));
  m_GaitMovement = Math_Length(&moved);
  // Below 5 units a second the player counts as standing: 0.04 units in 0.01 seconds is a speed of
  // 4.
  if (dt <= 0.0 || m_GaitMovement / dt < 5.0) {
    m_GaitMovement = 0.0f;
    moved.x = moved.y = 0.0f;
  }
  if (moved.x != 0.0f || moved.y != 0.0f) {
    float yaw = static_cast<float>(std::atan2(moved.y, moved.x) * 180.0 / 3.14159265358979323846);
    if (yaw > 180.0f) yaw = 180.0f;
    if (yaw < -180.0f) yaw = -180.0f;
    info->gaitYaw = yaw;
  } else {
    // Standing, the legs turn towards the body's yaw the short way. Body 350 and gait 10 differ by
    // 340, which becomes -20; at dt 0.1 the rate is 0.4, so gaitYaw moves by -8 to 2. Purely
    // vertical movement ends here too.
    float d = e->angles[1] - info->gaitYaw;
    d -= std::trunc(d / 360.0f) * 360.0f;
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    const double rate = dt < 0.25 ? 4.0 * dt : dt;
    info->gaitYaw += static_cast<float>(d * rate);
    info->gaitYaw -= std::trunc(info->gaitYaw / 360.0f) * 360.0f;
    m_GaitMovement = 0.0f;
  }
}

void CStudioModelRenderer::AdvanceGaitFrame(EntityState* player, bool withFrameRate) {
  // Must not be null here; AdvanceGait returns before the call when there is no player info.
  StudioPlayerInfo* info = m_PlayerInfo;
  const StudioSequence gait = SequenceAt(player->gaitSequence);
  const int frames = gait.frame_count;
  if (frames <= 0) {  // no frames to walk through
    info->gaitFrame = 0.0f;
    return;
  }
  // Ties the frame to the ground covered, so the feet do not slide: 15 units with a linear
  // movement of 60 and 30 frames move it on by 7.5. A negative m_GaitMovement plays the walk
  // backwards.
  if (gait.linear_movement[0] > 0.0f) {
    info->gaitFrame += m_GaitMovement / gait.linear_movement[0] * frames;
  } else {
    double dt = m_ClientTime - m_PrevClientTime;
    if (dt < 0.0) dt = 0.0;
    if (dt > 1.0) dt = 1.0;
    const double rate = withFrameRate ? gait.fps * m_CurrentEntity->curState.frameRate : gait.fps;
    info->gaitFrame += static_cast<float>(dt * rate);
  }
  // trunc keeps the sign, so a backward step needs the addition below: frame 2 less 7.5 is -5.5,
  // which becomes 24.5 of 30. NaN differs from itself and is caught by the last test.
  info->gaitFrame -= std::trunc(info->gaitFrame / frames) * frames;
  if (info->gaitFrame < 0.0f) info->gaitFrame += frames;
  if (!(info->gaitFrame == info->gaitFrame)) info->gaitFrame = 0.0f;
}

void CStudioModelRenderer::AdvanceGait(EntityState* player) {
  ClientEntity* e = m_CurrentEntity;
  const StudioSequence seq = SequenceAt(e->curState.sequence);
  int blend = 0;
  ComputePitchBlend(&seq, &blend, &e->angles[0]);
  // The previous values are set equal to the current ones here and below, so mixing old with new
  // cannot bring back last frame's pose.
  e->prevAngles[0] = e->angles[0];
  e->curState.blends[0] = static_cast<std::uint8_t>(blend);
  e->prevBlends[0] = e->curState.blends[0];
  e->prevSeqBlends[0] = e->curState.blends[0];

  ComputeGaitMovement(player);
  StudioPlayerInfo* info = m_PlayerInfo;
  if (info == nullptr) return;
  float d = std::fmod(e->angles[1] - info->gaitYaw, 360.0f);
  if (d < -180.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  // More than 120 degrees between body and legs means walking backwards: the legs are turned round
  // and the movement negated. Body 0 and gait 170 give -170, so gaitYaw becomes 350 and d 10.
  if (d > 120.0f) {
    info->gaitYaw -= 180.0f;
    m_GaitMovement = -m_GaitMovement;
    d -= 180.0f;
  } else if (d < -120.0f) {
    info->gaitYaw += 180.0f;
    m_GaitMovement = -m_GaitMovement;
    d += 180.0f;
  }
  // Each controller takes a quarter of the turn, with -30 to 30 degrees spread over 0 to 255: d 40
  // gives 170. The step above keeps d within 120 either way, so the result fits the byte.
  const int controller = Studio_Trunc((d / 4.0f + 30.0f) * 255.0f / 60.0f);
  for (int i = 0; i < kStudioEntityControllers; ++i) {
    e->curState.controllers[i] = static_cast<std::uint8_t>(controller);
    e->prevControllers[i] = e->curState.controllers[i];
  }
  e->angles[1] = info->gaitYaw < 0.0f ? info->gaitYaw + 360.0f : info->gaitYaw;
  e->prevAngles[1] = e->angles[1];
  AdvanceGaitFrame(player, false);
}

// A walking player: the gait moves on through his player info, and the entity
// transform is built with the angles the gait turned, which are then put back.
void CStudioModelRenderer::BuildGaitTransform(EntityState* player) {
  ClientEntity* e = m_CurrentEntity;
  float angles[3];
  std::memcpy(angles, e->angles, sizeof(angles));
  m_PlayerInfo = g_StudioApi.GetPlayerInfo(m_PlayerIndex);
  AdvanceGait(player);
  if (m_PlayerInfo != nullptr) m_PlayerInfo->gaitSequence = player->gaitSequence;
  m_PlayerInfo = nullptr;
  BuildEntityTransform(0);
  // Only the angles go back; the blends and controllers set by AdvanceGait stay on the entity for
  // the bones.
  std::memcpy(e->angles, angles, sizeof(angles));
}

// The general player drawing: the engine's player model, culled by its bounding
// box, and a weapon model that only takes the player's bones.
int CStudioModelRenderer::DrawPlayer(int flags, EntityState* player) {
  if (player == nullptr || !BeginDraw()) return 0;
  ClientEntity* e = m_CurrentEntity;
  // player->number counts from 1, so a number of 0 gives -1 and is turned away below.
  m_PlayerIndex = player->number - 1;
  if (m_PlayerIndex < 0 || m_PlayerIndex >= g_Engine.GetMaxClients()) return 0;
  m_RenderModel = g_StudioApi.SetupPlayerModel(m_PlayerIndex);
  if (!LoadModel(m_RenderModel)) return 0;
  g_StudioApi.SetHeader(m_StudioHeader);
  g_StudioApi.SetRenderModel(m_RenderModel);
  ResetSequences(player);

  if (player->gaitSequence != 0) {
    BuildGaitTransform(player);
  } else {
    BuildEntityTransform(0);
  }

  if (flags & kStudioRender) {
    if (g_StudioApi.CheckBoundingBox() == 0) return 0;
    IncrementModelCounters();
    if (m_Model.header.bodypart_count == 0) return 1;
  }

  // Set again because the gait branch cleared it, and only for as long as the bones are built and
  // the frame is stamped.
  m_PlayerInfo = g_StudioApi.GetPlayerInfo(m_PlayerIndex);
  BuildBoneTransforms();
  SaveBoneState();
  if (m_PlayerInfo != nullptr) m_PlayerInfo->renderFrame = m_FrameCount;
  m_PlayerInfo = nullptr;

  if (flags & kStudioEvents) {
    ComputeAttachments();
    g_StudioApi.ClientEvents();
    CopyAttachmentsToEngineEntity();
  }

  if (flags & kStudioRender) {
    const float hiModels = m_HiModels != nullptr ? m_HiModels->value : 0.0f;
    // The two cases exclude each other: body 255 needs a model other than the entity's own, body 1
    // needs the entity's own. Otherwise body stays as it came.
    if (hiModels != 0.0f && m_RenderModel != e->model) e->curState.body = 255;
    if (m_RenderModel == e->model &&
        ((m_Developer != nullptr && m_Developer->value != 0.0f) || g_Engine.GetMaxClients() != 1))
      e->curState.body = 1;
    StudioLighting lighting{};
    float direction[3] = {};
    LightModel(&lighting, direction);
    m_PlayerInfo = g_StudioApi.GetPlayerInfo(m_PlayerIndex);
    m_TopColor = m_PlayerInfo != nullptr ? m_PlayerInfo->topColor : 0;
    m_BottomColor = m_PlayerInfo != nullptr ? m_PlayerInfo->bottomColor : 0;
    g_StudioApi.SetRemapColors(m_TopColor, m_BottomColor);
    RenderWithEffects(&lighting);
    m_PlayerInfo = nullptr;

    if (player->weaponModel != 0) {
      // Drawing the weapon writes to the entity, its attachments among them, so the whole record
      // is kept and put back afterwards together with the player's header.
      const ClientEntity saved = *e;
      StudioHeader* savedHeader = m_StudioHeader;
      Model* weapon = g_StudioApi.GetModelByIndex(player->weaponModel);
      // A null model ends here as well. The entity and m_StudioHeader are still the player's at
      // this point, so there is nothing to put back.
      if (!LoadModel(weapon)) return 0;
      g_StudioApi.SetHeader(m_StudioHeader);
      MergeFollowedBones(weapon);
      // Uses the light already gathered for the player, so the weapon is lit like the hands that
      // hold it.
      g_StudioApi.SetupLighting(&lighting);
      RenderWithEffects(&lighting);
      ComputeAttachments();
      *e = saved;
      m_StudioHeader = savedHeader;
      g_StudioApi.SetHeader(m_StudioHeader);
    }
  }
  return 1;
}
