// Writes the fixture models as seed inputs of the loader's fuzz target, in
// its layout: main file, then each further file behind the marker.
#include <cstdio>
#include <string>

#include "model_builder.h"

// Packs two built models into one seed file each: the plain sample, and a variant with bind
// matrices, vertex weights, an external textures file and a second sequence group. main derives
// the second from the first, and write_seed joins the parts in the order in which the fuzz target
// splits them.
static void write_seed(const std::string &path, const MbFiles &files)
{
    static const char kMarker[8] = {'\0', 'S', 'R', 'F', 'U', 'Z', 'Z', '\0'};
    std::vector<uint8_t> bytes = files.main;
    // Added even when empty, so that group 1 always follows the second marker.
    std::vector<std::vector<uint8_t>> parts = {files.textures};
    for (size_t g = 1; g < files.groups.size(); ++g)
        parts.push_back(files.groups[g]);
    for (const auto &part : parts) {
        bytes.insert(bytes.end(), kMarker, kMarker + sizeof(kMarker));
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    MbModelDesc sample = mb_sample_model();
    write_seed(dir + "/sample", mb_build(sample));
    MbModelDesc extended = sample;
    extended.flags = STUDIO_HAS_BIND_MATRICES | STUDIO_HAS_VERTEX_WEIGHTS;
    extended.external_textures = true;
    extended.group_count = 2;
    extended.sequences.push_back(sample.sequences[0]);
    extended.sequences[1].label = "walk";
    // Sequence 0 stays in group 0, so both places of animation data are covered.
    extended.sequences[1].group = 1;
    write_seed(dir + "/extended", mb_build(extended));
    return 0;
}
