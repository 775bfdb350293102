/*
 * Shows recurring obligations in an upper table and their dated occurrences in a lower one. A
 * refresh reads both lists into obligations_ and pending_, and the actions find the selected row's
 * record there, not in the store. Booking, skipping, restoring and switching an obligation on or
 * off change the database and then have the host reload its pages, so the lists are renewed after
 * a change. The upper table's height is recomputed on each refresh and whenever the page is
 * resized. Skipped occurrences are listed only while the checkbox is on.
 */
#include "pages/recurring_page.h"

#include <algorithm>

#include "dialogs/item_edit_dialog.h"
#include "dialogs/recurring_dialog.h"
#include "dialogs/refusal.h"
#include "models/recurring_booking.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/money.h"
#include "widgets/table.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using tk::Obj;

// How far ahead the page lists what is coming.
constexpr int PENDING_DAYS = 30;
// Rows of the two tables, whatever the window's size.
constexpr int MIN_OBLIGATION_ROWS = 3;
// A longer list scrolls within the table rather than pushing the lower one off the page.
constexpr int MAX_OBLIGATION_ROWS = 10;
// Also the starting height of the lower table, and the rows set aside for it when the upper one is
// fitted.
constexpr int MIN_PENDING_ROWS = 4;

// One obligation can have many occurrences, so its id alone cannot name a row. Id 7 gives "7/"
// followed by the occurrence date. selected_occurrence builds the same key to find the record
// again, so both uses must share this function.
std::string occurrence_key(const PendingOccurrence& occurrence) {
    return std::to_string(occurrence.recurring_id) + "/" + occurrence.occurrence_date;
}

std::string kind_text(ItemType item_type) {
    return std::string(label_for(ITEM_LABELS, item_type));
}

}  // namespace

// The variable behind the checkbox is created before any widget, since build_pending needs its
// name. It starts at "0", so skipped payments are hidden at first.
RecurringPage::RecurringPage(tk::Interp& interp, const std::string& parent,
                             const Database& database, PageHost& app)
    : BasePage(interp, parent, database, app),
      show_skipped_(std::make_unique<tk::Var>(interp, "0")) {
    const std::string block =
        title_block("Регулярни плащания",
                    "Заплати, наеми, данъци и вноски, които прогнозата знае преди документите");
    interp.call({"ttk::button", block + ".add", "-text", "Ново", "-style", "Accent.TButton",
                 "-command", interp.command_for(block + ".add", [this] { _add(); })});
    interp.call({"pack", block + ".add", "-side", "right"});
    // The upper part is built first: pack gives out space in the order of the calls, and the lower
    // table takes what is left.
    build_obligations();
    build_pending();
    // The height is fitted again whenever the page's size changes. Both trees exist by now, which
    // the handler needs.
    interp.call({"bind", path(), "<Configure>",
                 interp.command_for(path(), [this] { fit_obligations_height(); })});
}

// Every obligation in view where the page has room, and never fewer than
// MIN_PENDING_ROWS rows of what is due below, which takes the rest.
void RecurringPage::fit_obligations_height() {
    // The lower bound of 1 keeps the division below valid if the style gives a row height of zero.
    const int row_height = std::max<int>(
        1,
        static_cast<int>(interp.call({"ttk::style", "lookup", "Treeview", "-rowheight"}).as_int()));
    // A tree's -height counts rows, not pixels.
    const auto rows_of = [this](const std::string& tree) {
        return static_cast<int>(interp.call({tree, "cget", "-height"}).as_int());
    };
    // The height the page asks for includes both tables at their present number of rows. Taking
    // those rows away leaves the fixed part: title, bars, headings and padding. With rows of 28
    // pixels, a request of 600 and tables of 3 and 4 rows, that is 600 - 7 * 28 = 404.
    const int table_rows = rows_of(obligations_tree_) + rows_of(pending_tree_);
    const int fixed = static_cast<int>(interp.call({"winfo", "reqheight", path()}).as_int()) -
                      table_rows * row_height;
    const int page = static_cast<int>(interp.call({"winfo", "height", path()}).as_int());
    // The rows that fit both tables together. A page 740 pixels high with 404 fixed has (740 -
    // 404) / 28 = 12. Before the window is laid out Tk reports a height of 1, which would give a
    // negative number, so it is held at 0.
    const int room = std::max(0, (page - fixed) / row_height);
    // An empty list still asks for 3 rows, 8 obligations ask for 8, and 25 ask for 10.
    const int wanted = std::clamp<int>(static_cast<int>(obligations_.size()), MIN_OBLIGATION_ROWS,
                                       MAX_OBLIGATION_ROWS);
    // With room for 12 rows and 8 wanted, 12 - 4 leaves exactly 8. With room for 7, only 3 remain
    // for this table. The outer minimum is applied last, so room for 5 also gives 3 and not 1.
    const int rows = std::max(MIN_OBLIGATION_ROWS, std::min(wanted, room - MIN_PENDING_ROWS));
    // Setting the height makes Tk lay the page out again, so it is done only when the number
    // changes.
    if (rows != rows_of(obligations_tree_)) {
        interp.call({obligations_tree_, "configure", "-height", rows});
    }
}

