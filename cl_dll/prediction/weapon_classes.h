// The 29 predicted weapon classes, one static object each. Every class takes
// its constants from g_WeaponTraits; the families' own actions live in one
// source each (weapon_rifles.cpp, weapon_pistols.cpp, weapon_snipers.cpp,
// weapon_shotguns.cpp, weapon_grenades.cpp, weapon_c4_knife.cpp), the objects
// and their order in weapon_classes.cpp.
#pragma once

#include "prediction_entities.h"
#include "weapon_info.h"

// The constants of an id known to have a weapon.
inline const WeaponTraits& Predict_TraitsOf(WeaponId id) { return *Predict_WeaponTraits(id); }

// ---- Automatic rifles and submachine guns (weapon_rifles.cpp) ----

// Fire while attack is held: the spread comes from the movement state and the
// accuracy value, which grows with the shots of the spray. Each weapon's
// numbers are one row of the table in weapon_rifles.cpp.
class CAutomaticWeapon : public CBasePlayerWeapon {
 public:
  using CBasePlayerWeapon::CBasePlayerWeapon;

  void InitInstance() override;
  int Equip() override;
  void PrimaryAction() override;
  void StartReload() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }

  // One shot: spread, seconds until the next, and the FAMAS burst mode.
  void Fire(float spread, float cycle, bool burst);
};

class CAK47 : public CAutomaticWeapon {
 public:
  CAK47() : CAutomaticWeapon(Predict_TraitsOf(kWeaponAK47)) {}
};

// Zoom to 55 and back.
class CAUG : public CAutomaticWeapon {
 public:
  CAUG() : CAutomaticWeapon(Predict_TraitsOf(kWeaponAUG)) {}
  void SecondaryAction() override;
};

// Toggles the three-round burst mode.
class CFamas : public CAutomaticWeapon {
 public:
  CFamas() : CAutomaticWeapon(Predict_TraitsOf(kWeaponFamas)) {}
  void SecondaryAction() override;
};

class CGalil : public CAutomaticWeapon {
 public:
  CGalil() : CAutomaticWeapon(Predict_TraitsOf(kWeaponGalil)) {}
};

// Attaches or removes the silencer.
class CM4A1 : public CAutomaticWeapon {
 public:
  CM4A1() : CAutomaticWeapon(Predict_TraitsOf(kWeaponM4A1)) {}
  void SecondaryAction() override;
};

// Zoom to 55 and back.
class CSG552 : public CAutomaticWeapon {
 public:
  CSG552() : CAutomaticWeapon(Predict_TraitsOf(kWeaponSG552)) {}
  void SecondaryAction() override;
};

class CM249 : public CAutomaticWeapon {
 public:
  CM249() : CAutomaticWeapon(Predict_TraitsOf(kWeaponM249)) {}
};

class CMAC10 : public CAutomaticWeapon {
 public:
  CMAC10() : CAutomaticWeapon(Predict_TraitsOf(kWeaponMAC10)) {}
};

class CMP5N : public CAutomaticWeapon {
 public:
  CMP5N() : CAutomaticWeapon(Predict_TraitsOf(kWeaponMP5N)) {}
};

class CP90 : public CAutomaticWeapon {
 public:
  CP90() : CAutomaticWeapon(Predict_TraitsOf(kWeaponP90)) {}
};

class CTMP : public CAutomaticWeapon {
 public:
  CTMP() : CAutomaticWeapon(Predict_TraitsOf(kWeaponTMP)) {}
};

class CUMP45 : public CAutomaticWeapon {
 public:
  CUMP45() : CAutomaticWeapon(Predict_TraitsOf(kWeaponUMP45)) {}
};

// ---- Pistols (weapon_pistols.cpp) ----

// One shot per trigger pull; accuracy recovers with the time since the last
// shot. The P228 is the plain case; the others override what differs.
class CPistol : public CBasePlayerWeapon {
 public:
  using CBasePlayerWeapon::CBasePlayerWeapon;

  void InitInstance() override;
  int Equip() override;
  void PrimaryAction() override;
  // The shield toggle; without the shield flag nothing happens.
  void SecondaryAction() override;
  void StartReload() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }

  // One shot: spread, the cycle before its shortening, and the GLOCK18 burst.
  void Fire(float spread, float cycle, bool burst);

 protected:
  // The deploy with anim, or with shieldAnim and the shield model while the
  // command's shield flag is set.
  int DeployPistol(int anim, int shieldAnim);
  // The clip reload with anim once the reserve counter allows it.
  void ReloadPistol(int anim);
  // The shield idle: true when the shield flag is set (and the idle handled).
  bool IdleWithShield();
};

class CP228 : public CPistol {
 public:
  CP228() : CPistol(Predict_TraitsOf(kWeaponP228)) {}
};

class CDEAGLE : public CPistol {
 public:
  CDEAGLE() : CPistol(Predict_TraitsOf(kWeaponDeagle)) {}
  int Equip() override;
  void StartReload() override;
  void IdleTick() override;
};

// Two pistols fired alternately (state bit 8: the left one next).
class CELITE : public CPistol {
 public:
  CELITE() : CPistol(Predict_TraitsOf(kWeaponElite)) {}
  int Equip() override;
  void SecondaryAction() override {}
  void StartReload() override;
  void IdleTick() override;
};

class CFiveSeven : public CPistol {
 public:
  CFiveSeven() : CPistol(Predict_TraitsOf(kWeaponFiveSeven)) {}
  int Equip() override;
  void StartReload() override;
};

