// Studio model animation and bone transforms: the checked model copy, frame and
// interpolation, controllers, channel decoding, bone poses and blends, the bone
// and light matrices, followed bones, the bone cache, attachments and sequence
// groups. Owns the static work poses; nothing here allocates except the
// sequence-cache array, once per model record, through the engine.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hud_manager.h"
#include "studio_renderer.h"
#include "vec_math.h"

// Turns an entity's sequence, frame, controller and blend bytes into a bone matrix and a light
// matrix per bone. Studio_LoadModelInfo supplies the checked header, bones and controllers that
// the other steps read through m_Model. BuildEntityTransform has to place the entity first,
// because root bones are concatenated onto its matrices. BuildBoneTransforms then picks a frame,
// finds the channel data, fills these shared poses, mixes them down into kPoseMain and builds the
// matrices from it. SaveBoneState keeps the result so that MergeFollowedBones can hang another
// model on it, and ComputeAttachments reads the finished light matrices. The poses are scratch:
// the next entity overwrites them.
StudioPose g_StudioPoses[kPoseCount];

namespace {

constexpr double kPi = 3.14159265358979323846;

// One channel's stored values at frame k and k + 1 (before scaling); blend is
// false when the second value is not to be mixed in.
struct ChannelValues {
  // The value stored for the frame, or the run's last stored value when the frame lies past the
  // stored ones.
  int v1;
  // Equals v1 whenever blend is false, so the rotation code can use it without testing the flag.
  int v2;
  bool blend;
};

bool ReadRun(const StudioData& d, std::int64_t at, StudioAnimValue* run) {
  return studio_read(d.bytes, d.size, at, run);
}

// Items count in 16-bit units from the run header: item 0 is the header itself and item 1 the
// first stored value.
bool ReadItem(const StudioData& d, std::int64_t at, std::int64_t item, int* out) {
  std::int16_t v;
  if (!studio_read(d.bytes, d.size, at, item, &v)) return false;
  *out = v;
  return true;
}

// Decodes the channel whose value stream starts at `at` for frame and frame +
// 1. Position and rotation channels differ in when the last stored value of a
// run is mixed with the next run's first. At the sequence's last frame the
// look-ahead stays on the frame itself: there is no next run to read. Returns
// false when the stream leaves the image or never reaches the frame; the
// channel then keeps its default value.
bool DecodeChannel(const StudioData& d, std::int64_t at, int frame, int frameCount, bool position,
                   ChannelValues* out) {
  StudioAnimValue run;
  if (!ReadRun(d, at, &run)) return false;
  int k = frame < 0 ? 0 : frame;
  // A run that claims fewer frames than it stores values contradicts itself, so its frame count is
  // not used to place k; decoding falls back to its first value.
  if (run.total < run.valid) k = 0;
  // Each well-formed run covers at least one frame, so frame + 1 runs reach any frame.
  for (int steps = 0; run.total <= k; ++steps) {
    // A run with a total of 0 takes nothing off k, so without this limit a chain of them would
    // keep the loop walking through the image.
    if (steps > frame) return false;
    k -= run.total;
    // Steps over the 2-byte header and the stored values. With runs covering 5 and 4 frames, frame
    // 7 ends in the second run with k = 2.
    at += (static_cast<std::int64_t>(run.valid) + 1) * 2;
    if (!ReadRun(d, at, &run)) return false;
    if (run.total < run.valid) k = 0;
  }
  // A run without stored values has nothing to hold, so the caller keeps the bone's default.
  if (run.valid == 0) return false;
  const int valid = run.valid;
  // Frames past the stored values repeat the last one. With valid 3 and total 5, k = 1 reads item
  // 2, while k = 2, 3 and 4 all read item 3.
  if (!ReadItem(d, at, k < valid ? k + 1 : valid, &out->v1)) return false;
  out->v2 = out->v1;
  out->blend = false;
  if (frame + 1 >= frameCount) return true;
  // With valid 3 and total 5, k = 1 mixes items 2 and 3, k = 2 and 3 hold item 3 unmixed, and k =
  // 4 mixes it with the next run. The two channel kinds part when valid equals total: at the last
  // frame a rotation mixes into the next run, but a position holds its value.
  if (k + 1 < valid) {
    out->blend = ReadItem(d, at, k + 2, &out->v2);
  } else if (position ? (k >= valid && k + 1 >= run.total) : (k + 1 >= run.total)) {
    // Item valid + 1 is the next run's header, so that run's first value sits one further on.
    out->blend = ReadItem(d, at, valid + 2, &out->v2);
  }
  // A look-ahead that leaves the image does not fail the channel; the frame's own value is used
  // unmixed.
  if (!out->blend) out->v2 = out->v1;
  return true;
}

bool NamesEqualNoCase(const char* a, const char* b) {
  // The names are 32-byte fields, so two that agree over all 32 bytes count as equal even without
  // a terminator. Only ASCII letters are folded.
  for (int i = 0; i < 32; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    const int la = ca >= 'A' && ca <= 'Z' ? ca + 32 : ca;
    const int lb = cb >= 'A' && cb <= 'Z' ? cb + 32 : cb;
    if (la != lb) return false;
    if (ca == 0) return true;
  }
  return true;
}

// Turns a blend byte into a weight, moving from the latched byte to the current one by dadt. As
// dadt can reach 2, the result may leave 0..1: value 255, latched 155 and dadt 1.5 give 305 / 255,
// about 1.2. BlendBoneSets clamps it.
float MixBlend(std::uint8_t value, const std::uint8_t* latched, int i, float dadt) {
  if (latched == nullptr) return value / 255.0f;
  return (value * dadt + latched[i] * (1.0f - dadt)) / 255.0f;
}

}  // namespace

