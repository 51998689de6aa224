// Studio model file format: the records of the main file, the textures file and
// the sequence-group files, little-endian and packed as stored. Header-only and
// free of other project headers, so that the decompiler and the client's studio
// renderer share this one definition. Records are read from a file buffer only
// through studio_read (a bounds-checked copy), never through a cast pointer.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the records are read in place as little-endian");

inline constexpr char STUDIO_IDENT[4] = {'I', 'D', 'S', 'T'};     // main and textures file
inline constexpr char STUDIO_SEQ_IDENT[4] = {'I', 'D', 'S', 'Q'}; // sequence-group file
inline constexpr int32_t STUDIO_VERSION = 10;

// Header flags: bits 0..29 are model flags carried through unchanged.
inline constexpr uint32_t STUDIO_MODEL_FLAGS_MASK = 0x3FFFFFFFu;
inline constexpr uint32_t STUDIO_HAS_BIND_MATRICES = 0x40000000u;  // StudioBoneBindMatrix after the bones
inline constexpr uint32_t STUDIO_HAS_VERTEX_WEIGHTS = 0x80000000u; // StudioVertexWeights per body model

// Motion-type bits of controllers, sequences and blend axes.
inline constexpr int32_t STUDIO_X = 0x1;
inline constexpr int32_t STUDIO_Y = 0x2;
inline constexpr int32_t STUDIO_Z = 0x4;
inline constexpr int32_t STUDIO_XR = 0x8;
inline constexpr int32_t STUDIO_YR = 0x10;
inline constexpr int32_t STUDIO_ZR = 0x20;
inline constexpr int32_t STUDIO_LX = 0x40;
inline constexpr int32_t STUDIO_LY = 0x80;
inline constexpr int32_t STUDIO_LZ = 0x100;
inline constexpr int32_t STUDIO_RLOOP = 0x8000; // controller wrap flag, not part of the type

inline constexpr int32_t STUDIO_LOOPING = 0x1;        // StudioSequence::flags
inline constexpr int32_t STUDIO_MOUTH_CONTROLLER = 4; // StudioBoneController::index

// Texture flags.
inline constexpr int32_t STUDIO_NF_FLATSHADE = 0x1;
inline constexpr int32_t STUDIO_NF_CHROME = 0x2;
inline constexpr int32_t STUDIO_NF_FULLBRIGHT = 0x4;
inline constexpr int32_t STUDIO_NF_NOMIPS = 0x8;
inline constexpr int32_t STUDIO_NF_ALPHA = 0x10;
inline constexpr int32_t STUDIO_NF_ADDITIVE = 0x20;
inline constexpr int32_t STUDIO_NF_MASKED = 0x40;
inline constexpr int32_t STUDIO_NF_SOLID = 0x800;
inline constexpr int32_t STUDIO_NF_TWOSIDE = 0x1000;
inline constexpr uint32_t STUDIO_NF_HALF_UV = 0x80000000u; // mesh s/t are half floats

inline constexpr int STUDIO_CHANNELS = 6;        // position x, y, z, rotation x, y, z
inline constexpr int STUDIO_PALETTE_BYTES = 768; // 256 entries of red, green, blue
inline constexpr uint8_t STUDIO_NO_BONE = 255;   // unused StudioVertexWeights slot

// At offset 0 of the main file and of the textures file. Every count and
// offset here is relative to the start of the file that holds the header.
struct StudioHeader {
    char ident[4];
    int32_t version;
    char name[64];
    int32_t length; // size of the whole file
    float eye_position[3];
    float min[3];
    float max[3];
    float clip_min[3];
    float clip_max[3];
    uint32_t flags;
    int32_t bone_count;
    int32_t bone_offset;
    int32_t controller_count;
    int32_t controller_offset;
    int32_t hitbox_count;
    int32_t hitbox_offset;
    int32_t sequence_count;
    int32_t sequence_offset;
    int32_t sequence_group_count; // at least 1; group 0 is the main file
    int32_t sequence_group_offset;
    int32_t texture_count; // 0 when the textures are in the textures file
    int32_t texture_offset;
    int32_t texture_data_offset; // readers use each texture's own data offset
    int32_t skin_ref_count;      // columns of the skin table
    int32_t skin_family_count;   // rows of the skin table
    int32_t skin_table_offset;
    int32_t bodypart_count; // 0 in a file that is not a main model
    int32_t bodypart_offset;
    int32_t attachment_count;
    int32_t attachment_offset;
    int32_t reserved[6]; // carried unchanged
};

