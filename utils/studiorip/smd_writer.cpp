// SMD writers; see smd_writer.h. Records are copied out of the loaded files
// with studio_read, so a record that a broken file places outside its buffer
// reads as zeros instead of being read at all.
#include "smd_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bone_transform.h"
#include "output_files.h"
#include "ut_parse.h"
#include "ut_string.h"

// The flag belongs to the whole model, so the extra weight columns appear on each vertex line of a
// file or on none.
static bool has_weights(void)
{
    return (g_Model.header.flags & STUDIO_HAS_VERTEX_WEIGHTS) != 0;
}

// Decides both whether write_reference_smds allocates g_skinning_matrices and whether
// write_smd_triangle uses them; the two places have to go by the same test.
static bool has_bind_matrices(void)
{
    return (g_Model.header.flags & STUDIO_HAS_BIND_MATRICES) != 0;
}

// Has static lifetime because bone_matrix hands out a pointer to it.
static const BoneMatrix kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// The matrix of bone in set, or the identity for a bone outside the skeleton.
static const float (*bone_matrix(const BoneMatrix *set, int bone))[4]
{
    return bone >= 0 && bone < g_Model.header.bone_count ? set[bone] : kIdentity;
}

// Writes one line per bone in index order, since vertex and skeleton lines refer to bones by that
// index. A bone whose record can't be read still gets its line, with an empty name and parent 0,
// so that the indexes after it don't shift.
void write_smd_nodes(TextOutput *out)
{
    const StudioHeader &hdr = g_Model.header;
    text_puts(out, "nodes\n");
    for (int i = 0; i < hdr.bone_count; ++i) {
        StudioBone bone = {};
        studio_read(g_Model.main.data, g_Model.main.size, hdr.bone_offset, i, &bone);
        char name[32];
        // The name goes between quotes below, so a quote inside it would end the token early.
        script_safe_name(name, bone.name);
        text_int(out, i, 3);
        text_puts(out, " \"");
        text_puts(out, name);
        text_puts(out, "\" ");
        text_int(out, bone.parent, 0);
        text_puts(out, "\n");
    }
    text_puts(out, "end\n");
}

// Writes the default pose as the single frame 0, with the values as stored in the bone records.
// The triangles are moved into model space by the matrices of g_pose_matrices, not by this
// function.
static void write_reference_skeleton(TextOutput *out)
{
    const StudioHeader &hdr = g_Model.header;
    text_puts(out, "skeleton\ntime 0\n");
    for (int i = 0; i < hdr.bone_count; ++i) {
        StudioBone bone = {};
        studio_read(g_Model.main.data, g_Model.main.size, hdr.bone_offset, i, &bone);
        text_values_line(out, i, 0, bone.value, 6);
    }
    text_puts(out, "end\n");
}

// value / size, or the value itself when size is 0.
static float texel_scale(float value, int size)
{
    // Size 0 arises only with OPT_UV_BY_SIZE and a stored width or height of 0: a size of 1, which
    // would give 0 after the subtraction in the other mode, is handled earlier by the caller.
    return size != 0 ? value / static_cast<float>(size) : value;
}

// The decimal number in the three name characters from first, 0 when none.
// Only characters before the terminator count: the bytes of the field after
// it may hold anything.
static int name_size_digits(const char *name, size_t length, size_t first)
{
    char digits[4];
    size_t n = 0;
    // For "#25612" the length is 6: from 1 the digits are "256", from 4 only "12" is left.
    while (n < 3 && first + n < length) {
        digits[n] = name[first + n];
        ++n;
    }
    digits[n] = '\0';
    return Ut_atoi(digits);
}

