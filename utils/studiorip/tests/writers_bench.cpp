// Writers on a large generated model, written to a tmpfs directory: wall time,
// peak memory, bone-frames and vertices per second, and the ratio to writing
// the same number of bytes with plain fwrite. A second benchmark varies the
// frame count to show that the sequence writer's time is linear in it.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model_builder.h"
#include "qc_writer.h"
#include "smd_writer.h"
#include "studio_model.h"
#include "texture_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kBones = 128;
const int kVertices = 32000;
const int kMeshes = 32;
const int kStripsPerMesh = 50;
const int kStripLength = 42; // 40 triangles: 64,000 over all meshes

// Three runs of two values per channel keep the streams of four blends within
// the 64 KiB that a channel offset reaches.
MbBlend animated_blend(int seed, int frames)
{
    MbBlend blend;
    blend.bones.resize(kBones);
    const int first = frames / 3, second = frames / 3, third = frames - first - second;
    for (int j = 0; j < kBones; ++j)
        for (int c = 0; c < 6; ++c) {
            int16_t v = static_cast<int16_t>((seed * 31 + j * 7 + c * 3) % 2000 - 1000);
            blend.bones[j].channel[c] = {MbRun{first, {v, static_cast<int16_t>(v + 5)}},
                                         MbRun{second, {static_cast<int16_t>(v - 9), static_cast<int16_t>(v + 1)}},
                                         MbRun{third, {static_cast<int16_t>(v + 3), v}}};
        }
    return blend;
}

MbModelDesc large_model(int sequences, int frames, bool with_mesh)
{
    MbModelDesc d;
    d.name = "bench";
    d.flags = STUDIO_HAS_BIND_MATRICES | STUDIO_HAS_VERTEX_WEIGHTS;
    for (int i = 0; i < kBones; ++i) {
        MbBone bone;
        bone.name = "bone" + std::to_string(i);
        bone.parent = i == 0 ? -1 : (i - 1) / 2;
        bone.value[0] = static_cast<float>(i % 7);
        bone.value[5] = 0.01f * static_cast<float>(i);
        for (float &s : bone.scale)
            s = 0.01f;
        d.bones.push_back(bone);
    }
    for (int i = 0; i < sequences; ++i) {
        MbSequence s;
        s.label = "seq" + std::to_string(i);
        s.frame_count = frames;
        s.linear_movement[0] = 64;
        const int blends = i % 25 == 0 ? 4 : i % 10 == 0 ? 2 : 1;
        for (int b = 0; b < blends; ++b)
            s.blends.push_back(animated_blend(i * 4 + b, frames));
        s.blend_type[0] = blends > 1 ? 0x8 : 0;
        d.sequences.push_back(s);
    }
    for (int t = 0; t < kMeshes; ++t) {
        MbTexture texture;
        texture.name = "skin" + std::to_string(t) + ".bmp";
        texture.width = texture.height = 256;
        d.textures.push_back(texture);
    }
    MbModel model;
    model.name = "body";
    if (with_mesh) {
        for (int i = 0; i < kVertices; ++i) {
            MbVertex v;
            v.pos[0] = static_cast<float>(i % 100);
            v.pos[1] = static_cast<float>(i / 100);
            v.bone = static_cast<uint8_t>(i % kBones);
            v.weights = {{170, 85, 0, 0}, {static_cast<uint8_t>(i % kBones), static_cast<uint8_t>((i + 1) % kBones),
                                           255, 255}};
            model.vertices.push_back(v);
            model.normals.push_back(MbNormal{{0.6f, 0.0f, 0.8f}, v.bone});
        }
        int next = 0;
        for (int m = 0; m < kMeshes; ++m) {
            MbMesh mesh;
            mesh.skin_ref = m;
            for (int r = 0; r < kStripsPerMesh; ++r) {
                MbTriRun run;
                for (int k = 0; k < kStripLength; ++k) {
                    int v = (next + k) % kVertices;
                    run.verts.push_back(StudioTriVertex{static_cast<int16_t>(v), static_cast<int16_t>(v),
                                                        static_cast<int16_t>(k * 6), static_cast<int16_t>(r * 5)});
                }
                next = (next + kStripLength / 2) % kVertices;
                mesh.runs.push_back(run);
            }
            model.meshes.push_back(mesh);
        }
    }
    d.bodyparts = {MbBodyPart{"body", 1, {model}}};
    return d;
}

