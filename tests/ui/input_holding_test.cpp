// Dialogs hold the application's input from the moment they are on screen,
// hand it back to the dialog below when they close, and answer the keyboard.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dialogs/category_dialog.h"
#include "dialogs/item_edit_dialog.h"
#include "pages/items_page.h"
#include "support/dialog_fixture.h"
#include "support/main_window_fixture.h"
#include "support/page_support.h"
#include "support/sample_items.h"
#include "tk/input_grab.h"
#include "tk/program_window.h"
#include "utils/dates.h"

namespace krestal {
namespace {

using testing::find_widget;
using testing::OnePageHost;
using testing::run_events_until;
using tk::Obj;

class InputHoldingTest : public testing::DialogTest {
  protected:
    InputHoldingTest() {
        interp.call({"wm", "geometry", ".", "1190x880"});
        testing::add_item(db(), {.type = ITEM_PURCHASE,
                                 .name = "Доставчик",
                                 .net = 12'000,
                                 .document_date = db().today(),
                                 .due = db().today()});
        page_ = std::make_unique<ItemsPage>(interp, ".", db(), host, ITEM_PURCHASE);
        interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
        page_->refresh();
        interp.update();
    }

    std::string grab_holder() { return interp.text({"grab", "current"}); }
    // The widget that has the keyboard focus within the window on top (the
    // program's windows may not have the display's focus under a test server).
    std::string focused() {
        const std::string holder = grab_holder();
        return interp.text({"focus", "-lastfor", holder.empty() ? "." : holder});
    }

    // The newest top-level window under `parent`, empty when there is none.
    std::string open_dialog(const std::string& parent) {
        std::string newest;
        for (const Obj& child : interp.call({"winfo", "children", parent}).elements()) {
            if (interp.text({"winfo", "class", child}) == tk::PROGRAM_WINDOW_CLASS)
                newest = child.str();
        }
        return newest;
    }

    // Runs `action` once a dialog under `parent` other than `below` holds the input.
    void when_holding(const std::string& parent, const std::string& below,
                      std::function<void(const std::string&)> action) {
        interp.after(1, [=, this] {
            const std::string dialog = open_dialog(parent);
            if (!dialog.empty() && dialog != below && grab_holder() == dialog) {
                action(dialog);
            } else {
                when_holding(parent, below, action);
            }
        });
    }

    // A key pressed by the user: it goes to the widget with the focus. The test
    // display has no window manager to hand the program the keyboard, so the
    // test hands it over once, as one would; the display is this test's own,
    // so the program keeps it.
    void key(const std::string& sequence) {
        const std::string widget = focused();
        if (interp.text({"focus"}).empty()) interp.call({"focus", "-force", widget});
        interp.call({"event", "generate", widget, sequence});
    }

    void double_click_first_row() {
        interp.call(
            {page_->tree(), "selection", "set", interp.text({page_->tree(), "children", ""})});
        interp.call({interp.text({"bind", page_->tree(), "<Double-Button-1>"})});
    }

    // Where a window was placed: the "+X+Y" of its geometry.
    std::pair<int, int> corner(const std::string& window) {
        int width = 0, height = 0, x = 0, y = 0;
        const std::string geometry = interp.text({"wm", "geometry", window});
        EXPECT_EQ(std::sscanf(geometry.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y), 4)
            << geometry;
        return {x, y};
    }

    bool inside(const std::string& widget, const std::string& window) {
        return !widget.empty() && interp.text({"winfo", "toplevel", widget}) == window;
    }

