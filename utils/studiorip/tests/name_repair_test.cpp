// Name repair: the validity rule, path stripping and the repairs of texture,
// body part, model, sequence and bone names with their warnings.
#include <gtest/gtest.h>

#include "load_support.h"
#include "name_repair.h"
#include "studio_model.h"
#include "test_dir.h"

namespace {

// is_valid_name edits the buffer it is given: one bad last character is cut off first and the rest
// is judged after that. "CON!" shows the order, since it is cut to "CON" and then still refused,
// so a refused name can come back shorter.
TEST(IsValidName, AcceptsTheAllowedSetCutsOneBadLastCharacterRefusesDeviceNames)
{
    struct Case {
        const char *name;
        int valid;
        const char *after;
    };
    // A name must begin with a letter or digit, so "9lives" passes and "_under" fails although
    // underscores are fine later on. Two bad characters at the end are too many to cut, which
    // leaves "ab!!" whole. Device names match in either case and up to the first dot, as
    // "Aux.tar.gz" shows, while "COM0" and "LPT10" are ordinary names.
    const Case cases[] = {
        {"Bip01 Pelvis", 1, "Bip01 Pelvis"},
        {"Bip01 Pelvis!", 1, "Bip01 Pelvis"},
        {"Bip01!Pelvis", 0, "Bip01!Pelvis"},
        {"a.b-c_d (e)[f]", 1, "a.b-c_d (e)[f]"},
        {"9lives", 1, "9lives"},
        {"", 0, ""},
        {"_under", 0, "_under"},
        {"!", 0, "!"},
        {"a!", 1, "a"},
        {"ab!!", 0, "ab!!"},
        {"tab\there", 0, "tab\there"},
        {"CON", 0, "CON"},
        {"nul.bmp", 0, "nul.bmp"},
        {"Aux.tar.gz", 0, "Aux.tar.gz"},
        {"prn", 0, "prn"},
        {"com1", 0, "com1"},
        {"LPT9.smd", 0, "LPT9.smd"},
        {"CON!", 0, "CON"},
        {"COM0", 1, "COM0"},
        {"LPT10", 1, "LPT10"},
        {"CONSOLE", 1, "CONSOLE"},
        {"con_1", 1, "con_1"},
        {"COMA", 1, "COMA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The check may shorten the name, so each case runs on a writable copy.
        char name[32];
        Ut_strncpy(name, c.name, sizeof(name));
        EXPECT_EQ(is_valid_name(name), c.valid);
        EXPECT_STREQ(name, c.after);
    }
}

// Both kinds of slash separate directories and the last one counts. A colon does not, so "c:x"
// stays whole.
TEST(StripNamePath, KeepsTheFileNameAndTerminatesTheField)
{
    struct Case {
        const char *name;
        const char *after;
    };
    const Case cases[] = {
        {"anims/walk", "walk"}, {"a\\b\\c.bmp", "c.bmp"}, {"c:dir/x.smd", "x.smd"},
        {"c:x", "c:x"},         {"plain", "plain"},       {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char name[32];
        Ut_strncpy(name, c.name, sizeof(name));
        strip_name_path(name, sizeof(name));
        EXPECT_STREQ(name, c.after);
    }
    // A field filled to its last byte has no terminator. The call must give up the last character
    // for one, which turns eight letters into seven.
    char full[8];
    std::memset(full, 'a', sizeof(full));
    strip_name_path(full, sizeof(full));
    EXPECT_STREQ(full, "aaaaaaa");
}

// Takes a description through the whole path of build, write and load, then reads the repaired
// names back from the loaded image at the offsets the builder published.
class NameRepairTest : public testing::Test {
protected:
    // The load leaves its result in the global g_Model, so each test has to free it before the
    // next one loads.
    void TearDown() override { reset_model(); }

    // Loads d and returns what the repair printed after the "MDL:" line.
    std::string repair(const MbModelDesc &d)
    {
        files = mb_build(d);
        EXPECT_TRUE(mb_write(files, path));
        LoadResult r = run_load(path);
        EXPECT_EQ(r.ok, 1) << r.err;
        EXPECT_EQ(r.err, "");
        // The load announces the file before any warning. That line is checked here and cut off,
        // so the tests compare the warnings alone.
        std::string head = "MDL: " + path + ".\n";
        EXPECT_EQ(r.out.compare(0, head.size(), head), 0);
        return r.out.substr(head.size());
    }

    template <class T>
    std::string name_at(int32_t record, int index)
    {
        // The record comes from g_Model and not from files.main, which still holds the names as
        // they were built.
        T rec;
        EXPECT_TRUE(studio_read(g_Model.main.data, g_Model.main.size, record, index, &rec));
        return studio_name(rec.name);
    }
    std::string texture(int i) { return name_at<StudioTexture>(files.layout.textures, i); }
    std::string model(int i) { return name_at<StudioBodyModel>(files.layout.models[i], 0); }
    std::string part(int i) { return name_at<StudioBodyPart>(files.layout.bodyparts, i); }
    std::string bone(int i) { return name_at<StudioBone>(files.layout.bones, i); }
    std::string sequence(int i)
    {
        StudioSequence rec;
        EXPECT_TRUE(studio_read(g_Model.main.data, g_Model.main.size, files.layout.sequences, i, &rec));
        return studio_name(rec.label);
    }

    TestDir dir;
    // The initializer calls dir, so dir has to be declared above this member.
    std::string path = dir.path("m.mdl");
    MbFiles files;
};

// The first holder keeps its name and the warning counts the others: three equal textures are
// "repeated 2 times". The suffix goes after the old extension and brings a new one.
TEST_F(NameRepairTest, NumbersRepeatedTextureNames)
{
    MbModelDesc d = mb_sample_model();
    d.textures.resize(3, d.textures[0]);
    EXPECT_EQ(repair(d), "WARNING: Texture name \"skin.bmp\" is repeated 2 times.\n"
                         "WARNING: Added numeric suffix to repeated texture name(s).\n");
    EXPECT_EQ(texture(0), "skin.bmp");
    EXPECT_EQ(texture(1), "skin.bmp_1.bmp");
    EXPECT_EQ(texture(2), "skin.bmp_2.bmp");
}

// A name made of # and digits is accepted on the 1 x 16 texture but replaced on the 64 x 64 one.
// The third name loses "dir/" and still ends in two bad characters, so it is replaced too.
TEST_F(NameRepairTest, SizedTextureNamesAreKeptOnlyOnOnePixelTextures)
{
    MbModelDesc d = mb_sample_model();
    d.textures.resize(3, d.textures[0]);
    d.textures[0] = MbTexture{"#016004pal", 0, 1, 16, {}, {}};
    d.textures[1] = MbTexture{"#016004pal", 0, 64, 64, {}, {}};
    d.textures[2] = MbTexture{"dir/bad name!?", 0, 4, 4, {}, {}};
    EXPECT_EQ(repair(d), "WARNING: Gived name to 2 protected textures.\n");
    EXPECT_EQ(texture(0), "#016004pal");
    EXPECT_EQ(texture(1), "STUDIORIP_Texture1.bmp");
    EXPECT_EQ(texture(2), "STUDIORIP_Texture2.bmp");
}

// 60 characters plus "_1.bmp" make 66, and 31 plus "_1" make 33, both too long for their fields.
// The suffix is then put on a generated name instead.
TEST_F(NameRepairTest, FallsBackWhenTheSuffixDoesNotFit)
{
    MbModelDesc d = mb_sample_model();
    d.textures.resize(2, d.textures[0]);
    d.textures[0].name = d.textures[1].name = std::string(60, 't');
    d.sequences.resize(2, d.sequences[0]);
    d.sequences[0].label = d.sequences[1].label = std::string(31, 's');
    repair(d);
    EXPECT_EQ(texture(1), "STUDIORIP_Texture1_1.bmp");
    EXPECT_EQ(sequence(1), "STUDIORIP_Sequence1_1");
}

// Path and ".smd" are stripped before names are compared, so "models/body.smd" collides with the
// second model's "body". Generated names count replacements, not positions: the third model and
// the third part both get number 1.
TEST_F(NameRepairTest, RepairsBodyPartAndModelNames)
{
    MbModelDesc d = mb_sample_model();
    d.bodyparts.resize(3, d.bodyparts[0]);
    d.bodyparts[0].models[0].name = "models/body.smd";
    d.bodyparts[1].models[0].name = "body";
    d.bodyparts[2].name = "?part";
    d.bodyparts[2].models[0].name = "#bad";
    EXPECT_EQ(repair(d), "WARNING: Model name \"body\" is repeated 1 times.\n"
                         "WARNING: Gived name to 1 protected bodypart.\n"
                         "WARNING: Gived name to 1 protected model.\n"
                         "WARNING: Added numeric suffix to repeated bodypart name(s).\n");
    EXPECT_EQ(model(0), "body");
    EXPECT_EQ(model(1), "body_1");
    EXPECT_EQ(model(2), "STUDIORIP_Model1");
    EXPECT_EQ(part(2), "STUDIORIP_Bodypart1");
    EXPECT_EQ(part(0), "body");
}

// A hyphen is allowed inside a name but not at its start, so "-run" is replaced while the other
// two labels only lose their extension or path.
TEST_F(NameRepairTest, RepairsSequenceLabels)
{
    MbModelDesc d = mb_sample_model();
    d.sequences.resize(3, d.sequences[0]);
    d.sequences[0].label = "idle.smd";
    d.sequences[1].label = "anims/walk";
    d.sequences[2].label = "-run";
    EXPECT_EQ(repair(d), "WARNING: Gived name to 1 protected sequence.\n");
    EXPECT_EQ(sequence(0), "idle");
    EXPECT_EQ(sequence(1), "walk");
    EXPECT_EQ(sequence(2), "STUDIORIP_Sequence1");
}

// A suffix must not produce a name that is already in use. The last "walk" cannot become "walk_1",
// which the first sequence holds, and so moves on to "walk_2".
TEST_F(NameRepairTest, SuffixedNamesStayUnique)
{
    MbModelDesc d = mb_sample_model();
    d.sequences.resize(4, d.sequences[0]);
    const char *labels[] = {"walk_1", "walk", "walk_1", "walk"};
    for (int i = 0; i < 4; ++i)
        d.sequences[i].label = labels[i];
    EXPECT_EQ(repair(d), "WARNING: Sequence name \"walk_1\" is repeated 1 times.\n"
                         "WARNING: Sequence name \"walk\" is repeated 1 times.\n"
                         "WARNING: Added numeric suffix to repeated sequence name(s).\n");
    EXPECT_EQ(sequence(0), "walk_1");
    EXPECT_EQ(sequence(1), "walk");
    EXPECT_EQ(sequence(2), "walk_1_1");
    EXPECT_EQ(sequence(3), "walk_2");
}

// The slash in "dir/bone" is not treated as a path here, so it makes the name invalid. Cutting the
// bad last character of bone 0 and the 32nd letter of bone 3 is not counted in the warning, which
// reports the two replaced names.
TEST_F(NameRepairTest, RepairsBoneNamesWithoutStrippingOrNumbering)
{
    MbModelDesc d = mb_sample_model();
    d.bones.resize(4, d.bones[1]);
    d.bones[0].name = "Bip01 Pelvis!";
    d.bones[1].name = "Bip01!Pelvis";
    d.bones[2].name = "dir/bone";
    d.bones[3].name = std::string(32, 'b');
    EXPECT_EQ(repair(d), "WARNING: Gived name to 2 protected bones.\n");
    EXPECT_EQ(bone(0), "Bip01 Pelvis");
    EXPECT_EQ(bone(1), "STUDIORIP_Bone1");
    EXPECT_EQ(bone(2), "STUDIORIP_Bone2");
    EXPECT_EQ(bone(3), std::string(31, 'b'));
}

} // namespace
