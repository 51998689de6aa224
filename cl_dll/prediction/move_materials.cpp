// Texture materials and movement sounds: the material table read once from
// sound/materials.txt (sorted, searched by halving, 16 significant characters),
// the ground-texture probe, footsteps and the water entry sound. The table and
// the wade skip counter are module globals for the module's life.
#include <cstring>

#include "player_move.h"

// Maps ground textures to material letters and turns them into movement sounds. Loading fills the
// two parallel arrays, where one index joins a name to its letter, and sorts them so that lookups
// can halve the range. The ground probe stores the cleaned texture name and its letter in
// g_PlayerMove, and the footstep update derives a sound kind, volume and delay from them before
// emitting the sample. Until the table is loaded, lookups fall back to 'C'.
char g_MaterialNames[kMaxMaterials][kMaterialNameLength + 1];
char g_MaterialTypes[kMaxMaterials];
int g_MaterialCount = 0;

namespace {

bool g_MaterialsLoaded = false;
int g_WadeSkip = 0;

constexpr int kLineBuffer = 512;
constexpr int kStepChannel = 4;
constexpr float kStepAttenuation = 0.8f;
constexpr int kStepPitch = 100;
constexpr int kKindTile = 5;
constexpr int kKindWade = 7;
constexpr int kKindLadder = 8;
constexpr int kKindSlosh = 6;

// The row is the step kind, the column the foot and a random bit: columns 0 and 1 serve stepLeft
// 0, columns 2 and 3 serve stepLeft 1. New rows must match the numbers from PlayerMove_StepKindOf
// and the range check in PlayerMove_EmitFootstep.
constexpr const char* kStepSounds[10][4] = {
    {"player/pl_step1.wav", "player/pl_step3.wav", "player/pl_step2.wav", "player/pl_step4.wav"},
    {"player/pl_metal1.wav", "player/pl_metal3.wav", "player/pl_metal2.wav", "player/pl_metal4.wav"},
    {"player/pl_dirt1.wav", "player/pl_dirt3.wav", "player/pl_dirt2.wav", "player/pl_dirt4.wav"},
    {"player/pl_duct1.wav", "player/pl_duct3.wav", "player/pl_duct2.wav", "player/pl_duct4.wav"},
    {"player/pl_grate1.wav", "player/pl_grate3.wav", "player/pl_grate2.wav", "player/pl_grate4.wav"},
    {"player/pl_tile1.wav", "player/pl_tile3.wav", "player/pl_tile2.wav", "player/pl_tile4.wav"},
    {"player/pl_slosh1.wav", "player/pl_slosh3.wav", "player/pl_slosh2.wav", "player/pl_slosh4.wav"},
    {"player/pl_wade1.wav", "player/pl_wade2.wav", "player/pl_wade3.wav", "player/pl_wade4.wav"},
    {"player/pl_ladder1.wav", "player/pl_ladder3.wav", "player/pl_ladder2.wav", "player/pl_ladder4.wav"},
    {"player/pl_snow1.wav", "player/pl_snow3.wav", "player/pl_snow2.wav", "player/pl_snow4.wav"},
};

constexpr const char* kWadeSounds[4] = {"player/pl_wade1.wav", "player/pl_wade2.wav",
                                        "player/pl_wade3.wav", "player/pl_wade4.wav"};

// ASCII-only character tests: the file's bytes are read as unsigned and never
// go through the C library's locale-dependent tables.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Case-insensitive comparison of at most n characters (n < 0: whole texts).
int CompareNoCase(const char* a, const char* b, int n) {
  for (int i = 0; n < 0 || i < n; ++i) {
    const unsigned char ca = Upper(static_cast<unsigned char>(a[i]));
    const unsigned char cb = Upper(static_cast<unsigned char>(b[i]));
    // Order is by upper-cased unsigned bytes. Sorting and searching share this function, as the
    // halving search needs the same order the sort produced.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

// One line of the file into the table; false when the line holds no entry.
bool ParseMaterialLine(const char* line) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  while (*p != 0 && IsSpace(*p)) ++p;
  // Blank lines, lines starting with a slash and lines without a leading letter are skipped,
  // leaving the table unchanged.
  if (*p == 0 || *p == '/' || !IsLetter(*p)) return false;
  const char letter = static_cast<char>(Upper(*p++));
  while (*p != 0 && IsSpace(*p)) ++p;
  if (*p == 0) return false;
  const unsigned char* name = p;
  while (*p != 0 && !IsSpace(*p)) ++p;
  if (*p == 0) return false;  // no line end after the name: the buffer's end cut it
  int length = static_cast<int>(p - name);
  // Longer names are cut, leaving room for the terminator. The caller has already checked that a
  // free entry exists.
  if (length > kMaterialNameLength) length = kMaterialNameLength;
  std::memcpy(g_MaterialNames[g_MaterialCount], name, static_cast<std::size_t>(length));
  g_MaterialNames[g_MaterialCount][length] = '\0';
  g_MaterialTypes[g_MaterialCount] = letter;
  ++g_MaterialCount;
  return true;
}

void PlayStep(const char* sample, float volume) {
  g_PlayerMove->PlaySound(kStepChannel, sample, volume, kStepAttenuation, 0, kStepPitch);
}

void PlayWade(float volume) {
  PlayerMove* pm = g_PlayerMove;
  const int choice = pm->RandomLong(0, 3);
  // The mask bounds the index whatever the random function returns.
  PlayStep(kWadeSounds[choice & 3], volume);
}

}  // namespace

// Reads the file into the table once; later calls return at the flag.
void PlayerMove_LoadMaterials() {
  if (g_MaterialsLoaded) return;
  std::memset(g_MaterialNames, 0, sizeof(g_MaterialNames));
  std::memset(g_MaterialTypes, 0, sizeof(g_MaterialTypes));
  g_MaterialCount = 0;

  PlayerMove* pm = g_PlayerMove;
  int length = 0;
  unsigned char* data = pm->LoadFile("sound/materials.txt", 5, &length);
  // The flag stays unset when the file cannot be loaded, so the next call tries again.
  if (data == nullptr) return;

  char line[kLineBuffer];
  int position = 0;
  while (g_MaterialCount < kMaxMaterials &&
         pm->ReadLine(data, length, &position, line, kLineBuffer) != nullptr) {
    line[kLineBuffer - 1] = '\0';
    ParseMaterialLine(line);
  }
  // The file can go before sorting because the names were copied into the table.
  pm->FreeFile(data);
  PlayerMove_SortMaterials();
  g_MaterialsLoaded = true;
}

// Swaps names and letters together; moving one array alone would give textures the wrong material.
void PlayerMove_SwapMaterials(int a, int b) {
  char name[kMaterialNameLength + 1];
  std::memcpy(name, g_MaterialNames[a], sizeof(name));
  std::memcpy(g_MaterialNames[a], g_MaterialNames[b], sizeof(name));
  std::memcpy(g_MaterialNames[b], name, sizeof(name));
  const char type = g_MaterialTypes[a];
  g_MaterialTypes[a] = g_MaterialTypes[b];
  g_MaterialTypes[b] = type;
}

// After pass i the smallest remaining name sits at index i. The cost grows with the square of the
// count, but loading does it only once.
void PlayerMove_SortMaterials() {
  for (int i = 0; i < g_MaterialCount; ++i)
    for (int j = i + 1; j < g_MaterialCount; ++j)
      if (CompareNoCase(g_MaterialNames[i], g_MaterialNames[j], -1) > 0) PlayerMove_SwapMaterials(i, j);
}

// Halving search over the sorted table: with five entries it looks at index 2 first, then at one
// half. Names count as equal once kMaterialNameLength characters match; a null or unknown name
// gives 'C'.
char PlayerMove_TextureType(const char* name) {
  if (name == nullptr) return 'C';
  int low = 0;
  int high = g_MaterialCount - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = CompareNoCase(name, g_MaterialNames[middle], kMaterialNameLength);
    if (order == 0) return g_MaterialTypes[middle];
    if (order > 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return 'C';
}

// The numbers are rows of kStepSounds. Rows 7 and 8 have no letter, since wading and ladders are
// chosen by the player's situation, not by the texture.
int PlayerMove_StepKindOf(char letter) {
  switch (letter) {
    case 'M': return 1;
    case 'D': return 2;
    case 'V': return 3;
    case 'G': return 4;
    case 'T': return 5;
    case 'S': return 6;
    case 'N': return 9;
    default: return 0;
  }
}

void PlayerMove_GroundMaterial() {
  PlayerMove* pm = g_PlayerMove;
  // Defaults are set first, so a trace without a texture leaves an empty name and 'C', not the
  // values of an earlier step.
  pm->textureName[0] = '\0';
  pm->textureType = 'C';

  const float start[3] = {pm->origin[0], pm->origin[1], pm->origin[2]};
  const float end[3] = {pm->origin[0], pm->origin[1], pm->origin[2] - 64.0f};
  const char* name = pm->TraceTexture(pm->groundEntity, start, end);
  if (name == nullptr) return;

  // "+0name" and "-0name" carry an animation frame; a lone sign has nothing after it.
  if (*name == '-' || *name == '+') name += name[1] != '\0' ? 2 : 1;
  // Runs after the frame prefix is gone, so "+0~light" loses both marks and becomes "light".
  if (*name == ' ' || *name == '!' || *name == '{' || *name == '~') ++name;

  std::strncpy(pm->textureName, name, sizeof(pm->textureName) - 1);
  pm->textureName[sizeof(pm->textureName) - 1] = '\0';
  // Cuts the name to the length stored in the table.
  pm->textureName[kMaterialNameLength] = '\0';
  pm->textureType = PlayerMove_TextureType(pm->textureName);
}

void PlayerMove_EmitFootstep(int kind, float volume) {
  PlayerMove* pm = g_PlayerMove;
  // The foot changes before the early returns, so left and right keep alternating even when no
  // sound is made.
  pm->stepLeft = pm->stepLeft == 0 ? 1 : 0;
  if (pm->runFuncs == 0) return;
  // The random bit picks between the foot's two samples: stepLeft 1 with bit 0 gives column 2.
  const int choice = (pm->RandomLong(0, 1) & 1) + 2 * pm->stepLeft;
  if (pm->isMultiplayer != 0 && pm->moveVars->footsteps == 0) return;

  if (kind < 0 || kind > 9) kind = 0;
  const char* const* row = kStepSounds[kind];
  if (kind == kKindTile) {
    // A random 0 out of 0 to 4 selects the fifth tile sample, which has no column in the table.
    if (pm->RandomLong(0, 4) == 0)
      PlayStep("player/pl_tile5.wav", volume);
    else
      PlayStep(row[choice], volume);
  } else if (kind == kKindWade) {
    // The counter runs 0, 1, 2, 3 and back: at 0 the step is silent, at the other three it plays,
    // so one wading step in four is dropped.
    if (g_WadeSkip == 0) {
      g_WadeSkip = 1;
      return;
    }
    PlayStep(row[choice], volume);
    g_WadeSkip = g_WadeSkip == 3 ? 0 : g_WadeSkip + 1;
  } else {
    PlayStep(row[choice], volume);
  }
}

// Plays a step when stepSoundTime has run out, and sets that timer to the delay until the next
// one.
void PlayerMove_UpdateFootsteps() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->stepSoundTime > 0 || (pm->flags & kFlFrozen) != 0) return;

