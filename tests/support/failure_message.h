#pragma once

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

}  // namespace krestal::testing
