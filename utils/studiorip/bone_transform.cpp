// Skeleton arithmetic for the SMD writers; see bone_transform.h.
#include "bone_transform.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "studio_log.h"
#include "studio_model.h"

// Turns bone defaults and run-length animation streams into the numbers for the SMD files. The
// matrix half goes from angles to a quaternion to a local matrix, then chains that onto the
// parent's pose. Both global arrays must be allocated first, and the skinning matrices need
// finished poses, so compute_bone_matrices runs before compute_skinning_matrices. The animation
// half keeps one cursor per bone: init_bone_cursor locates the streams, and decode_bone_cursor
// scales their values and tells how long the result holds.
BoneMatrix *g_pose_matrices;
BoneMatrix *g_skinning_matrices;

static const float kPi = 3.1415927f;
static const float kTwoPi = 6.2831855f;
static const float kThreeHalfPi = 4.712389f;
// Below this magnitude the subtraction loop of wrap_angles ends within a few
// hundred steps; above it a single exact reduction comes first.
static const float kWrapLoopLimit = 1024.0f;

int alloc_bone_matrices(BoneMatrix **set)
{
    int count = g_Model.header.bone_count;
    // calloc(0) may return null, which is no failure for a model without bones.
    *set = static_cast<BoneMatrix *>(std::calloc(count > 0 ? static_cast<size_t>(count) : 1,
                                                 sizeof(BoneMatrix)));
    if (*set == nullptr) {
        log_puts("ERROR: Couldn't allocate memory for bone transformation matrices!");
        return 0;
    }
    return 1;
}

void free_bone_matrices(BoneMatrix **set)
{
    std::free(*set);
    *set = nullptr;
}

void sin_cos(float angle, float *sine, float *cosine)
{
    *sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    *cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
}

// Angles are radians about X, Y and Z, applied in that order; q holds x, y, z, w. Angles (0, 0,
// pi) give about (0, 0, 1, 0).
void angles_to_quaternion(const float angles[3], float q[4])
{
    float sr, cr, sp, cp, sy, cy;
    sin_cos(angles[0] * 0.5f, &sr, &cr);
    sin_cos(angles[1] * 0.5f, &sp, &cp);
    sin_cos(angles[2] * 0.5f, &sy, &cy);
    q[0] = sr * cp * cy - cr * sp * sy;
    q[1] = cr * sp * cy + sr * cp * sy;
    q[2] = cr * cp * sy - sr * sp * cy;
    q[3] = cr * cp * cy + sr * sp * sy;
}

// Expects a unit quaternion, as nothing is normalised here. (0, 0, 1, 0) gives the diagonal -1,
// -1, 1: a half turn about Z.
void quaternion_matrix(const float q[4], const float position[3], BoneMatrix out)
{
    out[0][0] = 1.0f - 2.0f * (q[1] * q[1] + q[2] * q[2]);
    out[0][1] = 2.0f * (q[0] * q[1] - q[3] * q[2]);
    out[0][2] = 2.0f * (q[0] * q[2] + q[3] * q[1]);
    out[1][0] = 2.0f * (q[0] * q[1] + q[3] * q[2]);
    out[1][1] = 1.0f - 2.0f * (q[0] * q[0] + q[2] * q[2]);
    out[1][2] = 2.0f * (q[1] * q[2] - q[3] * q[0]);
    out[2][0] = 2.0f * (q[0] * q[2] - q[3] * q[1]);
    out[2][1] = 2.0f * (q[1] * q[2] + q[3] * q[0]);
    out[2][2] = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
    out[0][3] = position[0];
    out[1][3] = position[1];
    out[2][3] = position[2];
}

void concat_transforms(const BoneMatrix a, const BoneMatrix b, BoneMatrix out)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
        // a also rotates b's translation before adding its own, so the result applies b to a point
        // first and a second.
        out[r][3] = a[r][0] * b[0][3] + a[r][1] * b[1][3] + a[r][2] * b[2][3] + a[r][3];
    }
}

// Leaves the translation out, as directions need. out may not be v, since every row reads all
// three inputs.
void rotate_vector(const float v[3], const BoneMatrix m, float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = v[0] * m[r][0] + v[1] * m[r][1] + v[2] * m[r][2];
}

void transform_point(const float p[3], const BoneMatrix m, float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = p[0] * m[r][0] + p[1] * m[r][1] + p[2] * m[r][2] + m[r][3];
}

