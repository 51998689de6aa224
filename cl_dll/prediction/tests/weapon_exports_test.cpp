// The entity members the module exports: the engine finds each by its
// class-qualified name in the built module, and the ones that do nothing in
// the client can be called as the members they are.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine_host.h"

namespace {

const char* const kMembers[] = {
    "CBasePlayerItem::AttemptToMaterialize", "CGrenade::C4Touch",
    "CBasePlayerAmmo::DefaultTouch",         "CBasePlayerItem::DefaultTouch",
    "CBasePlayerItem::DestroyItem",          "CBasePlayerItem::FallThink",
    "CBasePlayerAmmo::Materialize",          "CBasePlayerItem::Materialize",
    "CBaseEntity::SUB_Remove",               "CKnife::Smack",
    "CBaseEntity::SUB_CallUseToggle",        "CKnife::SwingAgain",
};

TEST(WeaponExportsTest, EveryMemberIsFoundByItsClassQualifiedName) {
  EngineHost host;
  ASSERT_TRUE(host.Load());
  for (const char* name : kMembers) EXPECT_NE(host.Export(name), nullptr) << name;
  // Only the full name: neither the bare member nor a decorated form.
  EXPECT_EQ(host.Export("SUB_Remove"), nullptr);
  EXPECT_EQ(host.Export("_ZN11CBaseEntity10SUB_RemoveEv"), nullptr);
}

TEST(WeaponExportsTest, TheMembersThatDoNothingCanBeCalled) {
  EngineHost host;
  ASSERT_TRUE(host.Load());
  alignas(8) unsigned char object[512] = {};
  using Think = void(HOST_THISCALL*)(void*);
  using Touch = void(HOST_THISCALL*)(void*, void*);
  for (const char* name : {"CBasePlayerItem::AttemptToMaterialize", "CBasePlayerItem::DestroyItem",
                           "CBasePlayerItem::FallThink", "CBasePlayerAmmo::Materialize",
                           "CBasePlayerItem::Materialize", "CBaseEntity::SUB_Remove",
                           "CKnife::Smack"}) {
    Think fn = host.ExportAs<Think>(name);
    ASSERT_NE(fn, nullptr) << name;
    fn(object);
  }
  for (const char* name :
       {"CGrenade::C4Touch", "CBasePlayerAmmo::DefaultTouch", "CBasePlayerItem::DefaultTouch"}) {
    Touch fn = host.ExportAs<Touch>(name);
    ASSERT_NE(fn, nullptr) << name;
    fn(object, object);
  }
  for (unsigned char byte : object) ASSERT_EQ(byte, 0);
  EXPECT_EQ(host.TrapCount(), 0);
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
