/*
 * Checks a modal window against a real owner window, from construction through centring and
 * closing to the result that show returns. The fixture hides the root window and lays out an owner
 * with a frame in it; the tests build dialogs on that frame and read their state back from Tk.
 * Sizes and positions are measured after pending events have been processed, because Tk applies
 * them late. Closing goes through the handler of the window manager's close request, through a
 * subclass that sets the result first, or through the destructor.
 */
#include "dialogs/modal_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tk/interp.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

// An owner window at a known place and size, with a frame inside it as the
// dialog's parent, so the dialog has to find the parent's top-level window.
class ModalDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        interp.call({"wm", "withdraw", "."});
        interp.call({"toplevel", ".owner"});
        interp.call({"wm", "geometry", ".owner", "500x400+100+100"});
        interp.call({"ttk::frame", ".owner.page"});
        interp.call({"pack", ".owner.page", "-fill", "both", "-expand", 1});
        // Maps the owner, so that its position is real and it counts as viewable when a dialog is
        // built.
        interp.update();
    }

    // Gives the size or position Tk last recorded, so a test that has just built or moved a window
    // runs update first.
    int metric(const char* name, const std::string& window) {
        return static_cast<int>(interp.call({"winfo", name, window}).as_int());
    }

    // Runs the window manager's close request as the title-bar button would.
    void request_close(const std::string& window) {
        // The stored handler is called as a single word, so it has to be the name of a command
        // that needs no arguments.
        interp.call({interp.call({"wm", "protocol", window, "WM_DELETE_WINDOW"})});
    }

    tk::Interp interp;
};

TEST_F(ModalDialogTest, StartsWithTitleSizeBackgroundAndGrab) {
    ModalDialog dialog(interp, ".owner.page", "Проба", 570, 430);
    interp.update();
    EXPECT_FALSE(dialog.result);
    EXPECT_EQ(interp.text({"winfo", "toplevel", dialog.path()}), dialog.path());
    EXPECT_EQ(interp.text({"winfo", "class", dialog.path()}), "Veltrano");
    EXPECT_EQ(interp.text({"wm", "title", dialog.path()}), "Проба");
    EXPECT_EQ(interp.text({"wm", "minsize", dialog.path()}), "570 430");
    EXPECT_EQ(metric("width", dialog.path()), 570);
    EXPECT_EQ(metric("height", dialog.path()), 430);
    EXPECT_EQ(interp.text({dialog.path(), "cget", "-background"}), color("background"));
    // The grab is taken on construction; show has not been called here.
    EXPECT_EQ(interp.text({"grab", "current"}), dialog.path());
}

TEST_F(ModalDialogTest, DefaultSizeIs560By500) {
    ModalDialog dialog(interp, ".owner.page", "Проба");
    EXPECT_EQ(interp.text({"wm", "minsize", dialog.path()}), "560 500");
}

TEST_F(ModalDialogTest, IsTransientOnlyForAViewableOwner) {
    {
        // The inner scope ends this dialog before the owner is withdrawn, so the hidden owner
        // affects the second one only.
        ModalDialog dialog(interp, ".owner.page", "Видим собственик");
        EXPECT_EQ(interp.text({"wm", "transient", dialog.path()}), ".owner");
    }
    interp.call({"wm", "withdraw", ".owner"});
    interp.update();
    // Tk hides a transient window along with its master, so tying the dialog to a withdrawn owner
    // would leave it invisible.
    ModalDialog dialog(interp, ".owner.page", "Скрит собственик");
    EXPECT_EQ(interp.text({"wm", "transient", dialog.path()}), "");
}

