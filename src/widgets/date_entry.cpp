#include "widgets/date_entry.h"

#include <utility>

#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/text.h"
#include "widgets/month_calendar.h"

namespace krestal {

namespace {

std::string button_of(const std::string& frame) {
    return frame + ".button";
}

}  // namespace

DateEntry::DateEntry(tk::Interp& interp, std::string path, std::string initial, int width,
                     std::vector<tk::Obj> frame_options, platform::Clock clock)
    : interp_(interp),
      path_(std::move(path)),
      clock_(std::move(clock)),
      variable_(std::make_unique<tk::Var>(interp, initial.empty() ? clock_.today() : initial)) {
    std::vector<tk::Obj> frame = {"ttk::frame", path_};
    frame.insert(frame.end(), frame_options.begin(), frame_options.end());
    interp_.call(frame);

    interp_.call({"ttk::entry", entry(), "-textvariable", variable_->name(), "-width", width});
    interp_.call({"ttk::button", button_of(path_), "-text", "▦", "-width", 3, "-command",
                  interp_.command_for(button_of(path_), [this] { _pick(); })});
    interp_.call({"pack", entry(), "-side", "left", "-fill", "x", "-expand", 1});
    // The date in the one form every page shows, once the user is done typing.
    interp_.call({"bind", entry(), "<FocusOut>", interp_.command_for(entry(), [this] {
                      const std::string text = trimmed(variable_->get());
                      if (const auto iso = typed_date_to_iso(text); iso && *iso != text) set(*iso);
                  })});
    interp_.call({"pack", button_of(path_), "-side", "left", "-padx", tk::pad(4, 0)});
}

DateEntry::~DateEntry() {
    popup_.reset();
    try {
        // The button may outlive this object; it must not call back into it.
        if (interp_.exists(button_of(path_))) {
            interp_.call({button_of(path_), "configure", "-command", ""});
        }
    } catch (...) {
        // The interpreter may be on its way out with the program.
    }
}

std::string DateEntry::get() const {
    const std::string text = trimmed(variable_->get());
    return typed_date_to_iso(text).value_or(text);
}

std::string DateEntry::checked(const std::string& label) const {
    const std::string text = trimmed(variable_->get());
    if (const auto iso = typed_date_to_iso(text)) return *iso;
    interp_.call({"focus", entry()});
    interp_.call({entry(), "selection", "range", 0, "end"});
    throw ValidationError("Полето „" + label +
                          "“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.");
}

void DateEntry::set(const std::string& text) {
    variable_->set(text);
}

void DateEntry::_pick() {
    const std::chrono::year_month_day date =
        read_loose_date(get()).value_or(parse_iso_date(clock_.today()));
    // Only one calendar per field: an earlier one closes first and hands its
    // grab back before the new one takes it.
    popup_.reset();
    popup_ = std::make_unique<CalendarPopup>(interp_, path_, date,
                                             [this](const std::string& text) { set(text); });
}

CalendarPopup* DateEntry::popup() const {
    return popup_ && popup_->is_open() ? popup_.get() : nullptr;
}

}  // namespace krestal
