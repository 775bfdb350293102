#pragma once

#include <stdexcept>

namespace krestal::tk {

// A Tcl command failed; carries the interpreter's message.
class TclError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace krestal::tk
