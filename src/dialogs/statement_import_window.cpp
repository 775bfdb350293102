/*
 * Shows the lines of a bank statement file, matched against one account, and books those the user
 * ticks. Choosing a statement or an account leads to match(), which builds a new review;
 * show_statement() then writes the header texts and render() fills the table. The review is null
 * while no account is accepted, so the handlers check it or go through index_of(), which does.
 * Ticking a line or changing its proposal redraws that row and the totals, whereas booking redraws
 * the whole table. Rows are named by the line's position plus one, and index_of() and row_of()
 * must agree on that.
 */
#include "dialogs/statement_import_window.h"

#include <algorithm>
#include <vector>

#include "dialogs/line_proposal_dialog.h"
#include "dialogs/refusal.h"
#include "tk/dialog_keys.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"
#include "tk/work_area.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"
#include "widgets/ticked_table.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Импорт на извлечение";
// The smallest size the window asks for; fit_to_owner() goes below it only when the screen itself
// is too small.
constexpr int MIN_WIDTH = 1040;
constexpr int MIN_HEIGHT = 600;
// The colour of what the user should look at before booking.
constexpr const char* WARNING_COLOUR = "#874047";

// Numbers count from 1. The second statement of a file, without an IBAN or dates, reads "2. без
// IBAN"; the period is added when there is a start date.
std::string statement_label(const Statement& statement, std::size_t number) {
    std::string label = std::to_string(number) + ". ";
    label += statement.account_iban.empty() ? "без IBAN" : statement.account_iban;
    if (!statement.from_date.empty()) {
        label += " (" + statement.from_date + " – " + statement.to_date + ")";
    }
    return label;
}

// Gives the full count but at most three reasons, to keep the header low: five skipped lines show
// "(5)", the first three reasons and an ellipsis.
std::string skipped_text(const std::vector<SkippedStatementLine>& skipped) {
    if (skipped.empty()) return "";
    std::string text = "Пропуснати редове от файла (" + std::to_string(skipped.size()) + "): ";
    const std::size_t shown = std::min<std::size_t>(skipped.size(), 3);
    for (std::size_t index = 0; index < shown; ++index) {
        if (index > 0) text += " ";
        text += "ред " + std::to_string(skipped[index].line_number) + ": " + skipped[index].reason;
    }
    if (skipped.size() > shown) text += " …";
    return text;
}

}  // namespace

StatementImportWindow::StatementImportWindow(tk::Interp& interp, const std::string& parent,
                                             const Database& database, StatementFile file,
                                             std::optional<Id> account_id)
    : ModalDialog(interp, parent, TITLE, MIN_WIDTH, MIN_HEIGHT),
      database(database),
      statements_(std::move(file)),
      accounts_(account_choices(database)),
      statement_choice_(
          var(statements_.empty() ? "" : statement_label(statements_.statement(), 1))),
      account_(var()) {
    // The widgets must exist before an account is set, because both branches below can end in
    // match(), which writes to the labels and the table.
    build();
    fit_to_owner();
    // An account given by the caller is matched at once, without the question that
    // _choose_account() may ask. Otherwise the statement itself suggests where to start.
    if (account_id) {
        account_.set(account_label(account_id));
        match();
    } else {
        _choose_statement();
    }
}

// Names and reasons are long: the window takes what the main window has,
// within the screen's work area.
void StatementImportWindow::fit_to_owner() {
    const std::string owner = interp.text({"winfo", "toplevel", parent});
    const tk::ScreenArea area = tk::work_area(interp);
    // The owner's width less 60, but at least MIN_WIDTH, and then no more than the work area less
    // 40. An owner of 1600 on an area of 1920 gives 1540; on an area of 1024 the limit of 984 wins
    // over the minimum.
    const int width = std::min<int>(
        area.width - 40,
        std::max<int>(MIN_WIDTH, interp.call({"winfo", "width", owner}).as_int() - 60));
    const int height = std::min<int>(
        area.height - 60,
        std::max<int>(MIN_HEIGHT, interp.call({"winfo", "height", owner}).as_int() - 80));
    // A geometry of width and height alone leaves the position untouched, so placing the window
    // remains the task of center().
    interp.call({"wm", "geometry", path(), std::to_string(width) + "x" + std::to_string(height)});
}

