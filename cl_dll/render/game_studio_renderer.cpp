// The player renderer and g_StudioRenderer, the module's first global object,
// with the two StudioInterface entries that reach it.
#include "game_studio_renderer.h"

#include <cmath>
#include <cstring>

#include "hud_manager.h"
#include "module_globals.h"
#include "player_hud_info.h"
#include "vec_math.h"

// Draws players as studio models: picks the model, turns and poses the body, renders it, then
// renders the weapon model and last a shadow. DrawPlayer wraps DrawPlayerBody, which sets the aim
// blends, builds the bones, and then does attachments, lighting and rendering. The steps pass data
// through members such as m_RenderModel, m_StudioHeader and m_PlayerInfo and through the shared
// g_StudioPoses slots, so their order matters. m_PlayerInfo is set just around the steps that read
// it; while it is null the gait work is skipped.
CGameStudioModelRenderer g_StudioRenderer CL_INIT_ORDER(kInitOrderStudioRenderer);

const char* const kMinimalModelPaths[kMinimalModelCount] = {
    "models/player.mdl",
    "models/player/leet/leet.mdl",
    "models/player/gign/gign.mdl",
    "models/player/vip/vip.mdl",
    "models/player/gsg9/gsg9.mdl",
    "models/player/guerilla/guerilla.mdl",
    "models/player/arctic/arctic.mdl",
    "models/player/sas/sas.mdl",
    "models/player/terror/terror.mdl",
    "models/player/urban/urban.mdl",
    "models/player/spetsnaz/spetsnaz.mdl",
    "models/player/militia/militia.mdl",
};

namespace {

// Indices into kMinimalModelPaths: leet, guerilla, arctic, terror and militia. The two teams'
// numbers interleave, so a plain range check would let a player take the other team's model.
constexpr int kTerroristModels[] = {1, 5, 6, 8, 11};
constexpr int kCtModels[] = {2, 4, 7, 9, 10};
constexpr int kVipModel = 3;

template <std::size_t N>
bool IsOneOf(int value, const int (&choices)[N]) {
  for (int c : choices)
    if (c == value) return true;
  return false;
}

int SettingInt(const ConsoleVariable* setting, int fallback) {
  return setting != nullptr ? Studio_Trunc(setting->value) : fallback;
}

// Sequences drawn without the gait legs.
bool KeepsOwnLegs(int sequence) {
  return sequence == 8 || sequence == 9 || (sequence >= 101 && sequence <= 159) ||
         (sequence >= 198 && sequence <= 207);
}

}  // namespace

CGameStudioModelRenderer::CGameStudioModelRenderer() = default;

CGameStudioModelRenderer::~CGameStudioModelRenderer() = default;

// A setting outside the team's list falls back to the team's first model. With m_MinCt at 3, for
// example, a player who is not the VIP gets 2, so the VIP model cannot be chosen by setting.
int CGameStudioModelRenderer::MinimalModelIndex(int number) {
  // Player numbers start at 1; the check must come before g_PlayerHudInfo is indexed.
  if (number < 1 || number > kMaxPlayers) return -1;
  const PlayerHudInfo& info = g_PlayerHudInfo[number];
  if (info.team == kTeamTerrorist) {
    const int choice = SettingInt(g_Hud.m_MinT, 1);
    return IsOneOf(choice, kTerroristModels) ? choice : 1;
  }
  if (info.team == kTeamCt) {
    // Tested before the setting, so the VIP stays recognisable whatever the user picked.
    if (info.isVip != 0) return kVipModel;
    const int choice = SettingInt(g_Hud.m_MinCt, 2);
    return IsOneOf(choice, kCtModels) ? choice : 2;
  }
  return -1;
}

int CGameStudioModelRenderer::DrawPlayer(int flags, EntityState* player) {
  m_PlayerState = player;
  const int result = player != nullptr ? DrawPlayerBody(flags, player) : 0;
  if (m_Shadows != nullptr && m_Shadows->value != 0.0f) {
    for (int i = 0; i < m_CachedBoneCount; ++i) {
      if (std::strcmp(m_CachedBoneNames[i], "Bip01 Spine3") == 0) {
        // The fourth column of the 3x4 bone matrix is the bone's position, which becomes the start
        // of the shadow trace.
        const float(*m)[4] = m_CachedBoneTransforms[i];
        DrawShadow(m[0][3], m[1][3], m[2][3], 20.0f);
        break;
      }
    }
  }
  m_PlayerState = nullptr;
  return result;
}

