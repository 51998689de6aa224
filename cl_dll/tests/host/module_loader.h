// Loading the client module the way the engine does: by file name, then by
// exported name. One narrow interface; the backends sit beside it.
#pragma once

#include <string>

struct HostModule;

// Returns null and sets *error when the file cannot be loaded.
HostModule* Host_LoadModule(const char* path, std::string* error);

// Returns null when the module exports no such name.
void* Host_ModuleSymbol(HostModule* module, const char* name);

// Unloads the module; returns false when it is still mapped afterwards, which
// would carry its globals over into the next load.
bool Host_UnloadModule(HostModule* module, const char* path);