// Fills info with a checked copy of the header, bones and controllers. On false, info may be
// partly filled and must not be used.
bool Studio_LoadModelInfo(StudioHeader* engineHeader, StudioModelInfo* info) {
  if (engineHeader == nullptr) return false;
  StudioHeader& h = info->header;
  // The header's own length bounds every later read.
  if (!studio_read(engineHeader, sizeof(StudioHeader), 0, &h)) return false;
  if (h.length < static_cast<std::int32_t>(sizeof(StudioHeader))) return false;
  info->data = {reinterpret_cast<const unsigned char*>(engineHeader),
                static_cast<std::size_t>(h.length)};
  const std::size_t size = info->data.size;
  studio_name(h.name);
  // These three counts are capped because they index fixed-size storage: the bone and controller
  // arrays and the slots of the sequence cache. The remaining counts are only held to the image
  // size.
  if (h.bone_count < 0 || h.bone_count > kStudioMaxBones) return false;
  if (h.controller_count < 0 || h.controller_count > kStudioMaxControllers) return false;
  if (h.sequence_group_count < 0 || h.sequence_group_count > kStudioMaxSequenceGroups) return false;
  // Once these spans are known to fit, the bone and controller reads below stay inside the image,
  // which is why their results are not tested.
  if (!studio_span_ok(size, h.bone_offset, h.bone_count, studio_sizeof<StudioBone>) ||
      !studio_span_ok(size, h.controller_offset, h.controller_count,
                      studio_sizeof<StudioBoneController>) ||
      !studio_span_ok(size, h.sequence_offset, h.sequence_count, studio_sizeof<StudioSequence>) ||
      !studio_span_ok(size, h.sequence_group_offset, h.sequence_group_count,
                      studio_sizeof<StudioSequenceGroup>) ||
      !studio_span_ok(size, h.bodypart_offset, h.bodypart_count, studio_sizeof<StudioBodyPart>) ||
      !studio_span_ok(size, h.attachment_offset, h.attachment_count,
                      studio_sizeof<StudioAttachment>))
    return false;
  for (int i = 0; i < h.bone_count; ++i) {
    StudioBone& bone = info->bones[i];
    studio_read(info->data.bytes, size, h.bone_offset, i, &bone);
    studio_name(bone.name);
    // A parent must precede its bone; anything else is drawn as a root.
    if (bone.parent < -1 || bone.parent >= i) bone.parent = -1;
    // Bones name controllers by index into the adjust array; -1 means none. Forcing the index into
    // range here lets the pose code use it without another check.
    for (std::int32_t& c : bone.controller)
      if (c < -1 || c >= h.controller_count) c = -1;
  }
  for (int i = 0; i < h.controller_count; ++i)
    studio_read(info->data.bytes, size, h.controller_offset, i, &info->controllers[i]);
  return true;
}

