#pragma once

#include <tcl.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tk/obj.h"
#include "tk/tcl_error.h"

namespace krestal::tk {

// A C++ handler of a Tcl command: receives the command's arguments (without
// the command name) and returns the command's result.
using Handler = std::function<Obj(const std::vector<Obj>& arguments)>;

// What an event handler's failure said: its text, and whether the text is the
// program's own message to the user (a ValidationError, StateError or
// ConstraintError) rather than a library's.
struct BackgroundError {
    std::string message;
    bool program_message = false;
};

// The one Tcl interpreter with Tk loaded. Every command is built as a list of
// objects and run with Tcl_EvalObjv, so text is always data, never script.
class Interp {
  public:
    // Throws TclError when Tk cannot start (for example without a display).
    Interp();
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    Tcl_Interp* raw() const { return interp_; }

    // Runs one command; throws TclError with the interpreter's message.
    Obj call(const std::vector<Obj>& words);
    // The same, with the result as text.
    std::string text(const std::vector<Obj>& words) { return call(words).str(); }

    // A new Tcl command that runs `handler`; its closure is freed with the command.
    // C++ exceptions become Tcl errors.
    std::string command(Handler handler, std::string_view prefix = "krestal_cmd");
    // A command whose handler needs no arguments and returns nothing.
    std::string command(std::function<void()> action, std::string_view prefix = "krestal_cmd");

    // A command owned by a widget: deleted when that widget is destroyed.
    std::string command_for(std::string_view widget, Handler handler);
    std::string command_for(std::string_view widget, std::function<void()> action);

    // Runs the action once after `milliseconds`; returns the timer's id.
    std::string after(int milliseconds, std::function<void()> action);

    // Binds an event sequence for every window of the program.
    void bind_all(std::string_view sequence, std::function<void()> action);

    // A widget path not in use yet: parent + "." + prefix + a number.
    std::string unique_path(std::string_view parent, std::string_view prefix);

    // Processes pending events, or only pending idle work (redraws, geometry).
    void update();
    void update_idletasks();

    // Runs the event loop until every main window is destroyed.
    void main_loop();

    // Who hears of an event handler's failure; by default the standard error
    // stream alone. The event loop goes on either way.
    void on_background_error(std::function<void(const BackgroundError&)> reporter);

    bool exists(std::string_view window);
    // Whether the main window "." has been destroyed: Tk's commands then
    // fail, and nothing is left to show.
    bool application_destroyed() const;

  private:
    void forget_widget(const std::string& widget);

    Tcl_Interp* interp_;
    unsigned long next_name_ = 0;
    std::function<void(const BackgroundError&)> background_reporter_;
    std::unordered_multimap<std::string, std::string> widget_commands_;
};

}  // namespace krestal::tk