// Turns the stored coordinates into u and v by one of four routes, tried in this order: half
// floats, a size from the texture name, the stored size, the stored size minus one. The integer
// routes flip t as 1 - t and the half-float route as -t; the two differ by exactly one repeat of
// the texture.
static void texture_coordinates(const StudioTexture &texture, const StudioTriVertex &vertex, float *u, float *v)
{
    // Converted to float first, so that the divisions below keep their fraction.
    const float s = vertex.s;
    const float t = vertex.t;
    // The same 16 bits are read as a half float here: 0x3C00 has exponent 15 and mantissa 0,
    // giving 1024 * 2^-10 = 1.0. No texture size is involved.
    if (static_cast<uint32_t>(texture.flags) & STUDIO_NF_HALF_UV) {
        *u = studio_half_to_float(static_cast<uint16_t>(vertex.s));
        *v = -studio_half_to_float(static_cast<uint16_t>(vertex.t));
        return;
    }
    // One dimension of 1 is enough to take this route. With the name "#128064x", s = 32 and t = 16
    // give u = 32 / 128 = 0.25 and v = 1 - 16 / 64 = 0.75.
    if (texture.width == 1 || texture.height == 1) {
        if (texture.name[0] == '#') {
            const size_t length = Ut_strnlen(texture.name, sizeof(texture.name) - 1);
            const int w = name_size_digits(texture.name, length, 1);
            const int h = name_size_digits(texture.name, length, 4);
            // Without a usable size in the name, the coordinates stay as stored.
            if (w > 0 && h > 0) {
                *u = s / static_cast<float>(w);
                *v = 1.0f - t / static_cast<float>(h);
                return;
            }
        }
        *u = s;
        *v = 1.0f - t;
        return;
    }
    // For a width of 64 and s = 63 this gives u = 63 / 64, about 0.984; the default below divides
    // by 63 and gives exactly 1.
    if (g_Options.flags & OPT_UV_BY_SIZE) {
        *u = texel_scale(s, texture.width);
        *v = 1.0f - texel_scale(t, texture.height);
        return;
    }
    *u = texel_scale(s, texture.width - 1);
    *v = 1.0f - texel_scale(t, texture.height - 1);
}

// The first call of a blend assigns instead of adding, because the caller's matrix starts
// uninitialised.
static void add_scaled(const BoneMatrix m, float weight, BoneMatrix sum, bool first)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            sum[r][c] = first ? weight * m[r][c] : sum[r][c] + weight * m[r][c];
}

