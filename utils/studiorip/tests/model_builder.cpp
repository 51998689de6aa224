// Fixture builder: lays a model description out as studio model files. Records
// are appended section by section, each array reserved first and patched once
// the offsets of what it points to are known.
#include "model_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Pads with zero bytes to a multiple of four, counted from the start of the buffer, which is also
// the start of the file it becomes.
void align4(Bytes &b)
{
    while (b.size() % 4)
        b.push_back(0);
}

// Appends the value without aligning and returns its offset. Callers keep offsets, not pointers,
// because growing the vector can move its bytes.
template <class T>
int32_t put(Bytes &b, const T &value)
{
    size_t at = b.size();
    b.resize(at + sizeof(T));
    std::memcpy(b.data() + at, &value, sizeof(T));
    return static_cast<int32_t>(at);
}

// Appends aligned, zeroed room for records that are patched later. With a size of 0 it only aligns
// and returns where the next put will land, which is how a section start is recorded.
int32_t reserve(Bytes &b, size_t bytes)
{
    align4(b);
    size_t at = b.size();
    b.resize(at + bytes);
    return static_cast<int32_t>(at);
}

// Overwrites bytes that must already exist; the buffer is not grown here.
template <class T>
void patch(Bytes &b, int32_t at, const T &value)
{
    std::memcpy(b.data() + at, &value, sizeof(T));
}

// Copies a name into its field; a name as long as the field has no terminator.
template <size_t N>
void set_name(char (&field)[N], const std::string &name)
{
    std::memset(field, 0, N);
    std::memcpy(field, name.data(), std::min(N, name.size()));
}

void copy3(float (&dst)[3], const float (&src)[3])
{
    std::memcpy(dst, src, sizeof(dst));
}

// Writes the StudioAnim records of every blend and their value streams into
// the group's buffer; returns the offset of blend 0's records.
int32_t put_animation(Bytes &b, const MbSequence &seq, int bone_count)
{
    // A sequence without blends still gets one set of zeroed records, so its bones fall back to
    // their default values.
    size_t blends = std::max<size_t>(1, seq.blends.size());
    int32_t records = reserve(b, blends * bone_count * sizeof(StudioAnim));
    for (size_t k = 0; k < seq.blends.size(); ++k) {
        const MbBlend &blend = seq.blends[k];
        for (size_t j = 0; j < blend.bones.size() && j < static_cast<size_t>(bone_count); ++j) {
            // Records run blend by blend, with one for each bone. In a model of two bones, blend 1
            // bone 0 is record 2, 24 bytes in. Bones the blend doesn't describe keep their zeroed
            // record.
            int32_t at = records + static_cast<int32_t>((k * bone_count + j) * sizeof(StudioAnim));
            StudioAnim anim{};
            for (int c = 0; c < STUDIO_CHANNELS; ++c) {
                // The offset stays 0, which marks a channel without a stream.
                if (blend.bones[j].channel[c].empty())
                    continue;
                // Measured from this bone's own record and stored in 16 bits, so a stream has to
                // start within 65535 bytes of it.
                anim.offset[c] = static_cast<uint16_t>(b.size() - at);
                for (const MbRun &run : blend.bones[j].channel[c]) {
                    // Both counts are single bytes. A run of total 5 with values 7 and 9 is
                    // written as the head (2, 5) followed by 7 and 9.
                    StudioAnimValue head{static_cast<uint8_t>(run.values.size()), static_cast<uint8_t>(run.total)};
                    put(b, head);
                    for (int16_t v : run.values)
                        put(b, v);
                }
            }
            // Written last, once the streams of this bone have their places.
            patch(b, at, anim);
        }
    }
    return records;
}

