#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tk/interp.h"
#include "tk/var.h"
#include "widgets/calendar_popup.h"

namespace krestal {

// A text field for a date with a button that opens a month calendar. The user
// may type YYYY-MM-DD or DD.MM.YYYY; the field shows YYYY-MM-DD once it loses
// the focus. It does not refuse text as it is typed; its owner checks the date
// when it saves (`checked`).
class DateEntry {
  public:
    // Characters the field is wide unless its owner says otherwise.
    static constexpr int DEFAULT_WIDTH = 12;

    // Creates the frame at `path`; an empty initial value means the clock's
    // today, and the calendar opens on the clock's month when the field names
    // no day.
    DateEntry(tk::Interp& interp, std::string path, std::string initial = "",
              int width = DEFAULT_WIDTH, std::vector<tk::Obj> frame_options = {},
              platform::Clock clock = {});
    ~DateEntry();
    DateEntry(const DateEntry&) = delete;
    DateEntry& operator=(const DateEntry&) = delete;

    const std::string& path() const { return path_; }
    std::string entry() const { return path_ + ".entry"; }
    tk::Var& variable() { return *variable_; }

    // The date as YYYY-MM-DD when the text names one, else the text without
    // surrounding white space.
    std::string get() const;
    // The date as YYYY-MM-DD. A text that names no day puts the cursor in the
    // field and throws ValidationError naming the field by `label`.
    std::string checked(const std::string& label) const;
    void set(const std::string& text);
    void _pick();

    // The calendar opened by the last `_pick` while it is still open, else null.
    CalendarPopup* popup() const;

  private:
    tk::Interp& interp_;
    std::string path_;
    platform::Clock clock_;
    std::unique_ptr<tk::Var> variable_;
    std::unique_ptr<CalendarPopup> popup_;
};

}  // namespace krestal