// Writes the texture name line and three vertex lines in the order the pointers are given, so the
// caller decides the winding. Each vertex is moved from bone space to model space by its own
// bone's matrix or by a weighted blend of up to four.
void write_smd_triangle(TextOutput *out, const StudioBodyModel &model, const StudioTexture &texture,
                        const StudioTriVertex *const vertices[3])
{
    char name[64];
    script_safe_name(name, texture.name);
    // Changed in the copy only: texture_coordinates still needs the '#' in texture.name to find
    // the size there.
    if (name[0] == '#')
        name[0] = 's';
    text_puts(out, name);
    text_puts(out, "\n");

    const StudioFile &main = g_Model.main;
    for (int i = 0; i < 3; ++i) {
        const StudioTriVertex &tv = *vertices[i];
        // The zeros stand when an index is out of range or a read fails, as studio_read leaves its
        // target alone then. Such a vertex lands at the origin of its bone, and the triangle still
        // gets its three lines.
        float position[3] = {}, normal[3] = {};
        uint8_t bone = 0;
        if (tv.vertex >= 0 && tv.vertex < model.vertex_count) {
            studio_read(main.data, main.size, model.vertex_offset, tv.vertex, &position);
            studio_read(main.data, main.size, model.vertex_bone_offset, tv.vertex, &bone);
        }
        if (tv.normal >= 0 && tv.normal < model.normal_count)
            studio_read(main.data, main.size, model.normal_offset, tv.normal, &normal);

        StudioVertexWeights weights = {};
        int links = 0;
        float weight[4] = {};
        if (has_weights() && tv.vertex >= 0 && tv.vertex < model.vertex_count &&
            studio_read(main.data, main.size, model.vertex_weights_offset, tv.vertex, &weights)) {
            // Counts the used slots up to the first free one: bones {3, 7, 255, 255} give 2 links.
            while (links < 4 && weights.bone[links] != STUDIO_NO_BONE)
                ++links;
        }

        // A vertex without links keeps to its own bone's pose.
        BoneMatrix blend;
        // The bone comes from a byte in the file and may exceed the skeleton; bone_matrix then
        // supplies the identity.
        const float (*m)[4] = bone_matrix(g_pose_matrices, bone);
        if (links > 0) {
            // g_skinning_matrices is allocated only for a model with bind matrices, hence the
            // fallback to the pose.
            const BoneMatrix *set = has_bind_matrices() ? g_skinning_matrices : g_pose_matrices;
            float sum = 0.0f;
            for (int k = 0; k < links; ++k) {
                weight[k] = static_cast<float>(weights.weight[k]) / 255.0f;
                sum += weight[k];
            }
            // Bytes that add up to less than 255 would pull the vertex towards the origin, so the
            // first link takes what is missing. Weights 128 and 126 sum to 254 / 255; the first
            // counts as 129 / 255 in the blend. weight[0] itself is not changed, and the vertex
            // line prints the stored 128 / 255.
            float first = weight[0];
            if (sum < 1.0f)
                first += 1.0f - sum;
            for (int k = 0; k < links; ++k)
                add_scaled(bone_matrix(set, weights.bone[k]), k == 0 ? first : weight[k], blend, k == 0);
            m = blend;
        }

        float world[3], direction[3];
        transform_point(position, m, world);
        rotate_vector(normal, m, direction);
        // A blend of several matrices is in general no pure rotation and changes the length of a
        // normal, so it is brought back to 1. A zero normal stays zero rather than being divided
        // by its length.
        const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                       direction[2] * direction[2]);
        if (length != 0.0f) {
            const float inverse = 1.0f / length;
            for (float &d : direction)
                d *= inverse;
        }
        float u, v;
        texture_coordinates(texture, tv, &u, &v);

        const float numbers[8] = {world[0], world[1], world[2], direction[0], direction[1], direction[2], u, v};
        text_int(out, bone, 3);
        text_floats(out, numbers, 8);
        // In a weighted model a vertex without links still prints its count of 0, which keeps the
        // line format the same throughout the file.
        if (has_weights()) {
            text_puts(out, " ");
            text_int(out, links, 0);
            for (int k = 0; k < links; ++k) {
                text_puts(out, " ");
                text_int(out, weights.bone[k], 0);
                text_float(out, weight[k]);
            }
        }
        text_puts(out, "\n");
    }
}

// Writes the triangles of one mesh's command list; a list that runs out of its
// file ends there.
static void write_mesh_triangles(TextOutput *out, const StudioBodyModel &model, const StudioMesh &mesh,
                                 const StudioTexture &texture)
{
    const StudioFile &main = g_Model.main;
    // Kept in 64 bits, so that stepping over runs can't wrap before studio_read checks the offset.
    int64_t at = mesh.tricmd_offset;
    for (;;) {
        int16_t n = 0;
        if (!studio_read(main.data, main.size, at, &n) || n == 0)
            return;
        at += sizeof(int16_t);
        const bool fan = n < 0;
        // Negated as an int, so the smallest int16, -32768, gives 32768 without overflow.
        const int count = fan ? -n : n;
        StudioTriVertex window[3];
        // The first two records only fill the window; each later one completes a triangle. A run
        // of fewer than three records writes nothing but is still stepped over.
        for (int k = 0; k < count; ++k) {
            StudioTriVertex vertex;
            if (!studio_read(main.data, main.size, at, k, &vertex))
                return;
            if (k < 2) {
                window[k] = vertex;
                continue;
            }
            window[2] = vertex;
            const StudioTriVertex *order[3];
            // Every second triangle of a strip has the opposite winding, so the order alternates
            // to keep all of them facing alike. Strip A B C D gives C B A, then B C D; fan A B C D
            // gives A C B, then A D C. Both are the reverse of the stored winding.
            const int t = k - 2;
            if (fan) {
                order[0] = &window[0];
                order[1] = &window[2];
                order[2] = &window[1];
            } else if (t % 2 == 0) {
                order[0] = &window[2];
                order[1] = &window[1];
                order[2] = &window[0];
            } else {
                order[0] = &window[0];
                order[1] = &window[1];
                order[2] = &window[2];
            }
            write_smd_triangle(out, model, texture, order);
            // A strip moves its window on by one; a fan keeps its first vertex.
            if (!fan)
                window[0] = window[1];
            window[1] = window[2];
        }
        // A run of 4 records takes 2 + 4 * 8 = 34 bytes; the 2 were added when its count was read.
        at += static_cast<int64_t>(count) * sizeof(StudioTriVertex);
    }
}