void StatementImportWindow::build() {
    const std::string body = path() + ".body";
    interp.call({"ttk::frame", body, "-padding", 16});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});
    build_header(body);
    // The buttons are packed before the table although they stand below it: Tk's packer hands out
    // space in packing order, so in a low window the table shrinks and the buttons stay visible.
    build_buttons(body);
    build_table(body);
    tk::bind_dialog_keys(interp, path(), book_button(), body + ".buttons.close");
}

void StatementImportWindow::build_header(const std::string& body) {
    const std::string header = body + ".header";
    interp.call({"ttk::frame", header});
    interp.call({"pack", header, "-side", "top", "-fill", "x"});

    const StatementFile& file = statements_.file();
    int column = 0;
    // A file with one statement gets no dropdown for it, and _choose_statement() therefore tests
    // whether the widget exists.
    if (file.statements.size() > 1) {
        std::vector<Obj> labels;
        for (std::size_t index = 0; index < file.statements.size(); ++index) {
            labels.emplace_back(statement_label(file.statements[index], index + 1));
        }
        const std::string choice = header + ".statement";
        interp.call({"ttk::label", header + ".statement_label", "-text", "Извлечение"});
        interp.call({"ttk::combobox", choice, "-textvariable", statement_choice_.name(), "-values",
                     Obj::list(labels), "-state", "readonly", "-width", 44});
        tk::fit_dropdown_to_entries(interp, choice);
        interp.call({"bind", choice, "<<ComboboxSelected>>",
                     interp.command_for(choice, [this] { _choose_statement(); })});
        interp.call({"grid", header + ".statement_label", "-row", 0, "-column", column++, "-sticky",
                     "w", "-padx", tk::pad(0, 8)});
        interp.call({"grid", choice, "-row", 0, "-column", column++, "-sticky", "w", "-padx",
                     tk::pad(0, 16)});
    }
    // The column counter continues from the statement dropdown, so the account stands in columns 2
    // and 3 beside it, or in 0 and 1 when there is none.
    const std::string account = header + ".account";
    interp.call({"ttk::label", header + ".account_label", "-text", "Сметка"});
    interp.call({"ttk::combobox", account, "-textvariable", account_.name(), "-values",
                 choice_labels(accounts_), "-state", "readonly", "-width", 30});
    tk::fit_dropdown_to_entries(interp, account);
    interp.call({"bind", account, "<<ComboboxSelected>>",
                 interp.command_for(account, [this] { _choose_account(); })});
    interp.call({"grid", header + ".account_label", "-row", 0, "-column", column++, "-sticky", "w",
                 "-padx", tk::pad(0, 8)});
    interp.call({"grid", account, "-row", 0, "-column", column++, "-sticky", "w"});
    // The keyboard starts at the account even when the statement dropdown comes before it.
    focus_first(account);

    period_label_ = header + ".period";
    interp.call({"ttk::label", period_label_, "-style", "Subtitle.TLabel", "-wraplength", 980,
                 "-justify", "left"});
    interp.call({"grid", period_label_, "-row", 1, "-column", 0, "-columnspan", 6, "-sticky", "w",
                 "-pady", tk::pad(8, 0)});
    const std::string skipped = header + ".skipped";
    interp.call({"ttk::label", skipped, "-text", skipped_text(file.skipped), "-style",
                 "Subtitle.TLabel", "-foreground", WARNING_COLOUR, "-wraplength", 980, "-justify",
                 "left"});
    // The label is placed only when lines were skipped, so that an empty one takes up no height in
    // the header.
    if (!file.skipped.empty()) {
        interp.call({"grid", skipped, "-row", 2, "-column", 0, "-columnspan", 6, "-sticky", "w",
                     "-pady", tk::pad(4, 0)});
    }
    // Shown with a statement that does not add up (show_statement).
    mismatch_label_ = header + ".mismatch";
    // Created here but not placed yet; show_mismatch() puts it into the grid and takes it out
    // again as each statement needs.
    interp.call({"ttk::label", mismatch_label_, "-style", "Subtitle.TLabel", "-foreground",
                 WARNING_COLOUR, "-wraplength", 980, "-justify", "left"});
}

