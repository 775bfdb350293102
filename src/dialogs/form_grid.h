#pragma once

#include <functional>
#include <string>

#include "tk/interp.h"

namespace krestal {

// The body of an editor: a frame that fills the dialog, the heading in row 0
// across every column, then one row per field with its label in column 0; the
// fields start in column 1, which takes the extra width.
class FormGrid {
  public:
    struct Layout {
        int padding = 24;  // around the whole form
        int row_gap = 7;   // above and below every label and field
        int columns = 2;   // the label's column and the fields' columns
        // The style of "Отказ"; empty for the plain button.
        std::string cancel_style;
    };

    // Where a row's label and field sit in their cells.
    struct Placement {
        const char* label_sticky = "w";
        const char* field_sticky = "ew";
        int field_span = 1;  // columns from column 1 on
    };

    FormGrid(tk::Interp& interp, std::string body, const std::string& heading, int heading_gap,
             Layout layout);
    FormGrid(tk::Interp& interp, std::string body, const std::string& heading, int heading_gap)
        : FormGrid(interp, std::move(body), heading, heading_gap, Layout{}) {}

    const std::string& body() const { return body_; }

    // A label in column 0 and its field beside it.
    void add_row(int row, const std::string& text, const std::string& field,
                 const Placement& placement);
    void add_row(int row, const std::string& text, const std::string& field) {
        add_row(row, text, field, Placement{});
    }
    // A widget in a cell of a field's row, with the form's gap above and below.
    void place(const std::string& widget, int row, int column, const char* sticky,
               const tk::Obj& padx = 0);
    // The row with the most height to spare.
    void stretch_row(int row);

    // The confirming button and "Отказ" at the right end of `row`, `gap_above`
    // pixels below the fields (as body.buttons.save and body.buttons.cancel);
    // their commands belong to `dialog`.
    void add_buttons(int row, int gap_above, const std::string& dialog,
                     const std::string& confirm_text, std::function<void()> confirm,
                     std::function<void()> cancel);

  private:
    tk::Interp& interp_;
    std::string body_;
    Layout layout_;
};

}  // namespace krestal