// Returns 0 when the player index is out of range or a model cannot be loaded, else 1, even for a
// model without body parts.
int CGameStudioModelRenderer::DrawPlayerBody(int flags, EntityState* player) {
  if (!BeginDraw()) return 0;
  ClientEntity* e = m_CurrentEntity;
  // Engine calls here take a player index from 0, one below the player number; number 0 gives -1
  // and is rejected.
  m_PlayerIndex = player->number - 1;
  if (m_PlayerIndex < 0 || m_PlayerIndex >= g_Engine.GetMaxClients()) return 0;

  if (g_Hud.m_MinModels != nullptr && g_Hud.m_MinModels->value != 0.0f) {
    const int minimal = MinimalModelIndex(player->number);
    // Any other team keeps the model of the previous draw.
    if (minimal >= 0) m_RenderModel = g_Engine.LoadModel(kMinimalModelPaths[minimal], nullptr);
  } else {
    m_RenderModel = g_StudioApi.SetupPlayerModel(m_PlayerIndex);
  }
  if (!LoadModel(m_RenderModel)) return 0;
  g_StudioApi.SetHeader(m_StudioHeader);
  g_StudioApi.SetRenderModel(m_RenderModel);
  ResetSequences(player);

  if (player->gaitSequence != 0) {
    BuildGaitTransform(player);
  } else {
    // Without a gait the controllers rest at their middle value. The current and previous values
    // are set alike, so there is no difference left to interpolate.
    for (int i = 0; i < kStudioEntityControllers; ++i) {
      e->curState.controllers[i] = 127;
      e->prevControllers[i] = 127;
    }
    m_PlayerInfo = g_StudioApi.GetPlayerInfo(m_PlayerIndex);
    ApplyPitchBlend(player);
    ApplyYawBlend(player);
    // The info is fetched again for the bone pass below, which then takes sequence 0 for the legs
    // instead of a gait left from an earlier draw.
    if (m_PlayerInfo != nullptr) m_PlayerInfo->gaitSequence = 0;
    m_PlayerInfo = nullptr;
    // Has to follow the blends, because they rewrite the entity's pitch and yaw.
    BuildEntityTransform(0);
  }

  if (flags & kStudioRender) {
    IncrementModelCounters();
    if (m_Model.header.bodypart_count == 0) return 1;
  }

  // BuildBoneTransforms reads the gait sequence and gait frame from m_PlayerInfo, so it must be
  // set before the call.
  m_PlayerInfo = g_StudioApi.GetPlayerInfo(m_PlayerIndex);
  BuildBoneTransforms();
  SaveBoneState();
  if (m_PlayerInfo != nullptr) m_PlayerInfo->renderFrame = m_FrameCount;
  m_PlayerInfo = nullptr;

  // With a weapon model that has attachments the events wait for the weapon.
  Model* weapon = nullptr;
  StudioHeader* weaponHeader = nullptr;
  // Zeroed, so with no weapon header the attachment count reads as 0.
  StudioHeader weaponCopy{};
  if (player->weaponModel != 0) {
    weapon = g_StudioApi.GetModelByIndex(player->weaponModel);
    weaponHeader = weapon != nullptr ? g_StudioApi.GetModelData(weapon) : nullptr;
    if (weaponHeader != nullptr) studio_read(weaponHeader, sizeof(weaponCopy), 0, &weaponCopy);
  }
  // Waiting is possible only with kStudioRender, since the weapon block below does not run without
  // it.
  const bool weaponEvents =
      (flags & kStudioRender) && weaponHeader != nullptr && weaponCopy.attachment_count > 0;
  if ((flags & kStudioEvents) && !weaponEvents) {
    ComputeAttachments();
    g_StudioApi.ClientEvents();
    CopyAttachmentsToEngineEntity();
  }

  if (flags & kStudioRender) {
    StudioLighting lighting{};
    float direction[3] = {};
    LightModel(&lighting, direction);
    m_PlayerInfo = g_StudioApi.GetPlayerInfo(m_PlayerIndex);
    auto clampColor = [](int c) { return c < 0 ? 0 : c > 360 ? 360 : c; };
    m_TopColor = m_PlayerInfo != nullptr ? clampColor(m_PlayerInfo->topColor) : 0;
    m_BottomColor = m_PlayerInfo != nullptr ? clampColor(m_PlayerInfo->bottomColor) : 0;
    g_StudioApi.SetRemapColors(m_TopColor, m_BottomColor);
    RenderWithEffects(&lighting);
    m_PlayerInfo = nullptr;

    if (player->weaponModel != 0) {
      // Drawing the weapon overwrites fields of the shared entity, so the whole entity is kept
      // aside and put back afterwards.
      const ClientEntity saved = *e;
      StudioHeader* savedHeader = m_StudioHeader;
      // No studio header: the body is drawn, the entity and header stay.
      if (!LoadModel(weapon)) return 0;
      g_StudioApi.SetHeader(m_StudioHeader);
      MergeFollowedBones(weapon);
      g_StudioApi.SetupLighting(&lighting);
      RenderWithEffects(&lighting);
      ComputeAttachments();
      // The entity returns to the body's state except for its attachments: the first ones come
      // from the weapon, so effects placed on them follow it. Slots beyond the weapon's count keep
      // the body's values.
      ClientEntity restored = saved;
      if (e->index > 0) {
        int count = m_Model.header.attachment_count;
        // The count comes from the model data and may exceed the fixed array, so it is capped
        // before the copy.
        if (count > kStudioMaxAttachments) count = kStudioMaxAttachments;
        if (count > 0)
          std::memcpy(restored.attachments, e->attachments,
                      sizeof(restored.attachments[0]) * static_cast<std::size_t>(count));
      }
      *e = restored;
      m_StudioHeader = savedHeader;
      g_StudioApi.SetHeader(m_StudioHeader);
      if (flags & kStudioEvents) g_StudioApi.ClientEvents();
    }
  }
  return 1;
}

