// The module helpers over the platform's loader, on the engine stand-in's second
// module: loading by name with and without ".dll", entries and factories by
// handle and by the name of a loaded module, and the failures.
#include <gtest/gtest.h>

#include <string>

#include "engine_host.h"
#include "module_helpers.h"

namespace {

// A loaded module is found by its full path on POSIX and by its file name on Windows.
#if defined(_WIN32)
const char* LoadedName() { return "host_probe.dll"; }
#else
const char* LoadedName() { return EngineHost::ProbeModulePath(); }
#endif

int AskProbe(CreateInterfaceFn factory, const char* name, int* rc) {
  void* object = factory(name, rc);
  return object != nullptr ? HostCallSlot<int>(object, 1) : -1;
}

TEST(ModuleHelpers, LoadFindAndUnloadTheSecondModule) {
  const std::string path = EngineHost::ProbeModulePath();
  ModuleHandle* module = Module_Load(path.c_str());
  ASSERT_NE(module, nullptr);

  CreateInterfaceFn factory = Module_FactoryOf(module);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(factory),
            reinterpret_cast<void*>(Module_GetProc(module, "CreateInterface")));
  int rc = -1;
  EXPECT_EQ(AskProbe(factory, "HostProbe001", &rc), 42);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(AskProbe(factory, "hostprobe001", &rc), -1);
  EXPECT_EQ(rc, 1);

  EXPECT_EQ(reinterpret_cast<void*>(Module_FactoryByName(LoadedName())),
            reinterpret_cast<void*>(factory));
  EXPECT_EQ(reinterpret_cast<void*>(Module_GetProcByName(LoadedName(), "CreateInterface")),
            reinterpret_cast<void*>(factory));
  EXPECT_EQ(Module_GetProc(module, "NoSuchEntry"), nullptr);
  EXPECT_EQ(Module_GetProcByName(LoadedName(), "NoSuchEntry"), nullptr);

  // The name without its extension loads through the ".dll" retry.
  const std::string stem = path.substr(0, path.size() - 4);
  ModuleHandle* again = Module_Load(stem.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(Module_FactoryOf(again)), reinterpret_cast<void*>(factory));
  Module_Unload(again);
  Module_Unload(module);
}

TEST(ModuleHelpers, MissingModulesAndNullHandlesGiveNull) {
  EXPECT_EQ(Module_Load("no_such_module_here"), nullptr);
  EXPECT_EQ(Module_Load(nullptr), nullptr);
  // Too long to take ".dll": not tried cut short.
  EXPECT_EQ(Module_Load(std::string(600, 'm').c_str()), nullptr);
  EXPECT_EQ(Module_FactoryOf(nullptr), nullptr);
  EXPECT_EQ(Module_GetProc(nullptr, "CreateInterface"), nullptr);
  EXPECT_EQ(Module_FactoryByName("no_such_module_here.dll"), nullptr);
  EXPECT_EQ(Module_GetProcByName(nullptr, "CreateInterface"), nullptr);
  Module_Unload(nullptr);
}

TEST(ModuleHelpers, ThisFactoryIsTheModulesCreateInterface) {
  CreateInterfaceFn self = Module_ThisFactory();
  ASSERT_NE(self, nullptr);
  int rc = -1;
  EXPECT_NE(self("GameClientExports001", &rc), nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(self("HostProbe001", &rc), nullptr);
  EXPECT_EQ(rc, 1);
}

}  // namespace
