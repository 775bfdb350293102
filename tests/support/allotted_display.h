#pragma once

#include <optional>
#include <string>

namespace krestal::testing {

// The X display CTest allotted to this test from the pool of virtual displays
// that scripts/run-tests starts (CTEST_RESOURCE_GROUP_0_DISPLAYS is
// "id:d<number>,slots:1"), as DISPLAY names it: ":<number>". Nothing when the
// test was run without the pool.
std::optional<std::string> allotted_display();

// Points DISPLAY at the allotted display, so every window of the test, and of
// a program it starts, is on a display no other test uses.
void use_allotted_display();

}  // namespace krestal::testing