void write_smd_triangles(TextOutput *out, const StudioBodyModel &model)
{
    // The texture records may live in a separate file, so this header's offsets go with
    // g_Model.textures, while the mesh offsets go with g_Model.main.
    const StudioHeader &th = g_Model.texture_header;
    text_puts(out, "triangles\n");
    for (int i = 0; i < model.mesh_count; ++i) {
        StudioMesh mesh;
        StudioTexture texture;
        // Once one record lies outside the file, all later ones do too, so the loop ends here.
        if (!studio_read(g_Model.main.data, g_Model.main.size, model.mesh_offset, i, &mesh))
            break;
        // A mesh with an unusable texture index is skipped by itself; the following meshes are
        // still written.
        if (mesh.skin_ref < 0 || mesh.skin_ref >= th.texture_count ||
            !studio_read(g_Model.textures.data, g_Model.textures.size, th.texture_offset, mesh.skin_ref, &texture))
            continue;
        write_mesh_triangles(out, model, mesh, texture);
    }
    text_puts(out, "end\n");
}

// Writes one reference SMD per body model; returns 0 after logging the
// failure that ends the writer.
static int write_reference_files(void)
{
    const StudioHeader &hdr = g_Model.header;
    // One buffer serves all files in turn: text_begin ties it to the next file, and it must be
    // flushed before that file is closed. Being static, it also rules out running this function
    // twice at once.
    static TextOutput out;
    for (int i = 0; i < hdr.bodypart_count; ++i) {
        StudioBodyPart part;
        if (!studio_read(g_Model.main.data, g_Model.main.size, hdr.bodypart_offset, i, &part))
            break;
        for (int j = 0; j < part.model_count; ++j) {
            StudioBodyModel model;
            if (!studio_read(g_Model.main.data, g_Model.main.size, part.model_offset, j, &model))
                break;
            const char *name = studio_name(model.name);
            // Only the first five characters count, so "blank2" is skipped as well and gets no
            // file.
            if (std::strncmp(name, "blank", 5) == 0)
                continue;
            char path[STUDIO_PATH_SIZE];
            // Nothing is put between directory and name, so target_dir has to end with its own
            // separator.
            if (Ut_snprintf(path, sizeof(path), "%s%s.smd", g_Options.target_dir, name) < 0) {
                log_print("ERROR: Destination path is too long. Couldn't write %s.smd.", name);
                return 0;
            }
            FILE *file = std::fopen(path, "w");
            if (file == nullptr) {
                log_print("ERROR: Couldn't write %s.", path);
                return 0;
            }
            text_begin(&out, file);
            text_puts(&out, "version 1\n");
            write_smd_nodes(&out);
            write_reference_skeleton(&out);
            write_smd_triangles(&out, model);
            text_flush(&out);
            if (!close_output_file(file)) {
                log_print("ERROR: Couldn't write %s.", path);
                return 0;
            }
            log_print("Reference: %s.", path);
        }
    }
    return 1;
}

