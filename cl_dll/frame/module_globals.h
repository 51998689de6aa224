// Construction order of the module's global objects. C++ leaves the order across
// translation units open, and the ELF and MinGW loaders run constructors in
// opposite orders, so each of these globals is defined in its own file as
//   CHud g_Hud CL_INIT_ORDER(kInitOrderHud);
// and is built in the order below; those with destructors die in reverse order.
#pragma once

#define CL_INIT_ORDER(rank) __attribute__((init_priority(rank)))

enum ModuleInitOrder : int {
  kInitOrderStudioRenderer = 1001,   // g_StudioRenderer
  kInitOrderHud,                     // g_Hud with its 26 elements
  kInitOrderClientExports,           // g_ClientExports
  kInitOrderClientExportsInterface,  // "GameClientExports001" at the head of g_InterfaceList
  kInitOrderWeatherManager,          // g_WeatherManager
  kInitOrderVoiceStatusHelper,       // g_VoiceStatusHelper
  kInitOrderLocalizeDict,            // g_LocalizeDict
  kInitOrderVoiceStatus,             // g_VoiceStatus
  kInitOrderVoiceStatusHud,          // g_VoiceStatusHud
  kInitOrderCStringConversion,       // quoted-string conversion table
  kInitOrderNoEscConversion,         // no-escape conversion table
  kInitOrderParticleForces,          // g_ParticleForces
};
