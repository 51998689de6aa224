// Test support: runs the built studiorip in the working directory and
// collects its exit code and both output streams.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int code;
    std::string out;
    std::string err;
};

// Runs the program with args from the working directory. The streams go
// through files named in scratch_dir, which the caller owns.
ProgramResult run_studiorip(const std::vector<std::string> &args, const std::string &scratch_dir);
// The program path as the program itself sees it in argv[0].
std::string studiorip_path(void);
