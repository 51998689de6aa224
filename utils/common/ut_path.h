// Path-text helpers (never touch the file system), local time stamps and the
// build identity. '/' and '\\' both separate directories. Ut_timestamp owns
// one static result; the build number is cached once computed.
#pragma once

#include <cstddef>

// The text after the last '/', '\\' or ':'; the whole path when it has none.
const char *Ut_file_name(const char *path);
// The text after the last '.'; "" when none or when a separator follows it.
const char *Ut_file_extension(const char *path);
// File name without directory and extension, cut to size - 1; a null or empty
// path or a size below 2 gives "" (size 0 writes nothing).
void Ut_file_base_name(const char *path, char *dst, size_t size);
// Directory part without its final separator; "" when there is none.
// dst must hold at least strlen(path) + 1 bytes.
void Ut_file_path(const char *path, char *dst);
// Cuts the path at its last '.' when a non-empty extension without separators follows.
void Ut_strip_extension(char *path);
// Appends ext (with its dot) when the path has no non-empty extension; path is
// a buffer of size bytes and the append is cut to the room left.
void Ut_default_extension(char *path, const char *ext, size_t size);
// Ut_strip_extension then Ut_default_extension.
void Ut_replace_extension(char *path, const char *ext, size_t size);
// Makes the path end in '/'. The buffer must hold strlen(path) + 2 bytes.
void Ut_add_slash(char *path);
// 0 for a safe relative path; 1 when it holds ':'; 2 when null, empty, absolute
// or holding ".." or "/.".
int Ut_check_path(const char *path);

// The current local time in format kind 0..5 (unknown kinds give an error text);
// a static result overwritten by every call.
const char *Ut_timestamp(int kind);

// Days from 1 April 2015 to the build date; -1 when the date text is malformed.
int Ut_build_number(void);
// Ut_build_number over the given "YYYY-MM-DD ..." text, uncached.
int Ut_build_number_from(const char *date);

// Build identity stamped by the build: date text, commit and branch.
const char *Ut_build_date(void);
const char *Ut_build_commit(void);
const char *Ut_build_branch(void);
