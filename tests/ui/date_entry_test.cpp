/*
 * Checks a date field and the calendar it opens, in a live Tk interpreter with the field's clock
 * held at one day. The field keeps raw text in a Tk variable; reading trims and normalises it, and
 * leaving the field rewrites a recognised date as ISO. The calendar starts from that text, takes
 * the grab while open, and on a chosen day writes the date back, closes and hands the grab to its
 * previous holder. Events are processed between steps because focus and window placement take
 * effect there.
 */
#include "widgets/date_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "tk/interp.h"
#include "tk/program_window.h"
#include "utils/errors.h"
#include "widgets/calendar_popup.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Interp;
using tk::Obj;

// The day the fields' clock is held at, and the month a calendar opened on a
// field holding no valid date shows then.
constexpr const char* TODAY = "2023-06-14";
// Has to name the month of TODAY: the two constants change together.
constexpr const char* TODAYS_MONTH = "юни 2023";

class DateEntryTest : public ::testing::Test {
  protected:
    // Styles come first because the widgets refer to them by name. The update then lets the main
    // window appear before a field is packed into it.
    void SetUp() override {
        configure_styles(interp);
        interp.update();
    }

    // A date field packed into `parent` and shown.
    DateEntry& field(const std::string& initial = "", const std::string& parent = ".") {
        // Held by pointer so that a reference returned earlier stays valid when a later field
        // makes the vector grow. Some tests use two fields at once.
        fields.push_back(std::make_unique<DateEntry>(interp, interp.unique_path(parent, "date"),
                                                     initial, 12, std::vector<Obj>{},
                                                     platform::Clock::fixed_at(TODAY)));
        interp.call({"pack", fields.back()->path()});
        interp.update();
        return *fields.back();
    }

    // Opens the calendar as the button does and stops the test if none appears. The reference is
    // good until that calendar closes, and a second opening replaces it.
    CalendarPopup& open(DateEntry& entry) {
        entry._pick();
        CalendarPopup* popup = entry.popup();
        if (popup == nullptr) throw std::runtime_error("no calendar opened");
        interp.update();
        return *popup;
    }

    // Row 1 holds the weekday names and rows 2 to 7 the days, with Monday in column 0. A cell
    // holds one widget, so the listing is its path.
    std::string cell(const CalendarPopup& popup, int row, int column) {
        return interp.text({"grid", "slaves", popup.body(), "-row", row, "-column", column});
    }

    std::string heading(const CalendarPopup& popup) {
        return interp.text({popup.body() + ".header.heading", "cget", "-text"});
    }

    // The month arrows are buttons too, but they sit in the header frame and not directly in the
    // body's grid, so they are not counted.
    std::vector<std::string> day_buttons(const CalendarPopup& popup) {
        std::vector<std::string> texts;
        for (const Obj& child :
             interp.call({"grid", "slaves", popup.body()}).elements(interp.raw())) {
            if (interp.text({"winfo", "class", child}) == "TButton") {
                texts.push_back(interp.text({child, "cget", "-text"}));
            }
        }
        return texts;
    }

    // The day button showing `day`; fails the test when there is none.
    std::string day_button(const CalendarPopup& popup, int day) {
        for (const Obj& child :
             interp.call({"grid", "slaves", popup.body()}).elements(interp.raw())) {
            if (interp.text({"winfo", "class", child}) == "TButton" &&
                interp.text({child, "cget", "-text"}) == std::to_string(day)) {
                return child.str();
            }
        }
        ADD_FAILURE() << "no button for day " << day;
        return "";
    }

    std::string grab_holder() { return interp.text({"grab", "current"}); }

    Interp interp;
    // Declared after the interpreter so that the fields are destroyed first, while the interpreter
    // they use still exists.
    std::vector<std::unique_ptr<DateEntry>> fields;
};

TEST_F(DateEntryTest, StartsWithTodayOrTheGivenDateAndTrimsOnRead) {
    DateEntry& empty = field();
    EXPECT_EQ(empty.get(), TODAY);
    EXPECT_EQ(field("2024-01-05").get(), "2024-01-05");

    empty.set("  2025-03-07 \t");
    EXPECT_EQ(empty.get(), "2025-03-07");
    // Trimming happens on reading alone: the entry still holds the spaces as typed.
    EXPECT_EQ(interp.text({empty.entry(), "get"}), "  2025-03-07 \t");
    empty.set("не е дата");
    EXPECT_EQ(empty.get(), "не е дата");
}

