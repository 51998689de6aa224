// CHudRadio: never drawn. It plays the server's radio messages and reload
// sounds, blinks the speaker on the radar and forwards a bot's voice state.
// PlayRadioSound is the one radio sound player, also used by weapon prediction
// and the C4 plant.
#pragma once

#include "hud_base.h"

class CHudRadio : public CHudBase {
 public:
  int Init() override;

  int OnSendAudio(const char* name, int size, void* data);
  int OnReloadSound(const char* name, int size, void* data);
  int OnBotVoice(const char* name, int size, void* data);
};

// Plays a radio sample at full volume and the given pitch; a name that starts
// with "%!" is played from its '!' on. A null name plays nothing.
void PlayRadioSound(const char* name, int pitch);
