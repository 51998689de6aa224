// The weapon objects, static for the life of the module, in the order the
// prediction driver prepares them.
#include "weapon_classes.h"

namespace {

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

}  // namespace

CBasePlayerWeapon* const g_PredictionWeapons[kPredictedWeapons] = {
    &g_P228, &g_SCOUT, &g_HEGrenade, &g_XM1014, &g_C4, &g_MAC10, &g_AUG, &g_SmokeGrenade,
    &g_ELITE, &g_FiveSeven, &g_UMP45, &g_SG550, &g_Galil, &g_Famas, &g_USP, &g_GLOCK18, &g_AWP,
    &g_MP5N, &g_M249, &g_M4A1, &g_M3, &g_TMP, &g_G3SG1, &g_Flashbang, &g_DEAGLE, &g_SG552,
    &g_AK47, &g_Knife, &g_P90,
};