void RecurringPage::build_obligations() {
    const std::string bar = path() + ".obligations_bar";
    interp.call(
        {"ttk::frame", bar, "-style", "Toolbar.TFrame", "-padding", Obj::list({12, 10, 12, 10})});
    interp.call({"pack", bar, "-fill", "x", "-pady", tk::pad(0, 10)});
    interp.call({"ttk::button", bar + ".edit", "-text", "Редактирай", "-style", "Secondary.TButton",
                 "-command", interp.command_for(bar + ".edit", [this] { _edit(); })});
    interp.call({"pack", bar + ".edit", "-side", "left"});
    // The text changes between two words as the selection changes; the set width keeps the button
    // from changing size with it.
    interp.call({"ttk::button", toggle_button(), "-text", "Спри", "-width", 8, "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(toggle_button(), [this] { _toggle(); })});
    interp.call({"pack", toggle_button(), "-side", "left", "-padx", tk::pad(7, 0)});

    // As tall as its rows (fit_obligations_height); what is due below takes
    // the rest of the page.
    const std::string holder = path() + ".obligations";
    interp.call({"ttk::frame", holder, "-style", "Surface.TFrame"});
    interp.call({"pack", holder, "-fill", "x"});
    // The columns match the cells filled in refresh, in the same order. The starting height equals
    // MIN_OBLIGATION_ROWS.
    obligations_tree_ = make_tree(interp, holder,
                                  {
                                      {"description", "Описание", 200, "w"},
                                      {"type", "Вид", 100, "w"},
                                      {"name", "Контрагент", 180, "w"},
                                      {"total", "Сума", 130, "e"},
                                      {"period", "Повтаря се", 110, "w"},
                                      {"due", "Следващо", 92, "center"},
                                      {"status", "Активно", 80, "center"},
                                  },
                                  3);
    obligation_rows_ = std::make_unique<TreeRows>(interp, obligations_tree_);
    on_row_activate(interp, obligations_tree_, [this] { _edit(); });
    // The toggle button's text depends on the selected obligation, so it follows each change of
    // selection.
    interp.call({"bind", obligations_tree_, "<<TreeviewSelect>>",
                 interp.command_for(obligations_tree_, [this] { show_toggle_text(); })});
}

void RecurringPage::build_pending() {
    const std::string bar = path() + ".pending_bar";
    interp.call(
        {"ttk::frame", bar, "-style", "Toolbar.TFrame", "-padding", Obj::list({12, 10, 12, 10})});
    interp.call({"pack", bar, "-fill", "x", "-pady", tk::pad(14, 10)});
    interp.call({"ttk::label", bar + ".title", "-text", "Предстоящи и пропуснати", "-style",
                 "Toolbar.TLabel", "-font", arial_bold(11)});
    interp.call({"pack", bar + ".title", "-side", "left", "-padx", tk::pad(0, 14)});
    interp.call({"ttk::button", book_button(), "-text", "Създай позиция", "-style",
                 "Accent.TButton", "-command",
                 interp.command_for(book_button(), [this] { _book(); })});
    interp.call({"pack", book_button(), "-side", "left"});
    // Unlike its neighbours, this button works on the whole list and needs no selection.
    interp.call({"ttk::button", book_all_button(), "-text", "Създай всички до днес", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(book_all_button(), [this] { _book_all(); })});
    interp.call({"pack", book_all_button(), "-side", "left", "-padx", tk::pad(7, 0)});
    // The bar is full at the smallest window: the short buttons take their texts' width.
    interp.call({"ttk::button", skip_button(), "-text", "Пропусни", "-style", "Secondary.TButton",
                 "-width", 0, "-command", interp.command_for(skip_button(), [this] { _skip(); })});
    interp.call({"pack", skip_button(), "-side", "left", "-padx", tk::pad(7, 0)});
    interp.call({"ttk::button", restore_button(), "-text", "Върни", "-style", "Secondary.TButton",
                 "-width", 0, "-command",
                 interp.command_for(restore_button(), [this] { _restore(); })});
    interp.call({"pack", restore_button(), "-side", "left", "-padx", tk::pad(7, 0)});
    // The checkbox changes what is shown and not the data, so this page alone is reloaded.
    interp.call({"ttk::checkbutton", show_skipped_check(), "-text", "Пропуснатите", "-variable",
                 show_skipped_->name(), "-style", "Toolbar.TCheckbutton", "-command",
                 interp.command_for(show_skipped_check(), [this] { refresh(); })});
    interp.call({"pack", show_skipped_check(), "-side", "right"});

    const std::string holder = path() + ".pending";
    interp.call({"ttk::frame", holder, "-style", "Surface.TFrame"});
    // Expanding in both directions gives this table the height the upper one does not use.
    interp.call({"pack", holder, "-fill", "both", "-expand", 1});
    // Cells come from row_of in this order.
    pending_tree_ = make_tree(interp, holder,
                              {
                                  {"date", "Дата", 92, "center"},
                                  {"due", "Падеж", 92, "center"},
                                  {"description", "Описание", 260, "w"},
                                  {"total", "Сума", 130, "e"},
                                  {"status", "Статус", 110, "center"},
                              },
                              MIN_PENDING_ROWS);
    pending_rows_ = std::make_unique<TreeRows>(interp, pending_tree_);
    // Activating a row does the same as the booking button, including the answer given for a
    // skipped payment.
    on_row_activate(interp, pending_tree_, [this] { _book(); });
}

void RecurringPage::refresh() {
    // Kept after the rows are built, because obligation() and the height calculation read from it.
    obligations_ = database.list_recurring();
    std::vector<TableRow> rows;
    for (const RecurringView& obligation : obligations_) {
        // The plain id is the row key here, which lets the actions ask the table for selected_id.
        rows.push_back({std::to_string(obligation.id),
                        {obligation.description, kind_text(obligation.item_type),
                         obligation.counterparty_name.value_or("—"),
                         format_money(obligation.gross_amount_minor, currency),
                         period_in_words(obligation.every_months),
                         obligation.next_date.value_or("—"), obligation.is_active ? "Да" : "Не"},
                        ""});
    }
    obligation_rows_->show(rows);
    // The number of obligations may have changed, so the height is fitted after the list is
    // replaced.
    fit_obligations_height();

    // Read once, so the range of dates and every row's status are judged against the same day.
    const std::string today = database.today();
    // The list reaches 30 days past today.
    pending_ = database.pending_occurrences(add_days(today, PENDING_DAYS));
    if (show_skipped_->get() == "1") {
        // What was skipped, in muted rows among what is due, by date.
        std::vector<PendingOccurrence> skipped = database.skipped_occurrences();
        pending_.insert(pending_.end(), skipped.begin(), skipped.end());
        // The skipped ones were appended at the end, so sorting puts them in their places. It is
        // stable: on the same date a payment still due stays above a skipped one. Dates are
        // compared as text, which relies on a form that sorts in time order.
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const PendingOccurrence& a, const PendingOccurrence& b) {
                             return a.occurrence_date < b.occurrence_date;
                         });
    }
    rows.clear();
    for (const PendingOccurrence& occurrence : pending_) rows.push_back(row_of(occurrence, today));
    pending_rows_->show(rows);
    // A reload can change the chosen obligation's state or the selection itself, so the button is
    // set again at the end.
    show_toggle_text();
}

