// Placeholder bodies until the spectator element is built.
#include "observer_hud.h"

#include "hud_manager.h"
#include "prediction_helpers.h"

int CHudSpectator::Init() { return 1; }
int CHudSpectator::VidInit() { return 1; }
int CHudSpectator::Draw(float time) { return 0; }
void CHudSpectator::Reset() {}
void CHudSpectator::InitHUDData() {}
void CHudSpectator::DirectorMessage(int size, const unsigned char* data) {}
void CHudSpectator::ApplyModes(int mainMode, int insetMode) {}
int CHudSpectator::NextInsetMode(bool allowOff) { return 0; }
void CHudSpectator::CycleTarget(bool reverse) {}
bool CHudSpectator::IsWatchablePlayer(ClientEntity* entity) { return false; }
void CHudSpectator::ButtonsPressed(int buttons) {}
void CHudSpectator::ButtonsReleased(int buttons) {}
void CHudSpectator::SetCameraStartPosition() {}
void CHudSpectator::CmdSpecMode() {}
void CHudSpectator::CmdSpecDecal() {}
void CHudSpectator::CmdSpecHelp() {}
void CHudSpectator::CmdSpecMenu() {}
void CHudSpectator::CmdSpecDrawNames() {}
void CHudSpectator::CmdSpecDrawCone() {}
void CHudSpectator::CmdSpecDrawStatus() {}
void CHudSpectator::CmdHudSayText() {}
void CHudSpectator::CmdSpecAutoDirector() {}
void CHudSpectator::CmdSpecPip() {}
bool UTIL_FindEntityInMap(const char* className, float* origin, float* angles) { return false; }

int Spectator_InsetMode() {
  return Predict_FloatToInt(SpectatorSetting(g_Hud.m_Spectator.m_Pip));
}
