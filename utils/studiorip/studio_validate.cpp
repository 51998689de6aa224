// Checks every record that a writer reaches against the real size of the
// buffer that holds it, in 64-bit arithmetic, so that the writers can walk the
// model without meeting a count, offset or index that leads outside a file.
#include "studio_validate.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "studio_model.h"

// Walks the model in g_Model from its header counts down to single indices and stops at the first
// value that leads outside its file or array. Each check first proves that an array lies inside
// its buffer and then reads the records, which is why most studio_read results go untested. A
// failed check returns through report_corrupt, which prints the error line and yields 0 for the
// callers to pass up. The loader must have filled the headers, files and groups before. The model
// is only read here, so the checks can be run again after the names were repaired.
int report_corrupt(const char *path, const char *fmt, ...)
{
    char what[512];
    va_list args;
    va_start(args, fmt);
    Ut_vsnprintf(what, sizeof(what), fmt, args);
    va_end(args);
    log_print("ERROR: %s! File %s may be corrupted!", what, path);
    return 0;
}

// count records of record_size bytes at offset inside file. The offset of an
// empty array is never used, so it may hold anything.
static int check_array(const StudioFile &file, const char *what, int64_t offset, int64_t count,
                       int64_t record_size)
{
    // Refused separately, because the span test below is skipped for every count that is not
    // positive.
    if (count < 0)
        return report_corrupt(file.path, "Wrong %s number %lld", what, static_cast<long long>(count));
    if (count > 0 && !studio_span_ok(file.size, offset, count, record_size))
        return report_corrupt(file.path, "Wrong %s offset %lld", what, static_cast<long long>(offset));
    return 1;
}

// Takes 64 bits so that byte and int indices compare alike. It refuses -1, so a caller that allows
// a "no bone" value must test for that first.
static int bone_ok(int64_t bone)
{
    return bone >= 0 && bone < g_Model.header.bone_count;
}

static int check_bones(void)
{
    const StudioHeader &h = g_Model.header;
    const StudioFile &m = g_Model.main;
    if (!check_array(m, "bones", h.bone_offset, h.bone_count, sizeof(StudioBone)))
        return 0;
    // The matrices follow the last bone record directly, so their place is computed from the bone
    // array. The count is widened before the multiplication, which could otherwise overflow 32
    // bits.
    if ((h.flags & STUDIO_HAS_BIND_MATRICES) &&
        !check_array(m, "bone matrices", h.bone_offset + static_cast<int64_t>(h.bone_count) * studio_sizeof<StudioBone>,
                     h.bone_count, sizeof(StudioBoneBindMatrix)))
        return 0;
    for (int i = 0; i < h.bone_count; ++i) {
        StudioBone bone{};
        studio_read(m.data, m.size, h.bone_offset, i, &bone);
        // A parent of -1 stands for no parent and is the one value outside the bone range that
        // passes.
        if (bone.parent != -1 && !bone_ok(bone.parent))
            return report_corrupt(m.path, "Wrong parent %d of bone %d", bone.parent, i);
    }
    return 1;
}

// An array of records of the main file that name one bone each.
template <class T>
static int check_bone_refs(const char *what, const char *one, int32_t offset, int32_t count)
{
    // T needs an integer field named bone. The text in what names the whole array in count and
    // offset errors, the text in one names the single record in bone errors.
    const StudioFile &m = g_Model.main;
    if (!check_array(m, what, offset, count, sizeof(T)))
        return 0;
    for (int i = 0; i < count; ++i) {
        T record{};
        studio_read(m.data, m.size, offset, i, &record);
        if (!bone_ok(record.bone))
            return report_corrupt(m.path, "Wrong bone %d of %s %d", record.bone, one, i);
    }
    return 1;
}

// Walks one channel's value stream over frames 0 .. frames - 1 as a reader
// does: every run a frame can land in must hold its values inside the file.
static int check_channel(const StudioFile &file, int64_t stream, int frames, int sequence)
{
    // k is the last frame, counted from the start of the current run. Reaching it passes every run
    // that an earlier frame uses, so one walk covers all frames. With 10 frames and runs of total
    // 4 and 6, k is 9, then 5, and 5 < 6 ends the walk in the second run.
    int64_t k = frames - 1;
    for (;;) {
        StudioAnimValue run{};
        if (!studio_read(file.data, file.size, stream, &run))
            return report_corrupt(file.path, "Wrong animation data of sequence %d", sequence);
        // With valid 0 the index named below would be -1, so such a run is refused. A run with
        // total 0 takes in no frame, and its values need no check.
        if (run.total > 0) {
            // A frame inside this run reads values[min(k, valid - 1)].
            if (run.valid == 0 || !studio_span_ok(file.size, stream + 2, run.valid, 2))
                return report_corrupt(file.path, "Wrong animation data of sequence %d", sequence);
        }
        if (k < run.total)
            return 1;
        k -= run.total;
        // Skips the run's own 2 bytes and its values of 2 bytes each: valid 3 moves the stream by
        // 8. Even valid 0 moves it by 2, so a chain of runs with total 0 ends at the failed read
        // behind the file's end.
        stream += 2 * (static_cast<int64_t>(run.valid) + 1);
    }
}

