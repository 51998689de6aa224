// The interface registry's list and CreateInterface, the lookup the engine's
// menu library and other modules call by name.
#include "interface_registry.h"

#include <cstring>

#include "module_exports.h"

InterfaceListNode* g_InterfaceList;

InterfaceListNode::InterfaceListNode(InstantiateInterfaceFn create, const char* name)
    : m_Create(create), m_Name(name), m_Next(g_InterfaceList) {
  g_InterfaceList = this;
}

// The first registration whose name matches exactly (case matters).
CLIENT_EXPORT void* CreateInterface(const char* name, int* returnCode) {
  if (name != nullptr) {
    for (InterfaceListNode* node = g_InterfaceList; node != nullptr; node = node->m_Next) {
      if (std::strcmp(node->m_Name, name) != 0) continue;
      if (returnCode != nullptr) *returnCode = 0;
      return node->m_Create();
    }
  }
  if (returnCode != nullptr) *returnCode = 1;
  return nullptr;
}
