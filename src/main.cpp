#include <cstdio>
#include <exception>

#include "app/startup.h"
#include "app/startup_log.h"

int main(int argc, char** argv) {
    try {
        return krestal::run(argc, argv);
    } catch (const std::exception& failure) {
        // A failure outside the guarded start (the self-test, an error box
        // that cannot be shown without a display) ends the program; say what
        // it was on the standard error stream.
        std::fprintf(stderr, "Veltrano: %s: %s\n", krestal::failure_kind(failure).c_str(),
                     failure.what());
        return 1;
    }
}
