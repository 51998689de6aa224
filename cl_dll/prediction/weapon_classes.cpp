// The weapon objects, static for the life of the module, and the members of
// the weapon classes that the module exports under their class names.
#include "weapon_classes.h"

#include "module_exports.h"
#include "prediction_helpers.h"

namespace {

// Holds one object per predicted weapon class and publishes them through a single table of
// base-class pointers. The objects have internal linkage, so code elsewhere reaches them through
// g_PredictionWeapons. Each constructor binds its object to its traits, and owner and entity are
// attached later by whoever prepares the weapon.
CP228 g_P228;
CSCOUT g_SCOUT;
CHEGrenade g_HEGrenade;
CXM1014 g_XM1014;
CC4 g_C4;
CMAC10 g_MAC10;
CAUG g_AUG;
CSmokeGrenade g_SmokeGrenade;
CELITE g_ELITE;
CFiveSeven g_FiveSeven;
CUMP45 g_UMP45;
CSG550 g_SG550;
CGalil g_Galil;
CFamas g_Famas;
CUSP g_USP;
CGLOCK18 g_GLOCK18;
CAWP g_AWP;
CMP5N g_MP5N;
CM249 g_M249;
CM4A1 g_M4A1;
CM3 g_M3;
CTMP g_TMP;
CG3SG1 g_G3SG1;
CFlashbang g_Flashbang;
CDEAGLE g_DEAGLE;
CSG552 g_SG552;
CAK47 g_AK47;
CKnife g_Knife;
CP90 g_P90;

constexpr float kKnifeReach = 48.0f;

}  // namespace

// The order matters to the driver, so a new class needs both an object above and an entry here. An
// entry missing against kPredictedWeapons would leave a null pointer at the end.
CBasePlayerWeapon* const g_PredictionWeapons[kPredictedWeapons] = {
    &g_P228, &g_SCOUT, &g_HEGrenade, &g_XM1014, &g_C4, &g_MAC10, &g_AUG, &g_SmokeGrenade,
    &g_ELITE, &g_FiveSeven, &g_UMP45, &g_SG550, &g_Galil, &g_Famas, &g_USP, &g_GLOCK18, &g_AWP,
    &g_MP5N, &g_M249, &g_M4A1, &g_M3, &g_TMP, &g_G3SG1, &g_Flashbang, &g_DEAGLE, &g_SG552,
    &g_AK47, &g_Knife, &g_P90,
};

void CKnife::SwingAgain() {
  Predict_MakeAimVectors(&owner->entityVars->viewAngles);
  const Vec3 start = owner->GunPosition();
  const Vec3& forward = g_PredictionGlobals.forward;
  const Vec3 end{start.x + forward.x * kKnifeReach, start.y + forward.y * kKnifeReach,
                 start.z + forward.z * kKnifeReach};
  PredictionTrace trace;
  Predict_TraceLine(&start, &end, 0, owner, &trace);
}

void CKnife::Smack() {}

CLIENT_EXPORT_MEMBER("CKnife::SwingAgain", "_ZN6CKnife10SwingAgainEv");
CLIENT_EXPORT_MEMBER("CKnife::Smack", "_ZN6CKnife5SmackEv");
