// The interface registry: objects this module offers other modules by name
// through CreateInterface. Each InterfaceListNode is a static object that links
// itself at the head of g_InterfaceList when it is built (at its rank in
// module_globals.h), so the list holds the registrations newest first; nodes
// live from load to unload and are never unlinked.
#pragma once

#include "engine_api.h"

// The root of every object CreateInterface hands out. Slot 0 is the engine's
// one-slot destructor: a C++ virtual destructor would take two slots and move
// every operation after it. The objects are static, so nothing is destroyed
// through it.
class IBaseInterface {
 public:
  virtual void DestructorSlot() = 0;  // 0

 protected:
  ~IBaseInterface() = default;
};

using InstantiateInterfaceFn = IBaseInterface* (*)();

class InterfaceListNode {
 public:
  // Links this node at the head of g_InterfaceList.
  InterfaceListNode(InstantiateInterfaceFn create, const char* name);
  InterfaceListNode(const InterfaceListNode&) = delete;
  InterfaceListNode& operator=(const InterfaceListNode&) = delete;

  InstantiateInterfaceFn m_Create;
  const char* m_Name;
  InterfaceListNode* m_Next;
};

extern InterfaceListNode* g_InterfaceList;  // null until the first node is built