void CGameStudioModelRenderer::PosePlayerSequence(StudioPoseSlot first, const StudioSequence& seq,
                                                  const StudioAnimRef& anim, float f, int yaw,
                                                  int pitch) {
  // A nine-blend sequence writes four consecutive slots, so three more must follow first without
  // holding a pose that is still needed.
  StudioPose* p = &g_StudioPoses[first];
  if (seq.blend_count != 9) {
    ComputeBonePose(&p[0], &seq, anim, f);
    return;
  }
  // The nine blends form a 3x3 grid, with yaw choosing the column and pitch the row. The four
  // corners of one cell are posed and mixed. Yaw 200 and pitch 50 give base 1 and blends 1, 2, 4
  // and 5, with s = 146 and t = 100, so weights of about 0.57 and 0.39.
  const bool highYaw = yaw > 127, highPitch = pitch > 127;
  const int column = highYaw ? 1 : 0, row = highPitch ? 1 : 0;
  const int base = 3 * row + column;
  const int blends[4] = {base, base + 1, base + 3, base + 4};
  const float s = 2.0f * (highYaw ? yaw - 127 : yaw);
  const float t = 2.0f * (highPitch ? pitch - 127 : pitch);
  for (int i = 0; i < 4; ++i) ComputeBonePose(&p[i], &seq, BlendAnim(anim, blends[i]), f);
  BlendBoneSets(p[0].quaternions, p[0].positions, p[1].quaternions, p[1].positions, s / 255.0f);
  BlendBoneSets(p[2].quaternions, p[2].positions, p[3].quaternions, p[3].positions, s / 255.0f);
  // Mixes the two rows by pitch; it needs the yaw results that the calls above left in slots 0 and
  // 2.
  BlendBoneSets(p[0].quaternions, p[0].positions, p[2].quaternions, p[2].positions, t / 255.0f);
}