// At offset 0 of a sequence-group file; the group's animation data follows
// anywhere after it. The decompiler requires such a file to hold a whole
// StudioHeader's worth of bytes.
struct StudioSequenceFileHeader {
    char ident[4];
    int32_t version; // not checked
    char name[64];
    int32_t length;
};

struct StudioBone {
    char name[32];
    int32_t parent; // -1 for a root bone; a parent precedes its children
    int32_t flags;
    int32_t controller[STUDIO_CHANNELS];
    float value[STUDIO_CHANNELS]; // default position x, y, z, rotation x, y, z (radians)
    float scale[STUDIO_CHANNELS]; // multiplier of the stored animation values
};

struct StudioBoneController {
    int32_t bone;
    int32_t type; // motion-type bits, plus STUDIO_RLOOP
    float start;
    float end;
    int32_t rest;
    int32_t index; // STUDIO_MOUTH_CONTROLLER for the mouth
};

struct StudioHitBox {
    int32_t bone;
    int32_t group;
    float min[3];
    float max[3];
};

struct StudioSequence {
    char label[32];
    float fps;
    int32_t flags; // STUDIO_LOOPING
    int32_t activity; // index into the activity names; 0 = none
    int32_t activity_weight;
    int32_t event_count;
    int32_t event_offset; // from the start of the main file
    int32_t frame_count;
    int32_t pivot_count;
    int32_t pivot_offset;
    int32_t motion_type;
    int32_t motion_bone;
    float linear_movement[3]; // distance a root bone travels over the sequence
    int32_t automove_pos_offset;
    int32_t automove_angle_offset;
    float min[3];
    float max[3];
    int32_t blend_count; // 1 when not blended
    int32_t anim_offset; // StudioAnim of blend 0, from the start of the group's file
    int32_t blend_type[2];
    float blend_start[2];
    float blend_end[2];
    int32_t blend_parent;
    int32_t sequence_group; // 0 = main file, N >= 1 = group file N
    int32_t entry_node;
    int32_t exit_node;
    int32_t node_flags; // low byte non-zero: the transition is reversible
    int32_t next_sequence;
};

struct StudioEvent {
    int32_t frame;
    int32_t event;
    int32_t type;
    char options[64];
};

struct StudioSequenceGroup {
    char label[32];
    char name[64];
    int32_t cache;
    int32_t data;
};

struct StudioAttachment {
    char name[32];
    int32_t type;
    int32_t bone;
    float origin[3];
    float vectors[3][3];
};

struct StudioBodyPart {
    char name[64];
    int32_t model_count;
    int32_t base; // multiplier of this part's choice in the body number
    int32_t model_offset; // from the start of the main file
};

// Every offset is from the start of the main file.
struct StudioBodyModel {
    char name[64]; // "blank..." marks an empty choice
    int32_t type;
    float bounding_radius;
    int32_t mesh_count;
    int32_t mesh_offset;
    int32_t vertex_count;
    int32_t vertex_bone_offset; // uint8 bone per vertex
    int32_t vertex_offset;      // float[3] per vertex, in its bone's space
    int32_t normal_count;
    int32_t normal_bone_offset; // uint8 bone per normal
    int32_t normal_offset;      // float[3] per normal, in its bone's space
    int32_t vertex_weights_offset; // StudioVertexWeights per vertex, with STUDIO_HAS_VERTEX_WEIGHTS
    int32_t reserved;
};

struct StudioMesh {
    int32_t triangle_count; // not needed: the command list ends itself
    int32_t tricmd_offset;  // from the start of the main file
    int32_t skin_ref;       // index into the texture array
    int32_t normal_count;
    int32_t normal_offset;
};

