#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "db/records.h"

namespace krestal {

// The names of the checks of Database::health_checks, in their order: what a
// table shows before their findings are in.
std::vector<std::string> health_check_names();

// A run of the checks away from the interface's thread.
struct HealthCheckRun {
    std::filesystem::path file;
    std::chrono::milliseconds busy_timeout{20000};
    // Called on the checks' thread once their connection is open, before the
    // first check; a stop requested meanwhile already interrupts them. Tests
    // hold the checks here.
    std::function<void(std::stop_token)> on_open;
};

// The checks of Database::health_checks with the same findings, on a
// read-only connection of their own, so any thread may run them; a file that
// cannot be opened gives one failed integrity check that says why. A stop
// request interrupts the check that runs: nothing is then returned, since an
// interrupted check has found nothing.
std::optional<std::vector<HealthCheck>> read_only_health_checks(const HealthCheckRun& run,
                                                                std::stop_token stop);

}  // namespace krestal