TEST_F(DateEntryTest, HasAnEntryThatStretchesAndACalendarButton) {
    // Built directly to pass a different width and an extra frame option, both of which must reach
    // the Tk widgets.
    DateEntry entry(interp, ".wide", "", 16, {"-padding", 3});
    EXPECT_EQ(interp.text({entry.path(), "cget", "-padding"}), "3");
    EXPECT_EQ(interp.text({entry.entry(), "cget", "-width"}), "16");
    EXPECT_EQ(interp.text({entry.entry(), "cget", "-textvariable"}), entry.variable().name());
    EXPECT_EQ(interp.text({field().entry(), "cget", "-width"}), "12");

    const std::string button = entry.path() + ".button";
    EXPECT_EQ(interp.text({button, "cget", "-text"}), "▦");
    EXPECT_EQ(interp.text({button, "cget", "-width"}), "3");
    const std::vector<Obj> info = interp.call({"pack", "info", button}).elements(interp.raw());
    const std::vector<Obj> entry_info =
        interp.call({"pack", "info", entry.entry()}).elements(interp.raw());
    // Pack returns its options as one flat list of names and values, so the search steps by two.
    // The bound i + 1 keeps a name without a value from being read past the end.
    auto value_of = [](const std::vector<Obj>& pairs, const std::string& key) {
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (pairs[i].str() == key) return pairs[i + 1].str();
        }
        return std::string();
    };
    // Two numbers mean left and right: a gap of 4 towards the entry and none on the outer side.
    EXPECT_EQ(value_of(info, "-padx"), "4 0");
    EXPECT_EQ(value_of(entry_info, "-expand"), "1");
    EXPECT_EQ(value_of(entry_info, "-fill"), "x");

    interp.call({button, "invoke"});
    ASSERT_NE(entry.popup(), nullptr);
}

TEST_F(DateEntryTest, CalendarOpensOnTheFieldsMonthOrTheCurrentOne) {
    // Unpadded and space-padded dates are understood, and dotted ones are read day first, so 10.03
    // is March and not October. An impossible day or a slashed date falls back to the clock's
    // month.
    const std::pair<const char*, std::string> cases[] = {
        {"2024-02-10", "февруари 2024"},
        {"2025-3-7", "март 2025"},
        {"  2025-12-31 ", "декември 2025"},
        {"2025-02-30", TODAYS_MONTH},
        {"10.03.2025", "март 2025"},
        {"10/03/2025", TODAYS_MONTH},
        {"", TODAYS_MONTH},
    };
    DateEntry& entry = field();
    for (const auto& [text, expected] : cases) {
        entry.set(text);
        CalendarPopup& popup = open(entry);
        EXPECT_EQ(heading(popup), expected) << '"' << text << '"';
        EXPECT_EQ(entry.variable().get(), text) << "the field keeps its text";
        // Closes this calendar so that the next case opens a new one and reads the month from its
        // own text.
        interp.call({"destroy", popup.path()});
    }
}

TEST_F(DateEntryTest, ATypedDayIsShownAsIsoOnLeavingAndAWrongOneNamesItsField) {
    DateEntry& entry = field();
    // Gives the focus somewhere to go, since the rewriting happens when the first field loses it.
    DateEntry& other = field();
    const std::pair<const char*, const char*> leaving[] = {
        {"15.12.2026", "2026-12-15"},
        {" 5.3.2026", "2026-03-05"},
        {"31.02.2026", "31.02.2026"},  // no such day: left for the check to name
        {"утре", "утре"},
    };
    for (const auto& [typed, shown] : leaving) {
        // Forced because the test window may not be the active one. The update delivers the event
        // before the text is changed.
        interp.call({"focus", "-force", entry.entry()});
        interp.update();
        entry.set(typed);
        interp.call({"focus", "-force", other.entry()});
        interp.update();
        EXPECT_EQ(entry.variable().get(), shown) << typed;
    }

    entry.set("15.12.2026");
    // The focus is elsewhere and no leaving event follows this text, so get() itself has to turn
    // the dotted form into ISO.
    EXPECT_EQ(entry.get(), "2026-12-15") << "read as a day before it is rewritten";
    EXPECT_EQ(entry.checked("Падеж"), "2026-12-15");
    entry.set("31.02.2026");
    // Caught by hand because two effects matter: the message must quote the name passed in, and
    // the cursor must move to the faulty field, as checked after the block.
    try {
        entry.checked("Падеж");
        ADD_FAILURE() << "a day that does not exist was taken";
    } catch (const ValidationError& refusal) {
        EXPECT_STREQ(refusal.what(),
                     "Полето „Падеж“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или "
                     "ДД.ММ.ГГГГ.");
    }
    // Asks which widget would get the keyboard in this window, which gives an answer even when the
    // window is not active.
    EXPECT_EQ(interp.text({"focus", "-lastfor", "."}), entry.entry()) << "the cursor is put there";
}

