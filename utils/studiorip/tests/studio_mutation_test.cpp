// Seeded mutation of fixture models through the loader under the sanitizers:
// no crash, no hang, and a model that loads can be read everywhere a writer
// reads it without a single record falling outside its file.
#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "load_support.h"
#include "studio_model.h"
#include "test_dir.h"

namespace {

// Reads what the writers read, the way they read it, and counts the reads that
// fall outside their file (there must be none after a successful load).
class ReaderWalk {
public:
    // Counts over one walk; the test makes a fresh ReaderWalk for each model that loads.
    int failures = 0;
    int last_line = 0; // of the last read that failed

    // Starts from the headers in g_Model and follows offsets and indices down to single vertices
    // and animation values. It needs a successful load first, because the loop bounds come
    // straight from the file.
    void walk()
    {
        const StudioHeader &h = g_Model.header;
        const StudioFile &m = g_Model.main;
        for (int i = 0; i < h.bone_count; ++i) {
            StudioBone bone{};
            read(m, h.bone_offset, i, &bone);
            // A parent of -1 marks a root bone and is not looked up; any other value has to be the
            // index of a bone record.
            if (bone.parent != -1)
                read(m, h.bone_offset, bone.parent, &bone);
            StudioBoneBindMatrix bind{};
            // The bind matrices have no offset of their own: they begin right behind the last bone
            // record, and exist only when the flag is set.
            if (h.flags & STUDIO_HAS_BIND_MATRICES)
                read(m, h.bone_offset + h.bone_count * studio_sizeof<StudioBone>, i, &bind);
        }
        bone_refs<StudioBoneController>(h.controller_offset, h.controller_count);
        bone_refs<StudioHitBox>(h.hitbox_offset, h.hitbox_count);
        bone_refs<StudioAttachment>(h.attachment_offset, h.attachment_count);
        for (int i = 0; i < h.sequence_count; ++i)
            sequence(i);
        textures();
        for (int i = 0; i < h.bodypart_count; ++i) {
            StudioBodyPart part{};
            read(m, h.bodypart_offset, i, &part);
            for (int j = 0; j < part.model_count; ++j) {
                StudioBodyModel model{};
                read(m, part.model_offset, j, &model);
                body_model(model);
            }
        }
    }

private:
    // The default argument is evaluated at the call, so line names the caller's line and not this
    // one. Offset and index are 64 bits wide so that sums and products formed from file values
    // aren't cut before the bounds check.
    template <class T>
    void read(const StudioFile &f, int64_t offset, int64_t index, T *out, int line = __builtin_LINE())
    {
        if (!studio_read(f.data, f.size, offset, index, out))
            fail(line);
    }

    void fail(int line = __builtin_LINE())
    {
        ++failures;
        last_line = line;
    }

    // T must have a bone member. Both the record and the bone it points to are read, so an index
    // past the bone table counts as a failure even when the record itself is inside the file.
    template <class T>
    void bone_refs(int32_t offset, int32_t count)
    {
        for (int i = 0; i < count; ++i) {
            T rec{};
            StudioBone bone{};
            read(g_Model.main, offset, i, &rec);
            read(g_Model.main, g_Model.header.bone_offset, rec.bone, &bone);
        }
    }

    void sequence(int index)
    {
        const StudioHeader &h = g_Model.header;
        StudioSequence seq{};
        read(g_Model.main, h.sequence_offset, index, &seq);
        for (int e = 0; e < seq.event_count; ++e) {
            StudioEvent ev{};
            read(g_Model.main, seq.event_offset, e, &ev);
        }
        // The group number indexes an array in memory, which studio_read doesn't guard, so it is
        // tested before groups is touched. The return skips the animation, whose file would be
        // unknown.
        if (seq.sequence_group < 0 || seq.sequence_group >= g_Model.group_count) {
            fail();
            return;
        }
        const StudioFile &g = g_Model.groups[seq.sequence_group];
        // A mutated frame count can be huge, and the cap keeps the walk short. A negative count
        // simply runs no frames.
        int frames = seq.frame_count < 64 ? seq.frame_count : 64;
        for (int b = 0; b < seq.blend_count; ++b) {
            for (int j = 0; j < h.bone_count; ++j) {
                StudioAnim anim{};
                // Records are stored blend by blend with one per bone: with 3 bones, blend 1 and
                // bone 2 give record 1 * 3 + 2 = 5. The cast makes the product 64-bit.
                int64_t at = seq.anim_offset + (static_cast<int64_t>(b) * h.bone_count + j) * studio_sizeof<StudioAnim>;
                read(g, at, 0, &anim);
                // An offset of 0 means the channel has no value stream. Other offsets count from
                // the start of this StudioAnim record, not from the start of the file.
                for (int c = 0; c < STUDIO_CHANNELS; ++c)
                    for (int f = 0; anim.offset[c] != 0 && f < frames; ++f)
                        value(g, at + anim.offset[c], f);
            }
        }
    }

