// Test support: a temporary directory removed with its contents at the end of
// the test, optionally the working directory meanwhile, and environment edits.
#pragma once

#include <filesystem>
#include <string>

class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir &) = delete;
    TestDir &operator=(const TestDir &) = delete;

    // Makes the directory the working directory until the destructor.
    void enter();
    std::string path(const std::string &name) const;
    const std::filesystem::path &root() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
};

void set_env(const char *name, const char *value);
void unset_env(const char *name);
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);
