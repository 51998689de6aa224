// Name repair: rewrites, in the loaded buffers, the names that would make bad
// file names or QC tokens. Textures, body parts, body models and sequences get
// valid names, the repeated ones among textures, models and sequences a numeric
// suffix; bones get valid names. Every change is reported as a warning.
#pragma once

// 1 when the name may be used as it is; a single bad last character is cut off.
// Windows device names (CON, NUL, AUX, PRN, COM1-9, LPT1-9, any case, with or
// without an extension) are invalid.
int is_valid_name(char *name);
// Terminates the field at its last byte and drops any directory part.
void strip_name_path(char *name, int size);

// Run in this order by the loader, after validation.
void repair_texture_names(void);
void repair_bodypart_names(void);
void repair_sequence_names(void);
void repair_bone_names(void);
