#pragma once

#include <functional>
#include <string>

#include "tk/interp.h"

namespace krestal::form_grid {

// The body of a small editor: a frame with 24 pixels of padding that fills the
// dialog, the heading in row 0 across both columns with `heading_gap` below
// it; column 0 holds the labels and column 1 the fields, which take the extra
// width.
void begin(tk::Interp& interp, const std::string& body, const std::string& heading,
           int heading_gap);

// A label in column 0 and its field in column 1, 7 pixels above and below.
void add_row(tk::Interp& interp, const std::string& body, int row, const std::string& text,
             const std::string& field, const char* label_sticky = "w",
             const char* field_sticky = "ew");

// The confirming button and "Отказ" at the right end of `row`, `gap_above`
// pixels below the fields (as body.buttons.save and body.buttons.cancel); their
// commands belong to `dialog`.
void add_buttons(tk::Interp& interp, const std::string& body, const std::string& dialog, int row,
                 int gap_above, const std::string& confirm_text, std::function<void()> confirm,
                 std::function<void()> cancel);

}  // namespace krestal::form_grid
