// End to end: the built program run on fixture files in a temporary working
// directory, checked by its exit code and both output streams.
#include <functional>

#include <gtest/gtest.h>

#include "load_support.h"
#include "model_builder.h"
#include "run_program.h"
#include "test_dir.h"

namespace {

const std::string kDashes = std::string(50, '-') + "\n";

// Written out as a literal rather than taken from the program, so a change in the program's
// wording fails the tests.
std::string banner()
{
    return "\nLongrun Studio Model Decompiler 1.2.1\nWritten by the Longrun tools team.\n" + kDashes;
}

// The path appears as the program was started, so it comes from studiorip_path() and not from a
// fixed name.
std::string usage()
{
    std::string p = studiorip_path();
    return "usage: " + p + " [-ahlmtuVv] <source_file>\n       " + p +
           " [-ahlmtuVv] <source_file> <target_directory>\n"
           "\nnote:\n"
           "\tby default this decompiler aimed to support extended MDL10 format from Corvane/Delmora/Sablewood.\n"
           "\tif you use an old Orikon Engine studio model compiler you may be need to edit .qc-file after "
           "decompilation.\n"
           "\noptions:\n"
           "\t-a\tplace files with animations to separate directory.\n"
           "\t-l\tdo not output logs.\n"
           "\t-m\tuse Orikon Engine-compatible motion types.\n"
           "\t-t\tplace texture files to separate directory.\n"
           "\t-u\tenable UV coords shifting for Quillon's and Kestrel-Coop's studio model compilers.\n"
           "\t-V\tignore some validation checks for broken models.\n"
           "\t-v\tshow version.\n"
           "\t-h\tthis message.\n";
}

// Tests run inside work, which is why they use bare names such as m.mdl. Members are destroyed in
// reverse order, so work goes first and puts the old working directory back before scratch is
// removed.
class StudioripTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A value set in the developer's shell would send the program to another activities.txt.
        // Entering work has to come before the write, which uses a relative path.
        unset_env("STUDIORIP_ACT_PATH");
        work.enter();
        write_file("activities.txt", "ACT_RESET\nACT_IDLE\n");
    }
    void TearDown() override { unset_env("STUDIORIP_ACT_PATH"); }

    // Hands over scratch as a separate directory, so the working directory that the tests inspect
    // isn't used for it.
    ProgramResult run(const std::vector<std::string> &args) { return run_studiorip(args, scratch.root().string()); }

    void write_model(const MbModelDesc &d, const std::string &path = "m.mdl")
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(mb_write(mb_build(d), path));
    }

    TestDir scratch;
    TestDir work;
};

