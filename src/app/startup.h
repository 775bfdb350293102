#pragma once

namespace krestal {

// The program's start: the self-test with "--self-test", else the database,
// its upgrade and the day's copy, then the main window. Returns the process's
// exit status; a start-up failure is logged beside the database and ends with 1.
int run(int argc, char** argv);

}  // namespace krestal
