// Test fixture builder: writes small studio model files (main file, textures
// file, sequence-group files) from a plain description, so that no test needs a
// model file from anywhere else. Offsets are laid out in a fixed order and
// published in MbLayout, so tests can aim at a record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studio_format.h"

struct MbBone {
    std::string name;
    int parent = -1;
    float value[6] = {};
    float scale[6] = {1, 1, 1, 1, 1, 1};
    int controller[6] = {-1, -1, -1, -1, -1, -1}; // bone controller driving each channel
};

struct MbController {
    int bone = 0;
    int type = STUDIO_X;
    float start = 0, end = 1;
    int rest = 0;
    int index = 0;
};

struct MbHitBox {
    int bone = 0;
    int group = 0;
    float min[3] = {-1, -1, -1};
    float max[3] = {1, 1, 1};
};

struct MbAttachment {
    std::string name;
    int bone = 0;
    float origin[3] = {};
};

struct MbEvent {
    int frame = 0;
    int event = 0;
    int type = 0;
    std::string options;
};

// One StudioAnimValue run: values.size() valid values covering total frames.
struct MbRun {
    int total = 1;
    std::vector<int16_t> values;
};

// A channel without runs keeps the bone's default value (offset 0).
struct MbBoneAnim {
    std::vector<MbRun> channel[6];
};

// One StudioAnim per bone; bones beyond the vector are written unanimated.
struct MbBlend {
    std::vector<MbBoneAnim> bones;
};

struct MbSequence {
    std::string label;
    float fps = 30;
    int flags = 0;
    int activity = 0;
    int activity_weight = 0;
    std::vector<MbEvent> events;
    int frame_count = 1;
    int motion_type = 0;
    int motion_bone = 0;
    float linear_movement[3] = {};
    int blend_type[2] = {};
    float blend_start[2] = {};
    float blend_end[2] = {};
    int group = 0; // 0: the animation data lies in the main file
    int entry_node = 0, exit_node = 0, node_flags = 0;
    std::vector<MbBlend> blends; // empty: one unanimated blend
};

// A triangle strip (fan = false) or fan of records.
struct MbTriRun {
    bool fan = false;
    std::vector<StudioTriVertex> verts;
};

struct MbMesh {
    int skin_ref = 0;
    std::vector<MbTriRun> runs;
};

struct MbVertex {
    float pos[3] = {};
    uint8_t bone = 0;
    StudioVertexWeights weights = {{255, 0, 0, 0}, {0, 255, 255, 255}};
};

struct MbNormal {
    float dir[3] = {0, 0, 1};
    uint8_t bone = 0;
};

struct MbModel {
    std::string name;
    std::vector<MbVertex> vertices;
    std::vector<MbNormal> normals;
    std::vector<MbMesh> meshes;
};

struct MbBodyPart {
    std::string name;
    int base = 1;
    std::vector<MbModel> models;
};

struct MbTexture {
    std::string name;
    int flags = 0;
    int width = 4, height = 4;
    std::vector<uint8_t> pixels;  // width x height, top row first; empty: index = position mod 256
    std::vector<uint8_t> palette; // 768 bytes; empty: entry i = (i, 255 - i, i / 2)
};

struct MbModelDesc {
    std::string name = "fixture";
    uint32_t flags = 0; // STUDIO_HAS_BIND_MATRICES and STUDIO_HAS_VERTEX_WEIGHTS switch the extended records on
    float eye_position[3] = {};
    float min[3] = {}, max[3] = {};
    float clip_min[3] = {}, clip_max[3] = {};
    std::vector<MbBone> bones;
    std::vector<StudioBoneBindMatrix> bind_matrices; // one per bone with STUDIO_HAS_BIND_MATRICES; missing: identity
    std::vector<MbController> controllers;
    std::vector<MbHitBox> hitboxes;
    std::vector<MbSequence> sequences;
    int group_count = 1; // sequence groups, the main file included
    std::vector<std::string> group_names; // file name field of each group; missing: empty
    std::vector<MbTexture> textures;
    bool external_textures = false; // textures and skin table go into the textures file
    std::vector<std::vector<int16_t>> skin_families; // rows of the skin table; empty: one row 0..n-1
    std::vector<MbAttachment> attachments;
    std::vector<MbBodyPart> bodyparts;
};

// Where the builder put the records of the main file (and of the textures file
// for the texture fields when the textures are external).
struct MbLayout {
    int32_t bones, controllers, hitboxes, sequences, sequence_groups, textures, skin_table, bodyparts,
        attachments;
    std::vector<int32_t> models;     // StudioBodyModel record of each model, body parts in order
    std::vector<int32_t> meshes;     // StudioMesh record of each mesh, models in order
    std::vector<int32_t> tricmds;    // triangle commands of each mesh
    std::vector<int32_t> anims;      // StudioAnim records of each sequence's blend 0 (in its group file)
    std::vector<int32_t> texture_data; // pixel data of each texture
};

struct MbFiles {
    std::vector<uint8_t> main;
    std::vector<uint8_t> textures;            // empty unless the textures are external
    std::vector<std::vector<uint8_t>> groups; // groups[i] is group file i; groups[0] stays empty
    MbLayout layout;
};

MbFiles mb_build(const MbModelDesc &desc);

// A small model with every record kind: two bones, a controller, a hit box, an
// attachment, a looping sequence with an event and animated channels, one body
// part with one model of a strip and a fan, and one texture.
MbModelDesc mb_sample_model(void);

// Writes main to path, the textures file to path with its last four characters
// replaced by "t.mdl" and group i to "%02d.mdl" of i; an empty textures or
// group buffer writes no file. Returns false on an I/O error.
bool mb_write(const MbFiles &files, const std::string &path);

// The paths the loader derives from a main file path.
std::string mb_textures_path(const std::string &path);
std::string mb_group_path(const std::string &path, int group);
