// Temporary directories and environment edits for the studiorip tests.
#include "test_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

TestDir::TestDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name is already taken, so another number is drawn
    // and two tests running at once don't share a directory.
    do {
        dir_ = base / ("studiorip-test-" + std::to_string(rd()));
    } while (!std::filesystem::create_directory(dir_));
}

TestDir::~TestDir()
{
    // The error code keeps the destructor from throwing. Leaving the directory comes first, since
    // Windows won't remove one that is in use as the working directory.
    std::error_code ec;
    if (!old_cwd_.empty())
        std::filesystem::current_path(old_cwd_, ec);
    std::filesystem::remove_all(dir_, ec);
}

void TestDir::enter()
{
    // Only the first call remembers where to return; a second would otherwise store dir_ itself.
    if (old_cwd_.empty())
        old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

std::string TestDir::path(const std::string &name) const
{
    return (dir_ / name).string();
}

void set_env(const char *name, const char *value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

void unset_env(const char *name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    // Binary mode keeps the byte count exact, which matters for models whose stored length must
    // match their size.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
