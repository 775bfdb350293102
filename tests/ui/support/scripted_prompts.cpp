/*
 * Plays the user's side of a dialog: each call first appends the question to `asked` and then
 * returns at once, without opening a window. Both yes/no forms draw on `yes_no_answers`, while the
 * file and text questions share `text_answers` through `next_text`, so a test must queue its
 * answers in the order in which the program will ask. Notices take no answer from either queue.
 */
#include "support/scripted_prompts.h"

namespace krestal::testing {

void ScriptedPrompts::information(const std::string& parent, const std::string& title,
                                  const std::string& message) {
    asked.push_back({"information", parent, title, message});
}

void ScriptedPrompts::error(const std::string& parent, const std::string& title,
                            const std::string& message) {
    asked.push_back({"error", parent, title, message});
}

bool ScriptedPrompts::ask_yes_no(const std::string& parent, const std::string& title,
                                 const std::string& message) {
    asked.push_back({"yes_no", parent, title, message});
    if (yes_no_answers.empty()) return false;
    bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

std::optional<bool> ScriptedPrompts::ask_yes_no_cancel(const std::string& parent,
                                                       const std::string& title,
                                                       const std::string& message) {
    asked.push_back({"yes_no_cancel", parent, title, message});
    if (cancel_next) {
        // Cleared before returning, so one setting cancels one question; the queued yes/no answers
        // stay in place for later ones.
        cancel_next = false;
        return std::nullopt;
    }
    if (yes_no_answers.empty()) return false;
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedPrompts::next_text() {
    // The caller cannot tell an empty queue from a queued nullopt, as both read as a cancel, but
    // the queued one is used up.
    if (text_answers.empty()) return std::nullopt;
    auto answer = text_answers.front();
    text_answers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedPrompts::save_file(const std::string& parent,
                                                      const tk::FileDialogOptions& options) {
    // The suggested file name is kept in the message field, so a test can check it there.
    asked.push_back({"save_file", parent, options.title, options.initial_file});
    return next_text();
}

std::optional<std::string> ScriptedPrompts::open_file(const std::string& parent,
                                                      const tk::FileDialogOptions& options) {
    asked.push_back({"open_file", parent, options.title, options.initial_file});
    return next_text();
}

std::optional<std::string> ScriptedPrompts::ask_string(const std::string& parent,
                                                       const std::string& title,
                                                       const std::string& prompt,
                                                       const std::string&) {
    asked.push_back({"ask_string", parent, title, prompt});
    return next_text();
}

}  // namespace krestal::testing