// Relies on the order of the bones in the model: the spine switches copying off for the bones
// after it, and the next other child of the pelvis, such as a thigh, switches it on again. Bones
// ahead of the spine, the root included, also come from the gait.
void CGameStudioModelRenderer::CopyGaitLegs(const StudioPose& gait) {
  StudioPose& main = g_StudioPoses[kPoseMain];
  bool copy = true;
  for (int i = 0; i < m_Model.header.bone_count; ++i) {
    const StudioBone& bone = m_Model.bones[i];
    if (std::strcmp(bone.name, "Bip01 Spine") == 0) {
      copy = false;
      // The spine may itself be a child of the pelvis, so it must skip the test below or copying
      // would start again at once.
      continue;
    }
    if (bone.parent != -1 && std::strcmp(m_Model.bones[bone.parent].name, "Bip01 Pelvis") == 0)
      copy = true;
    if (copy) {
      std::memcpy(main.positions[i], gait.positions[i], sizeof(main.positions[i]));
      std::memcpy(main.quaternions[i], gait.quaternions[i], sizeof(main.quaternions[i]));
    }
  }
}

void CGameStudioModelRenderer::BuildBoneTransforms() {
  ClientEntity* e = m_CurrentEntity;
  if (e->player == 0) {
    CStudioModelRenderer::BuildBoneTransforms();
    return;
  }
  const int count = m_Model.header.sequence_count;
  // An out-of-range sequence is replaced before SequenceAt uses it as an index.
  if (e->curState.sequence < 0 || e->curState.sequence >= count) e->curState.sequence = 0;
  const StudioSequence seq = SequenceAt(e->curState.sequence);
  const StudioAnimRef anim = FindSequenceAnim(m_RenderModel, &seq);
  const float f = ComputeFrame(&seq);

  if (m_PlayerInfo != nullptr && m_PlayerInfo->gaitSequence == 3) {
    // Stops at 0 because the blend is stored in a byte: 100 becomes 74, and 20 becomes 0 rather
    // than wrapping round.
    const int lowered = e->curState.blends[0] > 26 ? e->curState.blends[0] - 26 : 0;
    e->curState.blends[0] = static_cast<std::uint8_t>(lowered);
    e->prevSeqBlends[0] = e->curState.blends[0];
  }
  PosePlayerSequence(kPoseMain, seq, anim, f, e->curState.blends[0], e->curState.blends[1]);

  // For 0.2 seconds after a sequence change the old pose fades out. At 0.05 seconds the old
  // sequence still weighs 0.75.
  if (m_DoInterp != 0 && e->sequenceTime != 0.0f && m_ClientTime < e->sequenceTime + 0.2 &&
      e->prevSequence >= 0 && e->prevSequence < count) {
    const StudioSequence prev = SequenceAt(e->prevSequence);
    const StudioAnimRef prevAnim = FindSequenceAnim(m_RenderModel, &prev);
    PosePlayerSequence(kPosePrevious, prev, prevAnim, e->prevFrame, e->prevSeqBlends[0],
                       e->prevSeqBlends[1]);
    const float s = static_cast<float>(1.0 - (m_ClientTime - e->sequenceTime) / 0.2);
    StudioPose& main = g_StudioPoses[kPoseMain];
    StudioPose& old = g_StudioPoses[kPosePrevious];
    BlendBoneSets(main.quaternions, main.positions, old.quaternions, old.positions, s);
  } else {
    // Stored only while no fade runs, so during a fade prevFrame still holds the frame at which
    // the old sequence stopped.
    e->prevFrame = f;
  }

  // Comes after the fade, so the gait replaces the legs outright and they are not mixed with the
  // old sequence.
  if (m_PlayerInfo != nullptr && !KeepsOwnLegs(e->curState.sequence)) {
    int gaitSequence = m_PlayerInfo->gaitSequence;
    if (gaitSequence < 0 || gaitSequence >= count) gaitSequence = 0;
    const StudioSequence gait = SequenceAt(gaitSequence);
    ComputeBonePose(&g_StudioPoses[kPoseGait], &gait, FindSequenceAnim(m_RenderModel, &gait),
                    m_PlayerInfo->gaitFrame);
    CopyGaitLegs(g_StudioPoses[kPoseGait]);
  }

  BuildAllBoneMatrices(g_StudioPoses[kPoseMain], false);
}

