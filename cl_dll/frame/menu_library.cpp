// The menu library connection and the calls into its exports object. The object
// is built by another module and carries no type information for the sanitizer
// build, hence no_sanitize("vptr") on the functions that call it.
#include "menu_library.h"

// Forwards the client's menu calls to an object fetched through the mobile platform's
// native-object lookup. Menu_Connect stores the pointer once, and the wrappers test it on each
// call, so they may run before a connection exists. Because the lookup needs g_MobileApi, an
// attempt made before HUD_MobilityInterface has bound that table finds nothing, while a later one
// can still succeed.
IGameMenuExports* g_MenuExports;

namespace {

constexpr char kMenuFactoryName[] = "MenuFactory";
constexpr char kMenuExportsName[] = "GameMenuExports001";

}  // namespace

IGameMenuExports* Menu_GetExports() {
  if (g_MobileApiPresent == 0 || g_MobileApi.GetNativeObject == nullptr) return nullptr;
  const auto factory =
      reinterpret_cast<CreateInterfaceFn>(g_MobileApi.GetNativeObject(kMenuFactoryName));
  if (factory == nullptr) return nullptr;
  // The factory returns an untyped pointer, so this name must belong to an object with the
  // IGameMenuExports layout. No return code is requested because a null result already reports the
  // miss.
  return static_cast<IGameMenuExports*>(factory(kMenuExportsName, nullptr));
}

void Menu_Connect() {
  if (g_MenuExports != nullptr) return;
  g_MenuExports = Menu_GetExports();
  if (g_MenuExports == nullptr) Menu_Print("Error: native object \"MenuFactory\" is unavailable\n");
}

bool Menu_Print(const char* text) {
  if (text == nullptr) text = "";
  // The text goes in as an argument, never as the format, so a percent sign in it prints
  // literally.
  g_Engine.ConsolePrintf("%s", text);
  if (g_MobileApiPresent == 0 || g_MobileApi.ShowWarning == nullptr) return false;
  g_MobileApi.ShowWarning("%s", text);
  return true;
}

__attribute__((no_sanitize("vptr"))) bool Menu_Initialize(CreateInterfaceFn clientFactory) {
  return g_MenuExports != nullptr && g_MenuExports->Initialize(clientFactory);
}

__attribute__((no_sanitize("vptr"))) bool Menu_IsActive() {
  return g_MenuExports != nullptr && g_MenuExports->IsActive();
}

__attribute__((no_sanitize("vptr"))) void Menu_KeyEvent(int key, int down) {
  if (g_MenuExports != nullptr) g_MenuExports->KeyEvent(key, down);
}

__attribute__((no_sanitize("vptr"))) void Menu_SetCursorPos(int x, int y) {
  if (g_MenuExports != nullptr) g_MenuExports->SetCursorPos(x, y);
}

__attribute__((no_sanitize("vptr"))) void Menu_ShowGameMenu(int type, int flags, int extra) {
  if (g_MenuExports != nullptr) g_MenuExports->ShowGameMenu(type, flags, extra);
}

__attribute__((no_sanitize("vptr"))) void Menu_CloseBuyMenu() {
  if (g_MenuExports != nullptr) g_MenuExports->CloseBuyMenu();
}
