// The module's view of the menu library's exports object reaches the slots the
// library lays out: checked against the engine stand-in's hand-built object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_api.h"
#include "engine_host.h"

namespace {

void* ClientFactory(const char* name, int* returnCode) { return nullptr; }

// The hand-built object carries no type information for the vptr sanitizer.
__attribute__((no_sanitize("vptr"))) void DriveMenu(IGameMenuExports* menu) {
  EXPECT_TRUE(menu->Initialize(ClientFactory));
  EXPECT_TRUE(menu->IsActive());
  menu->KeyEvent(241, 1);
  menu->SetCursorPos(17, 29);
  menu->ShowGameMenu(2, 1, 0);
  menu->CloseBuyMenu();
}

TEST(MenuExports, OperationsReachTheLibrarysSlots) {
  EngineHost host;
  host.menuActive = true;
  DriveMenu(static_cast<IGameMenuExports*>(host.MenuObject()));
  EXPECT_EQ(host.TrapCount(), 0);
  EXPECT_EQ(host.menuClientFactory, reinterpret_cast<void*>(&ClientFactory));
  struct Expected {
    const char* name;
    std::vector<HostArg> args;
  };
  const Expected kCalls[] = {
      {"MenuInitialize", {HostInt(1)}},
      {"MenuIsActive", {}},
      {"MenuKeyEvent", {HostInt(241), HostInt(1)}},
      {"MenuCursor", {HostInt(17), HostInt(29)}},
      {"MenuShow", {HostInt(2), HostInt(1), HostInt(0)}},
      {"MenuCloseBuyMenu", {}},
  };
  ASSERT_EQ(host.Calls().size(), std::size(kCalls));
  for (std::size_t i = 0; i < std::size(kCalls); ++i) {
    EXPECT_EQ(host.Calls()[i].name, kCalls[i].name);
    EXPECT_EQ(host.Calls()[i].args, kCalls[i].args) << kCalls[i].name;
  }
}

}  // namespace
