#include "tk/interp.h"

#include <tk.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/packaging.h"
#include "platform/paths.h"
#include "tk/program_window.h"
#include "utils/errors.h"

namespace krestal::tk {

namespace {

// The closure of a registered command; owned by Tcl, freed with the command.
// A command may be deleted while it runs (a button that closes its own
// window): the closure then lives until the call has returned.
struct Closure {
    Handler handler;
    int running = 0;
    bool deleted = false;
};

// Keeps a closure alive for the length of one call.
class RunningCall {
  public:
    explicit RunningCall(Closure* closure) : closure_(closure) { ++closure_->running; }
    ~RunningCall() {
        if (--closure_->running == 0 && closure_->deleted) delete closure_;
    }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;

  private:
    Closure* closure_;
};

// The first word of the error code of the program's own messages to the user.
constexpr const char* PROGRAM_MESSAGE = "KRESTAL";

int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* closure = static_cast<Closure*>(data);
    RunningCall running(closure);
    try {
        std::vector<Obj> arguments;
        arguments.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
        for (int i = 1; i < objc; ++i) arguments.emplace_back(objv[i]);
        Obj result = closure->handler(arguments);
        Tcl_SetObjResult(interp, result.get());
        return TCL_OK;
    } catch (const KrestalError& failure) {
        // Marked, so whoever hears of it knows the text is for the user.
        Tcl_SetObjResult(interp, Obj(std::string_view(failure.what())).get());
        Tcl_SetErrorCode(interp, PROGRAM_MESSAGE, failure.kind(), nullptr);
    } catch (const std::exception& failure) {
        Tcl_SetObjResult(interp, Obj(std::string_view(failure.what())).get());
    } catch (...) {
        Tcl_SetObjResult(interp, Obj("unknown C++ failure").get());
    }
    return TCL_ERROR;
}

void free_closure(ClientData data) {
    auto* closure = static_cast<Closure*>(data);
    if (closure->running > 0) {
        closure->deleted = true;
    } else {
        delete closure;
    }
}

// The failure as Tk reports it to the background-error handler: the message,
// then the options of the error, whose -errorcode tells a program message.
BackgroundError background_error_of(Tcl_Interp* interp, const std::vector<Obj>& arguments) {
    BackgroundError error{arguments.empty() ? "unknown error" : arguments[0].str(), false};
    if (arguments.size() < 2) return error;
    Tcl_Obj* code = nullptr;
    const Obj key("-errorcode");
    if (Tcl_DictObjGet(interp, arguments[1].get(), key.get(), &code) != TCL_OK || !code) {
        return error;
    }
    const std::vector<Obj> words = Obj(code).elements(interp);
    error.program_message = !words.empty() && words.front().str() == PROGRAM_MESSAGE;
    return error;
}

}  // namespace

Interp::Interp() : interp_(nullptr) {
    static bool executable_found = false;
    if (!executable_found) {
        Tcl_FindExecutable(nullptr);
        executable_found = true;
    }
    interp_ = Tcl_CreateInterp();
    // The packaged Windows program carries its own script libraries.
    if (std::optional<std::filesystem::path> library = platform::script_library_folder()) {
        Tcl_SetVar(interp_, "tcl_library", platform::utf8(*library / "tcl8.6").c_str(),
                   TCL_GLOBAL_ONLY);
        Tcl_SetVar(interp_, "tk_library", platform::utf8(*library / "tk8.6").c_str(),
                   TCL_GLOBAL_ONLY);
    }
    // Tk reads its options from argv: desktops name and group the window by
    // its class, and Tk's own dialogs by the application's name.
    Tcl_SetVar(interp_, "argv",
               (std::string("-name Veltrano -class ") + PROGRAM_WINDOW_CLASS).c_str(),
               TCL_GLOBAL_ONLY);
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
        std::string message = Tcl_GetStringResult(interp_);
        Tcl_DeleteInterp(interp_);
        throw TclError(message);
    }
    // Before any window exists, so Tk never opens its own error dialog. Every
    // failure goes to the standard error stream, and to the reporter if any.
    std::string handler = command(Handler([this](const std::vector<Obj>& arguments) {
                                      const BackgroundError error =
                                          background_error_of(interp_, arguments);
                                      std::fprintf(stderr, "Veltrano: %s\n", error.message.c_str());
                                      std::fflush(stderr);
                                      if (background_reporter_) background_reporter_(error);
                                      return Obj();
                                  }),
                                  "krestal_bgerror");
    call({"interp", "bgerror", "", handler});
    // Widget-owned commands go with their widget. The script is fixed; Tk
    // substitutes the window's path as one word.
    command(Handler([this](const std::vector<Obj>& arguments) {
                if (!arguments.empty()) forget_widget(arguments[0].str());
                return Obj();
            }),
            "krestal_widget_gone");
    call({"bind", "all", "<Destroy>",
          "+::krestal_widget_gone" + std::to_string(next_name_) + " %W"});
}

