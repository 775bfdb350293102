#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tk/interp.h"

namespace krestal::tk {

// A global Tcl variable that backs an entry, a combo box or a label; removed
// (with its traces) when the object goes.
class Var {
  public:
    Var(Interp& interp, std::string_view initial = "");
    ~Var();
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;

    const std::string& name() const { return name_; }
    std::string get() const;
    void set(std::string_view value);
    // Runs after every write, by the program or by the user.
    void on_change(std::function<void()> action);

  private:
    Interp& interp_;
    std::string name_;
    std::string trace_command_;
};

}  // namespace krestal::tk
