// Single-letter option scanner over a program's argument vector, one option per
// call: -a -b, -ab, -p27001 and -p 27001. Its state is process-global and meant
// for the main thread during start-up.
#pragma once

extern int Ut_optind;         // argument being scanned; afterwards the first positional one
extern int Ut_optopt;         // the option letter last read
extern char *Ut_optarg;       // the value of the option last returned, or null
extern int Ut_optreset;       // non-zero: the next call restarts at Ut_optind

// Returns the option letter, '?' for an unknown option or a missing value (after
// a message on standard error), -1 when the options end. In optstring a letter
// followed by ':' takes a value, by "::" an optional value within its argument.
int Ut_getopt(int argc, char *const argv[], const char *optstring);
