#pragma once

#include <chrono>

#include "app/krestal_app.h"
#include "db/database.h"
#include "tk/interp.h"

namespace krestal {

// For the start-up benchmark only (VELTRANO_EXIT_AFTER_DRAW set): prints when
// the dashboard has been drawn, how long one refresh_all takes, and how long a
// settlement of three open purchases takes together with the refresh that
// follows it; then closes the window without entering the event loop.
void report_timings_and_close(tk::Interp& interp, KrestalApp& app, const Database& database,
                              std::chrono::steady_clock::time_point started);

}  // namespace krestal