// Textures, skin table and pixel data into b, whose header is h.
void put_textures(Bytes &b, StudioHeader &h, const MbModelDesc &desc, MbLayout &layout)
{
    // Only the header in memory is filled in here; mb_build writes it into the buffer afterwards.
    h.texture_count = static_cast<int32_t>(desc.textures.size());
    h.texture_offset = reserve(b, desc.textures.size() * sizeof(StudioTexture));
    layout.textures = h.texture_offset;
    std::vector<std::vector<int16_t>> families = desc.skin_families;
    // Without skin families, one is made that maps each skin reference to the texture of the same
    // index: three textures give 0, 1, 2.
    if (families.empty()) {
        families.emplace_back();
        for (size_t i = 0; i < desc.textures.size(); ++i)
            families[0].push_back(static_cast<int16_t>(i));
    }
    h.skin_family_count = static_cast<int32_t>(families.size());
    // The row width is taken from the first family, so all families must have the same length. The
    // table is stored row by row without gaps, and a longer or shorter row would shift the ones
    // after it.
    h.skin_ref_count = static_cast<int32_t>(families[0].size());
    align4(b);
    h.skin_table_offset = static_cast<int32_t>(b.size());
    layout.skin_table = h.skin_table_offset;
    for (const auto &row : families)
        for (int16_t entry : row)
            put(b, entry);
    // An odd number of 16-bit entries leaves the buffer off a multiple of four.
    align4(b);
    h.texture_data_offset = static_cast<int32_t>(b.size());
    for (size_t i = 0; i < desc.textures.size(); ++i) {
        const MbTexture &t = desc.textures[i];
        StudioTexture rec{};
        set_name(rec.name, t.name);
        rec.flags = t.flags;
        rec.width = t.width;
        rec.height = t.height;
        // Pixels start wherever the previous palette ended, without alignment, and this texture's
        // palette follows at data_offset + width * height.
        rec.data_offset = static_cast<int32_t>(b.size());
        layout.texture_data.push_back(rec.data_offset);
        size_t pixels = static_cast<size_t>(t.width) * t.height;
        // Pixels the description leaves out count up from 0 to 255 and start over, so the full
        // image size is always present.
        for (size_t p = 0; p < pixels; ++p)
            b.push_back(p < t.pixels.size() ? t.pixels[p] : static_cast<uint8_t>(p % 256));
        // Missing palette bytes get a distinct color for each entry: entry 100 becomes 100, 155,
        // 50. Byte 301, for example, is component 1 of entry 100 and so holds 155.
        for (int e = 0; e < STUDIO_PALETTE_BYTES; ++e) {
            int entry = e / 3, component = e % 3;
            uint8_t fallback = static_cast<uint8_t>(component == 0 ? entry : component == 1 ? 255 - entry : entry / 2);
            b.push_back(e < static_cast<int>(t.palette.size()) ? t.palette[e] : fallback);
        }
        patch(b, h.texture_offset + static_cast<int32_t>(i * sizeof(StudioTexture)), rec);
    }
    align4(b);
}

// Shared by the main file and the external texture file. Everything but identification, version
// and name stays zero until a section fills it in.
StudioHeader new_header(const MbModelDesc &desc)
{
    StudioHeader h{};
    std::memcpy(h.ident, STUDIO_IDENT, 4);
    h.version = STUDIO_VERSION;
    set_name(h.name, desc.name);
    return h;
}