// The matrices must be allocated and computed before the files are written, as write_smd_triangle
// reads them through the globals.
int write_reference_smds(void)
{
    if (!alloc_bone_matrices(&g_pose_matrices))
        return 0;
    if (has_bind_matrices() && !alloc_bone_matrices(&g_skinning_matrices)) {
        free_bone_matrices(&g_pose_matrices);
        return 0;
    }
    compute_bone_matrices();
    if (has_bind_matrices())
        compute_skinning_matrices();
    else if (has_weights())
        log_puts("WARNING: Vertex weights without bone bind matrices; weighting with the bone poses.");
    // The result is held back so that the matrices are released after a failure too.
    const int written = write_reference_files();
    free_bone_matrices(&g_pose_matrices);
    free_bone_matrices(&g_skinning_matrices);
    return written;
}

// Stands in for a sequence group that isn't loaded; its size is 0, so no animation record lies
// inside it.
static const StudioFile kNoFile = {};

// The last animation line of a bone. A bone that holds still writes the same
// line frame after frame, which is copied instead of decoded and formatted again.
struct BoneLine {
    // The final values, after root movement and angle wrapping, as they were printed in text.
    float values[6];
    int until;  // frames before it are known to decode to values
    int length; // 0 when no line is kept (none yet, or it did not fit)
    char text[128];
};

// Writes the skeleton section frame by frame, with one line per bone. Each bone keeps a cursor
// into its compressed channels and its last printed line; a frame copies that line when the cursor
// says the values hold or when they decode to the same bits.
int write_smd_animation(TextOutput *out, const StudioSequence &seq, int blend)
{
    const StudioHeader &hdr = g_Model.header;
    const int bone_count = hdr.bone_count > 0 ? hdr.bone_count : 0;
    // One element more than needed, because calloc may return null for a size of zero, which would
    // look like a failed allocation. The zeroed lines start with until and length at 0, so frame 0
    // is always decoded.
    StudioBone *bones = static_cast<StudioBone *>(std::calloc(bone_count + 1, sizeof(StudioBone)));
    BoneCursor *cursors = static_cast<BoneCursor *>(std::calloc(bone_count + 1, sizeof(BoneCursor)));
    BoneLine *lines = static_cast<BoneLine *>(std::calloc(bone_count + 1, sizeof(BoneLine)));
    if (bones == nullptr || cursors == nullptr || lines == nullptr) {
        // Any of the three may be null here, which free accepts.
        std::free(bones);
        std::free(cursors);
        std::free(lines);
        log_puts("ERROR: Couldn't allocate memory for animation decoding.");
        return 0;
    }
    const StudioFile *file = seq.sequence_group >= 0 && seq.sequence_group < g_Model.group_count
                                 ? &g_Model.groups[seq.sequence_group]
                                 : &kNoFile;
    // Start of this blend's records, one of 12 bytes per bone. With 30 bones, blend 2 begins 2 *
    // 30 * 12 = 720 bytes after anim_offset, and bone 5 is another 60 bytes on.
    const int64_t records = seq.anim_offset + static_cast<int64_t>(blend) * bone_count * sizeof(StudioAnim);
    for (int j = 0; j < bone_count; ++j) {
        studio_read(g_Model.main.data, g_Model.main.size, hdr.bone_offset, j, &bones[j]);
        init_bone_cursor(&cursors[j], file, records + static_cast<int64_t>(j) * sizeof(StudioAnim));
    }

    text_puts(out, "skeleton\n");
    for (int f = 0; f < seq.frame_count; ++f) {
        text_puts(out, "time ");
        text_int(out, f, 0);
        text_puts(out, "\n");
        for (int j = 0; j < bone_count; ++j) {
            BoneLine &line = lines[j];
            // Skipped frames never reach the cursor, so the frame numbers it is given rise but may
            // have gaps.
            if (f < line.until && line.length > 0) {
                text_write(out, line.text, static_cast<size_t>(line.length));
                continue;
            }
            float values[6];
            line.until = decode_bone_cursor(&bones[j], &cursors[j], f, values);
            // A root bone moves with the frame number.
            if (bones[j].parent == -1) {
                adjust_root_bone(values, f, seq.frame_count, seq.linear_movement);
                // Overrides the cursor's answer: the decoded values may hold for many frames while
                // the added movement changes, so a root is worked out anew for each frame.
                line.until = f + 1;
            }
            wrap_angles(&values[3]);
            // Equal bits print equal text, so the kept line is the line.
            if (line.length > 0 && std::memcmp(line.values, values, sizeof(values)) == 0) {
                text_write(out, line.text, static_cast<size_t>(line.length));
                continue;
            }
            const size_t length = text_values_line(out, j, 2, values, 6);
            // Cleared first, so that a line too long to keep leaves no outdated text behind; that
            // bone is then formatted again in the next frame.
            line.length = 0;
            if (length <= sizeof(line.text)) {
                std::memcpy(line.values, values, sizeof(values));
                // Takes the line back from the end of the output buffer, where it has just been
                // put. This has to happen before anything else is written to out.
                std::memcpy(line.text, out->buffer + out->used - length, length);
                line.length = static_cast<int>(length);
            }
        }
    }
    text_puts(out, "end\n");
    std::free(bones);
    std::free(cursors);
    std::free(lines);
    return 1;
}

