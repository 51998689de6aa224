// Other modules of the process: one narrow interface over the platform's module
// loader, with its backends beside it (module_sys_posix.cpp, module_sys_win32.cpp).
#pragma once

struct ModuleHandle;  // a loaded module; opaque
using ModuleProc = void (*)();

// Null when the file cannot be loaded.
ModuleHandle* Sys_LoadModule(const char* path);
void Sys_UnloadModule(ModuleHandle* module);
// Null when the module has no such entry.
ModuleProc Sys_ModuleEntry(ModuleHandle* module, const char* entry);
// The entry of a module already loaded under that name, leaving its load count
// as it was; null when no such module is loaded or it lacks the entry.
ModuleProc Sys_LoadedModuleEntry(const char* module, const char* entry);
