// The statement probe, the tool for trying the import from outside, says how
// it is used when it is started without what it needs.

#include <gtest/gtest.h>

#ifndef _WIN32  // a second process is started the Linux way

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/process.h"

namespace krestal {
namespace {

// Built beside the tests by a whole build; absent when only the tests are built.
std::filesystem::path probe() {
    return platform::executable_path().parent_path() / "veltrano_statement_probe";
}

TEST(StatementProbe, WithoutArgumentsSaysHowEachCommandIsCalled) {
    if (!std::filesystem::exists(probe())) GTEST_SKIP() << "the probe is not built";
    testing::ProcessOptions options;
    options.collect_standard_error = true;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"review", "only-a-database"}}) {
        options.arguments = arguments;
        const testing::ProcessResult result = testing::run_process(probe().string(), options);
        EXPECT_EQ(result.exit_status, 2);
        for (const char* command : {"read FILE", "csv FILE", "setup DATABASE SCRIPT",
                                    "review DATABASE FILE ACCOUNT", "book DATABASE FILE ACCOUNT"}) {
            EXPECT_NE(result.standard_output.find(command), std::string::npos)
                << command << " in:\n"
                << result.standard_output;
        }
    }
}

}  // namespace
}  // namespace krestal

#endif