// Skipped is decided first, so a skipped payment is not shown as overdue however old it is.
// Overdue means due strictly before today: one due today still counts as upcoming. A note, where
// present, is added after the skipped status.
TableRow RecurringPage::row_of(const PendingOccurrence& occurrence,
                               const std::string& today) const {
    const bool overdue = !occurrence.skipped && occurrence.due_date < today;
    const std::string status =
        occurrence.skipped
            ? (occurrence.note ? "Пропуснато " + *occurrence.note : std::string("Пропуснато"))
            : (overdue ? "Просрочено" : "Предстои");
    // The description is worked out for the occurrence's own date, so rows of one obligation can
    // read differently. The last value marks the kind of row and stays empty for an ordinary
    // upcoming payment.
    return {occurrence_key(occurrence),
            {occurrence.occurrence_date, occurrence.due_date,
             description_for_month(occurrence.description, occurrence.occurrence_date),
             format_money(occurrence.gross_amount_minor, currency), status},
            occurrence.skipped ? "planned" : (overdue ? "overdue" : "")};
}

// Searches the list of the last refresh and returns a copy, which a later reload cannot
// invalidate. An id that is no longer listed gives an absent result, and callers have to handle
// it.
std::optional<RecurringView> RecurringPage::obligation(Id id) const {
    for (const RecurringView& view : obligations_) {
        if (view.id == id) return view;
    }
    return std::nullopt;
}