// Returns a usable record even for a bad index: one frame, one blend and group -1, for which
// FindSequenceAnim gives no data, so the bones take their default pose.
StudioSequence CStudioModelRenderer::SequenceAt(int index) const {
  StudioSequence seq{};
  seq.frame_count = 1;
  seq.blend_count = 1;
  seq.motion_bone = -1;
  seq.sequence_group = -1;  // no animation
  const StudioHeader& h = m_Model.header;
  if (index < 0 || index >= h.sequence_count ||
      !studio_read(m_Model.data.bytes, m_Model.data.size, h.sequence_offset, index, &seq))
    return seq;
  // The animation is dropped along with the frame count, since channel data cannot be matched to a
  // length that is out of range.
  if (seq.frame_count < 0 || seq.frame_count > kStudioMaxFrames) {
    seq.frame_count = 1;
    seq.sequence_group = -1;
  }
  if (seq.blend_count < 1) seq.blend_count = 1;
  return seq;
}

// Blends lie one after another, each holding one StudioAnim record per bone. With 30 bones, blend
// 2 starts 60 records after blend 0.
StudioAnimRef CStudioModelRenderer::BlendAnim(const StudioAnimRef& anim, int blend) const {
  StudioAnimRef out = anim;
  out.offset += static_cast<std::int64_t>(blend) * m_Model.header.bone_count *
                studio_sizeof<StudioAnim>;
  return out;
}

// Group 0 lives in the model image itself; other groups are separate files loaded on first need
// through the engine's cache. Each failure returns an empty reference, which the bone code takes
// as "use the defaults".
StudioAnimRef CStudioModelRenderer::FindSequenceAnim(Model* model, const StudioSequence* seq) {
  StudioAnimRef anim;
  const int group = seq->sequence_group;
  if (group == 0) {
    anim.data = m_Model.data;
    anim.offset = seq->anim_offset;
    return anim;
  }
  if (group < 0 || group >= m_Model.header.sequence_group_count || model == nullptr) return anim;
  unsigned char* cache = static_cast<unsigned char*>(Model_SequenceCache(model));
  if (cache == nullptr) {
    cache = static_cast<unsigned char*>(
        g_StudioApi.AllocCleared(kStudioMaxSequenceGroups, static_cast<int>(sizeof(void*))));
    if (cache == nullptr) return anim;
    Model_SetSequenceCache(model, cache);
  }
  // The engine is handed the address of the group's slot, not its content, so the same slot serves
  // the check, the load and the check after it.
  void* entry = cache + static_cast<std::size_t>(group) * sizeof(void*);
  const unsigned char* bytes = static_cast<const unsigned char*>(g_StudioApi.CacheCheck(entry));
  if (bytes == nullptr) {
    StudioSequenceGroup record;
    if (!studio_read(m_Model.data.bytes, m_Model.data.size, m_Model.header.sequence_group_offset,
                     group, &record))
      return anim;
    const char* name = studio_name(record.name);
    g_Engine.DiagnosticPrintf("loading %s\n", name);
    g_StudioApi.LoadCacheFile(name, entry);
    // The load reports nothing here, so success is judged by asking the cache again.
    bytes = static_cast<const unsigned char*>(g_StudioApi.CacheCheck(entry));
    if (bytes == nullptr) return anim;
  }
  StudioSequenceFileHeader file;
  std::memcpy(&file, bytes, sizeof(file));
  // The file's own length bounds the later channel reads, so one too short for its header is
  // refused.
  if (file.length < static_cast<std::int32_t>(sizeof(file))) return anim;
  anim.data = {bytes, static_cast<std::size_t>(file.length)};
  anim.offset = seq->anim_offset;
  return anim;
}

