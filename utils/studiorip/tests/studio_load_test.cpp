// Loader: the checks of every file, the target directory, the hit boxes and
// the bounds of every record, run in-process on built fixtures.
#include <functional>

#include <gtest/gtest.h>

#include "load_support.h"
#include "studio_model.h"
#include "test_dir.h"

namespace {

// Drives the loader through real files: a test describes a model, mb_build turns it into bytes,
// single fields may then be overwritten at the offsets the builder reports, and the files are
// written and loaded. The outcome is judged by the result, the captured output and the globals
// g_Model and g_Options, which have to be read before the next load. Most rejection tests are
// tables of small corruptions, each applied to a freshly built model. The fixture supplies a
// directory and a source path, and resets the global model after each test.
class LoaderTest : public testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so a loaded model does not reach the next
    // test.
    void TearDown() override { reset_model(); }

    // Writes to the current value of path, so a test may change path first, and may call this
    // repeatedly to overwrite the files and load again.
    LoadResult load(const MbFiles &files, unsigned flags = 0, const std::string &target = "")
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // needs a void function.
        EXPECT_TRUE(mb_write(files, path));
        return run_load(path, flags, target);
    }

    TestDir dir;
    // Has to stay below dir: members are initialised in order of declaration, and this one uses
    // dir.
    std::string path = dir.path("m.mdl");
};

TEST_F(LoaderTest, LoadsSampleModel)
{
    MbFiles files = mb_build(mb_sample_model());
    LoadResult r = load(files);
    ASSERT_EQ(r.ok, 1) << r.err;
    EXPECT_EQ(r.out, "MDL: " + path + ".\n");
    EXPECT_EQ(r.err, "");
    EXPECT_STREQ(g_Model.base_name, "m");
    // Without a target the output goes beside the source, and the setting ends in a separator.
    EXPECT_EQ(std::string(g_Options.target_dir), dir.root().string() + "/");
    EXPECT_EQ(g_Model.group_count, 1);
    // Group 0 and the embedded textures refer to the buffer of the main file instead of holding
    // copies of their own.
    EXPECT_EQ(g_Model.groups[0].data, g_Model.main.data);
    EXPECT_EQ(g_Model.textures.data, g_Model.main.data);
    EXPECT_EQ(g_Model.main.size, files.main.size());
    EXPECT_EQ(g_Model.header.hitbox_count, 1);
    EXPECT_EQ(g_Model.texture_header.texture_count, 1);
}

TEST_F(LoaderTest, ReadsExternalTexturesAndSequenceGroups)
{
    MbModelDesc d = mb_sample_model();
    d.external_textures = true;
    d.group_count = 3;
    d.sequences.push_back(d.sequences[0]);
    // The two sequences are spread over groups 1 and 2, so both extra files carry animation data
    // that the loader has to check.
    d.sequences[0].group = 1;
    d.sequences[1].label = "walk";
    d.sequences[1].group = 2;
    MbFiles files = mb_build(d);
    LoadResult r = load(files);
    ASSERT_EQ(r.ok, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // The two headers are kept apart: the main one counts no textures here, and the count to use
    // comes from the textures file.
    EXPECT_EQ(g_Model.header.texture_count, 0);
    EXPECT_EQ(g_Model.texture_header.texture_count, 1);
    EXPECT_EQ(g_Model.textures.size, files.textures.size());
    EXPECT_STREQ(g_Model.textures.path, mb_textures_path(path).c_str());
    ASSERT_EQ(g_Model.group_count, 3);
    EXPECT_EQ(g_Model.groups[2].size, files.groups[2].size());
    EXPECT_STREQ(g_Model.groups[1].path, mb_group_path(path, 1).c_str());
}

// A source path of the longest accepted length leaves room for "NN.mdl" but not
// for the three digits of group 100: that group cannot be opened, rather than
// a cut-off path naming some other file being read.
TEST_F(LoaderTest, GroupPathThatDoesNotFitCannotBeOpened)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs a path longer than the Windows path limit";
#else
    // Without ".mdl" 1017 characters remain. "NN.mdl" brings them to 1023, while "100.mdl" would
    // need 1024; cut to 1023, the name ends in "100.md".
    const size_t kLongestSource = 1021;
    std::string long_path = dir.root().string();
    // Each round adds 201 characters and leaves room for a slash, a short name and the extension.
    // The file name built afterwards takes up the rest, at most 202 letters, which keeps each
    // component below the usual limit of 255.
    while (long_path.size() + 1 + 200 + 1 + 5 < kLongestSource) {
        long_path += "/" + std::string(200, 'd');
        std::filesystem::create_directory(long_path);
    }
    long_path += "/" + std::string(kLongestSource - long_path.size() - 1 - 4, 'm') + ".mdl";
    ASSERT_EQ(long_path.size(), kLongestSource);

    MbModelDesc d = mb_sample_model();
    // Groups count from 0, so 101 of them make 100 the last number and the only one with three
    // digits.
    d.group_count = 101;
    MbFiles files = mb_build(d);
    ASSERT_TRUE(mb_write(files, long_path));
    // A valid group file where the cut-off path points must not be taken.
    std::string cut = long_path.substr(0, long_path.size() - 4) + "100.md";
    write_file(cut, std::string(files.groups[100].begin(), files.groups[100].end()));
    LoadResult r = run_load(long_path);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.err, "ERROR: Can't open sequence file " + cut + ".\n");