// Finds the occurrence by rebuilding each key and comparing it with the selected row's. A key that
// matches nothing listed gives an absent result.
std::optional<PendingOccurrence> RecurringPage::selected_occurrence() const {
    const std::string key = pending_rows_->selected_row().value_or("");
    for (const PendingOccurrence& occurrence : pending_) {
        if (occurrence_key(occurrence) == key) return occurrence;
    }
    return std::nullopt;
}

// The button offers to start only when the chosen obligation is inactive. For an active one, or
// with none chosen, it offers to stop.
void RecurringPage::show_toggle_text() {
    const std::optional<Id> id = obligation_rows_->selected_id();
    const std::optional<RecurringView> chosen = id ? obligation(*id) : std::nullopt;
    interp.call(
        {toggle_button(), "configure", "-text", chosen && !chosen->is_active ? "Пусни" : "Спри"});
}

void RecurringPage::_add() {
    RecurringDialog dialog(interp, path(), database);
    if (dialog.show()) app.refresh_all();
}

void RecurringPage::_edit() {
    const std::optional<Id> id = obligation_rows_->selected_id();
    if (!id) return ask_for_selection("Изберете регулярно плащане за редактиране.");
    // The dialog is given the id and not the listed record, so no lookup in obligations_ is needed
    // here.
    RecurringDialog dialog(interp, path(), database, *id);
    if (dialog.show()) app.refresh_all();
}

// Takes the listed obligation as input, reverses its active flag and saves it under the same id.
// The new state is derived from the list of the last refresh, as is the button's text.
void RecurringPage::_toggle() {
    const std::optional<Id> id = obligation_rows_->selected_id();
    const std::optional<RecurringView> chosen = id ? obligation(*id) : std::nullopt;
    if (!chosen) return ask_for_selection("Изберете регулярно плащане.");
    RecurringInput input = input_of(*chosen);
    input.is_active = !chosen->is_active;
    // The result is true only when the save went through; after a refusal the page stays as it is.
    if (unless_refused(path(), "Промяната не е записана",
                       [&] { database.save_recurring(input, chosen->id); })) {
        app.refresh_all();
    }
}

// Books one occurrence through the item editor, so the user can adjust the proposed item before it
// is saved.
void RecurringPage::_book() {
    const std::optional<PendingOccurrence> occurrence = selected_occurrence();
    if (!occurrence) return ask_for_selection("Изберете плащане от „Предстоящи и пропуснати“.");
    if (occurrence->skipped) return say_it_is_skipped();
    const std::optional<RecurringView> source = obligation(occurrence->recurring_id);
    // An occurrence whose obligation is not in the upper list has nothing to build an item from,
    // so nothing opens.
    if (!source) return;
    ItemEditDialog dialog(interp, path(), database, occurrence->item_type);
    // The dialog starts from the proposed item and is given its own way to save: the item as
    // edited is booked against this obligation and date. The callback refers to the local
    // occurrence, which outlives the dialog because it is declared before it.
    dialog.fill_in(item_for_occurrence(*source, *occurrence), [&](const CashItemInput& item) {
        database.book_occurrence(occurrence->recurring_id, occurrence->occurrence_date, item);
    });
    if (dialog.show()) app.refresh_all();
}