static int check_sequence(int index, const StudioSequence &seq)
{
    const StudioHeader &h = g_Model.header;
    const StudioFile &m = g_Model.main;
    if (!check_array(m, "events", seq.event_offset, seq.event_count, sizeof(StudioEvent)))
        return 0;
    // Must come before the group is used as an index into groups below.
    if (seq.sequence_group < 0 || seq.sequence_group >= g_Model.group_count)
        return report_corrupt(m.path, "Wrong sequence group %d of sequence %d", seq.sequence_group, index);
    // Without blends there are no animation records, so the animation offset is not looked at.
    if (seq.blend_count <= 0)
        return 1;
    const StudioFile &g = g_Model.groups[seq.sequence_group];
    // One record for each bone in each blend: 2 blends of 30 bones make 60 records.
    int64_t records = static_cast<int64_t>(seq.blend_count) * h.bone_count;
    if (!studio_span_ok(g.size, seq.anim_offset, records, sizeof(StudioAnim)))
        return report_corrupt(g.path, "Wrong animation offset %d of sequence %d", seq.anim_offset, index);
    // Without frames no channel is walked, but the records themselves have been checked by now.
    if (seq.frame_count <= 0)
        return 1;
    for (int64_t r = 0; r < records; ++r) {
        StudioAnim anim{};
        // Channel offsets count from the start of their own record, not from the start of the
        // file, so the record's place is kept for the check below.
        int64_t at = seq.anim_offset + r * studio_sizeof<StudioAnim>;
        studio_read(g.data, g.size, at, &anim);
        for (int c = 0; c < STUDIO_CHANNELS; ++c) {
            // An offset of 0 means that the channel has no value stream.
            if (anim.offset[c] != 0 && !check_channel(g, at + anim.offset[c], seq.frame_count, index))
                return 0;
        }
    }
    return 1;
}

static int check_sequences(void)
{
    const StudioHeader &h = g_Model.header;
    const StudioFile &m = g_Model.main;
    if (!check_array(m, "sequences", h.sequence_offset, h.sequence_count, sizeof(StudioSequence)))
        return 0;
    for (int i = 0; i < h.sequence_count; ++i) {
        StudioSequence seq{};
        studio_read(m.data, m.size, h.sequence_offset, i, &seq);
        if (!check_sequence(i, seq))
            return 0;
    }
    return 1;
}

static int check_textures(void)
{
    const StudioHeader &t = g_Model.texture_header;
    const StudioFile &f = g_Model.textures;
    if (!check_array(f, "textures", t.texture_offset, t.texture_count, sizeof(StudioTexture)))
        return 0;
    for (int i = 0; i < t.texture_count; ++i) {
        StudioTexture tex{};
        studio_read(f.data, f.size, t.texture_offset, i, &tex);
        // An empty texture is no image, and a zero width with a huge height
        // would have the texture writer loop over billions of empty rows.
        if (tex.width <= 0 || tex.height <= 0)
            return report_corrupt(f.path, "Wrong size %dx%d of texture %d", tex.width, tex.height, i);
        // One byte per pixel with the palette behind them: 64x32 needs 2048 bytes plus
        // STUDIO_PALETTE_BYTES. The product is taken in 64 bits, since 65536x65536 would not fit
        // in 32.
        int64_t bytes = static_cast<int64_t>(tex.width) * tex.height + STUDIO_PALETTE_BYTES;
        if (!studio_span_ok(f.size, tex.data_offset, bytes, 1))
            return report_corrupt(f.path, "Wrong data offset %d of texture %d", tex.data_offset, i);
    }
    // Each factor is tested alone, because two negative ones give a positive product: -2 times -3
    // would pass as 6 entries.
    if (t.skin_ref_count < 0 || t.skin_family_count < 0)
        return report_corrupt(f.path, "Wrong skin table size %dx%d", t.skin_family_count, t.skin_ref_count);
    int64_t entries = static_cast<int64_t>(t.skin_ref_count) * t.skin_family_count;
    if (!check_array(f, "skin table", t.skin_table_offset, entries, sizeof(StudioSkinTable)))
        return 0;
    for (int64_t i = 0; i < entries; ++i) {
        StudioSkinTable entry{};
        studio_read(f.data, f.size, t.skin_table_offset, i, &entry);
        if (entry < 0 || entry >= t.texture_count)
            return report_corrupt(f.path, "Wrong texture %d in skin table", entry);
    }
    return 1;
}