// Sets m_RotationMatrix to the entity's place in the world and, for the software renderer,
// m_AliasTransform to its place relative to the view. Must run before root bones are built.
void CStudioModelRenderer::BuildEntityTransform(int trivialAccept) {
  ClientEntity* e = m_CurrentEntity;
  Vec3 angles;
  const float* source = e->curState.moveType != 0 ? e->angles : e->curState.angles;
  // Pitch changes sign between the entity's angles and the matrix code.
  angles = {-source[0], source[1], source[2]};
  Math_AnglesToMatrix(&angles, m_RotationMatrix);
  if (g_StudioApi.IsHardware() == 0) {
    float view[3][4];
    for (int c = 0; c < 3; ++c) {
      view[0][c] = m_ViewRight[c];
      view[1][c] = -m_ViewUp[c];
      view[2][c] = m_ViewForward[c];
    }
    view[0][3] = view[1][3] = view[2][3] = 0.0f;
    // The translation is relative to the viewer just for this concatenation; the last line of the
    // method replaces it with the world origin, so the order matters.
    for (int r = 0; r < 3; ++r) m_RotationMatrix[r][3] = e->origin[r] - m_ViewOrigin[r];
    Math_ConcatTransforms(view, m_RotationMatrix, m_AliasTransform);
    if (trivialAccept != 0) {
      const float scales[3] = {m_SoftwareXScale / 2147483648.0f, m_SoftwareYScale / 2147483648.0f,
                               1.0f / 2147483648.0f};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m_AliasTransform[r][c] *= scales[r];
    }
  }
  for (int r = 0; r < 3; ++r) m_RotationMatrix[r][3] = e->origin[r];
}

// How far the client has moved from the previous update's values towards the current ones, taking
// 0.1 s between updates. At 0.05 s past animTime it is 0.5; at 0.15 s it is 1.5, which
// extrapolates, up to the limit of 2. Without interpolation, or when the two updates are under
// 0.01 s apart, 1 selects the current values.
float CStudioModelRenderer::InterpolationFraction() {
  if (m_DoInterp == 0) return 1.0f;
  const ClientEntity* e = m_CurrentEntity;
  if (e->curState.animTime >= e->prevAnimTime + 0.01f) {
    const double dadt = (m_ClientTime - e->curState.animTime) / 0.1;
    return static_cast<float>(dadt > 2.0 ? 2.0 : dadt);
  }
  return 1.0f;
}

float CStudioModelRenderer::ComputeFrame(const StudioSequence* seq) {
  const ClientEntity* e = m_CurrentEntity;
  const int frames = seq->frame_count;
  double advance = 0.0;
  if (m_DoInterp != 0 && m_ClientTime >= e->curState.animTime)
    advance = (m_ClientTime - e->curState.animTime) * e->curState.frameRate * seq->fps;
  // The networked frame runs over 0..256 for the whole sequence: with 31 frames, 128 gives frame
  // 15. The time since animTime is then added in frames.
  double f = frames > 1 ? (frames - 1) * e->curState.frame / 256.0 : 0.0;
  f += advance;
  if (seq->flags & STUDIO_LOOPING) {
    if (frames > 1) {
      // The cycle is frames - 1 long because the last frame stands for the first again. With 31
      // frames, 64 wraps to 4. Truncation keeps the sign, so backward play at -5 needs the
      // addition below to become 25.
      f -= (frames - 1) * std::trunc(f / (frames - 1));
      if (f < 0.0) f += frames - 1;
    }
  } else {
    // Stops just short of the last frame, so the whole part still has a following frame to mix
    // with: 31 frames stop at 29.999, which is frame 29 mixed by 0.999 with frame 30.
    const double last = frames - 1.001;
    if (f > last) f = last;
    if (f < 0.0) f = 0.0;
  }
  return static_cast<float>(f);
}

// Writes one offset per controller, in units for the position types and radians for the rotation
// types. Skipped controllers leave their slot alone, so the caller must pass a zeroed array.
void CStudioModelRenderer::ComputeControllerAdjust(float dadt, float* adjust,
                                                   const std::uint8_t* current,
                                                   const std::uint8_t* previous,
                                                   std::uint8_t mouth) {
  for (int i = 0; i < m_Model.header.controller_count; ++i) {
    const StudioBoneController& c = m_Model.controllers[i];
    const int j = c.index;
    float v;
    if (j < 0) {
      continue;  // names no controller byte
    } else if (j >= kStudioEntityControllers) {
      // Indexes past the entity's controller bytes follow the mouth instead, which is fully open
      // from 64 upwards.
      float t = mouth / 64.0f;
      if (t > 1.0f) t = 1.0f;
      v = (1.0f - t) * c.start + t * c.end;
    } else if (c.type & STUDIO_RLOOP) {
      const int cur = current[j], prev = previous[j];
      if (std::abs(cur - prev) <= 128) {
        v = cur * dadt + prev * (1.0f - dadt);
      } else {
        // More than 128 steps apart means the short way crosses zero, so both bytes are shifted by
        // half a turn before mixing. From 250 to 10 at dadt 0.5: 138 and 122 average to 130, less
        // 128 is 2, where a plain mix would give 130, the opposite side.
        v = ((cur + 128) % 256) * dadt + ((prev + 128) % 256) * (1.0f - dadt) - 128.0f;
      }
      v = v * (360.0f / 256.0f) + c.start;
    } else {
      float t = (current[j] * dadt + previous[j] * (1.0f - dadt)) / 255.0f;
      // dadt beyond 1 can push the mix outside the controller's range, so it is clamped to
      // start..end.
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      v = (1.0f - t) * c.start + t * c.end;
    }
    switch (c.type & ~STUDIO_RLOOP) {
      case STUDIO_X:
      case STUDIO_Y:
      case STUDIO_Z:
        adjust[i] = v;
        break;
      case STUDIO_XR:
      case STUDIO_YR:
      case STUDIO_ZR:
        adjust[i] = static_cast<float>(v * (kPi / 180.0));
        break;
      default:
        break;
    }
  }
}

