// Build identity stamped by the build: date text, commit and branch.
#pragma once

const char *Ut_build_date(void);
const char *Ut_build_commit(void);
const char *Ut_build_branch(void);