void StatementImportWindow::build_table(const std::string& body) {
    const std::string holder = body + ".table";
    interp.call({"ttk::frame", holder});
    interp.call(
        {"pack", holder, "-side", "top", "-fill", "both", "-expand", 1, "-pady", tk::pad(10, 6)});
    // The order of these columns is the order of the cells in row_of(), and render() picks the
    // description out by its position. The callback receives the name of the row whose tick was
    // clicked.
    table_ = std::make_unique<TickedTable>(interp, holder, TickColumn{"tick", 56},
                                           std::vector<ColumnSpec>{
                                               {"date", "Дата", 95, "center", ColumnKind::date},
                                               {"name", "Контрагент", 170, "w"},
                                               {"description", "Основание", 220, "w"},
                                               {"amount", "Сума", 120, "e", ColumnKind::money},
                                               {"proposal", "Предложение", 150, "w"},
                                               {"status", "Състояние", 120, "center"},
                                           },
                                           6, [this](const std::string& row) { _toggle(row); });
    const std::string& tree = table_->tree();
    on_row_activate(interp, tree, [this] { _change_proposal(); });
    // Moving through the rows, by mouse or by keyboard, updates the explanation under the table.
    interp.call(
        {"bind", tree, "<<TreeviewSelect>>", interp.command_for(tree, [this] { show_reason(); })});

    reason_label_ = body + ".reason";
    interp.call({"ttk::label", reason_label_, "-style", "Subtitle.TLabel", "-wraplength", 980,
                 "-justify", "left"});
    // Packed right after the table's frame, which puts the explanation directly below it and above
    // the result and the buttons.
    interp.call({"pack", reason_label_, "-side", "top", "-fill", "x", "-after", holder});
}

void StatementImportWindow::build_buttons(const std::string& body) {
    const std::string bar = body + ".buttons";
    interp.call({"ttk::frame", bar});
    interp.call({"pack", bar, "-side", "bottom", "-fill", "x", "-pady", tk::pad(8, 0)});
    // Packed to the bottom after the button bar, so the result of booking appears just above the
    // buttons.
    result_label_ = body + ".result";
    interp.call({"ttk::label", result_label_, "-wraplength", 980, "-justify", "left"});
    interp.call({"pack", result_label_, "-side", "bottom", "-fill", "x", "-pady", tk::pad(6, 0)});

    const std::string change = bar + ".change";
    interp.call({"ttk::button", change, "-text", "Промени предложението", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(change, [this] { _change_proposal(); })});
    interp.call({"pack", change, "-side", "left"});
    count_label_ = bar + ".count";
    interp.call({"ttk::label", count_label_});
    interp.call({"pack", count_label_, "-side", "left", "-padx", 16});
    const std::string close = bar + ".close";
    interp.call({"ttk::button", close, "-text", "Затвори", "-command",
                 interp.command_for(close, [this] { destroy(); })});
    // The close button is packed first and so takes the right edge, with the booking button to its
    // left.
    interp.call({"pack", close, "-side", "right"});
    const std::string book = bar + ".book";
    interp.call({"ttk::button", book, "-text", "Осчетоводи избраните", "-style", "Accent.TButton",
                 "-command", interp.command_for(book, [this] { _book(); })});
    interp.call({"pack", book, "-side", "right", "-padx", tk::pad(0, 8)});
}

// Starts over for the statement now selected: picks an account, matches the lines and brings back
// a confirmation given earlier. Without any statement in the file there is nothing to do.
void StatementImportWindow::_choose_statement() {
    if (statements_.empty()) return;
    const std::string choice = path() + ".body.header.statement";
    // The dropdown is read by position, counted from 0, and not by its text.
    if (interp.exists(choice)) statements_.choose(interp.call({choice, "current"}).as_int());
    const std::optional<Id> confirmed = statements_.confirmed_account();
    account_.set(account_label(statements_.starting_account(database.list_accounts())));
    match();
    // The user confirmed this statement's account before.
    if (confirmed && review_ && !review_->account_confirmed()) {
        // match() has just built a new review, which knows nothing of the user's earlier answer.
        // Confirming it again spares a second question, and the header is redrawn so that it no
        // longer asks for the confirmation.
        review_->confirm_account();
        show_statement();
    }
}

