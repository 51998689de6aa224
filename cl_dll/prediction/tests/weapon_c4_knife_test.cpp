// The C4 and the knife through a stand-in player: the plant while attack is
// held on the ground in a bomb target and its aborts; the knife's swing
// sequence, its shield and thrust, its idle and the repeated swing.
#include "weapon_test_fixture.h"

namespace {

using WeaponC4KnifeTest = WeaponFamilyTest;

// Goes into player.zoneSignals to stand the player in a bomb target; the cases outside one use 0.
constexpr int kBombTarget = 2;

// The clock stands at 10 when attack is first pressed, so armedTime becomes 10 + 3 = 13. The
// expected animations 1, 3, 2 are the draw from Equip, the start of the plant and the drop; the
// drop appears once although attack stays held over several frames.
TEST_F(WeaponC4KnifeTest, C4PlantsAfterThreeSecondsOfHoldingAttack) {
  CC4 c4;
  Hold(c4);
  c4.PrimaryReserve() = 1;
  player.zoneSignals = kBombTarget;
  EXPECT_EQ(c4.Equip(), 1);
  // Queued after Equip so that the first attack frame draws it; idleTime below must equal this
  // value.
  host.QueueRandomFloat(12.0f);
  c4.nextPrimaryAttack = 0.0f;
  Frame(c4, kAttack);
  EXPECT_TRUE(c4.arming);
  EXPECT_EQ(c4.armedTime, 13.0f);
  EXPECT_EQ(c4.nextPrimaryAttack, 0.3f);
  EXPECT_EQ(c4.idleTime, 12.0f);

  // The last sample equals armedTime, 13.0. The state is checked only after the loop, so the test
  // does not pin down which of these frames finishes the plant.
  const float times[] = {11.0f, 12.25f, 12.5f, 13.0f};
  for (float time : times) {
    g_PredictionGlobals.time = time;
    // The timer holds a remaining delay, 0.3 after the first press, and not a point on the clock.
    // Moving the clock alone would not run it down, so it is cleared by hand to let each frame
    // reach the attack.
    c4.nextPrimaryAttack = 0.0f;
    Frame(c4, kAttack);
  }
  EXPECT_FALSE(c4.arming);
  EXPECT_EQ(c4.armedTime, 0.0f);
  EXPECT_EQ(c4.PrimaryReserve(), 0);
  EXPECT_TRUE(c4.plantAnimationShown);
  EXPECT_EQ(Anims(), (std::vector<long long>{1, 3, 2}));
  EXPECT_TRUE(Events().empty());
  const std::vector<HostCall> radio = host.Calls("PlayVoiceSound");
  ASSERT_EQ(radio.size(), 1u);
  EXPECT_EQ(radio[0].args,
            (std::vector<HostArg>{HostText("BOMBPL"), HostFloat(1.0f), HostInt(100)}));
}

TEST_F(WeaponC4KnifeTest, C4PlantIsRefusedOrAborted) {
  struct Case {
    const char* what;
    // Starting values for arming and plantAnimationShown. An abort returns to animation 0 before
    // the drop has been shown and to animation 1 after it.
    bool arming, shown;
    int zone, flags;
    int buttons;
    // Expected delay: 1.0 where arming never began or the button was released, 1.5 where arming
    // was broken by the player's position with attack still held.
    float nextPrimary;
    std::vector<long long> anims;
  };
  const Case kCases[] = {
      {"outside a bomb target", false, false, 0, kOnGround, kAttack, 1.0f, {}},
      {"in the air", false, false, kBombTarget, 0, kAttack, 1.0f, {}},
      {"left the target while arming", true, false, 0, kOnGround, kAttack, 1.5f, {0}},
      {"jumped after the drop animation", true, true, kBombTarget, 0, kAttack, 1.5f, {1}},
      {"attack released", true, false, kBombTarget, kOnGround, 0, 1.0f, {0}},
      {"released after the drop animation", true, true, kBombTarget, kOnGround, 0, 1.0f, {1}},
  };
  for (const Case& c : kCases) {
    CC4 c4;
    Hold(c4);
    c4.PrimaryReserve() = 1;
    c4.arming = c.arming;
    c4.plantAnimationShown = c.shown;
    // Two seconds ahead of the clock, so the plant cannot complete and arming can end only through
    // an abort.
    c4.armedTime = 12.0f;
    c4.idleTime = 5.0f;
    player.zoneSignals = c.zone;
    playerVars.flags = c.flags;
    Frame(c4, c.buttons);
    EXPECT_FALSE(c4.arming) << c.what;
    EXPECT_EQ(c4.nextPrimaryAttack, c.nextPrimary) << c.what;
    EXPECT_EQ(Anims(), c.anims) << c.what;
  }
}

TEST_F(WeaponC4KnifeTest, C4WithoutABombDoesNothing) {
  CC4 c4;
  Hold(c4);
  c4.PrimaryReserve() = 0;
  // The zone is valid here, which leaves the empty reserve as the only reason for refusing. The
  // refusal must be silent: no delay set and no host call at all.
  player.zoneSignals = kBombTarget;
  Frame(c4, kAttack);
  EXPECT_FALSE(c4.arming);
  EXPECT_EQ(c4.nextPrimaryAttack, 0.0f);
  EXPECT_TRUE(host.Calls().empty());
  // Both flags are set directly to show that PutAway clears each of them, whatever state the C4
  // was in.
  c4.shieldDeployed = true;
  c4.arming = true;
  c4.PutAway(0);
  EXPECT_FALSE(c4.arming);
  EXPECT_FALSE(c4.shieldDeployed);
  EXPECT_EQ(player.nextAttack, 0.5f);
}

// The parity of swingCount picks the slash: counts 0, 1, 2 give animations 6, 7, 6, and each swing
// adds one.
TEST_F(WeaponC4KnifeTest, KnifeSlashesAlternate) {
  CKnife knife;
  Hold(knife);
  EXPECT_EQ(knife.clip, -1);
  EXPECT_EQ(knife.Equip(), 1);
  EXPECT_EQ(host.Calls("LoadModel").at(0).args[0], HostText("models/v_knife.mdl"));
  // Drops the calls made by Equip, which would otherwise show up in the animations checked below.
  host.ClearCalls();
  for (int i = 0; i < 3; ++i) {
    knife.nextPrimaryAttack = 0.0f;
    Frame(knife, kAttack);
  }
  EXPECT_EQ(Anims(), (std::vector<long long>{6, 7, 6}));
  EXPECT_EQ(knife.swingCount, 3);
  EXPECT_EQ(knife.nextPrimaryAttack, 0.35f);
  EXPECT_EQ(knife.nextSecondaryAttack, 0.5f);
  EXPECT_EQ(knife.idleTime, 2.0f);
  // Each swing draws one number for its sound, and nothing hits.
  EXPECT_EQ(host.Calls("RandomLong").size(), 3u);
  EXPECT_TRUE(Events().empty());
}

TEST_F(WeaponC4KnifeTest, KnifeSwingVariants) {
  struct Case {
    const char* what;
    bool shield;
    int buttons;
    // Count before the swing. The negative row matters because -3 % 2 is -1 in C++, so a test for
    // a remainder of 1 would take it for even; it must still give the odd slash, 7.
    int swingCount;
    std::vector<long long> anims;
    float nextPrimary, nextSecondary, idle;
  };
  const Case kCases[] = {
      {"slash with the shield", true, kAttack, 0, {2}, 1.0f, 1.2f, 2.0f},
      {"thrust", false, kAttack2, 0, {5}, 1.0f, 1.0f, 2.0f},
      {"odd count slashes right", false, kAttack, 5, {7}, 0.35f, 0.5f, 2.0f},
      {"negative count from the engine", false, kAttack, -3, {7}, 0.35f, 0.5f, 2.0f},
      {"shield raised by attack2", true, kAttack2, 0, {5}, 0.4f, 0.4f, 0.6f},
  };
  for (const Case& c : kCases) {
    CKnife knife;
    Hold(knife);
    g_HoldingShield = c.shield;
    knife.swingCount = c.swingCount;
    Frame(knife, c.buttons);
    EXPECT_EQ(Anims(), c.anims) << c.what;
    EXPECT_EQ(knife.nextPrimaryAttack, c.nextPrimary) << c.what;
    EXPECT_EQ(knife.nextSecondaryAttack, c.nextSecondary) << c.what;
    EXPECT_EQ(knife.idleTime, c.idle) << c.what;
    // The flag is global and outlives this knife, so it is lowered again before the next case.
    g_HoldingShield = false;
  }
}

// Attack2 raises the shield (animation 5), and an idle that is due then does nothing, leaving
// idleTime at 0. A second attack2 lowers it (6), after which the same idle plays animation 0 and
// sets 20 seconds.
TEST_F(WeaponC4KnifeTest, KnifeIdlesOnlyWithTheShieldDown) {
  CKnife knife;
  Hold(knife);
  g_HoldingShield = true;
  Frame(knife, kAttack2);
  EXPECT_TRUE(player.shieldDrawn);
  knife.idleTime = 0.0f;
  Frame(knife, 0);
  EXPECT_EQ(knife.idleTime, 0.0f);
  knife.nextSecondaryAttack = 0.0f;
  Frame(knife, kAttack2);
  EXPECT_FALSE(player.shieldDrawn);
  knife.idleTime = 0.0f;
  Frame(knife, 0);
  EXPECT_EQ(knife.idleTime, 20.0f);
  EXPECT_EQ(Anims(), (std::vector<long long>{5, 6, 0}));
}

TEST_F(WeaponC4KnifeTest, SwingAgainIsASlashThatOnlyTraces) {
  CKnife knife;
  Hold(knife);
  // The count and the delay start at nonzero values so that a write to either one would be
  // noticed.
  knife.swingCount = 1;
  knife.nextPrimaryAttack = 0.2f;
  // A yaw of 90 degrees turns forward onto the y axis, which shows that SwingAgain computes the
  // view vectors from the player's angles.
  playerVars.viewAngles = {0.0f, 90.0f, 0.0f};
  knife.SwingAgain();
  EXPECT_EQ(knife.swingCount, 1);
  EXPECT_EQ(knife.nextPrimaryAttack, 0.2f);
  EXPECT_TRUE(Anims().empty());
  EXPECT_NEAR(g_PredictionGlobals.forward.y, 1.0f, 1e-6f);
  ASSERT_EQ(host.Calls("RandomLong").size(), 1u);
  EXPECT_EQ(host.Calls("RandomLong")[0].args, (std::vector<HostArg>{HostInt(0), HostInt(1)}));
}

}  // namespace