int write_sequence_smds(void)
{
    const StudioHeader &hdr = g_Model.header;
    char path[STUDIO_PATH_SIZE];
    // The directory stays at the front of path for the whole run, and each file name is written
    // over the previous one from dir_length on. For the target "out/" with OPT_ANIMS_DIR that is
    // "out/anims/", so names start at 10.
    const int dir_length = Ut_snprintf(path, sizeof(path), (g_Options.flags & OPT_ANIMS_DIR) ? "%sanims/" : "%s",
                                       g_Options.target_dir);
    if (dir_length < 0 || !make_output_directory(path)) {
        log_puts("ERROR: Destination path is too long or write permission denied. Couldn't create directory for "
                 "sequences.");
        return 0;
    }
    static TextOutput out;
    for (int i = 0; i < hdr.sequence_count; ++i) {
        StudioSequence seq;
        if (!studio_read(g_Model.main.data, g_Model.main.size, hdr.sequence_offset, i, &seq))
            break;
        const char *label = studio_name(seq.label);
        for (int b = 0; b < seq.blend_count; ++b) {
            const size_t room = sizeof(path) - static_cast<size_t>(dir_length);
            // A single blend gives "walk.smd"; two give "walk_blend01.smd" and "walk_blend02.smd",
            // counted from 1. A blend count of 0 writes no file.
            const int fitted = seq.blend_count == 1 ? Ut_snprintf(path + dir_length, room, "%s.smd", label)
                                                    : Ut_snprintf(path + dir_length, room, "%s_blend%02i.smd", label,
                                                                  b + 1);
            if (fitted < 0) {
                log_print("ERROR: Destination path is too long. Couldn't write %s.smd.", label);
                return 0;
            }
            FILE *file = std::fopen(path, "w");
            if (file == nullptr) {
                log_print("ERROR: Couldn't write %s.", path);
                return 0;
            }
            text_begin(&out, file);
            text_puts(&out, "version 1\n");
            write_smd_nodes(&out);
            const int written = write_smd_animation(&out, seq, b);
            text_flush(&out);
            // Closed before either result is looked at, so the file doesn't stay open when the
            // animation failed. That failure has already been logged by write_smd_animation, hence
            // the return without a message.
            const int closed = close_output_file(file);
            if (!written)
                return 0;
            if (!closed) {
                log_print("ERROR: Couldn't write %s.", path);
                return 0;
            }
            log_print("Sequence: %s.", path);
        }
    }
    return 1;
}
