#include "support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace krestal::testing {

ProcessResult run_process(const std::string& executable, const ProcessOptions& options) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(pipe_ends[0]);
        if (options.close_standard_output) {
            close(STDOUT_FILENO);
        } else {
            dup2(pipe_ends[1], STDOUT_FILENO);
        }
        close(pipe_ends[1]);
        for (const auto& [name, value] : options.set_environment)
            setenv(name.c_str(), value.c_str(), 1);
        for (const auto& name : options.unset_environment) unsetenv(name.c_str());
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const auto& argument : options.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    ProcessResult result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        result.standard_output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    return result;
}

}  // namespace krestal::testing