#endif
}

TEST_F(LoaderTest, UpperCaseExtensionDerivesLowerCaseTexturesPath)
{
    MbModelDesc d = mb_sample_model();
    d.external_textures = true;
    path = dir.path("M.MDL");
    MbFiles files = mb_build(d);
    // Writing and loading are separate here, unlike in load(), because the textures file has to be
    // renamed in between.
    ASSERT_TRUE(mb_write(files, path));
    // Leaves the file under the lower-case extension only, so on a case-sensitive file system a
    // path derived with ".MDL" would not open.
    std::filesystem::rename(mb_textures_path(path), dir.path("Mt.mdl"));
    LoadResult r = run_load(path);
    ASSERT_EQ(r.ok, 1) << r.err;
    EXPECT_STREQ(g_Model.textures.path, dir.path("Mt.mdl").c_str());
}

TEST_F(LoaderTest, FileSizeUnlikeHeaderLengthOnlyWarnsWithLaxOption)
{
    MbFiles files = mb_build(mb_sample_model());
    // Appends eight zero bytes while the length in the header stays as built, so the records
    // themselves remain valid and only the size comparison can object.
    files.main.resize(files.main.size() + 8);
    LoadResult strict = load(files);
    EXPECT_EQ(strict.ok, 0);
    EXPECT_EQ(strict.err, "ERROR: Wrong file size! File " + path + " may be corrupted!\n");
    // The same mismatch now goes to the normal output as a warning, whereas the strict load
    // reported it as an error.
    LoadResult lax = load(files, OPT_LAX_SIZE);
    EXPECT_EQ(lax.ok, 1) << lax.err;
    EXPECT_NE(lax.out.find("WARNING: Wrong file size! File " + path + " may be corrupted!\n"), std::string::npos);
}

TEST_F(LoaderTest, LaxOptionStillRefusesRecordsBeyondTheFile)
{
    MbFiles files = mb_build(mb_sample_model());
    // The header claims more than the file holds, and the records point there.
    poke<int32_t>(files.main, offsetof(StudioHeader, length), 100000);
    // 99000 lies within the claimed 100000, so a check against the header's length would let it
    // through; the number of bytes really read has to be the limit.
    poke<int32_t>(files.main, offsetof(StudioHeader, attachment_offset), 99000);
    LoadResult r = load(files, OPT_LAX_SIZE);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.err, "ERROR: Wrong attachments offset 99000! File " + path + " may be corrupted!\n");
}

// One corruption of the sample model and the start of the error it must give.
struct CorruptCase {
    const char *name;
    // Changes the description before the build, so the builder still lays out matching offsets and
    // counts around the change.
    std::function<void(MbModelDesc &)> describe; // may be null
    // Changes the finished bytes, for values that the builder derives itself, such as offsets; the
    // files keep their size.
    std::function<void(MbFiles &)> corrupt;      // may be null
    // An empty string in the hit box table stands for a load without any warning.
    const char *error;                           // the expected message, or its start
};

