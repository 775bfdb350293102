/*
 * Lets the user decide what one statement line becomes: a payment of ticked documents, a
 * correction, a transfer, or a skipped line. The constructor copies the proposal into the dialog's
 * variables, then builds the widgets and fills the table. From then on the handlers change
 * selection_ or kind_ and redraw rows and total from them, so the widgets hold no amounts of their
 * own. Saving turns the current choice into a proposal in answer_, which ask hands back once the
 * window is gone. The review is held by reference and must outlive the dialog.
 */
#include "dialogs/line_proposal_dialog.h"

#include <vector>

#include "dialogs/amount_prompt.h"
#include "dialogs/choice_lists.h"
#include "dialogs/refusal.h"
#include "models/line_proposals.h"
#include "tk/dialog_keys.h"
#include "tk/dropdown_width.h"
#include "tk/prompts.h"
#include "utils/codes.h"
#include "utils/letter_case.h"
#include "utils/money.h"
#include "utils/text.h"
#include "widgets/table.h"
#include "widgets/ticked_table.h"

namespace krestal {
namespace {

using tk::Obj;

constexpr const char* TITLE = "Предложение за реда";

// The choices, as the radio buttons' values.
constexpr const char* DOCUMENTS = "documents";
constexpr const char* CORRECTION = "correction";
constexpr const char* TRANSFER = "transfer";
constexpr const char* SKIP = "skip";

// The choice a line's proposal starts the dialog on; a line with nothing
// proposed, or already in the books, starts on its documents.
const char* kind_value(ProposalKind kind) {
    switch (kind) {
        case ProposalKind::settlement:
        case ProposalKind::existing:
        case ProposalKind::none:
            return DOCUMENTS;
        case ProposalKind::correction:
            return CORRECTION;
        case ProposalKind::transfer:
            return TRANSFER;
        case ProposalKind::skip:
            return SKIP;
    }
    // Reached by no kind listed above; a value outside them falls back to the documents too, so a
    // radio button is still selected.
    return DOCUMENTS;
}

}  // namespace

// line_ is declared before kind_ and search_ in the class, so it is already bound when their
// initial texts are read from it. It refers to an element of the review's lines, which must
// therefore stay in place while the dialog exists.
LineProposalDialog::LineProposalDialog(tk::Interp& interp, const std::string& parent,
                                       const StatementReview& review, std::size_t line_index)
    : ModalDialog(interp, parent, TITLE, 900, 560),
      review_(review),
      line_(review.lines().at(line_index)),
      line_index_(line_index),
      selection_(line_documents(review, line_index)),
      kind_(var(kind_value(line_.proposal.kind))),
      // The counterparty's name as the books have it, to start the search with.
      search_(var(review.counterparty_in_books(line_))),
      other_account_(var()) {
    // The map is keyed by name because the combobox deals in names only; checked_proposal turns
    // the chosen one back into its id. Being a std::map, it also puts the list in name order.
    for (const AccountView& account : review.other_accounts()) {
        other_accounts_.emplace(account.name, account.id);
        if (account.id == line_.proposal.other_account_id) other_account_.set(account.name);
    }
    // Without an account from the proposal the first by name is chosen, since the combobox is
    // read-only and would otherwise start blank.
    if (other_account_.get().empty() && !other_accounts_.empty()) {
        other_account_.set(other_accounts_.begin()->first);
    }
    // The order matters: render uses table_ and total_label_, and both are set by build.
    build();
    render();
}

void LineProposalDialog::build() {
    const std::string body = path() + ".body";
    interp.call({"ttk::frame", body, "-padding", 16});
    interp.call({"pack", body, "-fill", "both", "-expand", 1});

    const StatementLine& bank = line_.line;
    const std::string about = bank.booking_date + "   " + or_dash(bank.counterparty_name) + "   " +
                              format_money(signed_amount(bank), review_.account().currency_code) +
                              "\n" + or_dash(line_text(bank));
    interp.call(
        {"ttk::label", body + ".about", "-text", about, "-wraplength", 860, "-justify", "left"});
    interp.call({"pack", body + ".about", "-side", "top", "-fill", "x", "-pady", tk::pad(0, 10)});

    const std::string choices = body + ".choices";
    interp.call({"ttk::frame", choices});
    interp.call({"pack", choices, "-side", "top", "-fill", "x"});
    const std::pair<const char*, const char*> kinds[] = {
        {DOCUMENTS, "Плащане по документи"},
        {CORRECTION, "Корекция на сметката"},
        {TRANSFER, "Вътрешен трансфер със сметка"},
        {SKIP, "Пропусни реда"},
    };
    // Two by two, the transfer's account beside its choice.
    for (std::size_t index = 0; index < std::size(kinds); ++index) {
        const auto& [value, text] = kinds[index];
        // The value doubles as the last part of the widget's path, which lets the initial focus
        // below be found from kind_value alone.
        const std::string button = choices + "." + value;
        interp.call({"ttk::radiobutton", button, "-text", text, "-value", value, "-variable",
                     kind_.name()});
        // Index 0 goes to row 0, column 0; 1 to row 0, column 2; 2 to row 1, column 0; 3 to row 1,
        // column 2. Doubling the column leaves column 1 free for the account combobox, placed at
        // row 1 beside the transfer. Reordering the kinds would part the two.
        interp.call({"grid", button, "-row", static_cast<int>(index / 2), "-column",
                     static_cast<int>(index % 2) * 2, "-sticky", "w", "-padx", tk::pad(0, 12),
                     "-pady", 3});
    }
    std::vector<Obj> names;
    for (const auto& [name, id] : other_accounts_) names.emplace_back(name);
    const std::string combo = choices + ".account";
    interp.call({"ttk::combobox", combo, "-textvariable", other_account_.name(), "-values",
                 Obj::list(names), "-state", "readonly", "-width", 24});
    tk::fit_dropdown_to_entries(interp, combo);
    interp.call({"grid", combo, "-row", 1, "-column", 1, "-sticky", "w", "-padx", tk::pad(0, 24)});
    focus_first(choices + "." + kind_value(line_.proposal.kind));

    const std::string search_row = body + ".search_row";
    interp.call({"ttk::frame", search_row});
    interp.call({"pack", search_row, "-side", "top", "-fill", "x", "-pady", tk::pad(10, 0)});
    interp.call({"ttk::label", search_row + ".label", "-text", "Търсене по контрагент или №"});
    interp.call(
        {"ttk::entry", search_row + ".entry", "-textvariable", search_.name(), "-width", 30});
    // Bound to the release of the key: on the press the widget's own binding has not yet put the
    // character into the entry, and the filter would run on the previous text.
    interp.call({"bind", search_row + ".entry", "<KeyRelease>",
                 interp.command_for(search_row + ".entry", [this] { _filter(); })});
    const std::string spread = search_row + ".distribute";
    interp.call({"ttk::button", spread, "-text", "Разпредели сумата на реда", "-style",
                 "Secondary.TButton", "-command",
                 interp.command_for(spread, [this] { _distribute(); })});
    interp.call({"pack", search_row + ".label", "-side", "left", "-padx", tk::pad(0, 8)});
    interp.call({"pack", search_row + ".entry", "-side", "left"});
    interp.call({"pack", spread, "-side", "right"});

    const std::string bar = body + ".buttons";
    interp.call({"ttk::frame", bar});
    // Packed before the table although it stands below it. The packer gives out space in packing
    // order, so in a small window the table shrinks and the buttons stay visible.
    interp.call({"pack", bar, "-side", "bottom", "-fill", "x", "-pady", tk::pad(10, 0)});
    total_label_ = bar + ".total";
    interp.call({"ttk::label", total_label_});
    interp.call({"pack", total_label_, "-side", "left"});
    interp.call({"ttk::button", bar + ".cancel", "-text", "Отказ", "-command",
                 interp.command_for(bar + ".cancel", [this] { destroy(); })});
    interp.call({"pack", bar + ".cancel", "-side", "right"});
    interp.call({"ttk::button", bar + ".save", "-text", "Приеми", "-style", "Accent.TButton",
                 "-command", interp.command_for(bar + ".save", [this] { _save(); })});
    interp.call({"pack", bar + ".save", "-side", "right", "-padx", tk::pad(0, 8)});
    tk::bind_dialog_keys(interp, path(), bar + ".save", bar + ".cancel");

    const std::string holder = body + ".table";
    interp.call({"ttk::frame", holder});
    interp.call(
        {"pack", holder, "-side", "top", "-fill", "both", "-expand", 1, "-pady", tk::pad(8, 0)});
    // The table reports a click by the row's id, the one row_of gives it, and _toggle resolves
    // that id back to the item. Activating a row asks for its amount instead.
    table_ =
        std::make_unique<TickedTable>(interp, holder, TickColumn{"tick", 56},
                                      std::vector<ColumnSpec>{
                                          {"due", "Падеж", 95, "center", ColumnKind::date},
                                          {"name", "Контрагент/описание", 200, "w"},
                                          {"number", "№", 110, "w"},
                                          {"remaining", "Остатък", 120, "e", ColumnKind::money},
                                          {"amount", "Сума сега", 120, "e", ColumnKind::money},
                                      },
                                      8, [this](const std::string& row) { _toggle(row); });
    on_row_activate(interp, table_->tree(), [this] { _set_amount(table_->focused_row()); });
}

// The tick and the amount are read from selection_ at the moment of the call, so a row goes stale
// when either changes. The handlers for a single item rebuild its row; render rebuilds them all.
TickedRow LineProposalDialog::row_of(const CashItemView& item) const {
    const std::string& currency = review_.account().currency_code;
    return TickedRow{row_id(item.id),
                     selection_.is_ticked(item.id),
                     {
                         item.due_date,
                         item.display_name,
                         or_dash(item.document_number),
                         format_money(item.remaining_minor, currency),
                         format_money(selection_.amount_of(item), currency),
                     },
                     ""};
}

// The ticked items first, then those the search finds.
void LineProposalDialog::render() {
    const std::string needle = lower_case(trimmed(search_.get()));
    std::vector<TickedRow> rows;
    // Ticked items are listed even when the search does not match them, so nothing that will be
    // settled is hidden. Both passes follow the selection's order. With A, B and C of which B is
    // ticked, a search matching only C shows B, then C.
    for (const CashItemView& item : selection_.items()) {
        if (selection_.is_ticked(item.id)) rows.push_back(row_of(item));
    }
    for (const CashItemView& item : selection_.items()) {
        if (selection_.is_ticked(item.id)) continue;
        // An empty search matches every item; a missing document number is compared as empty text.
        const bool found = needle.empty() || contains_ignoring_case(item.display_name, needle) ||
                           contains_ignoring_case(item.document_number.value_or(""), needle);
        if (found) rows.push_back(row_of(item));
    }
    // Every row is measured again: a column narrowed below its texts in a
    // narrow dialog gets their width back.
    table_->show(std::move(rows));
    show_total();
}

void LineProposalDialog::show_total() {
    Minor total = 0;
    // When the selection cannot give a total, the label shows zero beside the true number of
    // ticked documents, and the error does not escape into the handler that only wanted a redraw.
    try {
        total = selection_.ticked_total();
    } catch (const StateError&) {
    }
    const std::string& currency = review_.account().currency_code;
    interp.call({total_label_, "configure", "-text",
                 "Избрани документи: " + std::to_string(selection_.ticked().size()) + ", " +
                     format_money(total, currency) + " от " +
                     format_money(line_.line.amount_minor, currency)});
}

void LineProposalDialog::_filter() {
    render();
}

void LineProposalDialog::_toggle(const std::string& row) {
    const std::optional<Id> id = id_of_row(row);
    // A row that names no item, or a toggle the selection turns down, leaves the choice and the
    // table untouched.
    if (!id || !selection_.toggle(*id)) return;
    // Working on the documents implies paying by them, so the choice moves there from a
    // correction, transfer or skip. _set_amount and _distribute do the same.
    kind_.set(DOCUMENTS);
    // Only this row is redrawn and the order is left alone. The next render moves it between the
    // ticked and the unticked, or drops it if it is unticked and the search does not find it.
    table_->update_row(row_of(*selection_.item(*id)));
    show_total();
}

void LineProposalDialog::_set_amount(const std::string& row) {
    const std::optional<Id> id = id_of_row(row);
    const CashItemView* item = id ? selection_.item(*id) : nullptr;
    if (item == nullptr) return;
    const std::string& currency = review_.account().currency_code;
    const AmountPrompt prompt{"Сума по документа",
                              [item, &currency] {
                                  return "Въведете сума до " +
                                         format_money(item->remaining_minor, currency) + ":";
                              },
                              "Невалидна сума"};
    // The typed text goes to the selection, which does the parsing and keeps the amount. If the
    // prompt ends without an amount taken, the choice, the row and the total stay as they were.
    const bool taken = ask_amount(path(), prompt, format_money(selection_.amount_of(*item)),
                                  [this, id](const std::string& text) {
                                      selection_.set_amount(*id, text);
                                      return true;
                                  });
    if (!taken) return;
    kind_.set(DOCUMENTS);
    table_->update_row(row_of(*item));
    show_total();
}

void LineProposalDialog::_distribute() {
    // If the distribution is refused by an exception, the steps after it are skipped, so neither
    // the choice nor the table changes.
    unless_refused(path(), "Невалидна сума", [&] {
        const Minor left = selection_.distribute(line_.line.amount_minor, std::nullopt);
        kind_.set(DOCUMENTS);
        // The whole table is redrawn because the distribution can change the amounts of several
        // rows at once.
        render();
        // What the ticked documents could not take is reported, not treated as an error: for a
        // line of 1000 minor units and documents taking 800, the message names the remaining 200.
        if (left > 0) {
            tk::prompts().information(
                path(), "Разпределяне",
                "Отметнатите документи поемат по-малко от сумата на реда: остават " +
                    format_money(left, review_.account().currency_code) +
                    ". Отметнете още документи или изберете корекция.");
        }
    });
}

// The choice is compared as text with the radio buttons' values. Documents are the fall-through,
// so a value matching none of the others ends there as well.
LineProposal LineProposalDialog::checked_proposal() const {
    const std::string kind = kind_.get();
    if (kind == CORRECTION) return correction_proposal(line_);
    if (kind == SKIP) return skip_proposal(line_);
    if (kind == TRANSFER) {
        return transfer_proposal(line_, id_for_label(other_accounts_, other_account_.get()));
    }
    return documents_proposal(review_, line_index_, selection_);
}

void LineProposalDialog::_save() {
    unless_refused(path(), CHECK_THE_DATA, [&] {
        // The answer is stored before the window is destroyed, because that ends the wait in show
        // and ask then reads it. If the check throws, answer_ keeps its old state and the window
        // stays open for corrections.
        answer_ = checked_proposal();
        result = true;
        destroy();
    });
}

// Blocks until the window is gone. Cancelling and closing the window both leave answer_ unset, so
// the caller gets an absent value.
std::optional<LineProposal> LineProposalDialog::ask() {
    show();
    return answer_;
}

}  // namespace krestal
