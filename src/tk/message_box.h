#pragma once

#include <string>
#include <vector>

#include "tk/interp.h"

namespace krestal::tk {

enum class MessageIcon { information, error, question, warning };

struct MessageBoxButton {
    std::string answer;
    std::string text;
};

struct MessageBoxContent {
    std::string parent;  // a widget of the window the box belongs to; "" for none
    std::string title;
    std::string message;
    MessageIcon icon = MessageIcon::information;
    // Left to right; the first has the keyboard focus when the box opens.
    std::vector<MessageBoxButton> buttons;
    // The answer Escape and the window's close button give; one of the buttons'.
    std::string dismissed;
    // The answer of the button that has the keyboard focus at first; "" for
    // the first button.
    std::string focused;
};

// A modal message window of the program's own, so it carries the program's
// class and look on every system. Returns the answer of the button pressed;
// "" when the program's window closed while the box waited.
std::string show_message_box(Interp& interp, const MessageBoxContent& content);

// Makes the toolkit's `tk_messageBox` command show these boxes, so that the
// boxes the toolkit opens itself (a file dialog's) are the program's too. Takes
// the command's options (-title, -message, -detail, -icon, -type, -default,
// -parent) and gives its answers.
void use_program_message_boxes(Interp& interp);

}  // namespace krestal::tk