// Overwrites one field of a record: record is where the record starts in the file and field its
// offsetof. T sets how many bytes are written, so it has to match the width of the field.
template <class T>
void poke_field(std::vector<uint8_t> &bytes, int32_t record, size_t field, T value)
{
    poke<T>(bytes, record + static_cast<int64_t>(field), value);
}

// Bad hit boxes do not stop a load. They are dropped with a warning, and the count becomes 0 both
// in the parsed header and in the raw bytes of the main file.
TEST_F(LoaderTest, DropsInvalidHitBoxes)
{
    // Fills up with copies of the first bone and the first box. The copies keep valid references,
    // so only the proportion of boxes to bones is put to the test.
    auto many = [](MbModelDesc &d, int bones, int boxes) {
        d.bones.resize(bones, d.bones[0]);
        d.hitboxes.resize(boxes, d.hitboxes[0]);
    };
    // With 10 bones, 40 boxes pass and 41 do not, which pins the limit at that size. In the last
    // row 0x7FFFFFF0 + 32 exceeds the largest signed 32-bit value; a sum kept in 32 bits could
    // turn negative and slip under the limit.
    const CorruptCase cases[] = {
        {"41 for 10 bones", [&](MbModelDesc &d) { many(d, 10, 41); }, nullptr, "WARNING: Invalid hitboxes number 41.\n"},
        {"40 for 10 bones", [&](MbModelDesc &d) { many(d, 10, 40); }, nullptr, ""},
        {"negative count", nullptr,
         [](MbFiles &f) { poke<int32_t>(f.main, offsetof(StudioHeader, hitbox_count), -1); },
         "WARNING: Invalid hitboxes number -1.\n"},
        {"offset beyond the file", nullptr,
         [](MbFiles &f) {
             // One 32-byte box starting 16 bytes before the end would reach 16 bytes past it.
             poke<int32_t>(f.main, offsetof(StudioHeader, hitbox_offset), static_cast<int32_t>(f.main.size()) - 16);
         },
         "WARNING: Invalid hitboxes offset "},
        {"negative offset", nullptr,
         [](MbFiles &f) { poke<int32_t>(f.main, offsetof(StudioHeader, hitbox_offset), -32); },
         "WARNING: Invalid hitboxes offset -32.\n"},
        {"offset wrapping in 32 bits", nullptr,
         [](MbFiles &f) { poke<int32_t>(f.main, offsetof(StudioHeader, hitbox_offset), 0x7FFFFFF0); },
         "WARNING: Invalid hitboxes offset 2147483632.\n"},
    };
    for (const CorruptCase &c : cases) {
        SCOPED_TRACE(c.name);
        MbModelDesc d = mb_sample_model();
        if (c.describe)
            c.describe(d);
        MbFiles files = mb_build(d);
        if (c.corrupt)
            c.corrupt(files);
        LoadResult r = load(files);
        ASSERT_EQ(r.ok, 1) << r.err;
        StudioHeader loaded;
        // Reads the header again from the loaded buffer, since code that goes back to the raw
        // bytes must see the same count as g_Model.header.
        ASSERT_TRUE(studio_read(g_Model.main.data, g_Model.main.size, 0, &loaded));
        if (*c.error) {
            EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
            EXPECT_EQ(g_Model.header.hitbox_count, 0);
            EXPECT_EQ(loaded.hitbox_count, 0);
        } else {
            EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
            EXPECT_EQ(loaded.hitbox_count, static_cast<int>(d.hitboxes.size()));
        }
    }
}

