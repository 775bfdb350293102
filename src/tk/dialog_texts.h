#pragma once

#include "tk/interp.h"

namespace krestal::tk {

// Gives Tk's own message boxes and file dialogs Bulgarian button and field texts.
void use_bulgarian_dialog_texts(Interp& interp);

}  // namespace krestal::tk
