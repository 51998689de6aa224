// The 29 predicted weapon classes, one static object each. Every class takes
// its constants from g_WeaponTraits and, until its family adds its own actions,
// runs the base behaviour of CBasePlayerWeapon. A family adds its overrides to
// its classes here; the objects and their order stay in weapon_classes.cpp.
#pragma once

#include "prediction_entities.h"
#include "weapon_info.h"

// The constants of an id known to have a weapon.
inline const WeaponTraits& Predict_TraitsOf(WeaponId id) { return *Predict_WeaponTraits(id); }

// ---- Automatic rifles and submachine guns ----

class CAK47 : public CBasePlayerWeapon {
 public:
  CAK47() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponAK47)) {}
};

class CAUG : public CBasePlayerWeapon {
 public:
  CAUG() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponAUG)) {}
};

class CFamas : public CBasePlayerWeapon {
 public:
  CFamas() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponFamas)) {}
};

class CGalil : public CBasePlayerWeapon {
 public:
  CGalil() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponGalil)) {}
};

class CM4A1 : public CBasePlayerWeapon {
 public:
  CM4A1() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponM4A1)) {}
};

class CSG552 : public CBasePlayerWeapon {
 public:
  CSG552() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponSG552)) {}
};

class CM249 : public CBasePlayerWeapon {
 public:
  CM249() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponM249)) {}
};

class CMAC10 : public CBasePlayerWeapon {
 public:
  CMAC10() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponMAC10)) {}
};

class CMP5N : public CBasePlayerWeapon {
 public:
  CMP5N() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponMP5N)) {}
};

class CP90 : public CBasePlayerWeapon {
 public:
  CP90() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponP90)) {}
};

class CTMP : public CBasePlayerWeapon {
 public:
  CTMP() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponTMP)) {}
};

class CUMP45 : public CBasePlayerWeapon {
 public:
  CUMP45() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponUMP45)) {}
};

// ---- Pistols ----

class CP228 : public CBasePlayerWeapon {
 public:
  CP228() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponP228)) {}
};

class CDEAGLE : public CBasePlayerWeapon {
 public:
  CDEAGLE() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponDeagle)) {}
};

class CELITE : public CBasePlayerWeapon {
 public:
  CELITE() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponElite)) {}
};

class CFiveSeven : public CBasePlayerWeapon {
 public:
  CFiveSeven() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponFiveSeven)) {}
};

class CGLOCK18 : public CBasePlayerWeapon {
 public:
  CGLOCK18() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponGlock18)) {}
};

class CUSP : public CBasePlayerWeapon {
 public:
  CUSP() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponUSP)) {}
};

// ---- Sniper rifles ----

class CAWP : public CBasePlayerWeapon {
 public:
  CAWP() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponAWP)) {}
};

class CSCOUT : public CBasePlayerWeapon {
 public:
  CSCOUT() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponScout)) {}
};

class CG3SG1 : public CBasePlayerWeapon {
 public:
  CG3SG1() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponG3SG1)) {}
};

class CSG550 : public CBasePlayerWeapon {
 public:
  CSG550() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponSG550)) {}
};

// ---- Shotguns ----

class CM3 : public CBasePlayerWeapon {
 public:
  CM3() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponM3)) {}
};

class CXM1014 : public CBasePlayerWeapon {
 public:
  CXM1014() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponXM1014)) {}
};

// ---- Grenades ----

class CFlashbang : public CBasePlayerWeapon {
 public:
  CFlashbang() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponFlashbang)) {}
};

class CHEGrenade : public CBasePlayerWeapon {
 public:
  CHEGrenade() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponHEGrenade)) {}
};

class CSmokeGrenade : public CBasePlayerWeapon {
 public:
  CSmokeGrenade() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponSmokeGrenade)) {}
};

// ---- C4 and knife ----

class CC4 : public CBasePlayerWeapon {
 public:
  CC4() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponC4)) {}
};

class CKnife : public CBasePlayerWeapon {
 public:
  CKnife() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponKnife)) {}

  // Exported under their class name. A repeated slash: the swing's trace
  // never hits in the prediction, so with first-swing false nothing follows it.
  void SwingAgain();
  void Smack();
};

// The weapon objects in the order the prediction driver prepares them.
extern CBasePlayerWeapon* const g_PredictionWeapons[kPredictedWeapons];
