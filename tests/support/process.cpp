/*
 * Starts programs by fork and exec, either to collect their output until they end or to leave them
 * running under an object that kills and reaps them. Both ways share one function that prepares
 * the child, and one that turns a wait status into an exit status.
 */
#include "support/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace krestal::testing {

namespace {

// Negative, so it can never equal a real descriptor.
constexpr int INHERIT_OUTPUT = -1;

// Starts the executable with the options; `output` receives its standard output
// (INHERIT_OUTPUT keeps ours).
pid_t spawn(const std::string& executable, const ProcessOptions& options, int output) {
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child > 0) return child;
    if (options.close_standard_output) {
        close(STDOUT_FILENO);
    } else if (output != INHERIT_OUTPUT) {
        dup2(output, STDOUT_FILENO);
    }
    // Copied from the pipe, not from standard output, so errors are collected even when standard
    // output was closed above.
    if (options.collect_standard_error && output != INHERIT_OUTPUT) dup2(output, STDERR_FILENO);
    if (output != INHERIT_OUTPUT) close(output);
    for (const auto& [name, value] : options.set_environment)
        setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : options.unset_environment) unsetenv(name.c_str());
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const auto& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, which must not run twice.
    _exit(127);
}

int exit_status_of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult run_process(const std::string& executable, const ProcessOptions& options) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    pid_t child = spawn(executable, options, pipe_ends[1]);
    // While the parent holds a write end, read would never report the end of the output.
    close(pipe_ends[1]);
    ProcessResult result;
    char buffer[4096];
    ssize_t count;
    // Emptied before waiting: a child blocked on a full pipe would never exit.
    while ((count = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        result.standard_output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exit_status = exit_status_of(status);
    return result;
}

BackgroundProcess::BackgroundProcess(const std::string& executable, const ProcessOptions& options)
    : pid_(spawn(executable, options, INHERIT_OUTPUT)) {}

BackgroundProcess::~BackgroundProcess() {
    // A child already reaped is not signalled, since its pid may belong to another process by now.
    if (running()) {
        kill(pid_, SIGKILL);
        wait();
    }
}

bool BackgroundProcess::running() {
    if (exit_status_) return false;
    int status = 0;
    // With WNOHANG, 0 means the child has not ended. A successful call reaps it, so the status is
    // kept for later calls.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    exit_status_ = exit_status_of(status);
    return false;
}

int BackgroundProcess::wait() {
    if (!exit_status_) {
        int status = 0;
        waitpid(pid_, &status, 0);
        exit_status_ = exit_status_of(status);
    }
    return *exit_status_;
}

}  // namespace krestal::testing