void CGameStudioModelRenderer::ComputeGaitMovement(EntityState* player) {
  CStudioModelRenderer::ComputeGaitMovement(player);
}

void CGameStudioModelRenderer::ApplyYawBlend(EntityState* player) {
  ComputeGaitMovement(player);
  StudioPlayerInfo* info = m_PlayerInfo;
  if (info == nullptr) return;
  ClientEntity* e = m_CurrentEntity;
  // Brings the difference into -180..180: yaw 10 against gait yaw 350 gives -340, then 20.
  float d = std::fmod(e->angles[1] - info->gaitYaw, 360.0f);
  if (d < -180.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  // The torso cannot twist this far, so the legs turn round and the movement runs backwards. A
  // difference of 150 becomes -30.
  if (d > 120.0f) {
    info->gaitYaw -= 180.0f;
    m_GaitMovement = -m_GaitMovement;
    d -= 180.0f;
  } else if (d < -120.0f) {
    info->gaitYaw += 180.0f;
    m_GaitMovement = -m_GaitMovement;
    d += 180.0f;
  }
  // Maps -90..90 degrees to a blend from 255 down to 0, with larger twists clamped. A difference
  // of 30 gives b = 169.67 and blend 85; 0 gives 128.
  float b = d / 90.0f * 128.0f + 127.0f;
  if (b < 0.0f) b = 0.0f;
  if (b > 255.0f) b = 255.0f;
  e->curState.blends[0] = static_cast<std::uint8_t>(Studio_Trunc(255.0f - b));
  e->prevBlends[0] = e->curState.blends[0];
  e->prevSeqBlends[0] = e->curState.blends[0];
  // The entity now faces along the gait yaw, and the blend above supplies the twist towards the
  // aim.
  e->angles[1] = info->gaitYaw < 0.0f ? info->gaitYaw + 360.0f : info->gaitYaw;
  e->prevAngles[1] = e->angles[1];
}

void CGameStudioModelRenderer::ComputePitchBlend(const StudioSequence* seq, int* blend,
                                                 float* pitch) {
  // The full range is reached at 15 degrees either way: pitch 10 gives x = 30 and blend 42, and
  // level gives 127. The pitch is then zeroed so that the body does not tilt as well.
  const int x = Studio_Trunc(*pitch * 3.0f);
  if (x <= -45)
    *blend = 255;
  else if (x >= 45)
    *blend = 0;
  else
    *blend = Studio_Trunc((45 - x) * 255.0f / 90.0f);
  *pitch = 0.0f;
}

void CGameStudioModelRenderer::ApplyPitchBlend(EntityState* player) {
  ClientEntity* e = m_CurrentEntity;
  const StudioSequence seq = SequenceAt(e->curState.sequence);
  int blend = 0;
  // Reads and clears the entity's pitch in place, so a second call before the angle is set again
  // would yield the level blend.
  ComputePitchBlend(&seq, &blend, &e->angles[0]);
  e->prevAngles[0] = e->angles[0];
  e->curState.blends[1] = static_cast<std::uint8_t>(blend);
  e->prevBlends[1] = e->curState.blends[1];
  e->prevSeqBlends[1] = e->curState.blends[1];
}

void CGameStudioModelRenderer::AdvanceGait(EntityState* player) {
  ApplyYawBlend(player);
  ApplyPitchBlend(player);
  // Runs after the yaw step, which may have reversed the sign of m_GaitMovement.
  if (m_PlayerInfo != nullptr) AdvanceGaitFrame(player, true);
}

double CGameStudioModelRenderer::RenderFx18Start(const ClientEntity* ent) {
  Fx18Latch* slot = nullptr;
  for (Fx18Latch& latch : m_Fx18) {
    if (latch.lastFrame != 0 && latch.index == ent->index) {
      slot = &latch;
      break;
    }
  }
  // The effect counts as unbroken only if it was last seen in this frame or the one before. At
  // frame 100 a latch from 99 keeps its start, while one from 98 starts anew, as does one ahead of
  // the counter.
  if (slot == nullptr || slot->lastFrame < m_FrameCount - 1 || slot->lastFrame > m_FrameCount) {
    if (slot == nullptr) {
      // Slots are handed out in turn, so a new entity beyond the 32nd takes over the oldest
      // assignment.
      slot = &m_Fx18[m_Fx18Next];
      m_Fx18Next = (m_Fx18Next + 1) % kFx18Latches;
    }
    slot->index = ent->index;
    slot->start = m_ClientTime;
  }
  // Frame counters start at any value; 0 marks a free latch.
  slot->lastFrame = m_FrameCount != 0 ? m_FrameCount : 1;
  return slot->start;
}

void CGameStudioModelRenderer::ApplyRenderFxTransform(ClientEntity* ent, float (*matrix)[4]) {
  const int fx = ent->curState.renderFx;
  if (fx == 15 || fx == 16) {
    ApplyDistortion(matrix);
  } else if (fx == 18) {
    const double elapsed = m_ClientTime - RenderFx18Start(ent);
    if (elapsed <= 0.0) return;
    // Shrinks the model over two seconds: 0.75 at half a second, then held at 0.001 so that the
    // matrix never collapses to zero.
    const float k = elapsed <= 2.0 ? static_cast<float>(1.0 - elapsed / 2.0) : 0.001f;
    // Only the 3x3 part is scaled; the position column stays, so the model shrinks in place.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) matrix[r][c] *= k;
  }
}

void CGameStudioModelRenderer::DrawShadow(float x, float y, float z, float radius) {
  EventApi* events = g_Engine.EventApi;
  if (events == nullptr) return;
  const float start[3] = {x, y, z};
  const float end[3] = {x, y, z - 150.0f};
  TraceResult trace{};
  events->SetupPlayerPrediction(0, 1);
  // The push and pop bracket the trace, keeping its changes to the solid entities from outlasting
  // it.
  events->PushMoveStates();
  events->SetSolidPlayers(-1);
  events->SetTraceHull(2);
  events->PlayerTrace(start, end, 5, -1, &trace);
  events->PopMoveStates();
  // No shadow when the trace starts inside something solid or meets nothing within 150 units.
  if (trace.startSolid != 0 || !(trace.fraction < 1.0f)) return;
  Vec3 normal = {trace.planeNormal[0], trace.planeNormal[1], trace.planeNormal[2]};
  const float lengthSquared = Math_Dot(&normal, &normal);
  // A zero normal has no direction and cannot be divided by its length, so straight up is used.
  if (lengthSquared == 0.0f) {
    normal = {0.0f, 0.0f, 1.0f};
  } else {
    const float inverse = Math_InvSqrt(lengthSquared);
    normal = {normal.x * inverse, normal.y * inverse, normal.z * inverse};
  }
  // Skips ground steeper than about 45 degrees.
  if (!(normal.z > 0.7f)) return;
  // Fades the size with height: radius 20 with ground at a quarter of the trace gives 15.
  const float k = radius * (1.0f - trace.fraction);
  const float h = normal.z * k, a = normal.x * k, b = normal.y * k;
  const float px = trace.endPos[0], py = trace.endPos[1], pz = trace.endPos[2] + 2.0f;
  // The height offsets a and b tilt each corner into the ground plane; the 2 units in pz lift the
  // quad off the surface.
  float p1[3] = {px - h, py + h, pz + a - b};
  float p2[3] = {px + h, py + h, pz - a - b};
  float p3[3] = {px + h, py - h, pz - a + b};
  float p4[3] = {px - h, py - h, pz + a + b};
  g_StudioApi.RenderShadow(m_ShadowSprite, p1, p2, p3, p4);
}

void Studio_InitRenderer() { g_StudioRenderer.Init(); }

// The qualified name bypasses virtual dispatch for this call only; virtual calls made inside it
// still reach the overrides.
int Studio_DrawModel(int flags) { return g_StudioRenderer.CStudioModelRenderer::DrawModel(flags); }

int Studio_DrawPlayer(int flags, EntityState* player) {
  return g_StudioRenderer.CGameStudioModelRenderer::DrawPlayer(flags, player);
}
