#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tk/interp.h"
#include "tk/var.h"
#include "widgets/calendar_popup.h"

namespace krestal {

// A text field for a YYYY-MM-DD date with a button that opens a month calendar.
// The field does not validate; its owner checks the text when it saves.
class DateEntry {
  public:
    // Creates the frame at `path`; an empty initial value means today.
    DateEntry(tk::Interp& interp, std::string path, std::string initial = "", int width = 12,
              std::vector<tk::Obj> frame_options = {});
    ~DateEntry();
    DateEntry(const DateEntry&) = delete;
    DateEntry& operator=(const DateEntry&) = delete;

    const std::string& path() const { return path_; }
    std::string entry() const { return path_ + ".entry"; }
    tk::Var& variable() { return *variable_; }

    // The text without surrounding white space.
    std::string get() const;
    void set(const std::string& text);
    void _pick();

    // The calendar opened by the last `_pick` while it is still open, else null.
    CalendarPopup* popup() const;

  private:
    tk::Interp& interp_;
    std::string path_;
    std::unique_ptr<tk::Var> variable_;
    std::unique_ptr<CalendarPopup> popup_;
};

}  // namespace krestal
