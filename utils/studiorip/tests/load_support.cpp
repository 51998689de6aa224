// In-process loader runs for the tests.
#include "load_support.h"

#include <gtest/gtest.h>

#include "studio_model.h"

// Runs load_model on clean globals and returns its result with both output streams. Options are
// set after reset_model, which clears them, and capture starts just before the load.
LoadResult run_load(const std::string &path, unsigned flags, const std::string &target)
{
    reset_model();
    g_Options.flags = flags;
    Ut_strncpy(g_Options.target_dir, target.c_str(), sizeof(g_Options.target_dir));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LoadResult r;
    r.ok = load_model(path.c_str());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}
