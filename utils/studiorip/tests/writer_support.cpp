// Test support for the writers; see writer_support.h.
#include "writer_support.h"

#include <ctime>
#include <sstream>

#include "activities.h"
#include "studio_model.h"

namespace {

// Activity names for every writer test: activity n is line n + 1.
class ActivityNames : public ::testing::Environment {
public:
    void SetUp() override
    {
        TestDir dir;
        dir.enter();
        write_file(dir.path("activities.txt"), "ACT_RESET\nACT_IDLE\nACT_WALK\n");
        ASSERT_EQ(load_activities("writer_test"), 1);
    }
};

::testing::Environment *const g_ActivityNames = ::testing::AddGlobalTestEnvironment(new ActivityNames);

} // namespace

void WriterTest::SetUp()
{
    dir.enter();
}

void WriterTest::TearDown()
{
    reset_model();
}

void WriterTest::load_files(const MbFiles &files, unsigned flags, const std::string &target)
{
    ASSERT_TRUE(mb_write(files, "model.mdl"));
    LoadResult result = run_load("model.mdl", flags, target);
    ASSERT_EQ(result.ok, 1) << result.out << result.err;
}

void WriterTest::load(const MbModelDesc &desc, unsigned flags, const std::string &target)
{
    load_files(mb_build(desc), flags, target);
}

WriterLog WriterTest::run(int (*writer)(void))
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    WriterLog log;
    log.result = writer();
    log.out = testing::internal::GetCapturedStdout();
    log.err = testing::internal::GetCapturedStderr();
    return log;
}

std::string WriterTest::text(const std::string &path) const
{
    std::string raw = read_file(path);
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        out += raw[i];
    }
    return out;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has_line(const std::string &text, const std::string &line)
{
    for (const std::string &l : lines_of(text))
        if (l == line)
            return true;
    return false;
}

std::string current_year(void)
{
    std::time_t now = std::time(nullptr);
    char year[16];
    std::strftime(year, sizeof(year), "%Y", std::localtime(&now));
    return year;
}

StudioTriVertex tri_vertex(int vertex, int normal, int s, int t)
{
    return StudioTriVertex{static_cast<int16_t>(vertex), static_cast<int16_t>(normal), static_cast<int16_t>(s),
                           static_cast<int16_t>(t)};
}

MbTexture make_texture(const std::string &name, int flags, int width, int height)
{
    MbTexture texture;
    texture.name = name;
    texture.flags = flags;
    texture.width = width;
    texture.height = height;
    return texture;
}

MbModelDesc single_mesh_model(std::vector<StudioTriVertex> verts, const MbTexture &texture)
{
    MbModelDesc d;
    d.bones = {MbBone{"root"}};
    MbModel model;
    model.name = "body";
    for (size_t i = 0; i < verts.size(); ++i) {
        MbVertex v;
        v.pos[0] = static_cast<float>(i);
        model.vertices.push_back(v);
    }
    model.normals = {MbNormal{}};
    model.meshes = {MbMesh{0, {MbTriRun{false, std::move(verts)}}}};
    d.bodyparts = {MbBodyPart{"body", 1, {model}}};
    d.textures = {texture};
    return d;
}