void Interp::forget_widget(const std::string& widget) {
    auto [first, last] = widget_commands_.equal_range(widget);
    std::vector<std::string> names;
    for (auto it = first; it != last; ++it) names.push_back(it->second);
    widget_commands_.erase(first, last);
    for (const std::string& name : names) Tcl_DeleteCommand(interp_, name.c_str());
}

std::string Interp::command_for(std::string_view widget, Handler handler) {
    std::string name = command(std::move(handler), "krestal_widget_cmd");
    widget_commands_.emplace(std::string(widget), name);
    return name;
}

std::string Interp::command_for(std::string_view widget, std::function<void()> action) {
    std::string name = command(std::move(action), "krestal_widget_cmd");
    widget_commands_.emplace(std::string(widget), name);
    return name;
}

Interp::~Interp() {
    if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteInterp(interp_);
}

Obj Interp::call(const std::vector<Obj>& words) {
    std::vector<Tcl_Obj*> raw;
    raw.reserve(words.size());
    for (const Obj& word : words) raw.push_back(word.get());
    Tcl_Preserve(interp_);
    int status = Tcl_EvalObjv(interp_, static_cast<int>(raw.size()), raw.data(), TCL_EVAL_GLOBAL);
    // The result is borrowed until the next call: take our own reference now.
    Obj result(Tcl_GetObjResult(interp_));
    Tcl_Release(interp_);
    if (status != TCL_OK) throw TclError(result.str());
    return result;
}

std::string Interp::command(Handler handler, std::string_view prefix) {
    std::string name = "::" + std::string(prefix) + std::to_string(++next_name_);
    auto closure = std::make_unique<Closure>(Closure{std::move(handler)});
    Tcl_CreateObjCommand(interp_, name.c_str(), dispatch, closure.release(), free_closure);
    return name;
}

std::string Interp::command(std::function<void()> action, std::string_view prefix) {
    return command(Handler([action = std::move(action)](const std::vector<Obj>&) {
                       action();
                       return Obj();
                   }),
                   prefix);
}

std::string Interp::after(int milliseconds, std::function<void()> action) {
    // The command deletes itself when it runs; its closure lives until the call ends.
    auto name = std::make_shared<std::string>();
    *name = command(Handler([this, name, action = std::move(action)](const std::vector<Obj>&) {
                        Tcl_DeleteCommand(interp_, name->c_str());
                        action();
                        return Obj();
                    }),
                    "krestal_after");
    return text({"after", milliseconds, *name});
}

void Interp::bind_all(std::string_view sequence, std::function<void()> action) {
    std::string name = command(std::move(action), "krestal_key");
    call({"bind", "all", sequence, name});
}

std::string Interp::unique_path(std::string_view parent, std::string_view prefix) {
    std::string base = parent == "." ? "" : std::string(parent);
    return base + "." + std::string(prefix) + std::to_string(++next_name_);
}

void Interp::update() {
    call({"update"});
}

void Interp::update_idletasks() {
    call({"update", "idletasks"});
}

void Interp::main_loop() {
    Tk_MainLoop();
}

void Interp::on_background_error(std::function<void(const BackgroundError&)> reporter) {
    background_reporter_ = std::move(reporter);
}

bool Interp::application_destroyed() const {
    return Tk_MainWindow(interp_) == nullptr;
}

bool Interp::exists(std::string_view window) {
    return call({"winfo", "exists", window}).as_bool(interp_);
}

}  // namespace krestal::tk
