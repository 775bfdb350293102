#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "tk/interp.h"

namespace krestal {

// A month calendar in its own small window: one click on a day hands the day
// to the callback as YYYY-MM-DD and closes the window.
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
    bool is_open() const;

    void _render();
    void _move(int delta);
    void _choose(int day);

  private:
    void place_below(const std::string& parent);
    void on_destroy(const std::string& window);

    tk::Interp& interp_;
    std::string path_;
    std::string body_;
    int year_;
    int month_;
    Callback callback_;
    std::string move_command_;
    std::string choose_command_;
    // The window that held the input grab when the popup opened.
    std::string previous_grab_;
    bool previous_grab_global_ = false;
};

}  // namespace krestal
