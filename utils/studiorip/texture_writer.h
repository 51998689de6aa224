// Texture writers: every texture of the textures header as an 8-bit
// colour-mapped TGA (names ending in ".tga") or an 8-bit BMP (all others),
// in the target directory or its "textures/" with -t.
#pragma once
#include <cstdio>

#include "studio_model.h"

// Logs the first failure and ends there, returning 0; textures written before stay.
int write_textures(void);

// pixels: width x height palette indices, top row first; palette: 256 RGB triples.
void write_bmp(FILE *file, const StudioTexture &texture, const unsigned char *pixels, const unsigned char *palette);
void write_tga(FILE *file, const StudioTexture &texture, const unsigned char *pixels, const unsigned char *palette);
