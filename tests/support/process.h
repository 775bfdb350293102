#pragma once

#include <map>
#include <string>
#include <vector>

namespace krestal::testing {

struct ProcessResult {
    int exit_status = -1;  // -1 when the process did not end normally
    std::string standard_output;
};

struct ProcessOptions {
    std::vector<std::string> arguments;
    // Variables set (value) or removed (no value) for the child only.
    std::map<std::string, std::string> set_environment;
    std::vector<std::string> unset_environment;
    bool close_standard_output = false;
};

// Runs an executable without a shell and waits for it.
ProcessResult run_process(const std::string& executable, const ProcessOptions& options);

}  // namespace krestal::testing
