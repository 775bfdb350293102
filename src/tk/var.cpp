/*
 * Ties a C++ object to one global Tcl variable: reads and writes go through Tcl's "set", and a
 * change handler is a Tcl command attached as a write trace. An empty trace_command_ means that no
 * handler is attached, which both on_change and the destructor rely on.
 */
#include "tk/var.h"

namespace krestal::tk {

Var::Var(Interp& interp, std::string_view initial)
    : interp_(interp), name_(interp.unique_path("", "krestal_var").substr(1)) {
    // The leading "::" makes the name absolute, so it means the same variable from inside a Tcl
    // procedure or namespace.
    name_ = "::" + name_;
    set(initial);
}

Var::~Var() {
    try {
        if (!trace_command_.empty()) {
            interp_.call({"trace", "remove", "variable", name_, "write", trace_command_});
            interp_.call({"rename", trace_command_, ""});
        }
        interp_.call({"unset", "-nocomplain", name_});
    } catch (...) {
        // The interpreter may already be gone with the program.
    }
}

std::string Var::get() const {
    return interp_.text({"set", name_});
}

void Var::set(std::string_view value) {
    interp_.call({"set", name_, value});
}

void Var::on_change(std::function<void()> action) {
    // A new action replaces the earlier one. The trace goes first, then its command is deleted by
    // renaming it to the empty name, so no trace is left calling a missing command.
    if (!trace_command_.empty()) {
        interp_.call({"trace", "remove", "variable", name_, "write", trace_command_});
        interp_.call({"rename", trace_command_, ""});
    }
    trace_command_ = interp_.command(Handler([action = std::move(action)](const std::vector<Obj>&) {
                                         action();
                                         return Obj();
                                     }),
                                     "krestal_trace");
    interp_.call({"trace", "add", "variable", name_, "write", trace_command_});
}

}  // namespace krestal::tk