// An id that is not among the choices gives an empty label, which shows the account as not chosen.
std::string StatementImportWindow::account_label(std::optional<Id> account_id) const {
    for (const auto& [label, id] : accounts_) {
        if (account_id == id) return label;
    }
    return "";
}

void StatementImportWindow::_choose_account() {
    // The match comes first, because the question that follows is put by looking at the new
    // review.
    match();
    confirm_account_choice();
}

// An account other than the one the statement names is used only when the
// user says so; otherwise the statement's own account comes back.
void StatementImportWindow::confirm_account_choice() {
    // No review means that the account was refused or none is chosen, so there is nothing to
    // confirm.
    if (!review_) return;
    if (review_->names_another_account()) {
        const std::optional<AccountView> named = review_->named_account();
        const std::string chosen = review_->account().name;
        // The wording depends on how the statement names its account: by an IBAN, or by some other
        // identification when the IBAN is empty. The name of the matching account is added if
        // there is one.
        std::string message = statement().account_iban.empty()
                                  ? "Извлечението посочва сметката си като „" +
                                        statement().account_identification +
                                        "“, което не е валиден IBAN"
                                  : "Извлечението е по сметка с IBAN " + statement().account_iban;
        if (named) message += " („" + named->name + "“)";
        message += ", а е избрана сметката „" + chosen + "“. Да бъдат ли редовете внесени по „" +
                   chosen + "“?";
        if (!tk::prompts().ask_yes_no(path(), "Друга сметка", message)) {
            // On a refusal the choice returns to the account the statement names, or to none if
            // that account is not known here. The early return keeps the refused account from
            // being remembered below.
            account_.set(account_label(named ? std::optional<Id>(named->id) : std::nullopt));
            match();
            return;
        }
        review_->confirm_account();
        // The lines are already matched with this account, so redrawing is enough and match() is
        // not run again.
        show_statement();
    }
    // Reached after a yes and also when no question was needed. The answer is kept with the
    // statement, so _choose_statement() finds it when the user comes back to it.
    statements_.confirm_account(review_->account_id());
}

// The lines matched anew against the chosen account's books.
void StatementImportWindow::match() {
    // Dropped before the new one is built: if the constructor throws, the review stays null and no
    // lines of the previous account remain on screen.
    review_.reset();
    if (const std::optional<Id> account_id = chosen_account(accounts_, account_.get())) {
        // A ValidationError is shown to the user and ends here, while any other failure passes on
        // to the caller.
        const bool fits = unless_refused(path(), "Сметката не отговаря на извлечението", [&] {
            review_ = std::make_unique<StatementReview>(database, statement(), *account_id);
        });
        // A refused account is no longer shown as chosen, nor its currency.
        if (!fits) account_.set("");
    }
    // Runs in every case but an exception passed on, so a refused or missing account also clears
    // the table and brings up the request to choose one.
    show_statement();
}

// The statement's period and balances in the account's terms, and its lines.
void StatementImportWindow::show_statement() {
    const Statement& shown = statement();
    std::string period =
        "Период: " +
        (shown.from_date.empty() ? std::string("—") : shown.from_date + " – " + shown.to_date);
    // The account's currency counts once there is a review; until then the statement's own has to
    // do.
    const std::string currency = review_ ? review_->account().currency_code : shown.currency;
    period += "     " + statement_balances_text(shown, currency);
    if (review_ && !review_->opening_comparison().empty()) {
        period += "\n" + review_->opening_comparison();
    }
    // Without a review the text tells the user what to choose, in three forms: the statement has
    // an IBAN, it has another identification, or it names no account at all.
    if (!review_) {
        if (!shown.account_iban.empty()) {
            period += "     Нито една сметка няма IBAN " + shown.account_iban +
                      ": изберете сметката, по която е извлечението.";
        } else if (!shown.account_identification.empty()) {
            period += "     Извлечението посочва сметката си като „" +
                      shown.account_identification +
                      "“, което не е IBAN: изберете сметката, по която е извлечението.";
        } else {
            period += "     Изберете сметката, по която е извлечението.";
        }
    } else if (!review_->account_confirmed()) {
        period +=
            "\nИзвлечението е по друга сметка: потвърдете избора на сметка, за да внесете "
            "редовете.";
    }
    interp.call({period_label_, "configure", "-text", period});
    show_mismatch();
    // The result of an earlier booking belongs to the previous view. For this reason _book() calls
    // render() and not this method, which would wipe the message.
    interp.call({result_label_, "configure", "-text", ""});
    render();
}

