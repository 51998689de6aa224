// libFuzzer target for the loader. The input is the main file, optionally
// followed by the textures file and the sequence-group files 01, 02, ...,
// each introduced by the 8-byte marker "\0SRFUZZ\0". They are written to a
// private temporary directory and loaded with -V, so that a header length
// unlike the size does not stop the load before the records are checked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "load_support.h"
#include "studio_model.h"

static const char kMarker[8] = {'\0', 'S', 'R', 'F', 'U', 'Z', 'Z', '\0'};

static std::string s_Dir;

static std::string part_path(int part)
{
    const std::string path = s_Dir + "/fuzz.mdl";
    return part == 0 ? path : part == 1 ? mb_textures_path(path) : mb_group_path(path, part - 1);
}

static void remove_parts(void)
{
    for (int part = 0; part < 4; ++part)
        std::remove(part_path(part).c_str());
}

static void remove_dir(void)
{
    remove_parts();
    rmdir(s_Dir.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char templ[] = "/tmp/studiorip-fuzz-XXXXXX";
    if (!mkdtemp(templ))
        std::abort();
    s_Dir = templ;
    std::atexit(remove_dir);
    return 0;
}

static void write_part(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    remove_parts();
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const uint8_t *end = static_cast<const uint8_t *>(memmem(data + start, size - start, kMarker, sizeof(kMarker)));
        size_t stop = end ? static_cast<size_t>(end - data) : size;
        write_part(part_path(part), data + start, stop - start);
        if (!end)
            break;
        start = stop + sizeof(kMarker);
    }
    reset_model();
    g_Options.flags = OPT_NO_LOG | OPT_LAX_SIZE;
    load_model(part_path(0).c_str());
    reset_model();
    return 0;
}
