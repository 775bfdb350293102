// The program's own message windows: its class and texts, the focus on the
// first button, and what Enter, Escape, the arrows and the close button answer.

#include "tk/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tk/interp.h"
#include "tk/tk_prompts.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

// A box blocks its caller in the event loop until it is answered, so a test first schedules its
// checks and key presses with when_open and then opens the box. GoogleTest builds a fresh fixture,
// and with it a fresh interpreter, for each test.
class MessageBoxTest : public ::testing::Test {
  protected:
    MessageBoxTest() {
        configure_styles(interp);
        // The parent gets a known size before a box opens; update processes the pending window
        // work, so the geometry is applied before the test body runs.
        interp.call({"wm", "geometry", ".", "800x600+40+40"});
        interp.update();
    }

    // Runs `action` with the box once it holds the input.
    void when_open(std::function<void(const std::string&)> action) {
        // Asks again every 5 ms until a grab is held, then runs the action once and stops. The
        // lambda holds its own copy of the action, since the timer fires after this function has
        // returned, and it fires only while something processes events, as the opened box does.
        interp.after(5, [this, action] {
            const std::string holder = interp.text({"grab", "current"});
            if (holder.empty()) {
                when_open(action);
            } else {
                action(holder);
            }
        });
    }

    // Keys pressed by the user, each in the widget that has the focus. Without
    // a window manager the test hands the program the keyboard once.
    void keys(const std::string& window, const std::vector<std::string>& sequences) {
        for (const std::string& sequence : sequences) {
            // The focus is looked up anew for each key because the key before it may have moved
            // it: after Right, the next Return must reach the second button, not the first.
            const std::string widget = interp.text({"focus", "-lastfor", window});
            // Tk drops key events while the application has no focus, so the focus is forced;
            // after that the query is no longer empty and the keys move it normally.
            if (interp.text({"focus"}).empty()) interp.call({"focus", "-force", widget});
            interp.call({"event", "generate", widget, sequence});
        }
    }

    std::vector<std::string> button_texts(const std::string& window) {
        std::vector<std::string> texts;
        // Tk lists children in stacking order, lowest first, which is the order of creation unless
        // they were restacked, so the texts come out in button order.
        for (const Obj& button :
             interp.call({"winfo", "children", window + ".body.buttons"}).elements()) {
            texts.push_back(interp.text({button, "cget", "-text"}));
        }
        return texts;
    }

    tk::Interp interp;
};

TEST_F(MessageBoxTest, CarriesTheProgramsClassItsTextsAndTheFocusOnTheFirstButton) {
    tk::TkPrompts prompts(interp);
    std::string seen_focus;
    // Scheduled ahead of the question below, which returns only once the Enter sent here has
    // answered the box. The locals can be captured by reference because they outlive that call.
    when_open([&](const std::string& box) {
        EXPECT_EQ(interp.text({"winfo", "class", box}), "Veltrano");
        EXPECT_EQ(interp.text({"wm", "title", box}), "Изтриване");
        EXPECT_EQ(interp.text({"wm", "transient", box}), ".");
        EXPECT_EQ(interp.text({box + ".body.message", "cget", "-text"}),
                  "Да бъде ли изтрита фактура 123?");
        EXPECT_EQ(button_texts(box), (std::vector<std::string>{"Да", "Не", "Отказ"}));
        seen_focus = interp.text({"focus", "-lastfor", box});
        EXPECT_EQ(seen_focus, box + ".body.buttons.b0");
        keys(box, {"<Return>"});
    });
    EXPECT_EQ(prompts.ask_yes_no_cancel(".", "Изтриване", "Да бъде ли изтрита фактура 123?"),
              std::optional<bool>(true));
    // Shows that the scheduled checks ran at all; without it, a box answered some other way would
    // skip them unnoticed.
    EXPECT_FALSE(seen_focus.empty());
    EXPECT_EQ(interp.text({"grab", "current"}), "");
}