// Triangle commands: runs, each an int16 n followed by n records (strip) or
// -n records (fan); n = 0 ends the list.
struct StudioTriVertex {
    int16_t vertex;
    int16_t normal;
    int16_t s; // texel coordinate, or half-float bits with STUDIO_NF_HALF_UV
    int16_t t;
};

// Pixel data: width x height palette indices, top row first, then the palette.
// The data offset is from the start of the file whose header lists the texture.
struct StudioTexture {
    char name[64]; // "#WWWHHH..." carries the real size when width or height is 1
    int32_t flags;
    int32_t width;
    int32_t height;
    int32_t data_offset;
};

// The skin table: int16 texture indices, skin family rows of skin reference
// columns, row-major, at the skin table offset of the textures header.
using StudioSkinTable = int16_t;

// One per bone, in bone order, at the group file's start + the sequence's
// animation offset + blend x bone count x sizeof(StudioAnim). Each channel
// offset counts from the start of this record; 0 keeps the default value.
struct StudioAnim {
    uint16_t offset[STUDIO_CHANNELS];
};

// A channel's value stream is a series of runs: this header item, then `valid`
// int16 values; the run covers `total` frames, the last value repeating.
struct StudioAnimValue {
    uint8_t valid;
    uint8_t total;
};

struct StudioVertexWeights {
    uint8_t weight[4]; // 0..255 meaning 0..1
    uint8_t bone[4];   // STUDIO_NO_BONE = unused; used slots come first
};

// Directly after the bone array with STUDIO_HAS_BIND_MATRICES; 3 rows of 4.
struct StudioBoneBindMatrix {
    float m[3][4];
};

// Pivots are counted by their sequence; their layout is not read here.
struct StudioPivot;