// Single shots or three-round bursts (state bit 2).
class CGLOCK18 : public CPistol {
 public:
  CGLOCK18() : CPistol(Predict_TraitsOf(kWeaponGlock18)) {}
  int Equip() override;
  void SecondaryAction() override;
  void StartReload() override;
  void IdleTick() override;
};

// Detachable silencer (state bit 1).
class CUSP : public CPistol {
 public:
  CUSP() : CPistol(Predict_TraitsOf(kWeaponUSP)) {}
  int Equip() override;
  void SecondaryAction() override;
  void StartReload() override;
  void IdleTick() override;
};

// ---- Sniper rifles (weapon_snipers.cpp) ----

// Scoped rifles: the secondary action steps the zoom; the bolt-action AWP and
// SCOUT leave the zoom for the shot and get it back once the shot has cycled.
class CSniperRifle : public CBasePlayerWeapon {
 public:
  using CBasePlayerWeapon::CBasePlayerWeapon;

  void InitInstance() override;
  int Equip() override;
  void PrimaryAction() override;
  void SecondaryAction() override;
  void StartReload() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }

  // One shot: spread and seconds until the next; the flag is not used.
  void Fire(float spread, float cycle, bool flag);
};

class CAWP : public CSniperRifle {
 public:
  CAWP() : CSniperRifle(Predict_TraitsOf(kWeaponAWP)) {}
};

class CSCOUT : public CSniperRifle {
 public:
  CSCOUT() : CSniperRifle(Predict_TraitsOf(kWeaponScout)) {}
};

class CG3SG1 : public CSniperRifle {
 public:
  CG3SG1() : CSniperRifle(Predict_TraitsOf(kWeaponG3SG1)) {}
};

class CSG550 : public CSniperRifle {
 public:
  CSG550() : CSniperRifle(Predict_TraitsOf(kWeaponSG550)) {}
};

// ---- Shotguns (weapon_shotguns.cpp) ----

// One event per shot, a seeded view kick and the shell-by-shell reload:
// inSpecialReload 0 idle, 1 starting or between shells, 2 inserting.
class CShotgun : public CBasePlayerWeapon {
 public:
  using CBasePlayerWeapon::CBasePlayerWeapon;

  int Equip() override;
  void PrimaryAction() override;
  // One step of the reload stages.
  void StartReload() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }
};

class CM3 : public CShotgun {
 public:
  CM3() : CShotgun(Predict_TraitsOf(kWeaponM3)) {}
};

class CXM1014 : public CShotgun {
 public:
  CXM1014() : CShotgun(Predict_TraitsOf(kWeaponXM1014)) {}
};

// ---- Grenades (weapon_grenades.cpp) ----

// Attack pulls the pin (startThrowTime), its release lets the idle throw
// (releaseThrowTime); startThrowTime 0 is no pin, releaseThrowTime -1 no throw.
class CHandGrenade : public CBasePlayerWeapon {
 public:
  using CBasePlayerWeapon::CBasePlayerWeapon;

  void InitInstance() override;
  int CanEquip() override;
  int Equip() override;
  void PutAway(int skipLocal) override;
  void PrimaryAction() override;
  // The shield toggle of the grenades and the knife.
  void SecondaryAction() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }
};

// The pitch a grenade is thrown at for a view pitch (view plus punch).
float Predict_GrenadeThrowPitch(float pitch);

class CFlashbang : public CHandGrenade {
 public:
  CFlashbang() : CHandGrenade(Predict_TraitsOf(kWeaponFlashbang)) {}
};

class CHEGrenade : public CHandGrenade {
 public:
  CHEGrenade() : CHandGrenade(Predict_TraitsOf(kWeaponHEGrenade)) {}
  // Not while a pin is pulled.
  int CanPutAway() override;
};

class CSmokeGrenade : public CHandGrenade {
 public:
  CSmokeGrenade() : CHandGrenade(Predict_TraitsOf(kWeaponSmokeGrenade)) {}
};

// ---- C4 and knife (weapon_c4_knife.cpp) ----

// Planted by holding attack for three seconds on the ground inside a bomb
// target (the owner's zone signal 2).
class CC4 : public CBasePlayerWeapon {
 public:
  CC4() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponC4)) {}

  int Equip() override;
  void PutAway(int skipLocal) override;
  void PrimaryAction() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }

  bool arming = false;
  bool plantAnimationShown = false;
  float armedTime = 0;  // prediction time at which the plant completes
  bool shieldDeployed = false;
};

class CKnife : public CBasePlayerWeapon {
 public:
  CKnife() : CBasePlayerWeapon(Predict_TraitsOf(kWeaponKnife)) {}

  void InitInstance() override;
  int Equip() override;
  void PutAway(int skipLocal) override;
  void PrimaryAction() override;
  // The shield toggle of the grenades, else a thrust.
  void SecondaryAction() override;
  void IdleTick() override;
  int PredictedLocally() override { return 1; }

  // The swings: first is the swing of a button press; a repeated swing
  // (first false) only traces. No trace of the prediction hits.
  void Slash(bool first);
  void Thrust(bool first);

  // Exported under their class name. SwingAgain is Slash(false).
  void SwingAgain();
  void Smack();
};

// The weapon objects in the order the prediction driver prepares them.
extern CBasePlayerWeapon* const g_PredictionWeapons[kPredictedWeapons];
