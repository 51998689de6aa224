// Spawns the program under test through the system shell, so that the same
// code runs natively and, for the Windows build, inside Wine.
#include "run_program.h"

#include <cstdio>
#include <cstdlib>

#include "test_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

std::string studiorip_path(void)
{
    std::string path = STUDIORIP_EXE;
#ifdef _WIN32
    // The build names a host path; Wine sees the host's root as drive Z.
    if (!path.empty() && path[0] == '/') {
        for (char &c : path)
            if (c == '/')
                c = '\\';
        path = "Z:" + path;
    }
#endif
    return path;
}

static std::string quote(const std::string &arg)
{
#ifdef _WIN32
    return "\"" + arg + "\"";
#else
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
#endif
}

// The Windows runtime writes text streams with CR LF line ends.
static std::string unix_lines(std::string text)
{
#ifdef _WIN32
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
#else
    return text;
#endif
}

ProgramResult run_studiorip(const std::vector<std::string> &args, const std::string &scratch_dir)
{
    std::string out_path = scratch_dir + "/stdout.txt";
    std::string err_path = scratch_dir + "/stderr.txt";
    std::string command = quote(studiorip_path());
    for (const std::string &arg : args) {
        command += ' ';
        command += quote(arg);
    }
    command += " > " + quote(out_path) + " 2> " + quote(err_path);
#ifdef _WIN32
    // cmd strips one pair of quotes around the whole command line.
    command.insert(command.begin(), '"');
    command.push_back('"');
#endif
    int status = std::system(command.c_str());
    ProgramResult r;
#ifdef _WIN32
    r.code = status;
#else
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = unix_lines(read_file(out_path));
    r.err = unix_lines(read_file(err_path));
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}
