// Activity names: line n of activities.txt names activity n - 1. The table is
// loaded once before the model and lives until the process ends.
#pragma once

// Reads activities.txt from the working directory, else from the directory in
// STUDIORIP_ACT_PATH. Returns 0 after printing an error; the table is then unusable.
int load_activities(const char *program);
// Returns null when index is negative or not below the number of names.
const char *activity_name(int index);
int activity_count(void);