// No model is written here, yet the cases naming m.mdl get no error about it: the options end the
// run before the file is opened.
TEST_F(StudioripTest, OptionsThatEndTheRun)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    // The complaint goes to standard error while the usage text stays on standard output, which is
    // why the two are compared apart.
    std::string illegal = studiorip_path() + ": illegal option -- x\n";
    // An -l on its own silences even the usage text but still exits with 2, whereas -h or an
    // illegal option after it prints in full. The flags in -amtuV are valid together; what ends
    // that run is the missing source file.
    const Case cases[] = {
        {{}, banner() + usage() + kDashes, ""},
        {{"-h"}, banner() + usage() + kDashes, ""},
        {{"-l", "-h"}, banner() + usage() + kDashes, ""},
        {{"-v", "m.mdl"}, banner() + kDashes, ""},
        {{"-x", "m.mdl"}, banner() + usage() + kDashes, illegal},
        {{"-l", "-x"}, banner() + usage() + kDashes, illegal},
        {{"-l"}, "", ""},
        {{"-amtuV"}, banner() + usage() + kDashes, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ProgramResult r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(StudioripTest, MoreThanTwoArgumentsAreAUsageError)
{
    // The model exists and is valid, so the number of arguments is the only thing left to refuse.
    write_model(mb_sample_model());
    // Options are read up to the first plain argument. In the first case -t therefore counts as a
    // third argument and not as a switch.
    const std::vector<std::string> kArgs[] = {
        {"m.mdl", "out", "-t"},
        {"-a", "m.mdl", "out", "extra"},
        {"m.mdl", "out", "x", "y"},
    };
    for (const std::vector<std::string> &args : kArgs) {
        SCOPED_TRACE(testing::PrintToString(args));
        ProgramResult r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, banner() + usage() + kDashes);
        EXPECT_EQ(r.err, "");
        // Nothing written, neither beside the model nor in the target.
        EXPECT_FALSE(std::filesystem::exists("m.qc"));
        EXPECT_FALSE(std::filesystem::exists("out"));
    }
}

TEST_F(StudioripTest, LoadsAModelAndSaysDone)
{
    write_model(mb_sample_model());
    ProgramResult r = run({"m.mdl"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.compare(0, banner().size(), banner()), 0) << r.out;
    EXPECT_NE(r.out.find("MDL: m.mdl.\n"), std::string::npos) << r.out;
    std::string end = "Done.\n" + kDashes;
    // Without this the subtraction below would wrap on short output and substr would throw.
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);

    // Runs in the same directory again, so it also has to cope with what the first run left there.
    ProgramResult quiet = run({"-l", "m.mdl"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

TEST_F(StudioripTest, CreatesTheTargetDirectory)
{
    write_model(mb_sample_model());
    // Neither level exists yet, so both out and out/sub have to be made.
    ProgramResult r = run({"m.mdl", "out/sub"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory("out/sub"));
    // An absolute path, on Windows with its drive letter.
    std::filesystem::path absolute = work.root() / "abs" / "sub";
    r = run({"m.mdl", absolute.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(absolute));

    // A plain file stands where the first directory should be. The message names file and not
    // file/sub, the part of the path that failed, and the missing Done line shows that the run
    // stopped there.
    write_file("file", "x");
    r = run({"m.mdl", "file/sub"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: Couldn't create directory file.\n");
    EXPECT_EQ(r.out, banner() + "MDL: m.mdl.\n" + kDashes);
}

TEST_F(StudioripTest, RefusesATooLongTargetDirectory)
{
    write_model(mb_sample_model());
    ProgramResult r = run({"m.mdl", std::string(1023, 'd')});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: Destination path is too long.\n");
    // There is no MDL line, so the target's length is checked before the source is announced. A
    // source path that is too long, by contrast, is reported after that line.
    EXPECT_EQ(r.out, banner() + kDashes);
}

TEST_F(StudioripTest, FindsActivitiesThroughTheVariable)
{
    write_model(mb_sample_model());
    // With neither the file nor the variable, the message has to tell the user both ways out.
    std::filesystem::remove("activities.txt");
    ProgramResult r = run({"m.mdl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: Couldn't find file activities.txt.\nPlace activities.txt beside " + studiorip_path() +
                         " or set STUDIORIP_ACT_PATH environment variable.\n");

    std::filesystem::create_directory("acts");
    write_file("acts/activities.txt", "ACT_RESET\n");
    set_env("STUDIORIP_ACT_PATH", (work.root() / "acts").string().c_str());
    r = run({"m.mdl"});
    EXPECT_EQ(r.code, 0) << r.err;

    // A set variable is taken at its word: the failure is now one of opening the file, not of
    // finding it.
    set_env("STUDIORIP_ACT_PATH", "missing");
    r = run({"m.mdl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: Couldn't open file activities.txt.\n");
}

TEST_F(StudioripTest, WarnsAboutRepairedNamesOnStandardOutput)
{
    MbModelDesc d = mb_sample_model();
    // Two sequences with one label are reported as repeated 1 times, since the count is of the
    // extra copies.
    d.sequences.resize(2, d.sequences[0]);
    d.bones[1].name = "bad!name";
    write_model(d);
    ProgramResult r = run({"m.mdl"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // One joined string also pins the order: the warnings come after the model line and before the
    // script is written.
    EXPECT_NE(r.out.find("MDL: m.mdl.\n"
                         "WARNING: Sequence name \"idle\" is repeated 1 times.\n"
                         "WARNING: Added numeric suffix to repeated sequence name(s).\n"
                         "WARNING: Gived name to 1 protected bone.\n"
                         "QC Script: m.qc\n"),
              std::string::npos)
        << r.out;
}

// A model file set up in the working directory and the run's expected error.
struct LoadErrorCase {
    const char *name;
    // May be null for cases that fail before a file is needed. It runs in the working directory
    // after the files of the previous case are gone.
    std::function<void()> setup;
    // The last argument must be the source path, because the expected MDL line is built from it.
    std::vector<std::string> args;
    std::string error;
    std::string warning; // expected on standard output, may be empty
};

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Makes a file of exactly one header, 244 bytes, zero apart from the fields given. A length other
// than 244 is thus what makes the size check fail. Four bytes of ident are copied, without a
// terminator.
std::vector<uint8_t> header_only(const char *ident, int32_t version, int32_t length, int32_t bodyparts)
{
    std::vector<uint8_t> bytes(sizeof(StudioHeader));
    std::memcpy(bytes.data(), ident, 4);
    poke<int32_t>(bytes, offsetof(StudioHeader, version), version);
    poke<int32_t>(bytes, offsetof(StudioHeader, length), length);
    poke<int32_t>(bytes, offsetof(StudioHeader, bodypart_count), bodyparts);
    return bytes;
}

TEST_F(StudioripTest, ReportsEveryLoadError)
{
    // Builds a setup from two optional steps: edit changes the description, so the built files
    // still agree with each other, and corrupt then damages the finished bytes. The copying
    // capture is needed because the returned lambda outlives this call.
    auto sample = [](std::function<void(MbModelDesc &)> edit, std::function<void(MbFiles &)> corrupt) {
        return [=] {
            MbModelDesc d = mb_sample_model();
            if (edit)
                edit(d);
            MbFiles f = mb_build(d);
            if (corrupt)
                corrupt(f);
            ASSERT_TRUE(mb_write(f, "m.mdl"));
        };
    };
    // Moves the textures into mt.mdl, the file that the texture cases then remove or damage.
    auto external = [](MbModelDesc &d) { d.external_textures = true; };
    // Puts the one sequence into group 1, whose file is m01.mdl. Both settings are needed for the
    // program to look for that file.
    auto grouped = [](MbModelDesc &d) {
        d.group_count = 2;
        d.sequences[0].group = 1;
    };
    // 1018 + 4 = 1022 characters. The path ends in .mdl, so its extension can't be the reason for
    // the refusal.
    std::string long_path = std::string(1018, 'p') + ".mdl";
    // Each case is sound in what is checked before the point it tests. 243 bytes is one short of a
    // header. With -V the size mismatch is only a warning, so that case has zero body parts to end
    // in an error after all. In the last case the bones start at 244, right behind the header, and
    // 5000 of them run past the end of the file.
    const LoadErrorCase cases[] = {
        {"path too long", nullptr, {long_path}, "ERROR: Source path is too long.\n", ""},
        {"other extension", nullptr, {"model.txt"}, "ERROR: Only .mdl-files is supported.\n", ""},
        {"no extension", nullptr, {"model"}, "ERROR: Only .mdl-files is supported.\n", ""},
        {"missing file", nullptr, {"missing.mdl"}, "ERROR: Can't open missing.mdl.\n", ""},
        {"243 bytes", [] { write_bytes("x.mdl", std::vector<uint8_t>(243)); }, {"x.mdl"},
         "ERROR: Wrong file size! File x.mdl may be corrupted!\n", ""},
        {"length unlike the size", [] { write_bytes("x.mdl", header_only("IDST", 10, 300, 1)); }, {"x.mdl"},
         "ERROR: Wrong file size! File x.mdl may be corrupted!\n", ""},
        {"length unlike the size with -V", [] { write_bytes("x.mdl", header_only("IDST", 10, 300, 0)); },
         {"-V", "x.mdl"}, "ERROR: x.mdl is not a main LR model file.\n",
         "WARNING: Wrong file size! File x.mdl may be corrupted!\n"},
        {"sequence file given", [] { write_bytes("x.mdl", header_only("IDSQ", 10, 244, 1)); }, {"x.mdl"},
         "ERROR: x.mdl is not a main LR model file.\n", ""},
        {"unknown ident", [] { write_bytes("x.mdl", header_only("IDPO", 10, 244, 1)); }, {"x.mdl"},
         "ERROR: x.mdl is not a valid LR model file.\n", ""},
        {"unknown version", [] { write_bytes("x.mdl", header_only("IDST", 11, 244, 1)); }, {"x.mdl"},
         "ERROR: x.mdl has unknown Studio MDL format version 11.\n", ""},
        {"no body parts", [] { write_bytes("x.mdl", header_only("IDST", 10, 244, 0)); }, {"x.mdl"},
         "ERROR: x.mdl is not a main LR model file.\n", ""},
        {"textures file missing", sample(external, [](MbFiles &f) { f.textures.clear(); }), {"m.mdl"},
         "ERROR: Can't open external textures file mt.mdl.\n", ""},
        {"textures file too short", sample(external, [](MbFiles &f) { f.textures.resize(200); }), {"m.mdl"},
         "ERROR: Wrong file size! File mt.mdl may be corrupted!\n", ""},
        {"textures file without textures",
         sample(external, [](MbFiles &f) { poke<int32_t>(f.textures, offsetof(StudioHeader, texture_count), 0); }),
         {"m.mdl"}, "ERROR: mt.mdl is not a valid external textures file.\n", ""},
        {"textures file of another kind", sample(external, [](MbFiles &f) { std::memcpy(f.textures.data(), "IDSQ", 4); }),
         {"m.mdl"}, "ERROR: mt.mdl is not a valid external textures file.\n", ""},
        {"sequence file missing", sample(grouped, [](MbFiles &f) { f.groups[1].clear(); }), {"m.mdl"},
         "ERROR: Can't open sequence file m01.mdl.\n", ""},
        {"sequence file of another kind", sample(grouped, [](MbFiles &f) { std::memcpy(f.groups[1].data(), "IDST", 4); }),
         {"m.mdl"}, "ERROR: m01.mdl is not a valid sequence file.\n", ""},
        {"sequence file size unlike its length", sample(grouped, [](MbFiles &f) { f.groups[1].push_back(0); }),
         {"m.mdl"}, "ERROR: Wrong file size! File m01.mdl may be corrupted!\n", ""},
        {"record beyond the file",
         sample(nullptr, [](MbFiles &f) { poke<int32_t>(f.main, offsetof(StudioHeader, bone_count), 5000); }),
         {"m.mdl"}, "ERROR: Wrong bones offset 244! File m.mdl may be corrupted!\n", ""},
    };
    for (const LoadErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers would spoil later cases: an m01.mdl from one case would satisfy the case that
        // expects it missing. A file that isn't there is no error for remove.
        for (const char *f : {"x.mdl", "m.mdl", "mt.mdl", "m01.mdl"})
            std::filesystem::remove(f);
        if (c.setup)
            c.setup();
        ProgramResult r = run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.error);
        std::string source = c.args.back();
        // The model line is expected even when the path is refused, and a warning falls between it
        // and the closing dashes.
        EXPECT_EQ(r.out, banner() + "MDL: " + source + ".\n" + c.warning + kDashes);
    }
}

} // namespace