    // The value stream rule: skip whole runs, then values[min(k, valid - 1)].
    void value(const StudioFile &g, int64_t at, int frame)
    {
        // k is the frame relative to the current run. With a first run of total 5 and valid 3,
        // frame 6 leaves k = 1 and moves at by 2 * (3 + 1) = 8 bytes, past the run's header and
        // its three values.
        int k = frame;
        StudioAnimValue run{};
        read(g, at, 0, &run);
        while (k >= run.total) {
            k -= run.total;
            at += 2 * (run.valid + 1);
            // Without this header the place of the next run is unknown, so the stream is given up
            // after one failure.
            if (!studio_read(g.data, g.size, at, &run)) {
                fail();
                return;
            }
        }
        int16_t v = 0;
        // The values start 2 bytes after the run header. Frames past the stored ones repeat the
        // last: with valid 3 and total 5, k = 4 reads value 2.
        read(g, at + 2, k < run.valid ? k : run.valid - 1, &v);
    }

    // Goes through texture_header and textures instead of the main header and file, because the
    // textures may lie in a file of their own.
    void textures()
    {
        const StudioHeader &t = g_Model.texture_header;
        const StudioFile &f = g_Model.textures;
        for (int i = 0; i < t.texture_count; ++i) {
            StudioTexture tex{};
            read(f, t.texture_offset, i, &tex);
            uint8_t byte = 0;
            // Pixels and palette are one block, so reading its last byte stands for reading the
            // whole of it. The cast widens the product of width and height before it can overflow.
            read(f, tex.data_offset, static_cast<int64_t>(tex.width) * tex.height + STUDIO_PALETTE_BYTES - 1, &byte);
        }
        // The table holds one entry per family and skin reference, and each entry must itself be
        // the index of an existing texture.
        for (int64_t i = 0; i < static_cast<int64_t>(t.skin_family_count) * t.skin_ref_count; ++i) {
            StudioSkinTable entry = 0;
            StudioTexture tex{};
            read(f, t.skin_table_offset, i, &entry);
            read(f, t.texture_offset, entry, &tex);
        }
    }

    void body_model(const StudioBodyModel &model)
    {
        const StudioFile &m = g_Model.main;
        for (int i = 0; i < model.mesh_count; ++i) {
            StudioMesh mesh{};
            StudioTexture tex{};
            read(m, model.mesh_offset, i, &mesh);
            read(g_Model.textures, g_Model.texture_header.texture_offset, mesh.skin_ref, &tex);
            int64_t at = mesh.tricmd_offset;
            // The starting 1 only lets the loop begin; a count of 0 read from the file ends the
            // list. The size of a command is the absolute count: -4 means four vertices of 8
            // bytes, so at moves by 2 + 32 = 34.
            for (int16_t n = 1; n != 0;) {
                if (!studio_read(m.data, m.size, at, &n)) {
                    ++failures;
                    return;
                }
                at += 2;
                for (int v = 0; v < (n < 0 ? -n : n); ++v, at += 8)
                    vertex(model, at);
            }
        }
    }

