// Every writer on randomly damaged models: whatever the loader lets through
// must be written without a crash, a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <random>

#include "qc_writer.h"
#include "smd_writer.h"
#include "studio_model.h"
#include "texture_writer.h"
#include "writer_support.h"

namespace {

MbModelDesc extended_model(void)
{
    MbModelDesc d = mb_sample_model();
    d.flags = STUDIO_HAS_BIND_MATRICES | STUDIO_HAS_VERTEX_WEIGHTS;
    MbVertex &v = d.bodyparts[0].models[0].vertices[1];
    v.weights = {{128, 64, 0, 0}, {0, 1, 255, 255}};
    MbSequence blended = d.sequences[0];
    blended.label = "aim";
    blended.group = 1;
    blended.blends.push_back(blended.blends[0]);
    blended.blend_type[0] = 0x8;
    d.sequences.push_back(blended);
    d.group_count = 2;
    d.external_textures = true;
    MbTexture size_named = make_texture("#016004pal", 0, 1, 4);
    size_named.flags = static_cast<int>(0x80000000u);
    d.textures.push_back(size_named);
    d.skin_families = {{0, 1}, {1, 0}};
    d.bodyparts[0].models[0].meshes.push_back(MbMesh{1, d.bodyparts[0].models[0].meshes[0].runs});
    return d;
}

// Damages a file: a few random bytes, or an aligned 32-bit field set to a
// value that counts and offsets are known to trip over.
void mutate(std::vector<uint8_t> &bytes, std::mt19937 &random)
{
    if (bytes.empty())
        return;
    static const int32_t kValues[] = {0, -1, 1, 255, 256, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                      static_cast<int32_t>(0x80000000u), 0x7F800000, static_cast<int32_t>(0xFF800000u)};
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        if (random() % 2 == 0 && bytes.size() >= 4) {
            size_t at = (random() % (bytes.size() / 4)) * 4;
            poke(bytes, static_cast<int64_t>(at), kValues[random() % std::size(kValues)]);
        } else {
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
    }
}

TEST(WritersOnDamagedModels, NeverCrashOrHang)
{
    TestDir dir;
    dir.enter();
    const MbFiles bases[] = {mb_build(mb_sample_model()), mb_build(extended_model())};
    static const unsigned kOptionSets[] = {0, OPT_ANIMS_DIR | OPT_TEXTURES_DIR, OPT_UV_BY_SIZE | OPT_ORIKON_MOTION};
    std::mt19937 random(7);
    int loaded = 0;
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        MbFiles files = bases[round % std::size(bases)];
        switch (random() % 3) {
        case 0: mutate(files.main, random); break;
        case 1: mutate(files.textures.empty() ? files.main : files.textures, random); break;
        default: mutate(files.groups.size() > 1 ? files.groups[1] : files.main, random); break;
        }
        ASSERT_TRUE(mb_write(files, "model.mdl"));
        const unsigned options = OPT_LAX_SIZE | OPT_NO_LOG | kOptionSets[random() % std::size(kOptionSets)];
        if (run_load("model.mdl", options, "out").ok != 1)
            continue;
        ++loaded;
        write_qc();
        write_reference_smds();
        write_sequence_smds();
        write_textures();
        std::error_code ec;
        std::filesystem::remove_all("out", ec);
    }
    reset_model();
    // Most damage lands in places the loader accepts, so the writers do run.
    EXPECT_GT(loaded, rounds / 4);
}

// Damage found by fuzzing that passed the loader and then made the writers do
// unbounded work: now the loader refuses it or the writers' output stays small.
TEST(WritersOnDamagedModels, HostileCountsDoBoundedWork)
{
    struct Case {
        const char *name;
        void (*damage)(MbFiles &files);
        bool loads;
    };
    const Case kCases[] = {
        {"a texture of width 0 and a huge height (billions of empty BMP rows)",
         [](MbFiles &f) {
             poke<int32_t>(f.main, f.layout.textures + static_cast<int64_t>(offsetof(StudioTexture, width)), 0);
             poke<int32_t>(f.main, f.layout.textures + static_cast<int64_t>(offsetof(StudioTexture, height)),
                           0x7FFFFFFF);
         },
         false},
        {"a billion skin families without skin references (an empty QC group each)",
         [](MbFiles &f) {
             poke<int32_t>(f.main, offsetof(StudioHeader, skin_ref_count), 0);
             poke<int32_t>(f.main, offsetof(StudioHeader, skin_family_count), 1000000000);
         },
         true},
    };
    TestDir dir;
    dir.enter();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        MbFiles files = mb_build(mb_sample_model());
        c.damage(files);
        ASSERT_TRUE(mb_write(files, "model.mdl"));
        ASSERT_EQ(run_load("model.mdl", OPT_NO_LOG, "out").ok, c.loads ? 1 : 0);
        if (!c.loads)
            continue;
        write_qc();
        write_reference_smds();
        write_sequence_smds();
        write_textures();
        uintmax_t bytes = 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator("out"))
            if (entry.is_regular_file())
                bytes += entry.file_size();
        EXPECT_LT(bytes, 65536u);
        std::error_code ec;
        std::filesystem::remove_all("out", ec);
    }
    reset_model();
}

} // namespace