// The triangle command list of a mesh, run by run up to its terminator.
static int check_tricmds(const StudioBodyModel &model, const StudioMesh &mesh, const char *name)
{
    const StudioFile &m = g_Model.main;
    int64_t at = mesh.tricmd_offset;
    // Each turn moves at least 2 bytes on, so a list without its terminator ends in the failed
    // read and not in an endless loop.
    for (;;) {
        int16_t n{};
        if (!studio_read(m.data, m.size, at, &n))
            return report_corrupt(m.path, "Wrong triangles of model %s", name);
        at += 2;
        if (n == 0)
            return 1;
        // The sign does not affect the number of vertices: both 4 and -4 are followed by 4 of
        // them.
        int64_t count = n < 0 ? -static_cast<int64_t>(n) : n;
        if (!studio_span_ok(m.size, at, count, sizeof(StudioTriVertex)))
            return report_corrupt(m.path, "Wrong triangles of model %s", name);
        for (int64_t i = 0; i < count; ++i) {
            StudioTriVertex v{};
            studio_read(m.data, m.size, at, i, &v);
            // Indices are relative to this model's own vertex and normal arrays, which check_model
            // has proven before it comes here.
            if (v.vertex < 0 || v.vertex >= model.vertex_count || v.normal < 0 || v.normal >= model.normal_count)
                return report_corrupt(m.path, "Wrong vertex %d or normal %d in triangles of model %s", v.vertex,
                                      v.normal, name);
        }
        at += count * studio_sizeof<StudioTriVertex>;
    }
}

static int check_model(const StudioBodyModel &model)
{
    const StudioFile &m = g_Model.main;
    char name[sizeof(model.name)];
    // The name serves the error messages only; studio_name gets a copy, so the record stays as it
    // was read.
    std::memcpy(name, model.name, sizeof(name));
    studio_name(name);
    if (!check_array(m, "meshes", model.mesh_offset, model.mesh_count, sizeof(StudioMesh)) ||
        !check_array(m, "vertex bones", model.vertex_bone_offset, model.vertex_count, 1) ||
        !check_array(m, "vertices", model.vertex_offset, model.vertex_count, 3 * studio_sizeof<float>) ||
        !check_array(m, "normals", model.normal_offset, model.normal_count, 3 * studio_sizeof<float>))
        return 0;
    // The weights offset counts only when the header flag is set; otherwise it is ignored,
    // whatever it holds.
    const bool weighted = (g_Model.header.flags & STUDIO_HAS_VERTEX_WEIGHTS) != 0;
    if (weighted && !check_array(m, "vertex weights", model.vertex_weights_offset, model.vertex_count,
                                 sizeof(StudioVertexWeights)))
        return 0;
    for (int i = 0; i < model.vertex_count; ++i) {
        uint8_t bone{};
        studio_read(m.data, m.size, model.vertex_bone_offset, i, &bone);
        if (!bone_ok(bone))
            return report_corrupt(m.path, "Wrong bone %d of vertex %d of model %s", bone, i, name);
        if (!weighted)
            continue;
        StudioVertexWeights w{};
        studio_read(m.data, m.size, model.vertex_weights_offset, i, &w);
        for (uint8_t link : w.bone) {
            // STUDIO_NO_BONE marks a link without a bone and is tested first, as it need not be a
            // valid index.
            if (link != STUDIO_NO_BONE && !bone_ok(link))
                return report_corrupt(m.path, "Wrong weight bone %d of vertex %d of model %s", link, i, name);
        }
    }
    for (int i = 0; i < model.mesh_count; ++i) {
        StudioMesh mesh{};
        studio_read(m.data, m.size, model.mesh_offset, i, &mesh);
        // The count comes from texture_header, because the main header's own count is 0 when the
        // textures are in a separate file.
        if (mesh.skin_ref < 0 || mesh.skin_ref >= g_Model.texture_header.texture_count)
            return report_corrupt(m.path, "Wrong skin reference %d of mesh %d of model %s", mesh.skin_ref, i, name);
        if (!check_tricmds(model, mesh, name))
            return 0;
    }
    return 1;
}

static int check_bodyparts(void)
{
    const StudioHeader &h = g_Model.header;
    const StudioFile &m = g_Model.main;
    if (!check_array(m, "bodyparts", h.bodypart_offset, h.bodypart_count, sizeof(StudioBodyPart)))
        return 0;
    for (int i = 0; i < h.bodypart_count; ++i) {
        StudioBodyPart part{};
        studio_read(m.data, m.size, h.bodypart_offset, i, &part);
        if (!check_array(m, "models", part.model_offset, part.model_count, sizeof(StudioBodyModel)))
            return 0;
        for (int j = 0; j < part.model_count; ++j) {
            StudioBodyModel model{};
            studio_read(m.data, m.size, part.model_offset, j, &model);
            if (!check_model(model))
                return 0;
        }
    }
    return 1;
}

// The chain stops at the first failure, so one error line is printed at most. Textures come before
// bodyparts because meshes are held against the texture count, which check_textures has then found
// valid. Counts come from g_Model.header, so a hit box count that the loader has set to 0 makes
// the hit box check pass.
int validate_model(void)
{
    const StudioHeader &h = g_Model.header;
    return check_bones() &&
           check_bone_refs<StudioBoneController>("bone controllers", "bone controller", h.controller_offset, h.controller_count) &&
           check_bone_refs<StudioHitBox>("hitboxes", "hitbox", h.hitbox_offset, h.hitbox_count) && check_sequences() &&
           check_textures() && check_bodyparts() &&
           check_bone_refs<StudioAttachment>("attachments", "attachment", h.attachment_offset, h.attachment_count);
}