TEST_F(ModalDialogTest, CentresOverTheOwnerButNeverCloserThan20ToItsCorner) {
    struct Case {
        int width, height;
        int offset_x, offset_y;  // from the 500 x 400 owner's top-left corner
    };
    // The offset is half the size difference, but at least 20: for 570 x 430 it is (500 - 570) / 2
    // = -35 and (400 - 430) / 2 = -15, both raised to 20; for 301 x 201 it is 199 / 2 = 99 both
    // ways.
    const Case cases[] = {
        {570, 430, 20, 20},    // larger than the owner
        {200, 100, 150, 150},  // centred
        {301, 201, 99, 99},    // halves rounded down
        {459, 361, 20, 20},    // 41 / 2 = 20 and 39 / 2 = 19, raised to 20
    };
    // Read back instead of assumed, as a window manager may not place the owner exactly where it
    // was asked to.
    const int owner_x = metric("rootx", ".owner");
    const int owner_y = metric("rooty", ".owner");
    for (const Case& item : cases) {
        SCOPED_TRACE(std::to_string(item.width) + "x" + std::to_string(item.height));
        ModalDialog dialog(interp, ".owner.page", "Центриране", item.width, item.height);
        dialog.center();
        interp.update();
        EXPECT_EQ(metric("rootx", dialog.path()), owner_x + item.offset_x);
        EXPECT_EQ(metric("rooty", dialog.path()), owner_y + item.offset_y);
        EXPECT_EQ(metric("width", dialog.path()), item.width);
        EXPECT_EQ(metric("height", dialog.path()), item.height);
    }
}

TEST_F(ModalDialogTest, StackedDialogsStayWithinTheScreenEachWithItsOwnCorner) {
    // An owner low on the screen and tall dialogs: the stack cannot go further
    // down, so it steps up and left, and no dialog hides another's title bar.
    const int screen_height = metric("screenheight", ".");
    // On a screen 1080 high the owner starts at 580, and a dialog 20 below that would end at 580 +
    // 20 + 660 = 1260, so it has to move up by at least 180.
    interp.call({"wm", "geometry", ".owner", "500x400+100+" + std::to_string(screen_height - 500)});
    interp.update();
    // Holding the objects keeps their windows open, since a dialog's window goes with its object.
    std::vector<std::unique_ptr<ModalDialog>> dialogs;
    std::set<std::pair<int, int>> corners;
    for (int count = 0; count < 6; ++count) {
        SCOPED_TRACE(count);
        auto& dialog = dialogs.emplace_back(
            std::make_unique<ModalDialog>(interp, ".owner.page", "Стек", 560, 660));
        dialog->center();
        interp.update();
        const int x = metric("rootx", dialog->path());
        const int y = metric("rooty", dialog->path());
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(y + 660, screen_height);
        // The insertion reports false for a corner that an earlier dialog already has.
        EXPECT_TRUE(corners.insert({x, y}).second) << x << "," << y;
    }
}

TEST_F(ModalDialogTest, CloseRequestDestroysTheWindowWithoutSuccess) {
    ModalDialog dialog(interp, ".owner.page", "Проба");
    request_close(dialog.path());
    EXPECT_FALSE(dialog.exists());
    EXPECT_FALSE(dialog.result);
    EXPECT_EQ(interp.text({"grab", "current"}), "");
}

TEST_F(ModalDialogTest, ShowWaitsForTheWindowAndReturnsTheResult) {
    ModalDialog closed(interp, ".owner.page", "Затворен");
    // Queued before show, which blocks while it processes events and so runs the request; a call
    // placed after show would come too late.
    interp.after(0, [&] { request_close(closed.path()); });
    EXPECT_FALSE(closed.show());

    // A subclass reports success by setting the result before it closes.
    struct Saving : ModalDialog {
        using ModalDialog::ModalDialog;
        void save() {
            // The result is set first because destroying the window ends the wait in show, which
            // then returns it.
            result = true;
            destroy();
        }
    } saved(interp, ".owner.page", "Записан");
    interp.after(0, [&] { saved.save(); });
    EXPECT_TRUE(saved.show());
    EXPECT_FALSE(saved.exists());
}

TEST_F(ModalDialogTest, WindowGoesWithTheObject) {
    std::string path;
    {
        ModalDialog dialog(interp, ".owner.page", "Проба");
        // Copied out, since the object is gone when the path is checked the second time.
        path = dialog.path();
        EXPECT_TRUE(interp.exists(path));
    }
    EXPECT_FALSE(interp.exists(path));
}

}  // namespace
}  // namespace krestal
