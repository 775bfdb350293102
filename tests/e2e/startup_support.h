#pragma once

// What the end-to-end tests of the start need: a data folder of their own with
// a prepared database, the program running in the background, and its windows
// found and closed on the display as a user would.

#include <SQLiteCpp/SQLiteCpp.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/database_access.h"
#include "platform/temporary_folder.h"
#include "support/process.h"
#include "support/test_database.h"
#include "utils/codes.h"

namespace krestal::testing {

namespace fs = std::filesystem;

inline std::string last_line_of(const fs::path& file) {
    std::ifstream input(file);
    std::string line;
    std::string last;
    while (std::getline(input, line)) last = line;
    return last;
}

// A per-user data folder of the test's own (LOCALAPPDATA and TEMP point there).
class StartupFolder : public ::testing::Test {
  protected:
    platform::TemporaryFolder data{"veltrano-e2e-data-"};
    fs::path folder = data.path() / "Tavessa" / "Veltrano";
    fs::path database = folder / "krestal.db";

    std::map<std::string, std::string> environment() const {
        return {{"LOCALAPPDATA", data.path().string()}, {"TEMP", data.path().string()}};
    }

    // A database written by a newer version of the program.
    void make_newer_database() {
        fs::create_directories(folder);
        SQLite::Database file(database.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        file.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION + 1));
    }

    ProcessOptions options(std::vector<std::string> arguments = {}) const {
        ProcessOptions result;
        result.arguments = std::move(arguments);
        result.set_environment = environment();
        return result;
    }

    // A start that fails ends by itself only where no error box can be shown.
    ProcessResult start_without_display() const {
        ProcessOptions without_display = options();
        without_display.unset_environment = {"DISPLAY"};
        return run_process(VELTRANO_EXECUTABLE, without_display);
    }

    // A database of schema version 1 with a base currency and an account, so
    // the window opens at once and asks nothing.
    void make_ready_version_1_database() {
        fs::create_directories(folder);
        Database ready(database);
        ready.initialize();
        ready.set_base_currency("EUR");
        ready.save_account("Разплащателна сметка", ACCOUNT_BANK);
        // What later versions added goes, as a file of version 1 never had it.
        auto connection = ready.connect();
        testing::undo_version_6(connection.handle());
        connection->exec("DROP TABLE statement_lines");
        connection->exec("ALTER TABLE accounts DROP COLUMN iban");
        connection->exec("ALTER TABLE counterparties DROP COLUMN iban");
        connection->exec("DROP TABLE recurring_occurrences");
        connection->exec("DROP TABLE recurring_items");
        connection->exec("PRAGMA user_version = 1");
    }
};

// The display named by DISPLAY, as another client sees it.
class DisplaySession {
  public:
    DisplaySession() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) throw std::runtime_error("no display: run under xvfb-run");
        // A window may go between listing it and reading it; that is no failure.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~DisplaySession() { XCloseDisplay(display_); }
    DisplaySession(const DisplaySession&) = delete;
    DisplaySession& operator=(const DisplaySession&) = delete;

    // A window on screen whose title is exactly `title`.
    std::optional<Window> viewable_window(const std::string& title) {
        return find(DefaultRootWindow(display_), title);
    }

    // Waits until such a window is on screen; gives up when the program has
    // ended or after a bound that only keeps a broken build from hanging.
    std::optional<Window> wait_for_window(const std::string& title, BackgroundProcess& program) {
        for (int round = 0; round < 600 && program.running(); ++round) {
            if (auto window = viewable_window(title)) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return viewable_window(title);
    }

    // What the title-bar close button does: a WM_DELETE_WINDOW request.
    void request_close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

  private:
    std::optional<Window> find(Window window, const std::string& title) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, window, &attributes) &&
            attributes.map_state == IsViewable && title_of(window) == title) {
            return window;
        }
        Window root_return = 0;
        Window parent_return = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root_return, &parent_return, &children, &count)) {
            return std::nullopt;
        }
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i) found = find(children[i], title);
        if (children != nullptr) XFree(children);
        return found;
    }

    // The UTF-8 title (_NET_WM_NAME), which carries Cyrillic as it is.
    std::string title_of(Window window) {
        Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &items,
                               &remaining, &data) == Success &&
            data != nullptr) {
            title.assign(reinterpret_cast<char*>(data), items);
        }
        if (data != nullptr) XFree(data);
        return title;
    }

    ::Display* display_;
};

}  // namespace krestal::testing