// A scratch directory in tmpfs holding one loaded model, removed at the end.
class Workspace {
public:
    explicit Workspace(const MbModelDesc &desc)
    {
        char pattern[] = "/dev/shm/srwrite-bench-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "";
        std::string model = root_ + "/model.mdl";
        if (root_.empty() || !mb_write(mb_build(desc), model)) {
            std::fprintf(stderr, "cannot set up %s\n", model.c_str());
            std::exit(1);
        }
        g_Options = StudioOptions{};
        g_Options.flags = OPT_NO_LOG;
        std::snprintf(g_Options.target_dir, sizeof(g_Options.target_dir), "%s/out", root_.c_str());
        if (!load_model(model.c_str())) {
            std::fprintf(stderr, "cannot load %s\n", model.c_str());
            std::exit(1);
        }
    }
    ~Workspace()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string out() const { return root_ + "/out"; }

    // Empties the output directory and returns the bytes and files it held.
    void clear_output(uint64_t *bytes, int *files) const
    {
        *bytes = 0;
        *files = 0;
        for (const auto &entry : fs::recursive_directory_iterator(out())) {
            if (entry.is_regular_file()) {
                *bytes += entry.file_size();
                ++*files;
            }
        }
        for (const auto &entry : fs::directory_iterator(out()))
            fs::remove_all(entry.path());
    }

private:
    std::string root_;
};

// Seconds to write bytes spread over files with plain fwrite in 64 KiB blocks.
double fwrite_seconds(const std::string &dir, uint64_t bytes, int files)
{
    static std::vector<char> block(65536, 'x');
    const uint64_t per_file = bytes / static_cast<uint64_t>(files > 0 ? files : 1);
    Clock::time_point start = Clock::now();
    for (int f = 0; f < files; ++f) {
        std::string path = dir + "/plain" + std::to_string(f);
        FILE *file = std::fopen(path.c_str(), "w");
        for (uint64_t left = per_file; left > 0;) {
            size_t n = left < block.size() ? static_cast<size_t>(left) : block.size();
            std::fwrite(block.data(), 1, n, file);
            left -= n;
        }
        std::fclose(file);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int f = 0; f < files; ++f)
        std::remove((dir + "/plain" + std::to_string(f)).c_str());
    return seconds;
}

// The process's peak resident size since the last reset_peak_rss, in MiB.
double peak_rss_mib(void)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    while (status && std::fgets(line, sizeof(line), status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return static_cast<double>(kib) / 1024.0;
}

// Starts the peak over from the current size, so that building the fixture
// (its freed heap handed back first) does not count.
void reset_peak_rss(void)
{
    malloc_trim(0);
    FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

double loaded_bone_frames(void)
{
    const StudioHeader &h = g_Model.header;
    double bone_frames = 0;
    for (int i = 0; i < h.sequence_count; ++i) {
        StudioSequence seq{};
        studio_read(g_Model.main.data, g_Model.main.size, h.sequence_offset, i, &seq);
        bone_frames += static_cast<double>(seq.blend_count) * seq.frame_count * h.bone_count;
    }
    return bone_frames;
}

void BM_AllWriters(benchmark::State &state)
{
    static Workspace work(large_model(500, 100, true));
    const double bone_frames = loaded_bone_frames();
    reset_peak_rss();
    const double vertices = 3.0 * kMeshes * kStripsPerMesh * (kStripLength - 2);
    double writer_seconds = 0, plain_seconds = 0, reference_seconds = 0, sequence_seconds = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        write_qc();
        Clock::time_point qc_done = Clock::now();
        write_reference_smds();
        Clock::time_point reference_done = Clock::now();
        write_sequence_smds();
        Clock::time_point sequence_done = Clock::now();
        write_textures();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        writer_seconds += seconds;
        reference_seconds += std::chrono::duration<double>(reference_done - qc_done).count();
        sequence_seconds += std::chrono::duration<double>(sequence_done - reference_done).count();
        int files = 0;
        work.clear_output(&bytes, &files);
        plain_seconds += fwrite_seconds(work.out(), bytes, files);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["output_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["sequence_ms"] = sequence_seconds * 1e3 / n;
    state.counters["reference_ms"] = reference_seconds * 1e3 / n;
    state.counters["bone_frames/s"] = bone_frames * n / sequence_seconds;
    state.counters["vertices/s"] = vertices * n / reference_seconds;
    state.counters["x_fwrite"] = writer_seconds / plain_seconds;
    state.counters["peak_RSS_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_AllWriters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Sequence SMDs alone over 40 sequences of a varied frame count: the time per
// bone-frame stays flat when decoding is linear in the frames.
void BM_SequenceSmds(benchmark::State &state)
{
    const int frames = static_cast<int>(state.range(0));
    Workspace work(large_model(40, frames, false));
    const double bone_frames = loaded_bone_frames();
    double seconds = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        write_sequence_smds();
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
        uint64_t bytes;
        int files;
        work.clear_output(&bytes, &files);
    }
    state.counters["ns/bone_frame"] = seconds * 1e9 / (bone_frames * state.iterations());
}
BENCHMARK(BM_SequenceSmds)->Arg(25)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