TEST_F(LoaderTest, HitBoxesMustEndWithinTheHeaderLength)
{
    // With -V the header's length may fall short of the file that holds the hit boxes.
    MbFiles files = mb_build(mb_sample_model());
    const int32_t boxes = files.layout.hitboxes;
    struct Case {
        const char *name;
        int32_t length;
        bool dropped;
    };
    // The single box takes up 32 bytes from its offset, so a length of boxes + 16 cuts it in half
    // and boxes + 32 just holds it. Minus one, taken as unsigned 32 bits, is 4294967295 and
    // therefore excludes nothing.
    const Case cases[] = {
        {"ending past the length", boxes + 16, true},
        {"ending at the length", boxes + 32, false},
        {"length negative, so huge unsigned", -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the length changes from case to case. It no longer equals the file size, so the lax
        // option is needed to get as far as the hit boxes.
        poke<int32_t>(files.main, offsetof(StudioHeader, length), c.length);
        LoadResult r = load(files, OPT_LAX_SIZE);
        ASSERT_EQ(r.ok, 1) << r.err;
        const std::string warning = "WARNING: Invalid hitboxes offset " + std::to_string(boxes) + ".\n";
        EXPECT_EQ(r.out.find(warning) != std::string::npos, c.dropped) << r.out;
        EXPECT_EQ(g_Model.header.hitbox_count, c.dropped ? 0 : 1);
    }
}

TEST_F(LoaderTest, CreatesTargetDirectoryLevelByLevel)
{
    // The targets below are relative, so the working directory has to be the test's own, or the
    // new directories would land wherever the tests were started.
    dir.enter();
    MbFiles files = mb_build(mb_sample_model());
    struct Case {
        const char *target;
        const char *settled;
        const char *created;
    };
    // A final backslash gives way to a slash while inner separators stay as typed. The empty level
    // in "a//b" creates nothing of its own, yet the doubled slash remains in the setting.
    const Case cases[] = {
        {"out/sub", "out/sub/", "out/sub"},
        {"back\\slash\\", "back\\slash/", "back/slash"},
        {"a//b", "a//b/", "a/b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        LoadResult r = load(files, 0, c.target);
        ASSERT_EQ(r.ok, 1) << r.err;
        EXPECT_STREQ(g_Options.target_dir, c.settled);
#ifdef _WIN32
        EXPECT_TRUE(std::filesystem::is_directory(c.created));
#else
        // Natively a backslash is part of a name, yet each level is still made.
        EXPECT_TRUE(std::filesystem::is_directory(std::string(c.target).find('\\') != std::string::npos
                                                      ? std::string("back\\slash")
                                                      : std::string(c.created)));
#endif
    }
}

TEST_F(LoaderTest, ReportsTheLevelThatCannotBeCreated)
{
    dir.enter();
    // A plain file takes the name of the first level, so that level can neither be created nor
    // pass as a directory.
    write_file("blocker", "x");
    LoadResult r = load(mb_build(mb_sample_model()), 0, "blocker/sub");
    EXPECT_EQ(r.ok, 0);
    // The message names the level that failed, not the whole target "blocker/sub".
    EXPECT_EQ(r.err, "ERROR: Couldn't create directory blocker.\n");
}

TEST_F(LoaderTest, ModelWithoutDirectoryLeavesTargetEmpty)
{
    dir.enter();
    // A bare file name has no directory part to take over, so the target stays empty and does not
    // become "/", which would point at the root.
    path = "model.mdl";
    LoadResult r = load(mb_build(mb_sample_model()));
    ASSERT_EQ(r.ok, 1) << r.err;
    EXPECT_STREQ(g_Options.target_dir, "");
    EXPECT_STREQ(g_Model.base_name, "model");
}

TEST(FileHelpers, ReadWholeFileAndMakeDirectory)
{
    TestDir dir;
    write_file(dir.path("empty"), "");
    write_file(dir.path("three"), "abc");
    // A value that no file here has, to show that the size is really set to 0 for the empty one.
    size_t size = 99;
    unsigned char *data = read_whole_file(dir.path("empty").c_str(), &size);
    // An empty file still yields a buffer; a null result is kept for files that cannot be read.
    // The caller releases the buffer with free.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(data);
    data = read_whole_file(dir.path("three").c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
    std::free(data);
    EXPECT_EQ(read_whole_file(dir.path("missing").c_str(), &size), nullptr);

    EXPECT_EQ(make_directory(dir.path("new").c_str()), 1);
    // A directory that already exists counts as success, so a repeated run into the same target
    // works.
    EXPECT_EQ(make_directory(dir.path("new").c_str()), 1);
    // An existing directory named with a final separator exists too.
    EXPECT_EQ(make_directory((dir.path("new") + "/").c_str()), 1);
    EXPECT_EQ(make_directory((dir.path("new") + "\\").c_str()), 1);
    // An existing plain file of that name is a failure, unlike an existing directory.
    EXPECT_EQ(make_directory(dir.path("three").c_str()), 0);
    // Only the last level is created. A missing parent is a failure, which is why a nested target
    // has to be made level by level.
    EXPECT_EQ(make_directory(dir.path("missing/deeper").c_str()), 0);
}

TEST_F(LoaderTest, RefusesEveryRecordOutsideItsFile)
{
    // Positive, so a test for negative offsets does not catch it, yet far beyond the end of these
    // files. In decimal it is 2147483392, as one message below shows.
    const int32_t kFar = 0x7FFFFF00;
    // Each row expects the message of one particular check, so it also pins that no earlier check
    // objects. In the triangle rows a 2-byte run count comes first, followed by 8-byte commands
    // that begin with the vertex and then the normal index: + 2 + 8 is the vertex of the second
    // command, + 2 + 2 the normal of the first.
    const CorruptCase cases[] = {
        {"negative bone count", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, bone_count), -1); },
         "Wrong bones number -1"},
        {"bones beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, bone_count), 1000); },
         "Wrong bones offset"},
        {"bind matrices beyond the file", [](MbModelDesc &d) { d.flags = STUDIO_HAS_BIND_MATRICES; },
         [](MbFiles &f) {
             // Moves the two bones so that they end exactly at the end of the file. The bones
             // alone still fit, and only the matrices behind them do not.
             poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, bone_offset),
                                 static_cast<int32_t>(f.main.size() - 2 * sizeof(StudioBone)));
         },
         "Wrong bone matrices offset"},
        {"parent out of range", nullptr,
         [](MbFiles &f) {
             // The sample has bones 0 and 1, so 2 is the first index past the end. Adding one
             // record size reaches bone 1.
             poke_field<int32_t>(f.main, f.layout.bones + sizeof(StudioBone), offsetof(StudioBone, parent), 2);
         },
         "Wrong parent 2 of bone 1"},
        {"negative parent", nullptr,
         [](MbFiles &f) {
             // Minus one marks a bone without a parent and is valid, which makes -2 the first
             // negative value to refuse.
             poke_field<int32_t>(f.main, f.layout.bones + sizeof(StudioBone), offsetof(StudioBone, parent), -2);
         },
         "Wrong parent -2 of bone 1"},
        {"controller bone", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.controllers, offsetof(StudioBoneController, bone), 5); },
         "Wrong bone 5 of bone controller 0"},
        {"controllers beyond the file", nullptr,
         [&](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, controller_offset), kFar); },
         "Wrong bone controllers offset 2147483392"},
        {"hit box bone", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.hitboxes, offsetof(StudioHitBox, bone), -1); },
         "Wrong bone -1 of hitbox 0"},
        {"sequences beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, sequence_count), 0x01000000); },
         "Wrong sequences offset"},
        {"events beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.sequences, offsetof(StudioSequence, event_count), 5000); },
         "Wrong events offset"},
        {"negative event count", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.sequences, offsetof(StudioSequence, event_count), -3); },
         "Wrong events number -3"},
        {"sequence group out of range", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.sequences, offsetof(StudioSequence, sequence_group), 1); },
         "Wrong sequence group 1 of sequence 0"},
        {"sequence groups beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, sequence_group_count), 0x7FFFFFFF); },
         "Wrong sequence groups offset"},
        {"animation records beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.sequences, offsetof(StudioSequence, blend_count), 100000); },
         "Wrong animation offset"},
        {"animation offset negative", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.sequences, offsetof(StudioSequence, anim_offset), -12); },
         "Wrong animation offset -12 of sequence 0"},
        {"channel stream beyond the file", nullptr,
         [](MbFiles &f) { poke<uint16_t>(f.main, f.layout.anims[0], 0xFFFF); },
         "Wrong animation data of sequence 0"},
        {"runs that do not cover the frames", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.sequences, offsetof(StudioSequence, frame_count), 0x7FFFFFFF); },
         "Wrong animation data of sequence 0"},
        {"run without values",
         [](MbModelDesc &d) { d.sequences[0].blends[0].bones[0].channel[1] = {MbRun{2, {}}, MbRun{3, {4}}}; }, nullptr,
         "Wrong animation data of sequence 0"},
        {"textures beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, texture_count), 100000); },
         "Wrong textures offset"},
        {"negative texture width", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.textures, offsetof(StudioTexture, width), -4); },
         "Wrong size -4x4 of texture 0"},
        {"zero texture width under a huge height", nullptr,
         [](MbFiles &f) {
             // Zero times any height is zero pixels, so a check of the pixel bytes alone would
             // accept this size however large the height is.
             poke_field<int32_t>(f.main, f.layout.textures, offsetof(StudioTexture, width), 0);
             poke_field<int32_t>(f.main, f.layout.textures, offsetof(StudioTexture, height), 0x7FFFFFFF);
         },
         "Wrong size 0x2147483647 of texture 0"},
        {"zero texture height", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.textures, offsetof(StudioTexture, height), 0); },
         "Wrong size 4x0 of texture 0"},
        {"texture pixels beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.textures, offsetof(StudioTexture, height), 0x10000); },
         "Wrong data offset"},
        {"texture palette beyond the file", nullptr,
         [](MbFiles &f) {
             // The 4 x 4 pixels take 16 bytes and fit, but only 700 bytes are left for a palette
             // of 256 * 3 = 768.
             poke_field<int32_t>(f.main, f.layout.textures, offsetof(StudioTexture, data_offset),
                                 static_cast<int32_t>(f.main.size()) - 16 - 700);
         },
         "Wrong data offset"},
        {"skin table entry", nullptr, [](MbFiles &f) { poke<int16_t>(f.main, f.layout.skin_table, 1); },
         "Wrong texture 1 in skin table"},
        {"skin table beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, skin_family_count), 0x01000000); },
         "Wrong skin table offset"},
        {"negative skin families", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, skin_family_count), -1); },
         "Wrong skin table size -1x1"},
        {"body parts beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, 0, offsetof(StudioHeader, bodypart_count), 0x00FFFFFF); },
         "Wrong bodyparts offset"},
        {"models beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.bodyparts, offsetof(StudioBodyPart, model_count), 99999); },
         "Wrong models offset"},
        {"meshes beyond the file", nullptr,
         [&](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.models[0], offsetof(StudioBodyModel, mesh_offset), kFar); },
         "Wrong meshes offset"},
        {"vertices beyond the file", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.models[0], offsetof(StudioBodyModel, vertex_count), 0x10000000); },
         "Wrong vertex bones offset"},
        {"vertex positions beyond the file", nullptr,
         [](MbFiles &f) {
             // Leaves room for one position of three floats, while the model has several vertices.
             // The bone bytes of the vertices lie elsewhere and still pass.
             poke_field<int32_t>(f.main, f.layout.models[0], offsetof(StudioBodyModel, vertex_offset),
                                 static_cast<int32_t>(f.main.size()) - 12);
         },
         "Wrong vertices offset"},
        {"normals beyond the file", nullptr,
         [&](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.models[0], offsetof(StudioBodyModel, normal_offset), -4); },
         "Wrong normals offset -4"},
        {"vertex bone out of range", nullptr,
         [](MbFiles &f) {
             // The place of the vertex bones is read from the model record. There is one byte per
             // vertex, so + 3 selects vertex 3, and 2 is one past the last bone.
             int32_t bones = peek<int32_t>(f.main, f.layout.models[0] + offsetof(StudioBodyModel, vertex_bone_offset));
             poke<uint8_t>(f.main, bones + 3, 2);
         },
         "Wrong bone 2 of vertex 3 of model body_ref"},
        {"vertex weights beyond the file",
         [](MbModelDesc &d) { d.flags = STUDIO_HAS_VERTEX_WEIGHTS; },
         [&](MbFiles &f) {
             // The flag set in the description matters here, as it makes the weights part of the
             // model.
             poke_field<int32_t>(f.main, f.layout.models[0], offsetof(StudioBodyModel, vertex_weights_offset), kFar);
         },
         "Wrong vertex weights offset"},
        {"weight bone out of range",
         [](MbModelDesc &d) {
             d.flags = STUDIO_HAS_VERTEX_WEIGHTS;
             // The first four numbers are weights, 128 + 127 = 255, and the next four their bones.
             // Bone 7 has the weight 127 but does not exist in a model of two bones.
             d.bodyparts[0].models[0].vertices[1].weights = {{128, 127, 0, 0}, {0, 7, 255, 255}};
         },
         nullptr, "Wrong weight bone 7 of vertex 1 of model body_ref"},
        {"mesh skin reference", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.meshes[0], offsetof(StudioMesh, skin_ref), 1); },
         "Wrong skin reference 1 of mesh 0 of model body_ref"},
        {"triangle vertex index", nullptr,
         [](MbFiles &f) { poke<int16_t>(f.main, f.layout.tricmds[0] + 2 + 8, 5); },
         "Wrong vertex 5 or normal 0 in triangles of model body_ref"},
        {"triangle normal index", nullptr,
         [](MbFiles &f) { poke<int16_t>(f.main, f.layout.tricmds[0] + 2 + 2, -1); },
         "Wrong vertex 0 or normal -1 in triangles of model body_ref"},
        {"triangle run beyond the file", nullptr,
         [](MbFiles &f) { poke<int16_t>(f.main, f.layout.tricmds[0], -32768); },
         "Wrong triangles of model body_ref"},
        {"triangle list without terminator", nullptr,
         [](MbFiles &f) {
             // One byte is left, too few for even a 16-bit run count, so the walk has to stop with
             // an error before it meets a terminator.
             poke_field<int32_t>(f.main, f.layout.meshes[0], offsetof(StudioMesh, tricmd_offset),
                                 static_cast<int32_t>(f.main.size()) - 1);
         },
         "Wrong triangles of model body_ref"},
        {"attachment bone", nullptr,
         [](MbFiles &f) { poke_field<int32_t>(f.main, f.layout.attachments, offsetof(StudioAttachment, bone), 2); },
         "Wrong bone 2 of attachment 0"},
    };
    for (const CorruptCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new sample, so corruptions do not add up.
        MbModelDesc d = mb_sample_model();
        if (c.describe)
            c.describe(d);
        MbFiles files = mb_build(d);
        if (c.corrupt)
            c.corrupt(files);
        // Loads without the lax option, so the size check applies as well; the hooks overwrite
        // bytes in place and therefore pass it.
        LoadResult r = load(files);
        EXPECT_EQ(r.ok, 0);
        std::string start = std::string("ERROR: ") + c.error;
        // Compares only the beginning, because many messages go on with an offset that depends on
        // how the builder laid out the file.
        EXPECT_EQ(r.err.compare(0, start.size(), start), 0) << r.err;
        EXPECT_NE(r.err.find("! File " + path + " may be corrupted!\n"), std::string::npos) << r.err;
    }
}