// Decodes the three angles at both frames, adds the controllers to each end and slerps between
// them. The slerp is on quaternions, so the angles themselves are never mixed.
void CStudioModelRenderer::InterpolateBoneRotation(int frame, float s, int frameCount,
                                                   const StudioBone* bone,
                                                   const StudioAnimRef& anim, const float* adjust,
                                                   float* quaternion) {
  StudioAnim record{};
  const bool animated = anim.data.bytes != nullptr &&
                        studio_read(anim.data.bytes, anim.data.size, anim.offset, &record);
  float a1[3], a2[3];
  for (int j = 0; j < 3; ++j) {
    const int c = 3 + j;
    a1[j] = a2[j] = bone->value[c];
    ChannelValues v;
    // Offset 0 marks a channel without data. Other offsets count from this bone's own StudioAnim
    // record, not from the start of the image.
    if (animated && record.offset[c] != 0 &&
        DecodeChannel(anim.data, anim.offset + record.offset[c], frame, frameCount, false, &v)) {
      a1[j] = bone->value[c] + v.v1 * bone->scale[c];
      a2[j] = bone->value[c] + v.v2 * bone->scale[c];
    }
    if (bone->controller[c] != -1 && adjust != nullptr) {
      a1[j] += adjust[bone->controller[c]];
      a2[j] += adjust[bone->controller[c]];
    }
  }
  const Vec3 first = {a1[0], a1[1], a1[2]};
  // Equal ends need no slerp, so one conversion is enough for a still bone.
  if (a1[0] == a2[0] && a1[1] == a2[1] && a1[2] == a2[2]) {
    Math_AnglesToQuaternion(&first, quaternion);
    return;
  }
  const Vec3 second = {a2[0], a2[1], a2[2]};
  float q1[4], q2[4];
  Math_AnglesToQuaternion(&first, q1);
  Math_AnglesToQuaternion(&second, q2);
  Math_QuaternionSlerp(q1, q2, s, quaternion);
}

void CStudioModelRenderer::InterpolateBonePosition(int frame, float s, int frameCount,
                                                   const StudioBone* bone,
                                                   const StudioAnimRef& anim, const float* adjust,
                                                   float* position) {
  StudioAnim record{};
  const bool animated = anim.data.bytes != nullptr &&
                        studio_read(anim.data.bytes, anim.data.size, anim.offset, &record);
  for (int j = 0; j < 3; ++j) {
    position[j] = bone->value[j];
    ChannelValues v;
    if (animated && record.offset[j] != 0 &&
        DecodeChannel(anim.data, anim.offset + record.offset[j], frame, frameCount, true, &v)) {
      // Positions mix linearly, before scaling. The bone's default is the base to which the scaled
      // value is added.
      const float value = v.blend ? v.v1 * (1.0f - s) + v.v2 * s : static_cast<float>(v.v1);
      position[j] += bone->scale[j] * value;
    }
    if (bone->controller[j] != -1 && adjust != nullptr) position[j] += adjust[bone->controller[j]];
  }
}