  const float speed = Math_Length(&PmVec(pm->velocity));
  // At 150 or slower there is no sound, and the speed is looked at again after 400 ms. Being
  // airborne sets no delay, so steps can resume right at landing.
  if (speed <= 150.0f) {
    pm->stepSoundTime = 400;
    return;
  }
  const bool onLadder = pm->moveType == kMoveFly;
  if (!onLadder && pm->groundEntity == -1) return;

  PlayerMove_GroundMaterial();

  const int hull = pm->useHull & 3;
  const float height = pm->playerMaxs[hull][2] - pm->playerMins[hull][2];
  // With a height of 72 the knee point lies 21.6 below the origin and the feet 36. The knee is
  // tested first, because water that reaches it usually covers the feet as well.
  const float knee[3] = {pm->origin[0], pm->origin[1], static_cast<float>(pm->origin[2] - 0.3 * height)};
  const float feet[3] = {pm->origin[0], pm->origin[1], static_cast<float>(pm->origin[2] - 0.5 * height)};

  int kind;
  float volume;
  if (onLadder) {
    kind = kKindLadder;
    volume = 0.35f;
    pm->stepSoundTime = 350;
  } else if (pm->PointContents(knee, nullptr) == kContentsWater) {
    kind = kKindWade;
    volume = 0.65f;
    pm->stepSoundTime = 600;
  } else if (pm->PointContents(feet, nullptr) == kContentsWater) {
    kind = kKindSlosh;
    volume = 0.5f;
    pm->stepSoundTime = 300;
  } else {
    kind = PlayerMove_StepKindOf(pm->textureType);
    volume = pm->textureType == 'D' ? 0.55f : pm->textureType == 'V' ? 0.7f : 0.5f;
    pm->stepSoundTime = 300;
  }

  const bool ducking = (pm->flags & kFlDucking) != 0;
  if (ducking || onLadder) {
    // Ducking or climbing lengthens the delay, so a ladder step waits 350 + 100 = 450 ms. A
    // ducking step with duckTime under 950 is also quieter: 0.5 becomes 0.175.
    pm->stepSoundTime += 100;
    if (ducking && pm->duckTime < 950.0f) volume *= 0.35;
  }
  PlayerMove_EmitFootstep(kind, volume);
}

void PlayerMove_WaterTransitionSound() {
  PlayerMove* pm = g_PlayerMove;
  // Compares dry with wet, so entering and leaving water both sound, while a change from level 1
  // to 2 does not.
  if ((pm->oldWaterLevel == 0) != (pm->waterLevel == 0)) PlayWade(1.0f);
}

// Shared with the jump in water.
void PlayerMove_PlaySwimSound() { PlayWade(1.0f); }
