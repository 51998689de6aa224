// End to end: the built program writes the QC script, SMDs and textures of a
// fixture model, and a writer that fails ends only itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"
#include "writer_support.h"

namespace {

class WritersEndToEnd : public WriterTest {
protected:
    TestDir scratch;

    void SetUp() override
    {
        WriterTest::SetUp();
        unset_env("STUDIORIP_ACT_PATH");
        write_file("activities.txt", "ACT_RESET\nACT_IDLE\n");
        ASSERT_TRUE(mb_write(mb_build(mb_sample_model()), "m.mdl"));
    }

    ProgramResult run_program(const std::vector<std::string> &args)
    {
        return run_studiorip(args, scratch.root().string());
    }
};

const std::string kEnd = "Done.\n" + std::string(50, '-') + "\n";

TEST_F(WritersEndToEnd, WritesEveryFileInPipelineOrder)
{
    ProgramResult r = run_program({"-a", "-t", "m.mdl", "out"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("MDL: m.mdl.\n"
                         "QC Script: out/m.qc\n"
                         "Reference: out/body_ref.smd.\n"
                         "Sequence: out/anims/idle.smd.\n"
                         "Texture: out/textures/skin.bmp.\n" +
                         kEnd),
              std::string::npos)
        << r.out;
    const std::string qc = text("out/m.qc");
    EXPECT_TRUE(has_line(qc, "$cdtexture \"./textures/\""));
    EXPECT_TRUE(has_line(qc, "\t\"anims/idle\""));
    EXPECT_TRUE(has_line(text("out/body_ref.smd"), "triangles"));
    EXPECT_TRUE(has_line(text("out/anims/idle.smd"), "time 4"));
    EXPECT_EQ(read_file("out/textures/skin.bmp").size(), 1078u + 16u);
}

TEST_F(WritersEndToEnd, FailedWritersStillEndWithDoneButFailTheRun)
{
    std::filesystem::create_directories("out/m.qc");
    write_file("out/textures", "");
    ProgramResult r = run_program({"-t", "m.mdl", "out"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: Couldn't write out/m.qc.\n"
                     "ERROR: Destination path is too long or write permission denied. Couldn't create directory for "
                     "textures.\n");
    EXPECT_NE(r.out.find("MDL: m.mdl.\nReference: out/body_ref.smd.\nSequence: out/idle.smd.\n" + kEnd),
              std::string::npos)
        << r.out;
}

// A full disk shows only when the buffered bytes are written out, at the
// latest when the file is closed. The device that is always full is POSIX's.
TEST_F(WritersEndToEnd, WriteErrorsOnAFullDiskFailTheRun)
{
#ifdef _WIN32
    GTEST_SKIP() << "no always-full device on Windows";
#else
    struct Case {
        const char *file;   // in out/, made a link to the full device
        const char *error;  // the writer's error line
        const char *missed; // the progress line that is not printed
    };
    const Case kCases[] = {
        {"m.qc", "ERROR: Couldn't write out/m.qc.\n", "QC Script: out/m.qc\n"},
        {"body_ref.smd", "ERROR: Couldn't write out/body_ref.smd.\n", "Reference: out/body_ref.smd.\n"},
        {"idle.smd", "ERROR: Couldn't write out/idle.smd.\n", "Sequence: out/idle.smd.\n"},
        {"skin.bmp", "ERROR: Couldn't write texture file out/skin.bmp.\n", "Texture: out/skin.bmp.\n"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
        std::filesystem::create_symlink("/dev/full", std::string("out/") + c.file);
        ProgramResult r = run_program({"m.mdl", "out"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out.find(c.missed), std::string::npos) << r.out;
        ASSERT_GE(r.out.size(), kEnd.size());
        EXPECT_EQ(r.out.substr(r.out.size() - kEnd.size()), kEnd);
    }
    std::filesystem::remove_all("out");
#endif
}

} // namespace