// Gathers what is due, asks once with the count and the total, and then books one by one without
// opening the editor.
void RecurringPage::_book_all() {
    const std::string today = database.today();
    std::vector<PendingOccurrence> due;
    Minor total = 0;
    for (const PendingOccurrence& occurrence : pending_) {
        // The list also holds payments up to 30 days ahead. Of three due yesterday, today and in
        // five days, the first two are taken.
        if (occurrence.skipped || occurrence.due_date > today) continue;
        // Copies are kept, so the confirmed set stays the same even if pending_ is replaced
        // meanwhile.
        due.push_back(occurrence);
        add_to(total, occurrence.gross_amount_minor);
    }
    // Answered before the question, so the user is not asked to confirm zero items.
    if (due.empty()) {
        tk::prompts().information(path(), "Няма какво да се създаде",
                                  "Няма регулярни плащания с падеж до днес.");
        return;
    }
    if (!tk::prompts().ask_yes_no(path(), "Създай всички до днес",
                                  "Ще бъдат създадени " + std::to_string(due.size()) +
                                      " позиции за общо " + format_money(total, currency) +
                                      ". Продължаваме ли?")) {
        return;
    }
    std::size_t booked = 0;
    for (const PendingOccurrence& occurrence : due) {
        const std::optional<RecurringView> source = obligation(occurrence.recurring_id);
        // Passed over without being counted, so the closing message is then not shown.
        if (!source) continue;
        // Each payment is booked by its own call, and the description before the message tells
        // which one was refused.
        const bool done = unless_refused<KrestalError>(
            path(), "Позицията не е създадена",
            [&] {
                database.book_occurrence(occurrence.recurring_id, occurrence.occurrence_date,
                                         item_for_occurrence(*source, occurrence));
            },
            description_for_month(occurrence.description, occurrence.occurrence_date) + ": ");
        // The first refusal ends the run. With five due and the third refused, two are booked and
        // the last two are not tried.
        if (!done) break;
        ++booked;
    }
    // Reloads after a broken run as well, because the payments booked before the refusal are
    // already stored.
    app.refresh_all();
    // Success is announced only when the whole set was booked; a refusal has already had its own
    // message.
    if (booked == due.size()) {
        tk::prompts().information(path(), "Готово",
                                  "Създадени са " + std::to_string(booked) + " позиции.");
    }
}

// Skipping asks for confirmation first, since it takes the payment out of the forecast. _restore
// is the way back.
void RecurringPage::_skip() {
    const std::optional<PendingOccurrence> occurrence = selected_occurrence();
    if (!occurrence) return ask_for_selection("Изберете плащане от „Предстоящи и пропуснати“.");
    if (occurrence->skipped) return say_it_is_skipped();
    if (!tk::prompts().ask_yes_no(
            path(), "Пропускане",
            "Да бъде ли пропуснато плащането „" +
                description_for_month(occurrence->description, occurrence->occurrence_date) +
                "“? Прогнозата няма да го очаква.")) {
        return;
    }
    // The obligation's id and the occurrence date together name what is skipped; other dates of
    // the same obligation are not passed.
    if (unless_refused<KrestalError>(path(), "Плащането не е пропуснато", [&] {
            database.skip_occurrence(occurrence->recurring_id, occurrence->occurrence_date);
        })) {
        app.refresh_all();
    }
}

// Shared answer of _book and _skip, neither of which applies to a payment already skipped.
void RecurringPage::say_it_is_skipped() const {
    tk::prompts().information(path(), "Пропуснато плащане",
                              "Това плащане е пропуснато. Натиснете „Върни“, за да го върнете "
                              "сред предстоящите.");
}

void RecurringPage::_restore() {
    const std::optional<PendingOccurrence> occurrence = selected_occurrence();
    // No selection and a payment that was not skipped get the same request. It mentions the
    // checkbox because skipped rows are listed only while it is on.
    if (!occurrence || !occurrence->skipped) {
        return ask_for_selection(
            "Изберете пропуснато плащане (отметнете „Пропуснатите“, за да ги видите).");
    }
    if (unless_refused(path(), "Плащането не е върнато", [&] {
            database.restore_occurrence(occurrence->recurring_id, occurrence->occurrence_date);
        })) {
        // After the reload the payment is listed again according to its date and status.
        app.refresh_all();
    }
}

}  // namespace krestal