    // One command vertex leads to a position, a normal and a bone number, each through a table of
    // the body model. The bone number is then looked up too, since a byte inside the file may
    // still name a bone that doesn't exist.
    void vertex(const StudioBodyModel &model, int64_t at)
    {
        const StudioFile &m = g_Model.main;
        StudioTriVertex tv{};
        read(m, at, 0, &tv);
        uint8_t bone = 0;
        float pos[3], normal[3];
        StudioBone rec{};
        read(m, model.vertex_bone_offset, tv.vertex, &bone);
        read(m, model.vertex_offset, tv.vertex, &pos);
        read(m, model.normal_offset, tv.normal, &normal);
        read(m, g_Model.header.bone_offset, bone, &rec);
        if (g_Model.header.flags & STUDIO_HAS_VERTEX_WEIGHTS) {
            StudioVertexWeights w{};
            read(m, model.vertex_weights_offset, tv.vertex, &w);
            // A slot holding STUDIO_NO_BONE is unused and has no bone record to look up.
            for (uint8_t link : w.bone)
                if (link != STUDIO_NO_BONE)
                    read(m, g_Model.header.bone_offset, link, &rec);
        }
    }
};

// Switches on the optional parts of the format, so that mutations also reach the bind matrices,
// vertex weights, texture file and sequence group file that ReaderWalk knows how to follow.
MbModelDesc extended_model(void)
{
    MbModelDesc d = mb_sample_model();
    d.flags = STUDIO_HAS_BIND_MATRICES | STUDIO_HAS_VERTEX_WEIGHTS;
    d.external_textures = true;
    d.group_count = 2;
    d.sequences.push_back(d.sequences[0]);
    d.sequences[1].label = "walk";
    d.sequences[1].group = 1;
    // A second blend makes the blend part of the animation record index differ from 0.
    d.sequences[1].blends.push_back(d.sequences[1].blends[0]);
    d.textures.push_back(MbTexture{"#004002strip", 0, 1, 8, {}, {}});
    d.skin_families = {{0, 1}, {1, 0}};
    d.bodyparts[0].models[0].vertices[2].weights = {{128, 64, 0, 0}, {0, 1, 255, 255}};
    return d;
}

// Overwrites a few bytes or fields of one of the files with values that break
// counts, offsets and indices.
void mutate(MbFiles &files, std::mt19937 &rng)
{
    // The main file is listed three times to be picked more often: with one texture file and one
    // group file beside it, it gets three picks in five.
    std::vector<std::vector<uint8_t> *> targets = {&files.main, &files.main, &files.main};
    if (!files.textures.empty())
        targets.push_back(&files.textures);
    for (size_t g = 1; g < files.groups.size(); ++g)
        targets.push_back(&files.groups[g]);
    std::vector<uint8_t> &bytes = *targets[rng() % targets.size()];
    // Values at the edges of 8, 16 and 32 bits, and two taken from the file: its size, the first
    // offset outside it, and the size less 4, the last offset where a 4-byte field still fits.
    const int32_t interesting[] = {0, 1, -1, 2, 255, 256, 0x7FFF, -0x8000, 0xFFFF, 0x7FFFFFFF, INT32_MIN,
                                   static_cast<int32_t>(bytes.size()), static_cast<int32_t>(bytes.size()) - 4};
    int edits = 1 + static_cast<int>(rng() % 4);
    // The size test keeps bytes.size() - 3 from reaching zero or wrapping. The largest at is then
    // size - 4, which leaves room for a 4-byte write.
    for (int e = 0; e < edits && bytes.size() >= 4; ++e) {
        size_t at = rng() % (bytes.size() - 3);
        switch (rng() % 4) {
        case 0: // a header field, aligned
            at = (rng() % (sizeof(StudioHeader) / 4)) * 4;
            [[fallthrough]];
        case 1:
            poke<int32_t>(bytes, static_cast<int64_t>(at), interesting[rng() % std::size(interesting)]);
            break;
        case 2:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        default:
            poke<int16_t>(bytes, static_cast<int64_t>(at), static_cast<int16_t>(rng()));
            break;
        }
    }
}

TEST(LoaderMutation, SurvivesMutatedModels)
{
    TestDir dir;
    const std::string path = dir.path("mut.mdl");
    const MbFiles bases[] = {mb_build(mb_sample_model()), mb_build(extended_model())};
    // The fixed seed makes run N produce the same files each time, so the run number in a failure
    // message is enough to repeat it. The deadline changes only how many runs there are.
    std::mt19937 rng(20261106);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    int runs = 0, loaded = 0;
    for (; runs < 4000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        // Runs alternate between the two models and every third one is lax, so each model meets
        // both settings within six runs.
        MbFiles files = bases[runs % 2];
        mutate(files, rng);
        // A group file left by an earlier run could stand in for one this run doesn't write. The
        // error code form of remove doesn't throw.
        std::error_code ec;
        for (int g = 0; g < 3; ++g)
            std::filesystem::remove(mb_group_path(path, g), ec);
        ASSERT_TRUE(mb_write(files, path));
        LoadResult r = run_load(path, runs % 3 == 0 ? OPT_LAX_SIZE : 0);
        // Refusing a broken model is a valid outcome, provided the output begins with an error
        // line; rfind from position 0 tests just that prefix.
        if (!r.ok) {
            ASSERT_NE(r.err.rfind("ERROR: ", 0), std::string::npos) << "run " << runs << ": " << r.err;
            continue;
        }
        ++loaded;
        ReaderWalk walk;
        walk.walk();
        ASSERT_EQ(walk.failures, 0) << "run " << runs << ", read at line " << walk.last_line;
    }
    reset_model();
    // These two keep the test from passing emptily, on a machine too slow to get anywhere or when
    // no mutated model loads at all.
    EXPECT_GT(runs, 100);
    EXPECT_GT(loaded, 0);
    std::printf("%d mutated models, %d loaded\n", runs, loaded);
}

} // namespace
