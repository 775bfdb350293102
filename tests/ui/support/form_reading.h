#pragma once

// Reading a dialog's form as the user sees it.

#include <string>
#include <vector>

#include "tk/interp.h"

namespace krestal::testing {

// The choices a drop-down offers.
std::vector<std::string> combo_values(tk::Interp& interp, const std::string& combo);

// The texts of the labels in column 0 of a form's grid, from the top row down,
// the heading ("<body>.title") excluded.
std::vector<std::string> form_labels(tk::Interp& interp, const std::string& body);

}  // namespace krestal::testing
