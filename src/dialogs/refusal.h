#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "tk/prompts.h"
#include "utils/errors.h"

namespace krestal {

// The title under which a dialog shows a refused input; the dialog stays open
// with everything the user typed.
inline constexpr const char* CHECK_THE_DATA = "Проверете данните";

// An error box's title and text.
struct ErrorBox {
    std::string title;
    std::string message;
};

// What a failure says to the user: the program's own message as it is; a
// library's text only after a Bulgarian sentence, since alone it means
// nothing to the user.
inline std::string message_for_user(const std::string& message, bool program_message) {
    if (program_message) return message;
    return "Операцията не можа да бъде завършена. Опитайте отново; ако грешката се повтори, "
           "проверете данните от „Архивиране и база“.\n\n(" +
           message + ")";
}

inline std::string message_for_user(const std::exception& failure) {
    return message_for_user(failure.what(), dynamic_cast<const KrestalError*>(&failure) != nullptr);
}

// Runs what the user asked for. A refusal of the kind `Refusal` is shown in an
// error box owned by `owner` under `title`, its text after `lead`, and false is
// returned; every other failure passes on. Pages refuse a ValidationError under
// a title that names the action, dialogs any of the three error kinds under
// CHECK_THE_DATA.
template <class Refusal = ValidationError, class Action>
bool unless_refused(const std::string& owner, std::string_view title, Action&& action,
                    std::string_view lead = "") {
    try {
        action();
    } catch (const Refusal& refusal) {
        tk::prompts().error(owner, std::string(title), std::string(lead) + refusal.what());
        return false;
    }
    return true;
}

}  // namespace krestal