// Fills one pose for one blend at frame f. Callers also pass stored frames that have not been
// through ComputeFrame, hence the range checks here.
void CStudioModelRenderer::ComputeBonePose(StudioPose* pose, const StudioSequence* seq,
                                           const StudioAnimRef& anim, float f) {
  const int frames = seq->frame_count;
  if (f > frames - 1) f = 0.0f;
  // The negated test is true for NaN, which a plain less-than would let through to the integer
  // cast. A value of -0.01 still truncates to frame 0.
  if (!(f >= -0.01f)) f = -0.01f;  // also a NaN frame from the network
  const int frame = static_cast<int>(f);
  // Frame 15.4 splits into frame 15 and a mix of 0.4 towards frame 16.
  const float s = f - frame;
  const float dadt = InterpolationFraction();
  float adjust[kStudioMaxControllers] = {};
  ClientEntity* e = m_CurrentEntity;
  ComputeControllerAdjust(dadt, adjust, e->curState.controllers, e->prevControllers, e->mouthOpen);
  for (int i = 0; i < m_Model.header.bone_count; ++i) {
    const StudioAnimRef boneAnim = {anim.data, anim.offset + i * studio_sizeof<StudioAnim>};
    InterpolateBoneRotation(frame, s, frames, &m_Model.bones[i], boneAnim, adjust,
                            pose->quaternions[i]);
    InterpolateBonePosition(frame, s, frames, &m_Model.bones[i], boneAnim, adjust,
                            pose->positions[i]);
  }
  const int motionBone = seq->motion_bone;
  if (motionBone >= 0 && motionBone < m_Model.header.bone_count) {
    // Drops the travel stored in the sequence along the flagged axes, together with the bone's
    // default and controller offset there, so it does not shift the model away from its entity
    // origin.
    if (seq->motion_type & STUDIO_X) pose->positions[motionBone][0] = 0.0f;
    if (seq->motion_type & STUDIO_Y) pose->positions[motionBone][1] = 0.0f;
    if (seq->motion_type & STUDIO_Z) pose->positions[motionBone][2] = 0.0f;
  }
}

// Mixes the second set into the first, in place: s = 0 keeps the first, s = 1 gives the second.
// The second set's positions are left as they were.
void CStudioModelRenderer::BlendBoneSets(float (*q1)[4], float (*pos1)[3], float (*q2)[4],
                                         float (*pos2)[3], float s) {
  // Written so that NaN also becomes 0; blend weights and crossfade times can fall outside 0..1.
  if (!(s >= 0.0f)) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  const float s1 = 1.0f - s;
  for (int i = 0; i < m_Model.header.bone_count; ++i) {
    Math_QuaternionSlerp(q1[i], q2[i], s, q1[i]);
    for (int j = 0; j < 3; ++j) pos1[i][j] = pos1[i][j] * s1 + pos2[i][j] * s;
  }
}

// Leaves the blended result in slot first, using up to three slots after it as scratch, so slots
// that must survive have to lie beyond those.
void CStudioModelRenderer::PoseBlends(StudioPoseSlot first, const StudioSequence& seq,
                                      const StudioAnimRef& anim, float f,
                                      const std::uint8_t* weights, float dadt,
                                      const std::uint8_t* latched) {
  StudioPose* p = &g_StudioPoses[first];
  ComputeBonePose(&p[0], &seq, anim, f);
  if (seq.blend_count <= 1) return;
  ComputeBonePose(&p[1], &seq, BlendAnim(anim, 1), f);
  const float s = MixBlend(weights[0], latched, 0, dadt);
  BlendBoneSets(p[0].quaternions, p[0].positions, p[1].quaternions, p[1].positions, s);
  // Four blends form a 2 by 2 grid: weight 0 mixes within each pair and weight 1 between the
  // pairs. Weights 255 and 0 give pose 1 alone. With three blends, just the first two are used.
  if (seq.blend_count != 4) return;
  ComputeBonePose(&p[2], &seq, BlendAnim(anim, 2), f);
  ComputeBonePose(&p[3], &seq, BlendAnim(anim, 3), f);
  BlendBoneSets(p[2].quaternions, p[2].positions, p[3].quaternions, p[3].positions, s);
  BlendBoneSets(p[0].quaternions, p[0].positions, p[2].quaternions, p[2].positions,
                MixBlend(weights[1], latched, 1, dadt));
}

