#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace krestal::testing {

// The message of the failure of kind Error that the action raises, or
// "(no failure)" when it raises none; any other failure passes through.
template <class Error, class Action>
std::string message_of(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no failure)";
}

// Expects the action to fail with a failure of kind Error carrying `message`.
template <class Error>
void expect_error(const std::function<void()>& action, const std::string& message) {
    EXPECT_EQ(message_of<Error>(action), message);
}

}  // namespace krestal::testing
