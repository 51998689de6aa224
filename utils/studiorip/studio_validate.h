// Bounds and index checks of the loaded model against the buffers that hold
// its records, run by the loader before anything writes into the names.
#pragma once

#include "ut_string.h"

// Checks every array, index, triangle command list and animation stream of
// g_Model. Returns 0 after printing an "ERROR: ... may be corrupted!" line for
// the first violation; changes nothing.
int validate_model(void);

// Prints "ERROR: <what>! File <path> may be corrupted!" and returns 0.
int report_corrupt(const char *path, const char *fmt, ...) UT_PRINTF_FORMAT(2, 3);
