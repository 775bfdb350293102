// Writes the demo business into a new database file, for screenshots.
// Usage: veltrano_demo_data FILE [--large]
#include <cstdio>
#include <exception>
#include <string>

#include "support/demo_business.h"

int main(int argc, char** argv) {
    const bool large = argc == 3 && std::string(argv[2]) == "--large";
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: veltrano_demo_data DATABASE_FILE [--large]\n");
        return 2;
    }
    try {
        krestal::testing::write_demo_business(argv[1], large);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "veltrano_demo_data: %s\n", failure.what());
        return 1;
    }
    return 0;
}
