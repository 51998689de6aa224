// Localisation: the dictionary from '#' tokens to translated texts, loaded from
// resource/<directory>_<language>.txt token files, and placeholder filling.
// g_LocalizeDict owns a malloc'd copy of every key and text; its entries'
// values are those text pointers. Engine thread only.
#pragma once

#include "utl_hash_dict.h"

extern CUtlHashDict g_LocalizeDict;

void Localize_Init();
void Localize_LoadLanguage(const char* language);
void Localize_AddToDict(const char* directory, const char* language);
void Localize_AddString(const char* key, const char* value);
// The translation, valid until the dictionary is emptied or the key's text
// replaced; the text itself (with its '#') when there is none; null for null.
const char* Localize_Lookup(const char* text);
// Returns the characters written; at most size - 1, always terminated.
int Localize_Substitute(char* buffer, int size, const char* templ, const char* const* args, int count);
void Localize_Shutdown();
