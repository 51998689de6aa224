// Placeholder bodies until the overview map is built.
#include "observer_hud.h"

bool CHudSpectator::LoadOverviewFile() { return false; }
void CHudSpectator::LoadOverviewSprite() {}
void CHudSpectator::LoadOverviewSprites() {}
void CHudSpectator::ClearOverviewMarkers() {}
bool CHudSpectator::NoteVisibleEntity(int type, ClientEntity* entity, const char* modelName) { return false; }
bool CHudSpectator::AddOverviewMarker(int icon, ClientEntity* entity, double expiry) { return false; }
void CHudSpectator::AddDeathMark(int playerIndex) {}
void CHudSpectator::ExpireOverviewMarkers() {}
void CHudSpectator::DrawOverviewMap() {}
void CHudSpectator::DrawOverviewBackground() {}
void CHudSpectator::DrawOverviewMarkers() {}
