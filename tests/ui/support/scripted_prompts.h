#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tk/prompts.h"

namespace krestal::testing {

// One question the program asked.
struct Asked {
    std::string kind;  // "information", "error", "yes_no", "yes_no_cancel", "save_file",
                       // "open_file", "ask_string"
    std::string parent;
    std::string title;
    std::string message;
};

// Records every question and answers from a plan; an unplanned yes/no is
// answered no and an unplanned file or text question is cancelled.
class ScriptedPrompts : public tk::Prompts {
  public:
    std::vector<Asked> asked;
    std::deque<bool> yes_no_answers;
    std::deque<std::optional<std::string>> text_answers;  // files and one-line prompts

    void information(const std::string& parent, const std::string& title,
                     const std::string& message) override;
    void error(const std::string& parent, const std::string& title,
               const std::string& message) override;
    bool ask_yes_no(const std::string& parent, const std::string& title,
                    const std::string& message) override;
    // Answered from `yes_no_answers`, or cancelled once `cancel_next` is set.
    std::optional<bool> ask_yes_no_cancel(const std::string& parent, const std::string& title,
                                          const std::string& message) override;
    bool cancel_next = false;
    std::optional<std::string> save_file(const std::string& parent,
                                         const tk::FileDialogOptions& options) override;
    std::optional<std::string> open_file(const std::string& parent,
                                         const tk::FileDialogOptions& options) override;
    std::optional<std::string> ask_string(const std::string& parent, const std::string& title,
                                          const std::string& prompt,
                                          const std::string& initial) override;

  private:
    std::optional<std::string> next_text();
};

// Installs scripted prompts for the life of the object and restores the previous ones.
class ScriptedPromptsScope {
  public:
    ScriptedPromptsScope() : ScriptedPromptsScope(std::make_unique<ScriptedPrompts>()) {}
    ScriptedPrompts& operator*() { return *prompts_; }
    ScriptedPrompts* operator->() { return prompts_; }

  private:
    explicit ScriptedPromptsScope(std::unique_ptr<ScriptedPrompts> prompts)
        : prompts_(prompts.get()), scope_(std::move(prompts)) {}

    ScriptedPrompts* prompts_;
    tk::PromptsScope scope_;
};

}  // namespace krestal::testing
