// The entry of the test programs that show windows: each test runs on the
// display allotted to it before anything opens one.
#include <gtest/gtest.h>

#include "support/allotted_display.h"

int main(int argc, char** argv) {
    krestal::testing::use_allotted_display();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
