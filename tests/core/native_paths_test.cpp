#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"

namespace krestal {
namespace {

// File dialogs answer with "/" on every system; messages name the path with
// the system's own separator.
TEST(NativePaths, APathFromTextHasTheSystemsSeparators) {
    const std::string chosen = "C:/Users/Мария/Архив 2026/veltrano.krestalbackup";
#ifdef _WIN32
    EXPECT_EQ(platform::utf8(platform::path_from_utf8(chosen)),
              "C:\\Users\\Мария\\Архив 2026\\veltrano.krestalbackup");
#else
    EXPECT_EQ(platform::utf8(platform::path_from_utf8(chosen)), chosen);
#endif
    EXPECT_EQ(platform::utf8(platform::path_from_utf8("/home/мария/отчет.csv").filename()),
              "отчет.csv");
}

}  // namespace
}  // namespace krestal
