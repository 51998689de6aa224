// The client exports object: what the engine's menu library asks the client
// through CreateInterface("GameClientExports001"): the server and map names,
// the local team and the mute state of players. g_ClientExports and its
// registration live from load to unload, built at their ranks in module_globals.h.
#pragma once

#include "interface_registry.h"

inline constexpr char kGameClientExportsName[] = "GameClientExports001";

// The menu library calls these by slot; the order is fixed.
class IGameClientExports : public IBaseInterface {
 public:
  virtual const char* ServerName() = 0;              // 1
  virtual bool IsPlayerMuted(int playerIndex) = 0;   // 2
  virtual void MutePlayer(int playerIndex) = 0;      // 3
  virtual void UnmutePlayer(int playerIndex) = 0;    // 4
  virtual const char* MapName() = 0;                 // 5
  virtual int LocalTeam() = 0;                       // 6

 protected:
  ~IGameClientExports() = default;
};

class CClientExports final : public IGameClientExports {
 public:
  // Nothing to do: the object is static and outlives every caller.
  void DestructorSlot() override {}
  const char* ServerName() override;
  bool IsPlayerMuted(int playerIndex) override;
  void MutePlayer(int playerIndex) override;
  void UnmutePlayer(int playerIndex) override;
  // The current map's name in m_MapName, valid until the next call; "" when none.
  const char* MapName() override;
  int LocalTeam() override;

  char m_MapName[64] = {};
};

extern CClientExports g_ClientExports;
