#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "tk/interp.h"

namespace krestal {

// A month calendar in its own small window: one click on a day hands the day
// to the callback as YYYY-MM-DD and closes the window. It holds the input
// while it is open. From the keyboard, the arrow keys move the marked day
// (its button has the focus), Page Up and Page Down move by a month, Enter
// chooses the marked day and Escape closes the window without a choice.
class CalendarPopup {
  public:
    static constexpr std::array<std::string_view, 12> MONTHS = {
        "януари", "февруари", "март",      "април",    "май",     "юни",
        "юли",    "август",   "септември", "октомври", "ноември", "декември"};

    using Callback = std::function<void(const std::string&)>;

    // Opens the window as a child of `parent` (a DateEntry's frame), on the
    // month of `initial`, just below the parent.
    CalendarPopup(tk::Interp& interp, const std::string& parent,
                  std::chrono::year_month_day initial, Callback callback);
    // Closes the window if it is still open; nothing is written.
    ~CalendarPopup();
    CalendarPopup(const CalendarPopup&) = delete;
    CalendarPopup& operator=(const CalendarPopup&) = delete;

    const std::string& path() const { return path_; }
    const std::string& body() const { return body_; }
    int year() const { return year_; }
    int month() const { return month_; }
    // The day the keyboard has marked in the month shown.
    int day() const { return day_; }
    std::string day_button(int day) const;
    bool is_open() const;

    void _render();
    void _move(int delta);
    void _choose(int day);
    void _step_days(int days);

  private:
    void place_below(const std::string& parent);
    void bind_keys();
    void focus_day();

    tk::Interp& interp_;
    std::string path_;
    std::string body_;
    int year_;
    int month_;
    int day_;
    Callback callback_;
    std::string move_command_;
    std::string choose_command_;
};

}  // namespace krestal