// Writes what the model record points to and then patches the record itself at the given offset,
// which the caller must have reserved. Mesh records are reserved first so that they form one
// array, with the triangle commands behind the vertex data.
void put_model(Bytes &b, const MbModelDesc &desc, const MbModel &model, int32_t at, MbLayout &layout)
{
    StudioBodyModel rec{};
    set_name(rec.name, model.name);
    rec.mesh_count = static_cast<int32_t>(model.meshes.size());
    rec.mesh_offset = reserve(b, model.meshes.size() * sizeof(StudioMesh));
    rec.vertex_count = static_cast<int32_t>(model.vertices.size());
    rec.normal_count = static_cast<int32_t>(model.normals.size());
    // Bone indices are single bytes in an array of their own, so the positions after them need
    // aligning again.
    rec.vertex_bone_offset = reserve(b, 0);
    for (const MbVertex &v : model.vertices)
        b.push_back(v.bone);
    rec.vertex_offset = reserve(b, 0);
    for (const MbVertex &v : model.vertices)
        put(b, v.pos);
    rec.normal_bone_offset = reserve(b, 0);
    for (const MbNormal &n : model.normals)
        b.push_back(n.bone);
    rec.normal_offset = reserve(b, 0);
    for (const MbNormal &n : model.normals)
        put(b, n.dir);
    // Without this flag no weights are written and their offset stays 0.
    if (desc.flags & STUDIO_HAS_VERTEX_WEIGHTS) {
        rec.vertex_weights_offset = reserve(b, 0);
        for (const MbVertex &v : model.vertices)
            put(b, v.weights);
    }
    for (size_t i = 0; i < model.meshes.size(); ++i) {
        const MbMesh &mesh = model.meshes[i];
        StudioMesh m{};
        m.skin_ref = mesh.skin_ref;
        m.tricmd_offset = reserve(b, 0);
        for (const MbTriRun &run : mesh.runs) {
            int n = static_cast<int>(run.verts.size());
            // The sign of the count tells the two kinds of run apart: a strip of four vertices
            // starts with 4, a fan of three with -3.
            put(b, static_cast<int16_t>(run.fan ? -n : n));
            for (const StudioTriVertex &v : run.verts)
                put(b, v);
            // Strips and fans of n vertices both make n - 2 triangles, so a strip of four and a
            // fan of three count as 2 + 1 = 3.
            m.triangle_count += n - 2;
        }
        // A count of zero ends the command list and is written even for a mesh without runs.
        put(b, static_cast<int16_t>(0));
        int32_t mesh_at = rec.mesh_offset + static_cast<int32_t>(i * sizeof(StudioMesh));
        layout.meshes.push_back(mesh_at);
        layout.tricmds.push_back(m.tricmd_offset);
        patch(b, mesh_at, m);
    }
    // The 16-bit commands can end off a multiple of four.
    align4(b);
    patch(b, at, rec);
}

} // namespace