void CStudioModelRenderer::CopyGaitLegsBeforeSpine(const StudioPose& gait) {
  StudioPose& main = g_StudioPoses[kPoseMain];
  for (int i = 0; i < m_Model.header.bone_count; ++i) {
    // Relies on the leg bones coming before this one in the model. The match is case-sensitive,
    // and a model without the bone takes the gait pose for its whole body.
    if (std::strcmp(m_Model.bones[i].name, "Bip01 Spine") == 0) break;
    std::memcpy(main.positions[i], gait.positions[i], sizeof(main.positions[i]));
    std::memcpy(main.quaternions[i], gait.quaternions[i], sizeof(main.quaternions[i]));
  }
}

// Bone i needs its parent's two matrices finished. Bone transforms are what the model is drawn
// with; light transforms stay in world space and free of render effects.
void CStudioModelRenderer::BuildBoneMatrix(int i, const StudioPose& pose, bool mirror) {
  float m[3][4];
  Math_QuaternionToMatrix(pose.quaternions[i], m);
  for (int r = 0; r < 3; ++r) m[r][3] = pose.positions[i][r];
  const int parent = m_Model.bones[i].parent;
  if (parent == -1) {
    if (g_StudioApi.IsHardware() != 0) {
      // Negating the second row of the root flips the model sideways, and the children inherit it
      // through their parent.
      if (mirror)
        for (float& v : m[1]) v = -v;
      Math_ConcatTransforms(m_RotationMatrix, m, m_BoneTransforms[i]);
      std::memcpy(m_LightTransforms[i], m_BoneTransforms[i], sizeof(m_LightTransforms[i]));
    } else {
      Math_ConcatTransforms(m_AliasTransform, m, m_BoneTransforms[i]);
      Math_ConcatTransforms(m_RotationMatrix, m, m_LightTransforms[i]);
    }
    // Applied after the light matrix is set, so effects distort the drawn bones without moving
    // lighting or attachments. Children pick the effect up from their parent's bone matrix.
    ApplyRenderFxTransform(m_CurrentEntity, m_BoneTransforms[i]);
  } else {
    Math_ConcatTransforms(m_BoneTransforms[parent], m, m_BoneTransforms[i]);
    Math_ConcatTransforms(m_LightTransforms[parent], m, m_LightTransforms[i]);
  }
}

void CStudioModelRenderer::BuildAllBoneMatrices(const StudioPose& pose, bool mirror) {
  // Index order is enough, because the loader makes every parent index lower than its bone's.
  for (int i = 0; i < m_Model.header.bone_count; ++i) BuildBoneMatrix(i, pose, mirror);
}

void CStudioModelRenderer::BuildBoneTransforms() {
  ClientEntity* e = m_CurrentEntity;
  const int count = m_Model.header.sequence_count;
  // The corrected index is written back to the entity, so later readers see the sequence that was
  // posed.
  if (e->curState.sequence < 0 || e->curState.sequence >= count) e->curState.sequence = 0;
  const StudioSequence seq = SequenceAt(e->curState.sequence);
  const float f = ComputeFrame(&seq);
  const StudioAnimRef anim = FindSequenceAnim(m_RenderModel, &seq);
  PoseBlends(kPoseMain, seq, anim, f, e->curState.blends, InterpolationFraction(), e->prevBlends);

  // For 0.2 s after a sequence change the old sequence, frozen at prevFrame, fades out: its share
  // is 1 at the change, 0.75 after 0.05 s and 0 at the end.
  if (m_DoInterp != 0 && e->sequenceTime != 0.0f && m_ClientTime < e->sequenceTime + 0.2 &&
      e->prevSequence >= 0 && e->prevSequence < count) {
    const StudioSequence prev = SequenceAt(e->prevSequence);
    const StudioAnimRef prevAnim = FindSequenceAnim(m_RenderModel, &prev);
    // The old blend bytes are used as they stand, without a latched set to mix from.
    PoseBlends(kPosePrevious, prev, prevAnim, e->prevFrame, e->prevSeqBlends, 1.0f, nullptr);
    const float s = static_cast<float>(1.0 - (m_ClientTime - e->sequenceTime) / 0.2);
    StudioPose& main = g_StudioPoses[kPoseMain];
    StudioPose& old = g_StudioPoses[kPosePrevious];
    BlendBoneSets(main.quaternions, main.positions, old.quaternions, old.positions, s);
  } else {
    // Recorded only outside a crossfade; writing it during one would replace the old sequence's
    // frozen frame with the new sequence's.
    e->prevFrame = f;
  }

  // Comes after the crossfade so that the gait legs replace the mixed ones instead of being faded
  // with them.
  if (m_PlayerInfo != nullptr && m_PlayerInfo->gaitSequence != 0) {
    const StudioSequence gait = SequenceAt(m_PlayerInfo->gaitSequence);
    ComputeBonePose(&g_StudioPoses[kPoseGait], &gait, FindSequenceAnim(m_RenderModel, &gait),
                    m_PlayerInfo->gaitFrame);
    CopyGaitLegsBeforeSpine(g_StudioPoses[kPoseGait]);
  }

  const ClientEntity* viewModel = g_Engine.GetViewModel();
  const ConsoleVariable* rightHand = g_Hud.m_RightHand;
  const bool mirror = rightHand != nullptr && rightHand->value > 0.0f && viewModel != nullptr &&
                      e == viewModel;
  BuildAllBoneMatrices(g_StudioPoses[kPoseMain], mirror);
}

