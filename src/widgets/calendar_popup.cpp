/*
 * Draws a month as a grid of day buttons in a Tk window and turns clicks and keys into one chosen
 * date. The shown year and month and the marked day are the state the handlers share: a step by
 * days or months changes them, redraws the grid when another month comes into view, and puts the
 * focus on the marked day's button. Choosing a day hands it to the callback and then destroys the
 * window. Commands and key bindings belong to the window itself, so they outlast each redraw,
 * which replaces only the contents of the body frame.
 */
#include "widgets/calendar_popup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tk/geometry.h"
#include "tk/input_grab.h"
#include "tk/program_window.h"
#include "utils/dates.h"
#include "widgets/month_calendar.h"
#include "widgets/theme.h"

namespace krestal {

namespace {

using tk::Obj;

// Monday first, like the cells of a CalendarWeek, so one column number serves both the headings
// and the days.
constexpr std::array<const char*, 7> WEEKDAYS = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Нд"};

}  // namespace

CalendarPopup::CalendarPopup(tk::Interp& interp, const std::string& parent,
                             std::chrono::year_month_day initial, Callback callback)
    : interp_(interp),
      path_(interp.unique_path(parent, "calendar")),
      body_(path_ + ".body"),
      year_(static_cast<int>(initial.year())),
      month_(static_cast<int>(static_cast<unsigned>(initial.month()))),
      day_(static_cast<int>(static_cast<unsigned>(initial.day()))),
      callback_(std::move(callback)) {
    tk::make_program_window(interp_, path_);
    interp_.call({"wm", "title", path_, "Избор на дата"});
    interp_.call({"wm", "resizable", path_, 0, 0});
    // wm transient takes a top-level window, and the parent may be a frame inside one, hence the
    // lookup.
    interp_.call({"wm", "transient", path_, interp_.text({"winfo", "toplevel", parent})});

    // One command per action, owned by the window, so rebuilding the grid
    // never deletes the command of the button being clicked.
    move_command_ = interp_.command_for(path_, tk::Handler([this](const std::vector<Obj>& args) {
                                            _move(static_cast<int>(args.at(0).as_int()));
                                            return Obj();
                                        }));
    choose_command_ = interp_.command_for(path_, tk::Handler([this](const std::vector<Obj>& args) {
                                              _choose(static_cast<int>(args.at(0).as_int()));
                                              return Obj();
                                          }));
    bind_keys();

    interp_.call({"ttk::frame", body_, "-style", "Surface.TFrame", "-padding", 10});
    interp_.call({"pack", body_, "-fill", "both", "-expand", 1});
    _render();
    place_below(parent);
    // The lambda reads day_ when it is called, so it names the button of the day marked then, not
    // the one marked at opening.
    tk::hold_input(interp_, path_, [this] { return day_button(day_); });
}

CalendarPopup::~CalendarPopup() {
    try {
        // A choice or Escape may have destroyed the window already, while the owner still keeps
        // this object.
        if (is_open()) interp_.call({"destroy", path_});
    } catch (...) {
        // The interpreter may be on its way out with the program.
    }
}

bool CalendarPopup::is_open() const {
    return interp_.exists(path_);
}

void CalendarPopup::place_below(const std::string& parent) {
    // Pending layout has to be done first, or the parent's position and height could be out of
    // date. A parent at y 200 that is 26 high puts the calendar at y 230.
    interp_.update_idletasks();
    const auto x = interp_.call({"winfo", "rootx", parent}).as_int();
    const auto y = interp_.call({"winfo", "rooty", parent}).as_int() +
                   interp_.call({"winfo", "height", parent}).as_int() + 4;
    interp_.call({"wm", "geometry", path_, tk::position_text(x, y)});
}

void CalendarPopup::_render() {
    // Tk refuses to create a widget under a path already in use, and every redraw uses the same
    // names, so the old widgets go first.
    clear_children(interp_, body_);

    const std::string header = body_ + ".header";
    interp_.call({"ttk::frame", header, "-style", "Surface.TFrame"});
    interp_.call({"grid", header, "-row", 0, "-column", 0, "-columnspan", 7, "-sticky", "ew",
                  "-pady", tk::pad(0, 8)});
    // The command is a list of the command's name and -1; Tcl passes the second word on as the
    // handler's args.at(0).
    interp_.call({"ttk::button", header + ".previous", "-text", "‹", "-width", 3, "-command",
                  Obj::list({move_command_, -1})});
    interp_.call({"ttk::button", header + ".next", "-text", "›", "-width", 3, "-command",
                  Obj::list({move_command_, 1})});
    const std::string heading =
        std::string(MONTHS[static_cast<std::size_t>(month_ - 1)]) + " " + std::to_string(year_);
    interp_.call({"ttk::label", header + ".heading", "-text", heading, "-style", "Surface.TLabel",
                  "-font", arial_bold(10), "-anchor", "center"});
    interp_.call({"pack", header + ".previous", "-side", "left"});
    interp_.call({"pack", header + ".next", "-side", "right"});
    interp_.call(
        {"pack", header + ".heading", "-side", "left", "-fill", "x", "-expand", 1, "-padx", 12});

    for (int column = 0; column < 7; ++column) {
        const std::string label = body_ + ".weekday" + std::to_string(column);
        interp_.call({"ttk::label", label, "-text", WEEKDAYS[static_cast<std::size_t>(column)],
                      "-style", "Surface.TLabel", "-width", 4, "-anchor", "center"});
        interp_.call({"grid", label, "-row", 1, "-column", column});
    }

    // Row 0 holds the header and row 1 the weekdays. March 2025 starts on a Saturday and needs six
    // weeks, so it fills rows 2 to 7.
    int row = 2;
    for (const CalendarWeek& week : month_weeks(year_, month_)) {
        for (int column = 0; column < 7; ++column) {
            const int day = week[static_cast<std::size_t>(column)];
            if (day == 0) {
                // Several cells can hold 0, so a blank is named by its row and column; a day
                // number is unique within the month.
                const std::string blank =
                    body_ + ".blank" + std::to_string(row) + "_" + std::to_string(column);
                interp_.call({"ttk::label", blank, "-style", "Surface.TLabel", "-width", 4});
                interp_.call({"grid", blank, "-row", row, "-column", column});
            } else {
                const std::string button = day_button(day);
                interp_.call({"ttk::button", button, "-text", day, "-width", 3, "-command",
                              Obj::list({choose_command_, day})});
                interp_.call(
                    {"grid", button, "-row", row, "-column", column, "-padx", 1, "-pady", 1});
            }
        }
        ++row;
    }
}

void CalendarPopup::_move(int delta) {
    // The year follows the month: January 2025 with -1 gives December 2024.
    const YearMonth shown = shift_month(year_, month_, delta);
    year_ = shown.year;
    month_ = shown.month;
    // The marked day stays in the month shown: 31 January moves to 28 February.
    const std::chrono::year_month_day_last last{
        std::chrono::year{year_},
        std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month_)}}};
    // The day is only ever lowered, and the earlier one is not remembered: 31 January goes to 28
    // February, then to 28 March.
    day_ = std::min(day_, static_cast<int>(static_cast<unsigned>(last.day())));
    _render();
    focus_day();
}