TEST_F(LoaderTest, RefusesRecordsOutsideTheTexturesAndGroupFiles)
{
    MbModelDesc d = mb_sample_model();
    d.external_textures = true;
    d.group_count = 2;
    // Moves the animation data out of the main file, so that the offset in layout.anims[0] applies
    // to the file of group 1.
    d.sequences[0].group = 1;
    MbFiles files = mb_build(d);
    // With external textures this offset counts from the start of the textures file, and the error
    // has to name that file, not the main one.
    poke_field<int32_t>(files.textures, files.layout.textures, offsetof(StudioTexture, data_offset), 0x7FFFFFFF);
    LoadResult r = load(files);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.err, "ERROR: Wrong data offset 2147483647 of texture 0! File " + mb_textures_path(path) +
                         " may be corrupted!\n");

    // Built again so that the damaged texture cannot be what fails the second load.
    files = mb_build(d);
    // Sets a 16-bit channel offset to 65520, beyond the end of the small group file. The sequence
    // is described in the main file, yet the message must name the file that holds its data.
    poke<uint16_t>(files.groups[1], files.layout.anims[0], 0xFFF0);
    r = load(files);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.err, "ERROR: Wrong animation data of sequence 0! File " + mb_group_path(path, 1) +
                         " may be corrupted!\n");
}

} // namespace