// Poses the current model over the bones saved by SaveBoneState: bones with a matching name take
// the saved matrices, and the rest are built from this model's own sequence.
void CStudioModelRenderer::MergeFollowedBones(Model* model) {
  ClientEntity* e = m_CurrentEntity;
  if (m_StudioHeader == nullptr || e == nullptr) return;
  if (e->curState.sequence < 0 || e->curState.sequence >= m_Model.header.sequence_count)
    e->curState.sequence = 0;
  const StudioSequence seq = SequenceAt(e->curState.sequence);
  const float f = ComputeFrame(&seq);
  ComputeBonePose(&g_StudioPoses[kPoseMain], &seq, FindSequenceAnim(model, &seq), f);
  for (int i = 0; i < m_Model.header.bone_count; ++i) {
    int cached = -1;
    for (int j = 0; j < m_CachedBoneCount; ++j) {
      if (NamesEqualNoCase(m_Model.bones[i].name, m_CachedBoneNames[j])) {
        cached = j;
        break;
      }
    }
    if (cached >= 0) {
      std::memcpy(m_BoneTransforms[i], m_CachedBoneTransforms[cached], sizeof(m_BoneTransforms[i]));
      std::memcpy(m_LightTransforms[i], m_CachedLightTransforms[cached],
                  sizeof(m_LightTransforms[i]));
    } else {
      // The parent may itself have been copied from the cache, so an unmatched bone hangs from the
      // followed model's skeleton.
      BuildBoneMatrix(i, g_StudioPoses[kPoseMain], false);
    }
  }
}

// Call after the matrices are built and before another model is set up. Names are saved too, since
// the following model may number its bones differently.
void CStudioModelRenderer::SaveBoneState() {
  m_CachedBoneCount = m_Model.header.bone_count;
  for (int i = 0; i < m_CachedBoneCount; ++i) {
    std::memcpy(m_CachedBoneNames[i], m_Model.bones[i].name, sizeof(m_CachedBoneNames[i]));
    std::memcpy(m_CachedBoneTransforms[i], m_BoneTransforms[i], sizeof(m_CachedBoneTransforms[i]));
    std::memcpy(m_CachedLightTransforms[i], m_LightTransforms[i],
                sizeof(m_CachedLightTransforms[i]));
  }
}

void CStudioModelRenderer::ComputeAttachments() {
  const StudioHeader& h = m_Model.header;
  int count = h.attachment_count;
  if (count > kStudioMaxAttachments) {
    char name[kModelNameSize + 1] = "";
    if (m_Model.model != nullptr) Model_CopyName(m_Model.model, name);
    g_Engine.DiagnosticPrintf("Too many attachments on %s\n", name);
    count = kStudioMaxAttachments;
  }
  for (int i = 0; i < count; ++i) {
    StudioAttachment a;
    if (!studio_read(m_Model.data.bytes, m_Model.data.size, h.attachment_offset, i, &a)) continue;
    if (a.bone < 0 || a.bone >= h.bone_count) continue;  // names no bone: left as it was
    const Vec3 origin = {a.origin[0], a.origin[1], a.origin[2]};
    Vec3 out;
    // Light matrices are used because they are in world space under both renderers; in software
    // the bone matrices are relative to the view.
    Math_TransformPoint(&origin, m_LightTransforms[a.bone], &out);
    m_CurrentEntity->attachments[i][0] = out.x;
    m_CurrentEntity->attachments[i][1] = out.y;
    m_CurrentEntity->attachments[i][2] = out.z;
  }
}
