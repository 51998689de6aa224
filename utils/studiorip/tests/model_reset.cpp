// Frees what a load left in g_Model, for tests and the fuzzer that load many
// models in one process.
#include <cstdlib>

#include "load_support.h"
#include "studio_model.h"

void reset_model(void)
{
    for (int i = 1; i < g_Model.group_count; ++i)
        std::free(g_Model.groups[i].data);
    if (g_Model.textures.data != g_Model.main.data)
        std::free(g_Model.textures.data);
    std::free(g_Model.main.data);
    std::free(g_Model.groups);
    g_Model = StudioModel{};
    g_Options = StudioOptions{};
}
