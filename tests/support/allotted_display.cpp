/*
 * Turns the variables CTest sets for a resource group into an X display name and puts it in
 * DISPLAY for this process and those it starts. A missing or malformed value leaves DISPLAY as it
 * was.
 */
#include "support/allotted_display.h"

#include <cstdlib>
#include <string_view>

namespace krestal::testing {
namespace {

constexpr std::string_view DISPLAY_ID = "id:d";

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> allotted_display() {
    // An unset variable gives an empty optional, which also compares unequal.
    if (variable("CTEST_RESOURCE_GROUP_0") != "displays") return std::nullopt;
    const std::optional<std::string> allotment = variable("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (!allotment || !allotment->starts_with(DISPLAY_ID)) return std::nullopt;
    const std::string rest = allotment->substr(DISPLAY_ID.size());
    // "id:d12,slots:1" gives "12"; without a comma the whole rest is taken.
    const std::string number = rest.substr(0, rest.find(','));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return ":" + number;
}

void use_allotted_display() {
    if (const std::optional<std::string> display = allotted_display()) {
        setenv("DISPLAY", display->c_str(), 1);
    }
}

}  // namespace krestal::testing