// Builds the buffers in one pass. Room for the header comes first, then each section is appended
// while its count and offset go into h, and h is patched in at offset 0 at the very end. Sequence
// data may go to a group buffer and textures to one of their own. The offsets kept in layout let a
// test find a record and damage it on purpose.
MbFiles mb_build(const MbModelDesc &desc)
{
    MbFiles out;
    MbLayout &layout = out.layout;
    Bytes &b = out.main;
    StudioHeader h = new_header(desc);
    // Keeps the header's place, so that the offsets of all later sections count from the start of
    // the file.
    b.resize(sizeof(StudioHeader));
    copy3(h.eye_position, desc.eye_position);
    copy3(h.min, desc.min);
    copy3(h.max, desc.max);
    copy3(h.clip_min, desc.clip_min);
    copy3(h.clip_max, desc.clip_max);
    h.flags = desc.flags;
    const int bone_count = static_cast<int>(desc.bones.size());

    h.bone_count = bone_count;
    h.bone_offset = reserve(b, 0);
    layout.bones = h.bone_offset;
    for (const MbBone &bone : desc.bones) {
        StudioBone rec{};
        set_name(rec.name, bone.name);
        rec.parent = bone.parent;
        for (int c = 0; c < STUDIO_CHANNELS; ++c) {
            rec.controller[c] = bone.controller[c];
            rec.value[c] = bone.value[c];
            rec.scale[c] = bone.scale[c];
        }
        put(b, rec);
    }
    // The bind matrices have no header offset; they are found directly behind the last bone, so
    // nothing may be written between the two. Each bone gets one, the identity where the
    // description has none.
    if (desc.flags & STUDIO_HAS_BIND_MATRICES) {
        for (int i = 0; i < bone_count; ++i) {
            StudioBoneBindMatrix m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
            if (i < static_cast<int>(desc.bind_matrices.size()))
                m = desc.bind_matrices[i];
            put(b, m);
        }
    }

    h.controller_count = static_cast<int32_t>(desc.controllers.size());
    h.controller_offset = reserve(b, 0);
    layout.controllers = h.controller_offset;
    for (const MbController &c : desc.controllers)
        put(b, StudioBoneController{c.bone, c.type, c.start, c.end, c.rest, c.index});

    h.hitbox_count = static_cast<int32_t>(desc.hitboxes.size());
    h.hitbox_offset = reserve(b, 0);
    layout.hitboxes = h.hitbox_offset;
    for (const MbHitBox &x : desc.hitboxes) {
        StudioHitBox rec{x.bone, x.group, {}, {}};
        copy3(rec.min, x.min);
        copy3(rec.max, x.max);
        put(b, rec);
    }

    // Entry 0 stays empty because group 0 lives in the main file. It exists even for a group count
    // of 0, so a buffer's index is always its group number.
    out.groups.resize(std::max(1, desc.group_count));
    for (size_t g = 1; g < out.groups.size(); ++g) {
        StudioSequenceFileHeader head{};
        std::memcpy(head.ident, STUDIO_SEQ_IDENT, 4);
        head.version = STUDIO_VERSION;
        set_name(head.name, desc.name);
        put(out.groups[g], head);
        // Fills up to the size of a full model header, so animation data in a group file starts
        // there.
        out.groups[g].resize(sizeof(StudioHeader));
    }

    h.sequence_count = static_cast<int32_t>(desc.sequences.size());
    h.sequence_offset = reserve(b, desc.sequences.size() * sizeof(StudioSequence));
    layout.sequences = h.sequence_offset;
    // Stored as given, even if it is zero or negative, while the reservation below treats a
    // negative count as none.
    h.sequence_group_count = desc.group_count;
    h.sequence_group_offset = reserve(b, std::max(0, desc.group_count) * sizeof(StudioSequenceGroup));
    layout.sequence_groups = h.sequence_group_offset;
    for (int g = 0; g < desc.group_count; ++g) {
        StudioSequenceGroup rec{};
        set_name(rec.label, g == 0 ? "default" : "group" + std::to_string(g));
        // Groups beyond the given names keep an empty file name.
        if (g < static_cast<int>(desc.group_names.size()))
            set_name(rec.name, desc.group_names[g]);
        patch(b, h.sequence_group_offset + static_cast<int32_t>(g * sizeof(StudioSequenceGroup)), rec);
    }
    for (size_t i = 0; i < desc.sequences.size(); ++i) {
        const MbSequence &s = desc.sequences[i];
        StudioSequence rec{};
        set_name(rec.label, s.label);
        rec.fps = s.fps;
        rec.flags = s.flags;
        rec.activity = s.activity;
        rec.activity_weight = s.activity_weight;
        rec.event_count = static_cast<int32_t>(s.events.size());
        // Events follow the reserved sequence array, directly before the animation when that goes
        // into the main file.
        rec.event_offset = reserve(b, 0);
        for (const MbEvent &e : s.events) {
            StudioEvent ev{e.frame, e.event, e.type, {}};
            set_name(ev.options, e.options);
            put(b, ev);
        }
        rec.frame_count = s.frame_count;
        rec.motion_type = s.motion_type;
        rec.motion_bone = s.motion_bone;
        copy3(rec.linear_movement, s.linear_movement);
        // Must match the minimum of one used in put_animation, or the count would disagree with
        // the records written.
        rec.blend_count = static_cast<int32_t>(std::max<size_t>(1, s.blends.size()));
        for (int k = 0; k < 2; ++k) {
            rec.blend_type[k] = s.blend_type[k];
            rec.blend_start[k] = s.blend_start[k];
            rec.blend_end[k] = s.blend_end[k];
        }
        rec.sequence_group = s.group;
        rec.entry_node = s.entry_node;
        rec.exit_node = s.exit_node;
        rec.node_flags = s.node_flags;
        // For group 0 this is b itself, which grows while rec is still being filled; patching by
        // offset afterwards keeps that correct. A group number without a buffer makes at() throw.
        Bytes &g = s.group == 0 ? b : out.groups.at(s.group);
        // The offset counts from the start of the file that holds the group, not from the main
        // file in every case.
        rec.anim_offset = put_animation(g, s, bone_count);
        align4(g);
        layout.anims.push_back(rec.anim_offset);
        patch(b, h.sequence_offset + static_cast<int32_t>(i * sizeof(StudioSequence)), rec);
    }
    // Done after the sequence loop because several sequences can append to the same group. Only
    // the length field is overwritten.
    for (size_t g = 1; g < out.groups.size(); ++g)
        patch(out.groups[g], offsetof(StudioSequenceFileHeader, length), static_cast<int32_t>(out.groups[g].size()));

    h.bodypart_count = static_cast<int32_t>(desc.bodyparts.size());
    h.bodypart_offset = reserve(b, desc.bodyparts.size() * sizeof(StudioBodyPart));
    layout.bodyparts = h.bodypart_offset;
    for (size_t i = 0; i < desc.bodyparts.size(); ++i) {
        const MbBodyPart &part = desc.bodyparts[i];
        StudioBodyPart rec{};
        set_name(rec.name, part.name);
        rec.base = part.base;
        rec.model_count = static_cast<int32_t>(part.models.size());
        rec.model_offset = reserve(b, part.models.size() * sizeof(StudioBodyModel));
        // The records of one body part lie side by side, while put_model appends their contents
        // behind them. In layout the models of all body parts form one flat list in this order.
        for (size_t j = 0; j < part.models.size(); ++j) {
            int32_t at = rec.model_offset + static_cast<int32_t>(j * sizeof(StudioBodyModel));
            layout.models.push_back(at);
            put_model(b, desc, part.models[j], at, layout);
        }
        patch(b, h.bodypart_offset + static_cast<int32_t>(i * sizeof(StudioBodyPart)), rec);
    }

    h.attachment_count = static_cast<int32_t>(desc.attachments.size());
    h.attachment_offset = reserve(b, 0);
    layout.attachments = h.attachment_offset;
    for (const MbAttachment &a : desc.attachments) {
        StudioAttachment rec{};
        set_name(rec.name, a.name);
        rec.bone = a.bone;
        copy3(rec.origin, a.origin);
        put(b, rec);
    }

    // With external textures the main header keeps a texture count and offsets of zero, the second
    // file gets a header of its own, and the texture offsets in layout refer to that second
    // buffer.
    if (desc.external_textures) {
        StudioHeader th = new_header(desc);
        out.textures.resize(sizeof(StudioHeader));
        put_textures(out.textures, th, desc, layout);
        th.length = static_cast<int32_t>(out.textures.size());
        patch(out.textures, 0, th);
    } else {
        put_textures(b, h, desc, layout);
    }
    // Taken last, because textures may just have been added to the main buffer.
    h.length = static_cast<int32_t>(b.size());
    patch(b, 0, h);
    return out;
}

