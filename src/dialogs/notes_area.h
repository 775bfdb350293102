#pragma once

#include <string>

#include "tk/interp.h"

namespace krestal {

// Creates the multi-line notes area of an editor at `path`: five lines that wrap
// at words, flat, with a thin ring that turns aqua while it has the focus.
void make_notes_area(tk::Interp& interp, const std::string& path);

// The whole text of a notes area, without the newline the text widget adds.
std::string notes_text(tk::Interp& interp, const std::string& path);

}  // namespace krestal