    OnePageHost host;
    std::unique_ptr<ItemsPage> page_;
};

TEST_F(InputHoldingTest, EveryDoubleClickOpensAWholeEditorThatHoldsTheInput) {
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        bool seen = false;
        when_holding(page_->path(), "", [&](const std::string& editor) {
            seen = true;
            EXPECT_EQ(interp.text({"wm", "title", editor}), "Редактиране: Покупка");
            EXPECT_TRUE(interp.exists(editor + ".body.buttons.save"));
            EXPECT_TRUE(inside(focused(), editor)) << focused();
            key("<Escape>");
        });
        double_click_first_row();
        ASSERT_TRUE(seen);
        EXPECT_EQ(open_dialog(page_->path()), "");
        EXPECT_EQ(grab_holder(), "");
    }
}

TEST_F(InputHoldingTest, TheDialogBelowTakesTheInputBackWhenTheOneOnTopCloses) {
    struct Case {
        const char* name;
        // Opens a window on top of `editor` and closes it again.
        std::function<void(const std::string& editor)> open_and_close;
    };
    const std::vector<Case> cases = {
        {"a second editor (Ctrl+N)",
         [this](const std::string& editor) {
             when_holding(page_->path(), editor, [this, editor](const std::string& second) {
                 EXPECT_TRUE(inside(focused(), second));
                 // Offset by a step, so both title bars show.
                 const auto [x, y] = corner(editor);
                 EXPECT_EQ(corner(second), std::make_pair(x + 32, y + 32));
                 key("<Escape>");
             });
             page_->_add();
         }},
        {"the calendar",
         [this](const std::string& editor) {
             const std::string date_button = editor + ".body.document_date.button";
             ASSERT_TRUE(interp.exists(date_button)) << date_button;
             interp.call({date_button, "invoke"});
             run_events_until(interp, [&] { return grab_holder() != editor; });
             EXPECT_EQ(interp.text({"wm", "title", grab_holder()}), "Избор на дата");
             key("<Escape>");
         }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        bool checked = false;
        when_holding(page_->path(), "", [&](const std::string& editor) {
            item.open_and_close(editor);
            interp.update();
            EXPECT_EQ(grab_holder(), editor);
            EXPECT_TRUE(inside(focused(), editor)) << focused();
            checked = true;
            key("<Escape>");
        });
        double_click_first_row();
        EXPECT_TRUE(checked);
        EXPECT_EQ(grab_holder(), "");
    }
}

// A window manager hands the keyboard to the window the user clicks; while a
// dialog holds the input, the keys must still reach the dialog on top.
TEST_F(InputHoldingTest, AWindowClickedBelowADialogPassesTheKeyboardToTheDialog) {
    tk::keep_keyboard_with_holder(interp, ".");
    const auto window_manager_focuses = [this](const std::string& window) {
        interp.call({"focus", "-force", page_->tree()});
        interp.call({interp.text({"wm", "protocol", window, "WM_TAKE_FOCUS"})});
    };
    bool checked = false;
    when_holding(page_->path(), "", [&](const std::string& editor) {
        interp.call({"focus", editor + ".body.amount"});
        window_manager_focuses(".");
        EXPECT_EQ(interp.text({"focus"}), editor + ".body.amount");
        when_holding(page_->path(), editor, [&](const std::string& second) {
            window_manager_focuses(editor);
            EXPECT_TRUE(inside(interp.text({"focus"}), second)) << interp.text({"focus"});
            checked = true;
            key("<Escape>");
        });
        page_->_add();
        key("<Escape>");
    });
    double_click_first_row();
    EXPECT_TRUE(checked);
    EXPECT_EQ(grab_holder(), "");
    // With no dialog the clicked window takes the keyboard as usual.
    interp.call({"focus", page_->tree()});
    window_manager_focuses(".");
    EXPECT_EQ(interp.text({"focus"}), page_->tree());
}

TEST_F(InputHoldingTest, NoButtonStaysLitAfterADialog) {
    interp.call({"button", ".plain", "-text", "Табло"});
    interp.call({"ttk::button", ".themed", "-text", "Обнови"});
    interp.call({"pack", ".plain", ".themed"});
    interp.call({".plain", "configure", "-state", "active"});
    interp.call({".themed", "state", "active"});
    // Far from both buttons, so neither is under the pointer.
    interp.call({"event", "generate", ".", "<Motion>", "-warp", 1, "-x", 5, "-y", 5});
    CategoryDialog dialog(interp, ".", db());
    interp.after(1, [&] {
        run_events_until(interp, [&] { return grab_holder() == dialog.path(); });
        key("<Escape>");
    });
    dialog.show();
    EXPECT_EQ(interp.text({".plain", "cget", "-state"}), "normal");
    EXPECT_FALSE(interp.call({".themed", "instate", "active"}).as_bool());
}

TEST_F(InputHoldingTest, EnterConfirmsEscapeCancelsAndAFocusedButtonIsPressedByEnter) {
    struct Case {
        const char* name;
        std::function<void(CategoryDialog&)> keys;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"Enter in the name field saves", [this](CategoryDialog&) { key("<Return>"); }, true},
        {"Escape cancels", [this](CategoryDialog&) { key("<Escape>"); }, false},
        {"Enter on a focused Отказ cancels",
         [this](CategoryDialog& dialog) {
             interp.call({"focus", dialog.cancel_button()});
             key("<Return>");
         },
         false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string name = std::string("Наем ") + item.name;
        CategoryDialog dialog(interp, ".", db());
        interp.after(1, [&] {
            run_events_until(interp, [&] { return grab_holder() == dialog.path(); });
            // The cursor starts in the first field.
            EXPECT_EQ(focused(), dialog.body() + ".name");
            dialog.name().set(name);
            item.keys(dialog);
        });
        EXPECT_EQ(dialog.show(), item.saved);
        bool stored = false;
        for (const Category& category : db().list_categories()) stored |= category.name == name;
        EXPECT_EQ(stored, item.saved);
    }
}

TEST_F(InputHoldingTest, TabLeavesTheNotesAndEnterInThemIsANewLine) {
    ItemEditDialog dialog(interp, ".", db(), ITEM_PURCHASE);
    interp.after(1, [&] {
        run_events_until(interp, [&] { return grab_holder() == dialog.path(); });
        interp.call({"focus", dialog.notes()});
        key("<Return>");
        EXPECT_TRUE(dialog.exists());
        key("<Tab>");
        EXPECT_EQ(interp.text({dialog.notes(), "get", "1.0", "end-1c"}), "\n");
        EXPECT_EQ(focused(), dialog.save_button());
        interp.call({"focus", dialog.notes()});
        key("<Shift-Tab>");
        EXPECT_NE(focused(), dialog.notes());
        EXPECT_TRUE(inside(focused(), dialog.path()));
        key("<Escape>");
    });
    EXPECT_FALSE(dialog.show());
}

}  // namespace
}  // namespace krestal
