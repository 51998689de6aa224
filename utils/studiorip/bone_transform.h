// Skeleton arithmetic for the SMD writers: pose and skinning matrices of the
// loaded model, run-length animation decoding and angle wrapping. All single
// precision; sines and cosines are taken in double and stored as single.
// Owns g_pose_matrices and g_skinning_matrices, allocated and freed by the
// reference SMD writer around its run.
#pragma once
#include <cstdint>

#include "studio_model.h"

// 3 rows of 4: rotation in columns 0..2, translation in column 3.
typedef float BoneMatrix[3][4];

extern BoneMatrix *g_pose_matrices;
extern BoneMatrix *g_skinning_matrices;

// Allocates one zero-filled matrix per bone of the main model into *set.
// Returns 0 after an error line and leaves *set null when memory runs out.
int alloc_bone_matrices(BoneMatrix **set);
void free_bone_matrices(BoneMatrix **set);

// Fills g_pose_matrices from the bones' default values, parents first.
void compute_bone_matrices(void);
// g_skinning_matrices[i] = g_pose_matrices[i] x bind matrix i.
void compute_skinning_matrices(void);

void sin_cos(float angle, float *sine, float *cosine);
void angles_to_quaternion(const float angles[3], float q[4]);
void quaternion_matrix(const float q[4], const float position[3], BoneMatrix out);
// out = a x b in the 3x4 sense; out may not alias a or b.
void concat_transforms(const BoneMatrix a, const BoneMatrix b, BoneMatrix out);
void rotate_vector(const float v[3], const BoneMatrix m, float out[3]);
void transform_point(const float p[3], const BoneMatrix m, float out[3]);

// Brings each of the three angles into [-pi, pi); NaN and infinities pass
// through unchanged.
void wrap_angles(float angles[3]);

// One channel's place in its run-length value stream, read forward frame by
// frame. A channel without a stream (offset 0) has first_run 0.
struct ChannelCursor {
    int64_t first_run; // file offsets of the channel's first run and of the current one
    int64_t run;
    int run_first_frame; // first frame that the current run covers
    int valid, total;    // the current run's header; total -1 before it is read
    // The current run's stored values, of which the first readable lie inside
    // the file (all valid of them unless the run is cut off by the file's end).
    const unsigned char *values;
    int readable;
    // Frames from run_first_frame on that read values[min(k, valid - 1)]
    // directly: the run's total when all its values are readable, else 0.
    int direct_frames;
    int run_end; // run_first_frame + total, at most INT_MAX
};

struct BoneCursor {
    const StudioFile *file; // the group file that holds the streams
    ChannelCursor channel[STUDIO_CHANNELS];
};

// Sets up the six channel cursors of the StudioAnim record at anim_offset of
// file. A record that does not lie inside the file leaves every channel at default.
void init_bone_cursor(BoneCursor *cursor, const StudioFile *file, int64_t anim_offset);
// The six channel values of the bone at frame. The cursor moves on from where
// it stands, so walking the frames in order reads each stream once; a frame
// before the cursor starts the stream over. A stream that leaves its file
// yields the default value. Returns the first frame after frame whose values
// may differ: the frames in between decode to these same values.
int decode_bone_cursor(const StudioBone *bone, BoneCursor *cursor, int frame, float values[6]);
void decode_bone_frame(const StudioBone *bone, const StudioFile *file, int64_t anim_offset, float values[6],
                       int frame);

// Root bones of the animation SMDs: linear movement spread over the frames,
// a quarter turn about Z, and the yaw raised by 3 pi / 2. Before wrap_angles.
void adjust_root_bone(float values[6], int frame, int frame_count, const float linear_movement[3]);
