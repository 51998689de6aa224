// What the writers share about their output: names from the model file as
// they are printed (bounded by their field and unable to end a quoted token, a
// comment or a line of the text they go into) and the output directories.
#pragma once
#include <cstddef>
#include <cstdio>

// Copies the name in a field of field_size bytes (ending at the field's last
// byte when it has no terminator) into dst, which holds field_size bytes.
// '"' becomes '\'', CR and LF become blanks and "*/" becomes "*_".
void script_safe_name(char *dst, const char *field, size_t field_size);

template <size_t N>
inline void script_safe_name(char (&dst)[N], const char (&field)[N])
{
    script_safe_name(dst, field, N);
}

// Creates the directory dir names (a text that is empty or ends in '/'), given
// to the file system without its final '/', which not every platform accepts
// for an existing directory. Returns 1 when it exists afterwards; an empty
// text is the working directory.
int make_output_directory(const char *dir);

// Closes a file a writer has written. Returns 0 when a write to it or the
// close itself failed (a full disk shows only here, buffered writes hide it).
int close_output_file(FILE *file);
