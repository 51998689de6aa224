// Shared set-up of the movement tests: the engine stand-in, its movement world
// with a concrete floor at z 0, and a standing player's record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_host.h"
#include "host_world.h"

// Standing on the floor: the hull bottom rests 1/32 above z 0.
inline constexpr float kStandZ = 36.03125f;

class MoveWorld : public ::testing::Test {
 protected:
  void AddFloor(const std::string& texture = "concretefloor") {
    world.AddBox({-1024, -1024, -64}, {1024, 1024, 0}, kHostSolid, texture);
  }
  // A fresh record of a standing player, after the world is built.
  PlayerMove& NewPlayer(float x = 0, float y = 0, float z = kStandZ) {
    pm = world.NewRecord();
    pm->origin[0] = x;
    pm->origin[1] = y;
    pm->origin[2] = z;
    return *pm;
  }
  void SetCommand(int msec, int buttons = 0, float forward = 0, float side = 0, float up = 0) {
    pm->command.msec = static_cast<std::uint8_t>(msec);
    pm->command.buttons = static_cast<std::uint16_t>(buttons);
    pm->command.forwardMove = forward;
    pm->command.sideMove = side;
    pm->command.upMove = up;
  }
  std::vector<HostCall> Sounds() const { return host.Calls("MoveSound"); }
  static std::string Sample(const HostCall& c) { return std::get<std::string>(c.args[1]); }
  static double Volume(const HostCall& c) { return std::get<double>(c.args[2]); }

  EngineHost host;
  HostWorld world;
  std::unique_ptr<PlayerMove> pm;
};
