/*
 * Puts the program's questions to the user through one Tcl interpreter and hands the answers back
 * as plain C++ values, so callers depend only on the Prompts interface. Message boxes share one
 * private helper that takes an icon and a button type, and the two file choices share another that
 * takes the command to run. The interpreter is borrowed and must stay alive as long as this
 * object.
 */
#pragma once

#include "tk/interp.h"
#include "tk/prompts.h"

namespace krestal::tk {

// Prompts shown in the program's message boxes and a one-line prompt of its
// own, and in Tk's file dialogs.
class TkPrompts : public Prompts {
  public:
    // Also gives Tk's own dialogs Bulgarian texts and the program's message boxes.
    explicit TkPrompts(Interp& interp);

    void information(const std::string& parent, const std::string& title,
                     const std::string& message) override;
    void error(const std::string& parent, const std::string& title,
               const std::string& message) override;
    // The optional gives the third answer a value of its own. Test it with has_value() before
    // reading the bool, because an optional holding false still counts as true in a condition.
    std::optional<bool> ask_yes_no_cancel(const std::string& parent, const std::string& title,
                                          const std::string& message) override;
    bool ask_yes_no(const std::string& parent, const std::string& title,
                    const std::string& message) override;
    std::optional<std::string> save_file(const std::string& parent,
                                         const FileDialogOptions& options) override;
    std::optional<std::string> open_file(const std::string& parent,
                                         const FileDialogOptions& options) override;
    // An empty optional and an empty string are different results, so a caller must not merge
    // them.
    std::optional<std::string> ask_string(const std::string& parent, const std::string& title,
                                          const std::string& prompt,
                                          const std::string& initial) override;

  private:
    std::string message_box(const std::string& parent, const std::string& title,
                            const std::string& message, const char* icon, const char* type);
    std::optional<std::string> file_dialog(const char* command, const std::string& parent,
                                           const FileDialogOptions& options);
    std::string answer_unless_closed(const std::vector<Obj>& words);

    Interp& interp_;
};

}  // namespace krestal::tk