// Lets the tables below use plain int values; braces alone would reject narrowing them to 16 bits.
static StudioTriVertex tv(int vertex, int normal, int s, int t)
{
    return StudioTriVertex{static_cast<int16_t>(vertex), static_cast<int16_t>(normal), static_cast<int16_t>(s),
                           static_cast<int16_t>(t)};
}

// Describes a small model that uses most record kinds, as a base for tests to change: two bones, a
// controller, a hit box, an attachment, a looping sequence with an event, one mesh and one
// texture.
MbModelDesc mb_sample_model(void)
{
    MbModelDesc d;
    d.name = "sample";
    d.eye_position[2] = 64;
    d.min[0] = d.min[1] = d.min[2] = -16;
    d.max[0] = d.max[1] = d.max[2] = 16;
    MbBone root;
    root.name = "root";
    root.scale[0] = root.scale[1] = root.scale[2] = 0.5f;
    MbBone child;
    child.name = "child";
    child.parent = 0;
    child.value[0] = 10;
    d.bones = {root, child};
    d.controllers = {MbController{}};
    d.hitboxes = {MbHitBox{1, 2, {-2, -2, -2}, {2, 2, 2}}};
    MbAttachment att;
    att.name = "muzzle";
    att.bone = 1;
    att.origin[0] = 4;
    d.attachments = {att};

    MbSequence idle;
    idle.label = "idle";
    idle.flags = STUDIO_LOOPING;
    idle.activity = 1;
    idle.activity_weight = 1;
    idle.frame_count = 5;
    idle.events = {MbEvent{2, 5004, 0, "sound.wav"}};
    MbBlend blend;
    // Only the root is described, so the child's animation record stays zero and it rests at its
    // default position, 10 on X.
    blend.bones.resize(1);
    // Run totals must add up to the five frames of the sequence. Channel 0 plays 7, 9, 9, 9, 9,
    // and channel 5 uses two runs, 2 + 3 frames, to play 1, 2, 3, 3, 3.
    blend.bones[0].channel[0] = {MbRun{5, {7, 9}}};
    blend.bones[0].channel[5] = {MbRun{2, {1, 2}}, MbRun{3, {3}}};
    idle.blends = {blend};
    d.sequences = {idle};

    MbModel model;
    model.name = "body_ref";
    // Vertices lie on the X axis at 0 to 4 and alternate between root and child, so both bones
    // move part of the mesh.
    for (int i = 0; i < 5; ++i) {
        MbVertex v;
        v.pos[0] = static_cast<float>(i);
        v.bone = static_cast<uint8_t>(i % 2);
        model.vertices.push_back(v);
    }
    model.normals = {MbNormal{}};
    MbMesh mesh;
    // One strip and one fan, so both signs of the run count occur; together they make three
    // triangles.
    mesh.runs = {MbTriRun{false, {tv(0, 0, 0, 0), tv(1, 0, 3, 0), tv(2, 0, 0, 3), tv(3, 0, 3, 3)}},
                 MbTriRun{true, {tv(0, 0, 0, 0), tv(2, 0, 1, 1), tv(4, 0, 2, 2)}}};
    model.meshes = {mesh};
    MbBodyPart part;
    part.name = "body";
    part.models = {model};
    d.bodyparts = {part};

    MbTexture tex;
    tex.name = "skin.bmp";
    d.textures = {tex};
    return d;
}

// The file is closed even after a short write, and a failing close counts as failure because
// buffered bytes may only be written then.
static bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Replaces the last four characters, so the path must end in an extension such as ".mdl":
// "box.mdl" gives "boxt.mdl".
std::string mb_textures_path(const std::string &path)
{
    return path.substr(0, path.size() - 4) + "t.mdl";
}

// The group number is padded to two digits: group 1 of "box.mdl" is "box01.mdl".
std::string mb_group_path(const std::string &path, int group)
{
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "%02d.mdl", group);
    return path.substr(0, path.size() - 4) + suffix;
}

// Empty buffers produce no file, and group 0 is skipped because its data is in the main file. The
// first failure ends the run and leaves the files already written in place.
bool mb_write(const MbFiles &files, const std::string &path)
{
    if (!write_file(path, files.main))
        return false;
    if (!files.textures.empty() && !write_file(mb_textures_path(path), files.textures))
        return false;
    for (size_t g = 1; g < files.groups.size(); ++g) {
        if (!files.groups[g].empty() && !write_file(mb_group_path(path, static_cast<int>(g)), files.groups[g]))
            return false;
    }
    return true;
}
