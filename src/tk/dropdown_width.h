#pragma once

#include <string>

#include "tk/interp.h"

namespace krestal::tk {

// Makes the list that a themed combobox drops down as wide as its longest
// entry (Tk makes it as wide as the field, cutting longer entries). The
// entries are measured each time the list opens, so later changes of
// -values count.
void fit_dropdown_to_entries(Interp& interp, const std::string& combobox);

}  // namespace krestal::tk