TEST_F(MessageBoxTest, KeysAndTheCloseButtonGiveTheirAnswers) {
    const std::vector<tk::MessageBoxButton> yes_no = {{"yes", "Да"}, {"no", "Не"}};
    const std::vector<tk::MessageBoxButton> yes_no_cancel = {
        {"yes", "Да"}, {"no", "Не"}, {"cancel", "Отказ"}};
    struct Case {
        const char* name;
        std::vector<tk::MessageBoxButton> buttons;
        // Answer for a box left without choosing a button, by Escape or the close button: cancel
        // where the case has one, else no or the only button.
        std::string dismissed;
        std::vector<std::string> keys;  // none: the window manager's close button
        std::string answer;
    };
    // The focus starts on the first button, and each Tab or Right moves it one on: Tab twice in
    // the three-button box goes from yes over no to cancel, where Enter answers. Right then Left
    // is back on yes.
    const std::vector<Case> cases = {
        {"Enter on the first", yes_no, "no", {"<Return>"}, "yes"},
        {"keypad Enter", yes_no, "no", {"<KP_Enter>"}, "yes"},
        {"Escape", yes_no, "no", {"<Escape>"}, "no"},
        {"Escape with a cancel", yes_no_cancel, "cancel", {"<Escape>"}, "cancel"},
        {"Right arrow, Enter", yes_no, "no", {"<Right>", "<Return>"}, "no"},
        {"Tab twice, Enter", yes_no_cancel, "cancel", {"<Tab>", "<Tab>", "<Return>"}, "cancel"},
        {"Right then Left, Enter", yes_no, "no", {"<Right>", "<Left>", "<Return>"}, "yes"},
        {"Right, Space", yes_no, "no", {"<Right>", "<space>"}, "no"},
        {"Escape on a single button", {{"ok", "Добре"}}, "ok", {"<Escape>"}, "ok"},
        {"the close button", yes_no_cancel, "cancel", {}, "cancel"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        when_open([&](const std::string& box) {
            if (test.keys.empty()) {
                // The protocol query returns the handler as a script, which eval runs even if it
                // consists of several words.
                interp.call({"eval", interp.call({"wm", "protocol", box, "WM_DELETE_WINDOW"})});
            } else {
                keys(box, test.keys);
            }
        });
        EXPECT_EQ(
            tk::show_message_box(interp, {".", "Въпрос", "Продължаване?", tk::MessageIcon::question,
                                          test.buttons, test.dismissed, ""}),
            test.answer);
        // The cases share one interpreter, so each must leave no window under the root for the
        // next one.
        EXPECT_EQ(interp.text({"winfo", "children", "."}), "");
    }
}

TEST_F(MessageBoxTest, ALongMessageWrapsWithinAReadableWidth) {
    const std::string message =
        "Файлът не може да бъде записан в избраната папка, защото тя е само за четене. "
        "Изберете друга папка или проверете правата си за достъп и опитайте отново.";
    when_open([&](const std::string& box) {
        // Tk reports a size of 1 for a window it has not laid out yet, so pending layout is
        // finished before measuring.
        interp.update();
        const long width = interp.call({"winfo", "width", box}).as_int();
        EXPECT_LT(width, 640);
        const long label_height = interp.call({"winfo", "height", box + ".body.message"}).as_int();
        const long line_height =
            interp.call({"font", "metrics", "TkDefaultFont", "-linespace"}).as_int();
        // Two lines' height shows that the text was wrapped: at 17 pixels a line, for instance,
        // the label must be at least 34 high.
        EXPECT_GE(label_height, 2 * line_height);
        keys(box, {"<Return>"});
    });
    tk::show_message_box(
        interp, {".", "Грешка", message, tk::MessageIcon::error, {{"ok", "Добре"}}, "ok", ""});
}

TEST_F(MessageBoxTest, TheToolkitsOwnBoxesAreTheProgramsToo) {
    // Puts the program's boxes behind tk_messageBox, so it has to precede the calls below.
    tk::use_program_message_boxes(interp);
    when_open([&](const std::string& box) {
        EXPECT_EQ(interp.text({"winfo", "class", box}), "Veltrano");
        // A box the toolkit opens without a title is named after the program.
        EXPECT_EQ(interp.text({"wm", "title", box}), "Veltrano");
        EXPECT_EQ(button_texts(box), (std::vector<std::string>{"Добре", "Отказ"}));
        // The caller asks for cancel as the default, so the focus starts on the second button and
        // a plain Enter answers cancel, not ok.
        EXPECT_EQ(interp.text({"focus", "-lastfor", box}), box + ".body.buttons.b1");
        EXPECT_EQ(interp.text({box + ".body.message", "cget", "-text"}),
                  "Файлът не съществува.\n\nИзберете друг.");
        keys(box, {"<Return>"});
    });
    EXPECT_EQ(interp.text({"tk_messageBox", "-title", "", "-message", "Файлът не съществува.",
                           "-detail", "Изберете друг.", "-icon", "warning", "-type", "okcancel",
                           "-default", "cancel", "-parent", "."}),
              "cancel");
    // An unknown type must fail before a box opens: nothing is scheduled here to answer one.
    EXPECT_THROW(interp.call({"tk_messageBox", "-type", "maybe"}), tk::TclError);
}

TEST_F(MessageBoxTest, APathIsNeverBrokenInsideANameAndTheTitleShowsWhole) {
    const std::string path =
        "/home/ivan/Документи/Veltrano/Backups/krestal-повредена-20261218-041217.db";
    const std::string title = "Базата е възстановена от резервно копие";
    when_open([&](const std::string& box) {
        interp.update();
        // An empty lookup means the style names no font, and the default font is measured instead.
        const std::string font = interp.text({"ttk::style", "lookup", "TLabel", "-font"});
        const long path_width =
            interp.call({"font", "measure", font.empty() ? "TkDefaultFont" : font, path}).as_int();
        // A Tk label splits a word that is wider than its wrap length, so the wrap length has to
        // be at least the path's width in the label's own font.
        EXPECT_GE(interp.call({box + ".body.message", "cget", "-wraplength"}).as_int(), path_width);
        const long title_width = interp.call({"font", "measure", "TkCaptionFont", title}).as_int();
        EXPECT_GT(interp.call({"winfo", "width", box}).as_int(), title_width);
        keys(box, {"<Return>"});
    });
    tk::show_message_box(interp, {".",
                                  title,
                                  "Повреденият файл е запазен като " + path + ".",
                                  tk::MessageIcon::information,
                                  {{"ok", "Добре"}},
                                  "ok",
                                  ""});
}

}  // namespace
}  // namespace krestal
