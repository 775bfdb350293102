// The keyboard under a real window manager: the test starts a display of its
// own with openbox on it, clicks and types through the X server as a user
// would, and so neither needs nor disturbs the display the other tests share.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogs/category_dialog.h"
#include "support/dialog_fixture.h"
#include "support/process.h"
#include "tk/input_grab.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::BackgroundProcess;
using testing::ProcessOptions;
using testing::run_process;

// Checks the condition about every 20 ms. The check after the loop catches a condition that came
// true during the last sleep, and gives an answer even with a limit of zero.
bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// A virtual display with openbox managing it; DISPLAY names it from then on.
class WindowManagerDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        // Tries display numbers 140 to 199 until one has a running manager; start_on() leaves
        // manager_ null when a number does not work out.
        for (int number = 140; number < 200 && !manager_; ++number) start_on(number);
        ASSERT_TRUE(manager_) << "no display with a window manager could be started";
        setenv("DISPLAY", display_.c_str(), 1);
    }

    void TearDown() override {
        // The manager is a client of the server, so it is stopped while its display still exists.
        manager_.reset();
        server_.reset();
    }

    // Reads display_, so the result is useful only once start_on() has stored a name there. Being
    // static, it can also be used by the tests, which have no pointer to the environment.
    static ProcessOptions on_display(std::vector<std::string> arguments) {
        ProcessOptions options;
        options.arguments = std::move(arguments);
        options.set_environment = {{"DISPLAY", display_}};
        return options;
    }

  private:
    void start_on(int number) {
        const std::string name = ":" + std::to_string(number);
        // The lock file marks a number already in use and spares starting a server there. One may
        // still take the number after this check, which the wait below deals with.
        if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) return;
        ProcessOptions server_options;
        server_options.arguments = {name, "-screen", "0", "1460x880x24", "-nolisten", "tcp"};
        server_ = std::make_unique<BackgroundProcess>("/usr/bin/Xvfb", server_options);
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
        // Ends as soon as the socket appears or the server exits, so a failed start does not cost
        // the full 10 s. The server is then checked again, because the socket may belong to
        // another one.
        if (!wait_for([&] { return fs::exists(socket) || !server_->running(); }, 10s) ||
            !server_->running()) {
            server_.reset();  // taken meanwhile by another server: the next number
            return;
        }
        display_ = name;
        manager_ = std::make_unique<BackgroundProcess>("/usr/bin/openbox", on_display({}));
        // Ready once it publishes its desktops.
        const bool ready = wait_for(
            [] {
                return run_process("/usr/bin/xdotool", on_display({"get_desktop"})).exit_status ==
                       0;
            },
            10s);
        // A null manager_ is what sends the loop in SetUp() on to the next number.
        if (!ready) manager_.reset();
    }

    static inline std::string display_;
    std::unique_ptr<BackgroundProcess> server_;
    std::unique_ptr<BackgroundProcess> manager_;
};

// Initialised before main() runs the tests, so the environment is registered in time. GoogleTest
// owns the object and deletes it.
const auto* const display = ::testing::AddGlobalTestEnvironment(new WindowManagerDisplay);

class WindowManagerTest : public testing::DialogTest {
  protected:
    WindowManagerTest() {
        // Places the main window at the top left corner, so that the point 40, 600 clicked in the
        // test lies on it.
        interp.call({"wm", "geometry", ".", "900x700+0+0"});
        tk::keep_keyboard_with_holder(interp, ".");
        // Gives the main window a field that could take the keyboard away from a dialog.
        interp.call({"ttk::entry", ".typing"});
        interp.call({"pack", ".typing"});
        run_events_until([&] { return interp.call({"winfo", "ismapped", "."}).as_bool(); });
    }

    // Lets the program answer the X server until `condition` holds (at most 5 s).
    bool run_events_until(const std::function<bool()>& condition) {
        return wait_for(
            [&] {
                // Clicks and keys come from another process through the X server, and Tk handles
                // them only while its event loop runs; waiting without update() would not see
                // them.
                interp.update();
                return condition();
            },
            5s);
    }

    void xdotool(std::vector<std::string> arguments) {
        // A failed assertion leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_EQ(
            run_process("/usr/bin/xdotool", WindowManagerDisplay::on_display(std::move(arguments)))
                .exit_status,
            0);
    }

    bool focus_inside(const std::string& window) {
        const std::string focus = interp.text({"focus"});
        // The focus is empty while no window of the program has it, and winfo would raise an error
        // for an empty path.
        return !focus.empty() && interp.text({"winfo", "toplevel", focus}) == window;
    }
};

TEST_F(WindowManagerTest, AClickOnTheMainWindowLeavesTheKeyboardWithTheDialog) {
    CategoryDialog dialog(interp, ".", db());
    dialog.center();
    ASSERT_TRUE(run_events_until([&] { return focus_inside(dialog.path()); }))
        << "focus: " << interp.text({"focus"});

    // Beside the dialog, on the main window.
    xdotool({"mousemove", "40", "600", "click", "1"});
    // The dialog already had the focus before the click, so the next wait could succeed at once;
    // events that have arrived are handled first.
    interp.update();
    EXPECT_TRUE(run_events_until([&] { return focus_inside(dialog.path()); }))
        << "focus: " << interp.text({"focus"});

    // Focus as reported by Tk does not prove that keys arrive. A real Tab must move it to another
    // widget, and that widget must still be in the dialog.
    const std::string before_tab = interp.text({"focus"});
    xdotool({"key", "Tab"});
    EXPECT_TRUE(run_events_until([&] { return interp.text({"focus"}) != before_tab; }));
    EXPECT_TRUE(focus_inside(dialog.path())) << "focus: " << interp.text({"focus"});

    // Escape reaches the dialog only if it has the keyboard; it must close the dialog and leave no
    // result.
    xdotool({"key", "Escape"});
    EXPECT_TRUE(run_events_until([&] { return !dialog.exists(); }));
    EXPECT_FALSE(dialog.result);
}

}  // namespace
}  // namespace krestal
