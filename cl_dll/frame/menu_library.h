// The engine's menu library: found through the mobile platform's named objects,
// its "GameMenuExports001" object kept in g_MenuExports from the first HUD_Init
// that finds it until unload. Every use tests it for null first: the module
// works without the library.
#pragma once

#include "engine_api.h"

extern IGameMenuExports* g_MenuExports;  // null until found

// Null when the mobile platform or its "MenuFactory" is missing, or the factory
// does not know "GameMenuExports001".
IGameMenuExports* Menu_GetExports();
// Looks the library up while g_MenuExports is null; reports each miss.
void Menu_Connect();
// Prints the text to the engine console and, when the mobile platform can show
// warnings, there too; false when it could only go to the console.
bool Menu_Print(const char* text);

// The library's operations, each doing nothing (false) while it is not connected.
bool Menu_Initialize(CreateInterfaceFn clientFactory);
bool Menu_IsActive();
void Menu_KeyEvent(int key, int down);
void Menu_SetCursorPos(int x, int y);
void Menu_ShowGameMenu(int type, int flags, int extra);
void Menu_CloseBuyMenu();