TEST_F(DateEntryTest, PopupIsATransientTitledFixedWindowBelowTheField) {
    interp.call({"toplevel", ".dialog"});
    DateEntry& entry = field("2025-03-07", ".dialog");
    CalendarPopup& popup = open(entry);

    // As a child of the field, the calendar is destroyed together with it by Tk.
    EXPECT_EQ(interp.text({"winfo", "parent", popup.path()}), entry.path());
    EXPECT_EQ(interp.text({"winfo", "class", popup.path()}), tk::PROGRAM_WINDOW_CLASS);
    EXPECT_EQ(interp.text({"wm", "title", popup.path()}), "Избор на дата");
    EXPECT_EQ(interp.text({"wm", "resizable", popup.path()}), "0 0");
    // Tied to the window that contains the field, not to the main window, so it stays above the
    // dialog it was opened from.
    EXPECT_EQ(interp.text({"wm", "transient", popup.path()}), ".dialog");
    EXPECT_EQ(grab_holder(), popup.path());
    EXPECT_EQ(interp.text({popup.body(), "cget", "-style"}), "Surface.TFrame");
    EXPECT_EQ(interp.text({popup.body(), "cget", "-padding"}), "10");

    const auto root_x = [&](const std::string& w) {
        return interp.call({"winfo", "rootx", w}).as_int();
    };
    const auto root_y = [&](const std::string& w) {
        return interp.call({"winfo", "rooty", w}).as_int();
    };
    EXPECT_EQ(root_x(popup.path()), root_x(entry.path()));
    // The top edge lies 4 pixels below the field's lower edge, while the left edges line up.
    EXPECT_EQ(root_y(popup.path()),
              root_y(entry.path()) + interp.call({"winfo", "height", entry.path()}).as_int() + 4);
}