void compute_bone_matrices(void)
{
    const StudioHeader &hdr = g_Model.header;
    for (int i = 0; i < hdr.bone_count; ++i) {
        StudioBone bone = {};
        studio_read(g_Model.main.data, g_Model.main.size, hdr.bone_offset, i, &bone);
        float q[4];
        BoneMatrix local;
        angles_to_quaternion(&bone.value[3], q);
        quaternion_matrix(q, &bone.value[0], local);
        // A parent index outside the skeleton marks a root, whose local matrix already is its
        // pose.
        if (bone.parent < 0 || bone.parent >= hdr.bone_count) {
            std::memcpy(g_pose_matrices[i], local, sizeof(BoneMatrix));
            continue;
        }
        // Through a copy: a broken file may name a bone as its own parent.
        BoneMatrix pose;
        // Reads the parent's finished pose, so a parent has to come before its children in the
        // bone array.
        concat_transforms(g_pose_matrices[bone.parent], local, pose);
        std::memcpy(g_pose_matrices[i], pose, sizeof(BoneMatrix));
    }
}

void compute_skinning_matrices(void)
{
    const StudioHeader &hdr = g_Model.header;
    // The bind matrices follow directly after the last bone record.
    const int64_t bind_offset = hdr.bone_offset + static_cast<int64_t>(hdr.bone_count) * sizeof(StudioBone);
    for (int i = 0; i < hdr.bone_count; ++i) {
        StudioBoneBindMatrix bind = {};
        studio_read(g_Model.main.data, g_Model.main.size, bind_offset, i, &bind);
        concat_transforms(g_pose_matrices[i], bind.m, g_skinning_matrices[i]);
    }
}

static float wrap_angle(float a)
{
    if (a < kPi && a >= -kPi) // most angles: the loops below would not change them
        return a;
    // Subtracting a turn from an infinity leaves it infinite, so the loops below would never end.
    if (!std::isfinite(a))
        return a;
    // Between large floats the spacing can exceed a whole turn, and subtracting one might then
    // change nothing. After fmod the value is less than a turn from zero, so one loop step is
    // enough.
    if (a >= kWrapLoopLimit || a < -kWrapLoopLimit)
        a = static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(kTwoPi)));
    // For example, 4.712389 becomes about -1.570796.
    while (a >= kPi)
        a -= kTwoPi;
    while (a < -kPi)
        a += kTwoPi;
    return a;
}

void wrap_angles(float angles[3])
{
    for (int i = 0; i < 3; ++i)
        angles[i] = wrap_angle(angles[i]);
}

void adjust_root_bone(float values[6], int frame, int frame_count, const float linear_movement[3])
{
    // Dividing by frame_count - 1 gives the last frame the full movement: of 5 frames, frame 2
    // gets t = 0.5. A single frame would divide by zero.
    if (frame_count > 1 && frame > 0) {
        float t = static_cast<float>(frame) / static_cast<float>(frame_count - 1);
        values[0] += t * linear_movement[0];
        values[1] += t * linear_movement[1];
        values[2] += t * linear_movement[2];
    }
    // Maps (x, y) to (y, -x), so (1, 0) becomes (0, -1). This follows the linear movement so that
    // the movement is turned too.
    float x = values[0];
    values[0] = values[1];
    values[1] = -x;
    values[5] += kThreeHalfPi;
}

// A total of -1 makes seek_run read the first header before it uses valid, and direct_frames 0
// keeps channel_value off its direct path until then.
static void start_channel(ChannelCursor *ch)
{
    ch->run = ch->first_run;
    ch->run_first_frame = 0;
    ch->total = -1;
    ch->direct_frames = 0;
}

void init_bone_cursor(BoneCursor *cursor, const StudioFile *file, int64_t anim_offset)
{
    StudioAnim anim = {};
    studio_read(file->data, file->size, anim_offset, &anim);
    cursor->file = file;
    for (int c = 0; c < STUDIO_CHANNELS; ++c) {
        ChannelCursor *ch = &cursor->channel[c];
        // Stream offsets count from the StudioAnim record: a record at 1000 with offset 12 has its
        // stream at 1012.
        ch->first_run = anim.offset[c] != 0 ? anim_offset + anim.offset[c] : 0;
        start_channel(ch);
    }
}

