// The engine's two triangle hooks: the opaque pass and the transparent pass,
// which sets the fog, runs the particle manager's frame and then lets the
// weather spawn the particles of the next frame.
#include "hud_manager.h"
#include "module_exports.h"
#include "particle_manager.h"
#include "predicted_state.h"
#include "weather.h"

void Tri_ApplyFog() {
  float color[3] = {g_Fog.color[0], g_Fog.color[1], g_Fog.color[2]};
  float density = g_Fog.density;
  // The developer settings, which exist only when developer was on at Init.
  if (g_FogDensityVar != nullptr) density = g_FogDensityVar->value;
  for (int i = 0; i < 3; ++i)
    if (g_FogColorVars[i] != nullptr) color[i] = g_FogColorVars[i]->value;
  TriangleApi& tri = *g_Engine.TriangleApi;
  tri.SetFogParams(density, g_Fog.skybox);
  const int on = g_PlayerWaterLevel <= 1 && density > 0.0f ? 1 : 0;
  tri.SetFog(color, 100.0f, 2000.0f, on);
}

// The spectator's overview map.
CLIENT_EXPORT void HUD_DrawNormalTriangles() { g_Hud.m_Spectator.DrawOverviewMap(); }

CLIENT_EXPORT void HUD_DrawTransparentTriangles() {
  Tri_ApplyFog();
  if (g_ParticleMan == nullptr) return;
  g_ParticleMan->Frame();
  g_WeatherManager.Frame();
}