#define STUDIO_CHECK_RECORD(type, size) \
    static_assert(sizeof(type) == (size), #type " size"); \
    static_assert(alignof(type) <= 4, #type " alignment")
#define STUDIO_CHECK_FIELD(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " offset")

STUDIO_CHECK_RECORD(StudioHeader, 244);
STUDIO_CHECK_FIELD(StudioHeader, ident, 0);
STUDIO_CHECK_FIELD(StudioHeader, version, 4);
STUDIO_CHECK_FIELD(StudioHeader, name, 8);
STUDIO_CHECK_FIELD(StudioHeader, length, 72);
STUDIO_CHECK_FIELD(StudioHeader, eye_position, 76);
STUDIO_CHECK_FIELD(StudioHeader, min, 88);
STUDIO_CHECK_FIELD(StudioHeader, max, 100);
STUDIO_CHECK_FIELD(StudioHeader, clip_min, 112);
STUDIO_CHECK_FIELD(StudioHeader, clip_max, 124);
STUDIO_CHECK_FIELD(StudioHeader, flags, 136);
STUDIO_CHECK_FIELD(StudioHeader, bone_count, 140);
STUDIO_CHECK_FIELD(StudioHeader, bone_offset, 144);
STUDIO_CHECK_FIELD(StudioHeader, controller_count, 148);
STUDIO_CHECK_FIELD(StudioHeader, controller_offset, 152);
STUDIO_CHECK_FIELD(StudioHeader, hitbox_count, 156);
STUDIO_CHECK_FIELD(StudioHeader, hitbox_offset, 160);
STUDIO_CHECK_FIELD(StudioHeader, sequence_count, 164);
STUDIO_CHECK_FIELD(StudioHeader, sequence_offset, 168);
STUDIO_CHECK_FIELD(StudioHeader, sequence_group_count, 172);
STUDIO_CHECK_FIELD(StudioHeader, sequence_group_offset, 176);
STUDIO_CHECK_FIELD(StudioHeader, texture_count, 180);
STUDIO_CHECK_FIELD(StudioHeader, texture_offset, 184);
STUDIO_CHECK_FIELD(StudioHeader, texture_data_offset, 188);
STUDIO_CHECK_FIELD(StudioHeader, skin_ref_count, 192);
STUDIO_CHECK_FIELD(StudioHeader, skin_family_count, 196);
STUDIO_CHECK_FIELD(StudioHeader, skin_table_offset, 200);
STUDIO_CHECK_FIELD(StudioHeader, bodypart_count, 204);
STUDIO_CHECK_FIELD(StudioHeader, bodypart_offset, 208);
STUDIO_CHECK_FIELD(StudioHeader, attachment_count, 212);
STUDIO_CHECK_FIELD(StudioHeader, attachment_offset, 216);
STUDIO_CHECK_FIELD(StudioHeader, reserved, 220);

STUDIO_CHECK_RECORD(StudioSequenceFileHeader, 76);
STUDIO_CHECK_FIELD(StudioSequenceFileHeader, ident, 0);
STUDIO_CHECK_FIELD(StudioSequenceFileHeader, version, 4);
STUDIO_CHECK_FIELD(StudioSequenceFileHeader, name, 8);
STUDIO_CHECK_FIELD(StudioSequenceFileHeader, length, 72);

STUDIO_CHECK_RECORD(StudioBone, 112);
STUDIO_CHECK_FIELD(StudioBone, name, 0);
STUDIO_CHECK_FIELD(StudioBone, parent, 32);
STUDIO_CHECK_FIELD(StudioBone, flags, 36);
STUDIO_CHECK_FIELD(StudioBone, controller, 40);
STUDIO_CHECK_FIELD(StudioBone, value, 64);
STUDIO_CHECK_FIELD(StudioBone, scale, 88);

STUDIO_CHECK_RECORD(StudioBoneController, 24);
STUDIO_CHECK_FIELD(StudioBoneController, bone, 0);
STUDIO_CHECK_FIELD(StudioBoneController, type, 4);
STUDIO_CHECK_FIELD(StudioBoneController, start, 8);
STUDIO_CHECK_FIELD(StudioBoneController, end, 12);
STUDIO_CHECK_FIELD(StudioBoneController, rest, 16);
STUDIO_CHECK_FIELD(StudioBoneController, index, 20);

STUDIO_CHECK_RECORD(StudioHitBox, 32);
STUDIO_CHECK_FIELD(StudioHitBox, bone, 0);
STUDIO_CHECK_FIELD(StudioHitBox, group, 4);
STUDIO_CHECK_FIELD(StudioHitBox, min, 8);
STUDIO_CHECK_FIELD(StudioHitBox, max, 20);

STUDIO_CHECK_RECORD(StudioSequence, 176);
STUDIO_CHECK_FIELD(StudioSequence, label, 0);
STUDIO_CHECK_FIELD(StudioSequence, fps, 32);
STUDIO_CHECK_FIELD(StudioSequence, flags, 36);
STUDIO_CHECK_FIELD(StudioSequence, activity, 40);
STUDIO_CHECK_FIELD(StudioSequence, activity_weight, 44);
STUDIO_CHECK_FIELD(StudioSequence, event_count, 48);
STUDIO_CHECK_FIELD(StudioSequence, event_offset, 52);
STUDIO_CHECK_FIELD(StudioSequence, frame_count, 56);
STUDIO_CHECK_FIELD(StudioSequence, pivot_count, 60);
STUDIO_CHECK_FIELD(StudioSequence, pivot_offset, 64);
STUDIO_CHECK_FIELD(StudioSequence, motion_type, 68);
STUDIO_CHECK_FIELD(StudioSequence, motion_bone, 72);
STUDIO_CHECK_FIELD(StudioSequence, linear_movement, 76);
STUDIO_CHECK_FIELD(StudioSequence, automove_pos_offset, 88);
STUDIO_CHECK_FIELD(StudioSequence, automove_angle_offset, 92);
STUDIO_CHECK_FIELD(StudioSequence, min, 96);
STUDIO_CHECK_FIELD(StudioSequence, max, 108);
STUDIO_CHECK_FIELD(StudioSequence, blend_count, 120);
STUDIO_CHECK_FIELD(StudioSequence, anim_offset, 124);
STUDIO_CHECK_FIELD(StudioSequence, blend_type, 128);
STUDIO_CHECK_FIELD(StudioSequence, blend_start, 136);
STUDIO_CHECK_FIELD(StudioSequence, blend_end, 144);
STUDIO_CHECK_FIELD(StudioSequence, blend_parent, 152);
STUDIO_CHECK_FIELD(StudioSequence, sequence_group, 156);
STUDIO_CHECK_FIELD(StudioSequence, entry_node, 160);
STUDIO_CHECK_FIELD(StudioSequence, exit_node, 164);
STUDIO_CHECK_FIELD(StudioSequence, node_flags, 168);
STUDIO_CHECK_FIELD(StudioSequence, next_sequence, 172);

STUDIO_CHECK_RECORD(StudioEvent, 76);
STUDIO_CHECK_FIELD(StudioEvent, frame, 0);
STUDIO_CHECK_FIELD(StudioEvent, event, 4);
STUDIO_CHECK_FIELD(StudioEvent, type, 8);
STUDIO_CHECK_FIELD(StudioEvent, options, 12);

STUDIO_CHECK_RECORD(StudioSequenceGroup, 104);
STUDIO_CHECK_FIELD(StudioSequenceGroup, label, 0);
STUDIO_CHECK_FIELD(StudioSequenceGroup, name, 32);
STUDIO_CHECK_FIELD(StudioSequenceGroup, cache, 96);
STUDIO_CHECK_FIELD(StudioSequenceGroup, data, 100);

STUDIO_CHECK_RECORD(StudioAttachment, 88);
STUDIO_CHECK_FIELD(StudioAttachment, name, 0);
STUDIO_CHECK_FIELD(StudioAttachment, type, 32);
STUDIO_CHECK_FIELD(StudioAttachment, bone, 36);
STUDIO_CHECK_FIELD(StudioAttachment, origin, 40);
STUDIO_CHECK_FIELD(StudioAttachment, vectors, 52);

STUDIO_CHECK_RECORD(StudioBodyPart, 76);
STUDIO_CHECK_FIELD(StudioBodyPart, name, 0);
STUDIO_CHECK_FIELD(StudioBodyPart, model_count, 64);
STUDIO_CHECK_FIELD(StudioBodyPart, base, 68);
STUDIO_CHECK_FIELD(StudioBodyPart, model_offset, 72);

STUDIO_CHECK_RECORD(StudioBodyModel, 112);
STUDIO_CHECK_FIELD(StudioBodyModel, name, 0);
STUDIO_CHECK_FIELD(StudioBodyModel, type, 64);
STUDIO_CHECK_FIELD(StudioBodyModel, bounding_radius, 68);
STUDIO_CHECK_FIELD(StudioBodyModel, mesh_count, 72);
STUDIO_CHECK_FIELD(StudioBodyModel, mesh_offset, 76);
STUDIO_CHECK_FIELD(StudioBodyModel, vertex_count, 80);
STUDIO_CHECK_FIELD(StudioBodyModel, vertex_bone_offset, 84);
STUDIO_CHECK_FIELD(StudioBodyModel, vertex_offset, 88);
STUDIO_CHECK_FIELD(StudioBodyModel, normal_count, 92);
STUDIO_CHECK_FIELD(StudioBodyModel, normal_bone_offset, 96);
STUDIO_CHECK_FIELD(StudioBodyModel, normal_offset, 100);
STUDIO_CHECK_FIELD(StudioBodyModel, vertex_weights_offset, 104);
STUDIO_CHECK_FIELD(StudioBodyModel, reserved, 108);

STUDIO_CHECK_RECORD(StudioMesh, 20);
STUDIO_CHECK_FIELD(StudioMesh, triangle_count, 0);
STUDIO_CHECK_FIELD(StudioMesh, tricmd_offset, 4);
STUDIO_CHECK_FIELD(StudioMesh, skin_ref, 8);
STUDIO_CHECK_FIELD(StudioMesh, normal_count, 12);
STUDIO_CHECK_FIELD(StudioMesh, normal_offset, 16);

STUDIO_CHECK_RECORD(StudioTriVertex, 8);
STUDIO_CHECK_FIELD(StudioTriVertex, vertex, 0);
STUDIO_CHECK_FIELD(StudioTriVertex, normal, 2);
STUDIO_CHECK_FIELD(StudioTriVertex, s, 4);
STUDIO_CHECK_FIELD(StudioTriVertex, t, 6);

STUDIO_CHECK_RECORD(StudioTexture, 80);
STUDIO_CHECK_FIELD(StudioTexture, name, 0);
STUDIO_CHECK_FIELD(StudioTexture, flags, 64);
STUDIO_CHECK_FIELD(StudioTexture, width, 68);
STUDIO_CHECK_FIELD(StudioTexture, height, 72);
STUDIO_CHECK_FIELD(StudioTexture, data_offset, 76);

STUDIO_CHECK_RECORD(StudioSkinTable, 2);

STUDIO_CHECK_RECORD(StudioAnim, 12);
STUDIO_CHECK_FIELD(StudioAnim, offset, 0);

STUDIO_CHECK_RECORD(StudioAnimValue, 2);
STUDIO_CHECK_FIELD(StudioAnimValue, valid, 0);
STUDIO_CHECK_FIELD(StudioAnimValue, total, 1);

STUDIO_CHECK_RECORD(StudioVertexWeights, 8);
STUDIO_CHECK_FIELD(StudioVertexWeights, weight, 0);
STUDIO_CHECK_FIELD(StudioVertexWeights, bone, 4);

STUDIO_CHECK_RECORD(StudioBoneBindMatrix, 48);
STUDIO_CHECK_FIELD(StudioBoneBindMatrix, m, 0);

#undef STUDIO_CHECK_RECORD
#undef STUDIO_CHECK_FIELD

// True when count records of record_size bytes starting at offset lie inside a
// buffer of size bytes. 64-bit arithmetic: no count or offset from a file can wrap.
inline bool studio_span_ok(size_t size, int64_t offset, int64_t count, int64_t record_size)
{
    if (offset < 0 || count < 0 || record_size < 0 || static_cast<uint64_t>(offset) > size)
        return false;
    const uint64_t room = static_cast<uint64_t>(size) - static_cast<uint64_t>(offset);
    // Divided rather than multiplied, so that no count can overflow.
    return record_size == 0 || static_cast<uint64_t>(count) <= room / static_cast<uint64_t>(record_size);
}

// Record sizes as signed 64-bit values, for offset arithmetic that stays signed.
template <class T>
inline constexpr int64_t studio_sizeof = static_cast<int64_t>(sizeof(T));

// Copies the record index of an array at offset; returns false and leaves *out
// unchanged when that record does not lie wholly inside the buffer.
template <class T>
inline bool studio_read(const void *data, size_t size, int64_t offset, int64_t index, T *out)
{
    if (index < 0 || !studio_span_ok(size, offset, index + 1, static_cast<int64_t>(sizeof(T))))
        return false;
    std::memcpy(out, static_cast<const unsigned char *>(data) + offset + index * static_cast<int64_t>(sizeof(T)),
                sizeof(T));
    return true;
}

template <class T>
inline bool studio_read(const void *data, size_t size, int64_t offset, T *out)
{
    return studio_read(data, size, offset, 0, out);
}

// Stores a record back; returns false and writes nothing when it does not fit.
template <class T>
inline bool studio_write(void *data, size_t size, int64_t offset, int64_t index, const T &in)
{
    if (index < 0 || !studio_span_ok(size, offset, index + 1, static_cast<int64_t>(sizeof(T))))
        return false;
    std::memcpy(static_cast<unsigned char *>(data) + offset + index * static_cast<int64_t>(sizeof(T)), &in,
                sizeof(T));
    return true;
}

template <class T>
inline bool studio_write(void *data, size_t size, int64_t offset, const T &in)
{
    return studio_write(data, size, offset, 0, in);
}

// A name field that fills its whole field has no terminator of its own: it ends
// at the field's last byte.
template <size_t N>
inline const char *studio_name(char (&field)[N])
{
    field[N - 1] = '\0';
    return field;
}

// The IEEE half-precision value of 16 bits, without a special case for the
// largest exponent (it scales like any other).
inline float studio_half_to_float(uint16_t bits)
{
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    float value = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                                : std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    return (bits & 0x8000) ? -value : value;
}
