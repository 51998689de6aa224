// Module helpers: loading other modules by name and reaching their entries and
// interface factories, over the platform layer of module_sys.h.
#pragma once

#include "engine_api.h"
#include "module_sys.h"

// Tries the name as given, then with ".dll" appended; null when both fail.
ModuleHandle* Module_Load(const char* name);
// A null handle is ignored.
void Module_Unload(ModuleHandle* module);
// Null for a null handle or a missing entry.
ModuleProc Module_GetProc(ModuleHandle* module, const char* entry);
// Null unless a module of that name is already loaded and has the entry.
ModuleProc Module_GetProcByName(const char* module, const char* entry);
// The module's "CreateInterface"; null for a null handle or when it has none.
CreateInterfaceFn Module_FactoryOf(ModuleHandle* module);
CreateInterfaceFn Module_FactoryByName(const char* module);
// This module's CreateInterface.
CreateInterfaceFn Module_ThisFactory();
