#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace krestal::testing {

struct ProcessResult {
    int exit_status = -1;  // -1 when the process did not end normally
    std::string standard_output;
};

struct ProcessOptions {
    std::vector<std::string> arguments;
    // Variables set for the child only, and variables removed for it.
    std::map<std::string, std::string> set_environment;
    std::vector<std::string> unset_environment;
    bool close_standard_output = false;
    // The child's standard error joins the output collected (run_process only).
    bool collect_standard_error = false;
};

// Runs an executable without a shell and waits for it, collecting its output.
ProcessResult run_process(const std::string& executable, const ProcessOptions& options);

// A program running in the background (its standard output inherited); killed
// when the object goes while it still runs.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::string& executable, const ProcessOptions& options);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool running();
    // Waits for the end; the exit status, or -1 when the program did not end normally.
    int wait();

  private:
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
};

}  // namespace krestal::testing
