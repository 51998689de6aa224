// Module helpers over the platform's module loader.
#include "module_helpers.h"

#include <cstring>

#include "module_exports.h"
#include "str_util.h"

namespace {

// Thin, null-tolerant wrappers over the platform loader that turn a module or its name into a
// handle, an entry or an interface factory. The two factory lookups go through the general entry
// lookups with one fixed entry name, so they share their null handling.
constexpr int kModuleNameSize = 512;
constexpr char kFactoryEntry[] = "CreateInterface";

CreateInterfaceFn AsFactory(ModuleProc proc) { return reinterpret_cast<CreateInterfaceFn>(proc); }

}  // namespace

ModuleHandle* Module_Load(const char* name) {
  if (name == nullptr) return nullptr;
  ModuleHandle* module = Sys_LoadModule(name);
  if (module != nullptr) return module;
  // A name that does not fit with ".dll" is not tried cut short: the cut name
  // could be another file.
  if (std::strlen(name) + 4 >= static_cast<std::size_t>(kModuleNameSize)) return nullptr;
  char withExtension[kModuleNameSize];
  // The length test above leaves room for the four added characters and the terminator: a
  // 507-character name gives 511 characters plus the null, exactly 512.
  Str_Format(withExtension, sizeof(withExtension), "%s.dll", name);
  return Sys_LoadModule(withExtension);
}

void Module_Unload(ModuleHandle* module) {
  if (module != nullptr) Sys_UnloadModule(module);
}

ModuleProc Module_GetProc(ModuleHandle* module, const char* entry) {
  if (module == nullptr || entry == nullptr) return nullptr;
  return Sys_ModuleEntry(module, entry);
}

ModuleProc Module_GetProcByName(const char* module, const char* entry) {
  if (module == nullptr || entry == nullptr) return nullptr;
  return Sys_LoadedModuleEntry(module, entry);
}

CreateInterfaceFn Module_FactoryOf(ModuleHandle* module) {
  // A failed lookup stays null through the cast, so callers need to test only the factory.
  return AsFactory(Module_GetProc(module, kFactoryEntry));
}

CreateInterfaceFn Module_FactoryByName(const char* module) {
  return AsFactory(Module_GetProcByName(module, kFactoryEntry));
}

// Takes the address directly, so it needs no handle and cannot fail.
CreateInterfaceFn Module_ThisFactory() { return CreateInterface; }