// Said before booking, so that a statement with lines missing is looked at
// first; it stays after booking beside the comparison with the account.
void StatementImportWindow::show_mismatch() {
    const std::string text = review_ ? review_->closing_mismatch() : "";
    interp.call({mismatch_label_, "configure", "-text", text});
    if (text.empty()) {
        // Taking the label out of the grid removes its padding as well, so no empty gap is left in
        // the header.
        interp.call({"grid", "remove", mismatch_label_});
    } else {
        interp.call({"grid", mismatch_label_, "-row", 3, "-column", 0, "-columnspan", 6, "-sticky",
                     "w", "-pady", tk::pad(4, 0)});
    }
}

// Turns a row's name into a position in the review: the row with id 3 is the line at index 2.
// Gives nothing for an unknown row, for an id out of range or without a review, so a caller that
// gets an index may use the review straight away. An id of 0 needs its own test, since subtracting
// one would wrap to a huge index.
std::optional<std::size_t> StatementImportWindow::index_of(const std::string& row) const {
    const std::optional<Id> id = id_of_row(row);
    if (!id || !review_ || *id < 1 || static_cast<std::size_t>(*id) > review_->lines().size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*id - 1);
}

// Needs a review and a valid index, which the callers see to. An amount without a currency of its
// own is shown in the account's, and the state outranks the direction when the row's style is
// chosen: a refused incoming line is styled as refused.
TickedRow StatementImportWindow::row_of(std::size_t index) const {
    const ReviewLine& line = review_->lines()[index];
    const StatementLine& bank = line.line;
    std::string text = line_text(bank);
    return TickedRow{
        row_id(static_cast<Id>(index + 1)),
        line.ticked,
        {
            bank.booking_date,
            or_dash(bank.counterparty_name),
            or_dash(text),
            format_money(signed_amount(bank),
                         bank.currency.empty() ? review_->account().currency_code : bank.currency),
            review_->proposal_label(line.proposal),
            std::string(StatementReview::state_label(line.state)),
        },
        line.state == ReviewState::refused    ? "overdue"
        : line.state == ReviewState::imported ? "paid"
        : bank.credit                         ? "incoming"
                                              : "outgoing"};
}

void StatementImportWindow::render() {
    constexpr std::size_t TEXT = 2;  // the line's text among the cells after the tick
    std::vector<TickedRow> rows;
    // The texts are copied out because the rows are moved into the table before the widths are
    // set.
    std::vector<std::string> texts;
    if (review_) {
        rows.reserve(review_->lines().size());
        for (std::size_t index = 0; index < review_->lines().size(); ++index) {
            rows.push_back(row_of(index));
            texts.push_back(rows.back().cells.at(TEXT));
        }
    }
    // Every row is measured again: the proposal column gives way below its
    // texts in a narrow window, and gets their width back when there is room.
    table_->show(std::move(rows));
    keep_the_text_before_the_proposal(texts);
    show_counts();
    show_reason();
}

// The line's text names the document it pays, so in a narrow window it keeps
// its room (up to a few words more than a number) while the proposal, which
// the reason under the table says in full, gives way down to its heading.
void StatementImportWindow::keep_the_text_before_the_proposal(
    const std::vector<std::string>& texts) {
    constexpr std::int64_t MOST_KEPT_FOR_TEXT = 340;
    set_least_width(interp, tree(), "proposal", 0);
    // Takes the widest text up to the cap: a widest text of 210 keeps 210, one of 500 keeps 340.
    set_least_width(interp, tree(), "description",
                    std::min(MOST_KEPT_FOR_TEXT, widest_text(interp, texts)));
}

