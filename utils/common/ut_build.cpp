// Build identity: the texts come from the generated build_stamp.h.
#include "ut_path.h"

#include "build_stamp.h"

const char *Ut_build_date(void) { return BUILD_STAMP_DATE; }
const char *Ut_build_commit(void) { return BUILD_STAMP_COMMIT; }
const char *Ut_build_branch(void) { return BUILD_STAMP_BRANCH; }