TEST_F(DateEntryTest, FebruaryOfALeapYearStartsOnThursday) {
    DateEntry& entry = field("2024-02-10");
    CalendarPopup& popup = open(entry);

    EXPECT_EQ(heading(popup), "февруари 2024");
    EXPECT_EQ(interp.text({popup.body() + ".header.heading", "cget", "-font"}), "Arial 10 bold");
    EXPECT_EQ(interp.text({popup.body() + ".header.heading", "cget", "-style"}), "Surface.TLabel");
    // Listed in packing order: both arrows claim their space before the heading does.
    EXPECT_EQ(interp.text({"pack", "slaves", popup.body() + ".header"}),
              popup.body() + ".header.previous " + popup.body() + ".header.next " + popup.body() +
                  ".header.heading");
    EXPECT_EQ(interp.text({popup.body() + ".header.previous", "cget", "-text"}), "‹");
    EXPECT_EQ(interp.text({popup.body() + ".header.next", "cget", "-text"}), "›");

    const char* weekdays[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Нд"};
    for (int column = 0; column < 7; ++column) {
        const std::string label = cell(popup, 1, column);
        EXPECT_EQ(interp.text({label, "cget", "-text"}), weekdays[column]);
        EXPECT_EQ(interp.text({label, "cget", "-width"}), "4");
    }

    const std::vector<std::string> days = day_buttons(popup);
    ASSERT_EQ(days.size(), 29u);
    // 1 February 2024 is a Thursday, column 3, so columns 0 to 2 of the first week hold empty
    // labels as wide as the weekday names.
    for (int column = 0; column < 3; ++column) {
        const std::string blank = cell(popup, 2, column);
        EXPECT_EQ(interp.text({"winfo", "class", blank}), "TLabel");
        EXPECT_EQ(interp.text({blank, "cget", "-text"}), "");
        EXPECT_EQ(interp.text({blank, "cget", "-style"}), "Surface.TLabel");
        EXPECT_EQ(interp.text({blank, "cget", "-width"}), "4");
    }
    const std::string first = cell(popup, 2, 3);
    EXPECT_EQ(interp.text({first, "cget", "-text"}), "1");
    EXPECT_EQ(interp.text({first, "cget", "-width"}), "3");
    EXPECT_EQ(interp.text({"dict", "get", interp.call({"grid", "info", first}), "-padx"}), "1");
    EXPECT_EQ(interp.text({"dict", "get", interp.call({"grid", "info", first}), "-pady"}), "1");
    // Day 29 comes 28 days after column 3: 3 + 28 = 31, which is 4 full weeks and column 3, so row
    // 2 + 4 = 6.
    EXPECT_EQ(interp.text({cell(popup, 6, 3), "cget", "-text"}), "29");
    EXPECT_EQ(interp.text({"winfo", "class", cell(popup, 6, 4)}), "TLabel");
}

TEST_F(DateEntryTest, AMonthOfSixWeeksHasSixRows) {
    CalendarPopup& popup = open(field("2025-06-15"));
    // Columns first, then rows: 7 weekdays, and 8 rows for the header, the names and six weeks. 1
    // June 2025 is a Sunday, column 6, so day 30 lands at 6 + 29 = 35, row 7 and column 0.
    EXPECT_EQ(interp.text({"grid", "size", popup.body()}), "7 8");
    EXPECT_EQ(interp.text({cell(popup, 2, 6), "cget", "-text"}), "1");
    EXPECT_EQ(interp.text({cell(popup, 7, 0), "cget", "-text"}), "30");
    EXPECT_EQ(day_buttons(popup).size(), 30u);
}

TEST_F(DateEntryTest, SteppingAcrossTheYearEnds) {
    DateEntry& entry = field("2025-01-15");
    CalendarPopup& popup = open(entry);
    // The buttons are looked up by path before each press, and the same calendar object stays in
    // use while its month is redrawn.
    interp.call({popup.body() + ".header.previous", "invoke"});
    EXPECT_EQ(heading(popup), "декември 2024");
    EXPECT_EQ(day_buttons(popup).size(), 31u);
    interp.call({popup.body() + ".header.next", "invoke"});
    interp.call({popup.body() + ".header.next", "invoke"});
    EXPECT_EQ(heading(popup), "февруари 2025");
    EXPECT_EQ(day_buttons(popup).size(), 28u);

    entry.set("2025-12-01");
    // Opening again replaces the first calendar, so the earlier reference must not be used from
    // here on.
    CalendarPopup& december = open(entry);
    december._move(1);
    EXPECT_EQ(heading(december), "януари 2026");
    EXPECT_EQ(december.year(), 2026);
    EXPECT_EQ(december.month(), 1);
}

TEST_F(DateEntryTest, PageUpAndPageDownLeaveTheKeyboardOnTheMarkedDay) {
    CalendarPopup& popup = open(field("2025-01-31"));
    popup._move(1);
    EXPECT_EQ(heading(popup), "февруари 2025");
    EXPECT_EQ(interp.text({"focus", "-lastfor", popup.body()}), day_button(popup, 28))
        << "31 January moves to 28 February";
    // Going back gives 28 January, not 31: the shortened day becomes the marked one and the
    // original is not remembered.
    popup._move(-1);
    EXPECT_EQ(interp.text({"focus", "-lastfor", popup.body()}), day_button(popup, 28));
}

TEST_F(DateEntryTest, ChoosingADayWritesItPaddedAndCloses) {
    DateEntry& entry = field("2025-03-20");
    CalendarPopup& popup = open(entry);
    // Copied beforehand because choosing a day closes the calendar, after which it can no longer
    // be asked for its path.
    const std::string window = popup.path();
    interp.call({day_button(popup, 7), "invoke"});
    EXPECT_EQ(entry.get(), "2025-03-07");
    EXPECT_FALSE(interp.exists(window));
    EXPECT_EQ(entry.popup(), nullptr);
    EXPECT_EQ(grab_holder(), "");
}

TEST_F(DateEntryTest, ClosingWithoutAChoiceWritesNothing) {
    // The month is left unpadded on purpose of the check: a write on closing would show as
    // 2025-03-20.
    DateEntry& entry = field("2025-3-20");
    CalendarPopup& popup = open(entry);
    interp.call({"destroy", popup.path()});
    EXPECT_EQ(entry.variable().get(), "2025-3-20");
    EXPECT_EQ(entry.popup(), nullptr);
}

TEST_F(DateEntryTest, TheDialogGetsItsGrabBackWhenThePopupCloses) {
    interp.call({"toplevel", ".dialog"});
    DateEntry& entry = field("2025-03-20", ".dialog");
    // Tk refuses a grab on a window that is not visible yet. The dialog is on screen by now
    // because field() processed events.
    interp.call({"grab", "set", ".dialog"});

    CalendarPopup& chosen = open(entry);
    EXPECT_EQ(grab_holder(), chosen.path());
    interp.call({day_button(chosen, 7), "invoke"});
    EXPECT_EQ(grab_holder(), ".dialog");

    // A second opening replaces the first calendar; either way the grab ends with the dialog.
    open(entry);
    // Opened while the previous calendar still holds the grab. On closing, the grab must return to
    // the dialog and not to the calendar that was replaced.
    CalendarPopup& closed = open(entry);
    EXPECT_EQ(interp.call({"winfo", "children", entry.path()}).elements(interp.raw()).size(), 3u)
        << "entry, button and one calendar";
    EXPECT_EQ(grab_holder(), closed.path());
    interp.call({"destroy", closed.path()});
    EXPECT_EQ(grab_holder(), ".dialog");
    // Still the day picked from the first calendar: neither the replaced one nor the closed one
    // wrote anything.
    EXPECT_EQ(entry.get(), "2025-03-07");
}

}  // namespace
}  // namespace krestal