// Moves the cursor to the run that covers frame. Returns 0 when the stream
// leaves its file before it.
static int seek_run(const StudioFile *file, ChannelCursor *ch, int frame)
{
    // Runs can only be walked forward, because the place of each follows from the header before
    // it.
    if (frame < ch->run_first_frame)
        start_channel(ch);
    // With totals 4 and 6 the runs cover frames 0 to 3 and 4 to 9, so frame 5 steps over the
    // first. A run of total 0 covers no frame and is stepped over too.
    while (ch->total < 0 || frame - ch->run_first_frame >= ch->total) {
        if (ch->total >= 0) {
            ch->run_first_frame += ch->total;
            // Skips the two-byte header and the stored values: 8 bytes when valid is 3.
            ch->run += static_cast<int64_t>(sizeof(int16_t)) * (1 + ch->valid);
        }
        StudioAnimValue head;
        if (!studio_read(file->data, file->size, ch->run, &head)) {
            ch->total = -1;
            return 0;
        }
        ch->valid = head.valid;
        ch->total = head.total;
        // The head lies inside the file, so the values start at most at its end.
        const int64_t room = (static_cast<int64_t>(file->size) - ch->run) / 2 - 1;
        // With 6 bytes left from the header on, two values fit, so valid 5 gives readable 2.
        ch->readable = room < ch->valid ? static_cast<int>(room) : ch->valid;
        ch->values = file->data + ch->run + sizeof(int16_t);
        // The direct path does not check an index against readable, so it is opened only to runs
        // stored in full with at least one value.
        ch->direct_frames = ch->valid > 0 && ch->readable == ch->valid ? ch->total : 0;
        const int64_t end = static_cast<int64_t>(ch->run_first_frame) + ch->total;
        ch->run_end = end < INT_MAX ? static_cast<int>(end) : INT_MAX;
    }
    return 1;
}

// Stored value of the channel at frame; 0 when the stream leaves its file.
// Lowers *until to the first frame after frame whose value may differ.
static inline int channel_value(const StudioFile *file, ChannelCursor *ch, int frame, int *until)
{
    int k = frame - ch->run_first_frame;
    int16_t value;
    // As unsigned, a negative k turns into a huge number, so this one test also sends frames
    // before the run to the slower path.
    if (static_cast<unsigned>(k) < static_cast<unsigned>(ch->direct_frames)) [[likely]] {
        // From its last stored value on, a run repeats it to its end.
        const int last = ch->valid - 1;
        // For a run from frame 0 with valid 3 and total 10, frame 1 may change at frame 2, while
        // frame 2 reads the last value, which holds until frame 10.
        const int index = k < last ? k : last;
        const int same_until = k < last ? frame + 1 : ch->run_end;
        *until = same_until < *until ? same_until : *until;
        std::memcpy(&value, ch->values + static_cast<size_t>(index) * sizeof(int16_t), sizeof(value));
        return value;
    }
    *until = frame + 1;
    if (k < 0 || k >= ch->total) {
        if (!seek_run(file, ch, frame))
            return 0;
        // seek_run may have moved run_first_frame, so the old k no longer fits.
        k = frame - ch->run_first_frame;
    }
    const int index = k < ch->valid ? k : ch->valid - 1;
    // A run without stored values has nothing to repeat.
    if (index < 0 || index >= ch->readable)
        return 0;
    std::memcpy(&value, ch->values + static_cast<size_t>(index) * sizeof(int16_t), sizeof(value));
    return value;
}

int decode_bone_cursor(const StudioBone *bone, BoneCursor *cursor, int frame, float values[6])
{
    // Each channel with a stream can only lower this, so the earliest change wins. A bone with no
    // streams returns INT_MAX.
    int until = INT_MAX;
    for (int c = 0; c < STUDIO_CHANNELS; ++c) {
        ChannelCursor *ch = &cursor->channel[c];
        if (ch->first_run == 0) {
            values[c] = bone->value[c];
            continue;
        }
        const int stored = channel_value(cursor->file, ch, frame, &until);
        // Stored values are steps of scale away from the default: stored 10, scale 0.5 and default
        // 3 give 8.
        values[c] = static_cast<float>(stored) * bone->scale[c] + bone->value[c];
    }
    return until;
}

void decode_bone_frame(const StudioBone *bone, const StudioFile *file, int64_t anim_offset, float values[6],
                       int frame)
{
    // A fresh cursor walks each stream from its first run, so later frames cost more; for frames
    // in sequence, keep one BoneCursor instead.
    BoneCursor cursor;
    init_bone_cursor(&cursor, file, anim_offset);
    decode_bone_cursor(bone, &cursor, frame, values);
}
