// QC script writer: the compile script <target><base>.qc that names the SMD
// and texture files of the other writers. Reads g_Model and g_Options only.
#pragma once
#include <cstddef>
#include <cstdio>

// Writes the QC script. Returns 0 after logging a path that does not fit, a
// file that cannot be opened (nothing is written) or a failed write.
int write_qc(void);

// Names of motion-type bits (with -m their second reading). List mode: every
// set bit as a blank and its name. Single mode: the one name of a single bit
// (the 0x8000 wrap flag ignored), else the empty text.
void motion_type_text(int bits, char *buffer, size_t size, int list_mode);

void write_texrendermodes(FILE *file);
void write_sequences(FILE *file);