void StatementImportWindow::show_counts() {
    std::string text;
    // Without a review there is no account and no currency to count in, so the label is emptied.
    if (review_) {
        text = "Избрани: " + std::to_string(review_->ticked_count()) + ", " +
               format_money(review_->ticked_total(), review_->account().currency_code);
    }
    interp.call({count_label_, "configure", "-text", text});
}

void StatementImportWindow::show_reason() {
    // Two lines always, so the table does not move when a row is chosen.
    std::string text = "Изберете ред, за да видите защо е предложено.\n ";
    // With no row in focus, or a row that has no line behind it, the hint above stays.
    const std::optional<std::size_t> index = index_of(table_->focused_row());
    if (index) {
        // The selected line whole, since the table's cells may cut a long name.
        const ReviewLine& line = review_->lines()[*index];
        text = or_dash(line.line.counterparty_name) + " · " + or_dash(line_text(line.line));
        if (!line.line.end_to_end_reference.empty()) {
            text += " · референция на плащането: " + line.line.end_to_end_reference;
        }
        // The break keeps the name and the text on the first line and the reason with its note on
        // the second.
        text += "\n";
        text += StatementReview::reason(line);
        if (!line.line.note.empty()) text += " " + line.line.note;
    }
    interp.call({reason_label_, "configure", "-text", text});
}

void StatementImportWindow::_toggle(const std::string& row) {
    const std::optional<std::size_t> index = index_of(row);
    // The first test protects the second: without an index there may be no review to call. When
    // the review reports no change, the row is left as it is.
    if (!index || !review_->toggle(*index)) return;
    table_->update_row(row_of(*index));
    show_counts();
}

void StatementImportWindow::_change_proposal() {
    const std::optional<std::size_t> index = index_of(table_->focused_row());
    if (!index) return;
    // A line that is already booked cannot get another proposal, so the user is told so before any
    // dialog opens.
    if (review_->lines()[*index].state == ReviewState::imported) {
        tk::prompts().information(path(), "Вече внесено", "Този ред вече е осчетоводен.");
        return;
    }
    LineProposalDialog dialog(interp, path(), *review_, *index);
    const std::optional<LineProposal> proposal = dialog.ask();
    // Leaving the dialog without an answer changes nothing. After an answer the row, the totals
    // and the explanation are all refreshed, since the proposal bears on each of them.
    if (!proposal) return;
    review_->set_proposal(*index, *proposal);
    table_->update_row(row_of(*index));
    show_counts();
    show_reason();
}

void StatementImportWindow::_book() {
    // The button is not disabled when there is nothing to book; the two checks explain instead
    // what has to be chosen first.
    if (!review_) {
        tk::prompts().information(path(), "Изберете сметка",
                                  "Изберете сметката, по която е извлечението.");
        return;
    }
    if (review_->ticked_count() == 0) {
        tk::prompts().information(path(), "Няма избрани редове",
                                  "Отметнете редовете, които да бъдат осчетоводени.");
        return;
    }
    const std::size_t booked = review_->book_ticked();
    // Stays true once a booking has succeeded, even if a later attempt in the same window books
    // nothing.
    booked_any_ = booked_any_ || booked > 0;
    // Redraws each line with its new state before the message is put together.
    render();
    const std::size_t refused = review_->refused_count();
    std::string result = "Осчетоводени редове: " + std::to_string(booked) + ".";
    // With 10 lines booked and 2 refused the message reads "Осчетоводени редове: 10. Отказани: 2",
    // followed by advice on what to do; with none refused that part is left out.
    if (refused > 0) {
        result += " Отказани: " + std::to_string(refused) +
                  " (изберете ред, за да видите причината, и променете предложението).";
    }
    // Asked for after booking, so that the comparison takes in the lines just added.
    const std::string balance = review_->balance_comparison();
    if (!balance.empty()) result += " " + balance;
    interp.call({result_label_, "configure", "-text", result});
}

// Read from the label itself, so it gives exactly what was last written there, and an empty text
// when the statement adds up or no account is matched.
std::string StatementImportWindow::mismatch_text() const {
    return interp.text({mismatch_label_, "cget", "-text"});
}

// Empty until something is booked, and again after each call of show_statement().
std::string StatementImportWindow::result_text() const {
    return interp.text({result_label_, "cget", "-text"});
}

}  // namespace krestal
