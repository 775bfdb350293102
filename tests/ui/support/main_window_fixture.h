#pragma once

// The main window on a test database, and the means to look at it as the user
// does and to answer its dialogs.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/krestal_app.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "tk/program_window.h"

namespace krestal::testing {

using tk::Interp;
using tk::Obj;
namespace fs = std::filesystem;

inline const std::string PAGE_SHOWN = "Готово · F5 обновява данните";
inline const std::vector<std::string> PAGE_KEYS = {"dashboard", "purchases", "sales",    "expenses",
                                                   "recurring", "receipts",  "payments", "cash",
                                                   "reports",   "master",    "backup"};

inline std::string cget(Interp& interp, const std::string& widget, const std::string& option) {
    return interp.text({widget, "cget", option});
}

inline std::vector<std::string> words(Interp& interp, const std::vector<Obj>& command) {
    std::vector<std::string> result;
    for (const Obj& element : interp.call(command).elements(interp.raw())) {
        result.push_back(element.str());
    }
    return result;
}

// Processes events until the condition holds; the bound only keeps a broken
// build from hanging.
inline void run_events_until(Interp& interp, const std::function<bool()>& condition) {
    for (int round = 0; round < 1000 && !condition(); ++round) {
        interp.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The first descendant of `parent` of a Tk class whose -text is `text` (any text when empty).
inline std::string find_widget(Interp& interp, const std::string& parent,
                               const std::string& widget_class, const std::string& text = "") {
    for (const std::string& child : words(interp, {"winfo", "children", parent})) {
        if (interp.text({"winfo", "class", child}) == widget_class &&
            (text.empty() || cget(interp, child, "-text") == text)) {
            return child;
        }
        std::string found = find_widget(interp, child, widget_class, text);
        if (!found.empty()) return found;
    }
    return "";
}

// Runs `action` on the first dialog (a toplevel child of ".") once it is open,
// which is while the main window's constructor waits for it.
inline void when_dialog_opens(Interp& interp, std::function<void(const std::string&)> action) {
    interp.after(20, [&interp, action] {
        std::string dialog = find_widget(interp, ".", tk::PROGRAM_WINDOW_CLASS);
        if (dialog.empty()) {
            when_dialog_opens(interp, action);
        } else {
            action(dialog);
        }
    });
}

// Every value a Tcl variable takes from now on.
inline std::shared_ptr<std::vector<std::string>> record_writes(Interp& interp,
                                                               const std::string& variable) {
    auto values = std::make_shared<std::vector<std::string>>();
    std::string recorder = interp.command(tk::Handler([&interp, variable, values](auto&) {
        values->push_back(interp.text({"set", variable}));
        return Obj();
    }));
    interp.call({"trace", "add", "variable", variable, "write", recorder});
    return values;
}

class MainWindow : public ::testing::Test {
  protected:
    TestDatabase data;
    ScriptedPromptsScope prompts;
    Interp interp;
    std::unique_ptr<KrestalApp> app;

    void open(std::optional<fs::path> logo_file = std::nullopt) {
        app = std::make_unique<KrestalApp>(interp, data.db(), logo_file);
        interp.update();
    }

    std::string status_variable() { return cget(interp, ".main.status.text", "-textvariable"); }

    // The page on top of the page host: Tk lists siblings in stacking order,
    // lowest first. (Reading the screen instead would see other programs'
    // windows on a shared display.)
    std::string visible_page() {
        const std::string host = interp.text({"winfo", "parent", app->page("dashboard")->path()});
        std::string top;
        for (const std::string& child : words(interp, {"winfo", "children", host})) {
            for (const std::string& key : PAGE_KEYS) {
                if (app->page(key)->path() == child) top = key;
            }
        }
        return top.empty() ? "(none)" : top;
    }

    void close_through_the_window_manager() {
        std::string handler = interp.text({"wm", "protocol", ".", "WM_DELETE_WINDOW"});
        interp.call({handler});
    }
};

}  // namespace krestal::testing