void CalendarPopup::_choose(int day) {
    const std::chrono::year_month_day date{std::chrono::year{year_},
                                           std::chrono::month{static_cast<unsigned>(month_)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // The callback runs while the window still exists; if it throws, the window stays open.
    callback_(format_iso_date(date));
    interp_.call({"destroy", path_});
}

void CalendarPopup::bind_keys() {
    const auto key = [this](const char* sequence, std::function<void()> action) {
        // Bound to the top-level window, which Tk includes in the binding tags of the widgets
        // inside it, so the keys work whichever button has the focus.
        interp_.call({"bind", path_, sequence, interp_.command_for(path_, std::move(action))});
    };
    key("<Escape>", [this] { interp_.call({"destroy", path_}); });
    key("<Left>", [this] { _step_days(-1); });
    key("<Right>", [this] { _step_days(1); });
    // Seven days keep the weekday, so the mark moves straight up or down its column.
    key("<Up>", [this] { _step_days(-7); });
    key("<Down>", [this] { _step_days(7); });
    key("<Prior>", [this] { _move(-1); });
    key("<Next>", [this] { _move(1); });
    key("<Return>", [this] { _choose(day_); });
    key("<KP_Enter>", [this] { _choose(day_); });
}

std::string CalendarPopup::day_button(int day) const {
    return body_ + ".day" + std::to_string(day);
}

void CalendarPopup::focus_day() {
    const std::string button = day_button(day_);
    // A month drawn anew has its day buttons placed only at idle time.
    interp_.update_idletasks();
    // The focus is left where it is when the button is not on screen.
    if (interp_.exists(button) &&
        interp_.call({"winfo", "viewable", button}).as_bool(interp_.raw())) {
        interp_.call({"focus", button});
    }
}

// Counting in sys_days carries over month and year ends: 3 March 2025 less 7 days is 24 February.
// Within the same month the grid stays as it is and only the focus moves.
void CalendarPopup::_step_days(int days) {
    const std::chrono::sys_days shown =
        std::chrono::sys_days{std::chrono::year{year_} /
                              std::chrono::month{static_cast<unsigned>(month_)} /
                              std::chrono::day{static_cast<unsigned>(day_)}} +
        std::chrono::days{days};
    const std::chrono::year_month_day date{shown};
    day_ = static_cast<int>(static_cast<unsigned>(date.day()));
    const int year = static_cast<int>(date.year());
    const int month = static_cast<int>(static_cast<unsigned>(date.month()));
    if (year != year_ || month != month_) {
        year_ = year;
        month_ = month;
        _render();
    }
    focus_day();
}

}  // namespace krestal
