/*
 * Matches one bank statement's lines against the books, lets the proposals be changed and ticked,
 * and turns the ticked lines into bookings. The constructor does the matching once: it fixes the
 * account, fills the matcher's book, and gives each line a key, a state and, where the line is
 * still open, a proposal. From then on the tick alone decides what is booked; it is set under the
 * rule in bookable, and book_ticked clears it and records the outcome in the line's state. Open
 * items and accounts come from the book read at construction, while the comparisons with the
 * account's balance query the database at each call. The functions that build a comparison return
 * an empty string when there is nothing to compare.
 */
#include "models/statement_review.h"

#include <algorithm>

#include "statements/line_keys.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/text.h"

namespace krestal {

namespace {

// Throws for an id that is not in the list, so a review of an unknown account stops in the
// constructor before the matcher is built.
AccountView account_by_id(const std::vector<AccountView>& accounts, Id account_id) {
    for (const AccountView& account : accounts) {
        if (account.id == account_id) return account;
    }
    throw ValidationError("Изберете активна сметка или каса.");
}

// A statement that gives no currency passes here; its lines are still checked one by one in the
// constructor.
void require_account_currency(const Statement& statement, const AccountView& account) {
    if (statement.currency.empty() || statement.currency == account.currency_code) return;
    throw ValidationError("Извлечението е във валута " + statement.currency + ", а сметката „" +
                          account.name + "“ е във валута " + account.currency_code +
                          ". Изберете извлечение на сметка в " + account.currency_code + ".");
}

// Collects what the matcher compares the lines with. The history is limited to the span of the
// booking dates, so the lines have to be read before it is queried; a statement without lines
// queries it with two empty dates.
MatchBook match_book(const Database& database, const Statement& statement, Id account_id,
                     const std::vector<AccountView>& accounts) {
    MatchBook book;
    book.account_id = account_id;
    book.open_items = database.list_every_open_item();
    book.counterparties = database.list_counterparties(false);
    book.accounts = accounts;
    std::string date_from, date_to;
    // Dates are compared as text, which relies on a form that sorts by time. Lines of 2024-03-05,
    // 2024-03-02 and 2024-03-09 give the span 2024-03-02 to 2024-03-09.
    for (const StatementLine& line : statement.lines) {
        if (date_from.empty() || line.booking_date < date_from) date_from = line.booking_date;
        if (date_to.empty() || line.booking_date > date_to) date_to = line.booking_date;
    }
    book.history = database.statement_history(account_id, date_from, date_to);
    return book;
}

// A line matched to an existing movement counts as a booking too: it is sent to the store with
// that transaction's id.
bool proposes_booking(ProposalKind kind) {
    return kind != ProposalKind::skip && kind != ProposalKind::none;
}

// Empty also when the IBAN is the chosen account's own, so a value here means a different account.
// The lookup by id cannot fail, because the id was just found in the same list.
std::optional<AccountView> account_named_by(const std::vector<AccountView>& accounts,
                                            const std::string& iban, Id chosen) {
    const std::optional<Id> named = account_with_iban(accounts, iban);
    if (!named || *named == chosen) return std::nullopt;
    return account_by_id(accounts, *named);
}

}  // namespace

std::optional<Id> bank_transfer_method(const std::vector<PaymentMethod>& methods) {
    for (const PaymentMethod& method : methods) {
        if (method.id == BANK_TRANSFER_METHOD_ID) return method.id;
    }
    return std::nullopt;
}

std::optional<Id> account_with_iban(const std::vector<AccountView>& accounts,
                                    std::string_view iban) {
    // Without this return, an account whose IBAN is stored as empty text would match a statement
    // that gives none.
    if (iban.empty()) return std::nullopt;
    for (const AccountView& account : accounts) {
        // Inactive accounts are passed over, and the first match in list order wins.
        if (account.is_active != 0 && account.iban == iban) return account.id;
    }
    return std::nullopt;
}

// Reads the accounts once and delegates, so the chosen account, the matcher's book and the named
// account come from the same list. The temporary list lives until the delegated constructor
// returns. The database is kept by reference and must outlive the review.
StatementReview::StatementReview(const Database& database, Statement statement, Id account_id)
    : StatementReview(database, std::move(statement), account_id, database.list_accounts()) {}

// Members are initialised in the order the class declares them, and this list depends on it:
// statement_ and account_ must stay declared before matcher_, whose initialiser reads both.
StatementReview::StatementReview(const Database& database, Statement statement, Id account_id,
                                 const std::vector<AccountView>& accounts)
    : database_(database),
      statement_(std::move(statement)),
      account_(account_by_id(accounts, account_id)),
      matcher_([&] {
          // Checked inside the initialiser so that a statement in the wrong currency throws before
          // the open items and the history are queried.
          require_account_currency(statement_, account_);
          return match_book(database, statement_, account_id, accounts);
      }()),
      method_id_(bank_transfer_method(database.list_payment_methods())),
      named_account_(account_named_by(accounts, statement_.account_iban, account_id)) {
    // An account the file names by something that is no IBAN cannot be
    // recognised, so it is taken only once the user confirms it too.
    names_another_account_ =
        named_account_.has_value() ||
        (!statement_.account_iban.empty() && has_text(account_.iban) &&
         *account_.iban != statement_.account_iban) ||
        (statement_.account_iban.empty() && !statement_.account_identification.empty());
    // An IBAN that no active account has still asks for confirmation when the chosen account has a
    // different IBAN of its own, but not when the chosen account has none recorded.
    account_confirmed_ = !names_another_account_;
    // A transfer carries one amount for both sides, so only accounts in the same currency can be
    // its other end.
    for (const AccountView& account : matcher_.book().accounts) {
        if (account.id != account_.id && account.currency_id == account_.currency_id) {
            other_accounts_.push_back(account);
        }
    }
    // Keeps each item's position by id, so open_item needs no scan. The positions hold as long as
    // the book's list is not reordered.
    const std::vector<CashItemView>& items = matcher_.book().open_items;
    for (std::size_t index = 0; index < items.size(); ++index)
        item_index_.emplace(items[index].id, index);

    // The keys are made for the whole statement at once and read by position, one for each line in
    // the statement's order.
    const std::vector<std::string> keys = statement_line_keys(statement_);
    std::vector<bool> wanted;
    lines_.reserve(statement_.lines.size());
    for (std::size_t index = 0; index < statement_.lines.size(); ++index) {
        ReviewLine line;
        line.line = statement_.lines[index];
        line.key = keys[index];
        // A line that gives no currency is taken to be in the account's. This test comes before
        // the history lookup, so a foreign line is shown as refused even if its key is known.
        if (!line.line.currency.empty() && line.line.currency != account_.currency_code) {
            line.state = ReviewState::refused;
            line.foreign_currency = true;
            line.message = "Редът е във валута " + line.line.currency + ", а сметката — в " +
                           account_.currency_code + ": той не се внася.";
        } else if (matcher_.book().history.line_keys.contains(line.key)) {
            // The key is already in the account's history, so the line gets no proposal and cannot
            // be booked a second time.
            line.state = ReviewState::imported;
        }
        // Only lines still in their default state want a proposal. A foreign line, an imported one
        // and a new one give false, false, true. The flag is read before the line is moved away
        // below.
        wanted.push_back(line.state == ReviewState::unmatched);
        lines_.push_back(std::move(line));
    }
    // Every line is passed along with its flag, so the results can be read back by the same index
    // as lines_.
    std::vector<LineProposal> proposals = matcher_.propose_all(statement_.lines, wanted);
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        if (!wanted[index]) continue;
        ReviewLine& line = lines_[index];
        line.proposal = std::move(proposals[index]);
        // A skip proposed by the matcher leaves the line unmatched, unlike a skip the user chooses
        // in set_proposal.
        line.state =
            proposes_booking(line.proposal.kind) ? ReviewState::fresh : ReviewState::unmatched;
        line.ticked = account_confirmed_ && line.state == ReviewState::fresh;
    }
}

void StatementReview::confirm_account() {
    // A repeated call must change nothing, or it would put back ticks the user has since removed.
    if (account_confirmed_) return;
    account_confirmed_ = true;
    for (ReviewLine& line : lines_) {
        // bookable reads account_confirmed_, so the flag has to be set before this loop. Lines in
        // another state than fresh end up unticked.
        line.ticked = line.state == ReviewState::fresh && bookable(line);
    }
}

// Sales are settled by money coming in, and every other item type by money going out. The pointers
// lead into the matcher's book, so they must not be kept longer than this review.
std::vector<const CashItemView*> StatementReview::open_items(bool incoming) const {
    std::vector<const CashItemView*> items;
    for (const CashItemView& item : matcher_.book().open_items) {
        if ((item.item_type == ITEM_SALE) == incoming) items.push_back(&item);
    }
    return items;
}

const CashItemView* StatementReview::open_item(Id id) const {
    auto found = item_index_.find(id);
    return found == item_index_.end() ? nullptr : &matcher_.book().open_items[found->second];
}

// The one rule for what may be ticked. The refused state alone does not bar a line: one the store
// turned down can be ticked and sent again, while an imported or foreign-currency line cannot.
bool StatementReview::bookable(const ReviewLine& line) const {
    return account_confirmed_ && line.state != ReviewState::imported && !line.foreign_currency &&
           proposes_booking(line.proposal.kind);
}

// Unticking asks no conditions; only ticking goes through bookable. An index outside the lines
// throws std::out_of_range.
bool StatementReview::toggle(std::size_t index) {
    ReviewLine& line = lines_.at(index);
    if (line.ticked) {
        line.ticked = false;
        return true;
    }
    if (!bookable(line)) return false;
    line.ticked = true;
    return true;
}

void StatementReview::set_proposal(std::size_t index, LineProposal proposal) {
    ReviewLine& line = lines_.at(index);
    // What is already in the books keeps its proposal and state.
    if (line.state == ReviewState::imported) return;
    // A choice that names no counterparty inherits the one proposed before, so turning a
    // settlement into a correction does not lose it. This must run before the old proposal is
    // overwritten.
    if (!proposal.counterparty_id) proposal.counterparty_id = line.proposal.counterparty_id;
    line.proposal = std::move(proposal);
    // reason() puts the message before the proposal's reason, so an old refusal would otherwise
    // hide the new choice.
    line.message.clear();
    // A skip the user chose is a decision made, so the line counts as fresh and not as unmatched;
    // bookable still leaves it unticked.
    line.state = proposes_booking(line.proposal.kind) || line.proposal.kind == ProposalKind::skip
                     ? ReviewState::fresh
                     : ReviewState::unmatched;
    line.ticked = bookable(line);
}

std::size_t StatementReview::ticked_count() const {
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [](const ReviewLine& line) { return line.ticked; }));
}

Minor StatementReview::ticked_total() const {
    Minor total = 0;
    for (const ReviewLine& line : lines_) {
        // A credit of 50000 and a debit of 12000 minor units add up to 38000.
        if (line.ticked) add_to(total, signed_amount(line.line));
    }
    return total;
}

std::size_t StatementReview::refused_count() const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [](const ReviewLine& line) {
            return line.state == ReviewState::refused && !line.foreign_currency;
        }));
}

// Fills the fields shared by all kinds first; the switch then sets the kind and the one part that
// belongs to it, leaving the other parts at their defaults.
StatementBooking StatementReview::booking_of(const ReviewLine& line) const {
    const StatementLine& bank = line.line;
    std::string text = line_text(bank);
    // The counterparty's name stands in for a missing description. If that is blank too, the
    // booking goes out with an empty text.
    if (text.empty()) text = trimmed(bank.counterparty_name);
    StatementBooking booking;
    booking.account_id = account_.id;
    booking.line_key = line.key;
    booking.booking_date = bank.booking_date;
    booking.incoming = bank.credit;
    booking.amount_minor = bank.amount_minor;
    booking.text = text;
    booking.counterparty_id = line.proposal.counterparty_id;
    booking.counterparty_iban = bank.counterparty_iban;
    booking.account_iban = statement_.account_iban;
    switch (line.proposal.kind) {
        case ProposalKind::settlement:
            booking.kind = StatementBookingKind::settlement;
            // The amounts to settle travel in the allocations, item by item. The payment method is
            // left empty when the store does not list the bank transfer method.
            booking.settlement = SettlementRequest{.incoming = bank.credit,
                                                   .transaction_date = bank.booking_date,
                                                   .account_id = account_.id,
                                                   .payment_method_id = method_id_,
                                                   .allocations = line.proposal.allocations,
                                                   .description = text};
            break;
        case ProposalKind::transfer:
            booking.kind = StatementBookingKind::transfer;
            // The direction is expressed by which account is the source. For account 3 with other
            // account 5, a debit goes from 3 to 5 and a credit from 5 to 3, with the same amount.
            booking.transfer = TransferRequest{
                .transaction_date = bank.booking_date,
                .source_account_id = bank.credit ? line.proposal.other_account_id : account_.id,
                .destination_account_id =
                    bank.credit ? account_.id : line.proposal.other_account_id,
                .amount_minor = bank.amount_minor,
                .description = text};
            break;
        case ProposalKind::existing:
            booking.kind = StatementBookingKind::existing;
            // The movement is already in the books, so its id is enough and no request is built.
            booking.existing_transaction_id = line.proposal.existing_transaction_id;
            break;
        case ProposalKind::correction:
        // A skipped or unmatched line is never ticked; booked all the same, it
        // would only correct the account.
        case ProposalKind::skip:
        case ProposalKind::none:
            booking.kind = StatementBookingKind::correction;
            booking.correction = AdjustmentRequest{.transaction_date = bank.booking_date,
                                                   .account_id = account_.id,
                                                   .amount_minor = bank.amount_minor,
                                                   .incoming = bank.credit,
                                                   .description = text};
            break;
    }
    return booking;
}

// The three lists here run in parallel: position n is the same line in ticked, bookings and
// outcomes. The pointers stay valid because lines_ is not resized meanwhile.
std::size_t StatementReview::book_ticked() {
    std::vector<ReviewLine*> ticked;
    std::vector<StatementBooking> bookings;
    for (ReviewLine& line : lines_) {
        if (!line.ticked) continue;
        ticked.push_back(&line);
        bookings.push_back(booking_of(line));
    }
    std::vector<StatementLineOutcome> outcomes;
    try {
        // Outcomes are collected before any line is touched. An exception that is not a
        // KrestalError therefore leaves the states and ticks as they were.
        outcomes = database_.book_statement_lines(bookings);
    } catch (const KrestalError& error) {
        // The file could not be opened: no line was booked.
        outcomes.assign(bookings.size(), StatementLineOutcome{std::nullopt, error.what()});
    }
    std::size_t booked = 0;
    for (std::size_t index = 0; index < ticked.size(); ++index) {
        ReviewLine& line = *ticked[index];
        const StatementLineOutcome& outcome = outcomes.at(index);
        // A transaction id is the sign of success. Such a line becomes imported and can no longer
        // be ticked; without an id it is refused and keeps the store's message.
        line.state = outcome.transaction_id ? ReviewState::imported : ReviewState::refused;
        line.message = outcome.refusal;
        // Cleared for refused lines as well, so a second call does not send them again until the
        // user ticks them.
        line.ticked = false;
        booked += outcome.transaction_id ? 1 : 0;
    }
    return booked;
}

std::string StatementReview::balance_comparison() const {
    const std::string& currency = account_.currency_code;
    const std::optional<StatementBalance> closing = closing_balance(statement_, currency);
    // With no closing balance in the account's currency, a closing booked balance (CLBD) in
    // another one is mentioned, so the user learns why nothing is compared.
    if (!closing) {
        for (const StatementBalance& other : other_currency_balances(statement_, currency)) {
            if (other.code != "CLBD") continue;
            return "Крайното салдо по извлечението е във валута " + other.currency +
                   ", а сметката е в " + currency + ": то не се сравнява със салдото на сметката.";
        }
        return "";
    }
    // The date is the balance's own, or the statement's last day, moved on to the latest booking
    // date if that is later. A balance of 2024-03-30 with a line booked on 2024-03-31 is compared
    // as of 2024-03-31, so that line is counted in the books too.
    std::string date = closing->date.empty() ? statement_.to_date : closing->date;
    for (const StatementLine& line : statement_.lines) date = std::max(date, line.booking_date);
    if (date.empty()) return "";
    // Queried at each call, so the sentence follows what has been booked since the review began.
    const Minor books = database_.account_balance(account_.id, date);
    const Minor bank = closing->amount_minor;
    if (books == bank) {
        return "Салдото на сметката към " + date + " (" + format_money(books, currency) +
               ") е равно на крайното салдо по извлечението.";
    }
    return "Салдото на сметката към " + date + " е " + format_money(books, currency) +
           ", а по извлечението — " + format_money(bank, currency) + ": разлика " +
           format_money(difference_of(bank, books), currency) +
           ". Проверете неосчетоводените редове и началното салдо на сметката.";
}

std::string StatementReview::opening_comparison() const {
    const std::string& currency = account_.currency_code;
    const std::optional<StatementBalance> opening = opening_balance(statement_, currency);
    if (!opening) return "";
    // The period's first day when the file gives one: a balance may be dated otherwise.
    const std::string first_day =
        statement_.from_date.empty() ? opening->date : statement_.from_date;
    if (first_day.empty()) return "";
    // An opening balance stands before the first day's movements, so the books are read one day
    // earlier: for 2024-03-01 that is 2024-02-29.
    const Minor books = database_.account_balance(account_.id, add_days(first_day, -1));
    const Minor bank = opening->amount_minor;
    // Equal balances give no sentence here, unlike in balance_comparison, which confirms them.
    if (books == bank) return "";
    return "Салдото на сметката преди периода е " + format_money(books, currency) +
           ", а началното салдо по извлечението — " + format_money(bank, currency) +
           ". Въведете начално салдо или корекция за разликата, за да съвпаднат салдата.";
}

// Works from the statement alone, without the database, so the result does not depend on what is
// booked.
std::string StatementReview::closing_mismatch() const {
    const std::string& currency = account_.currency_code;
    const std::optional<StatementBalance> opening = opening_balance(statement_, currency);
    const std::optional<StatementBalance> closing = closing_balance(statement_, currency);
    if (!opening || !closing) return "";
    constexpr const char* WHAT_TO_DO =
        " Проверете пропуснатите редове от файла, преди да осчетоводите, или изтеглете "
        "извлечението от банката отново.";
    // Starts from the opening balance and adds each line with its sign. With an opening of 100000,
    // a credit of 50000 and a debit of 12000 it reaches 138000; a closing balance of 138000 gives
    // an empty result, one of 140000 a sentence.
    Minor reached = opening->amount_minor;
    Minor difference = 0;
    // Sums that do not fit raise StateError, which is turned into a sentence so the caller gets
    // text and not an exception.
    try {
        // A line in another currency is never booked on the account.
        for (const StatementLine& line : statement_.lines) {
            if (line.currency.empty() || line.currency == currency) {
                add_to(reached, signed_amount(line));
            }
        }
        difference = difference_of(closing->amount_minor, reached);
    } catch (const StateError&) {
        // Only a file written by other means has such sums.
        return "Сумите на редовете по извлечението са твърде големи, за да се сравнят с крайното "
               "му салдо (" +
               format_money(closing->amount_minor, currency) + ")." + WHAT_TO_DO;
    }
    if (difference == 0) return "";
    return "Началното салдо и редовете по извлечението дават " + format_money(reached, currency) +
           ", а крайното му салдо е " + format_money(closing->amount_minor, currency) +
           " (разлика " + format_money(difference, currency) + ")." + WHAT_TO_DO;
}

std::string StatementReview::proposal_label(const LineProposal& proposal) const {
    switch (proposal.kind) {
        // Each allocation is shown by its document number, or by its id when the item is not in
        // the book or has no number.
        case ProposalKind::settlement: {
            std::string label;
            for (const auto& [id, amount] : proposal.allocations) {
                const CashItemView* item = open_item(id);
                if (!label.empty()) label += "; ";
                label += "№ " + (item && has_text(item->document_number) ? *item->document_number
                                                                         : std::to_string(id));
                // An item with 10000 remaining that is paid 4000 is marked as a part; paid 10000,
                // it carries no mark. The remainder is the one read when the review was built.
                if (item && amount < item->remaining_minor)
                    label += " (част: " + format_money(amount) + ")";
            }
            return label;
        }
        case ProposalKind::correction:
            return "Корекция";
        case ProposalKind::transfer:
            // An account outside this list, such as one in another currency, yields the bare word
            // without a name.
            for (const AccountView& account : other_accounts_) {
                if (account.id == proposal.other_account_id) return "Трансфер: " + account.name;
            }
            return "Трансфер";
        case ProposalKind::existing:
            return "Вече записано движение";
        case ProposalKind::skip:
            return "Пропусни";
        case ProposalKind::none:
            break;
    }
    return "—";
}

// The message goes first because it is the most specific. A line imported earlier has no proposal
// made for it, so its state has to be answered before the proposal's reason is used.
std::string StatementReview::reason(const ReviewLine& line) {
    if (!line.message.empty()) return line.message;
    if (line.state == ReviewState::imported) return "Редът вече е внесен.";
    return line.proposal.reason;
}

std::string StatementReview::counterparty_in_books(const ReviewLine& line) const {
    if (!line.proposal.counterparty_id) return "";
    // The search goes on past items of the same counterparty that carry no name, since a later one
    // may have it.
    for (const CashItemView* item : open_items(line.line.credit)) {
        if (item->counterparty_id == line.proposal.counterparty_id && item->counterparty_name) {
            return *item->counterparty_name;
        }
    }
    return "";
}

std::string statement_balances_text(const Statement& statement, std::string_view currency) {
    // Both returns must have the same type for the lambda's result to be deduced, hence the
    // explicit std::string around the dash.
    const auto shown = [&](const std::optional<StatementBalance>& balance) {
        if (!balance) return std::string("—");
        // A balance's own currency goes before the one asked for, which only fills in when the
        // balance names none.
        return format_money(balance->amount_minor,
                            balance->currency.empty() ? currency : balance->currency);
    };
    std::string text = "Начално салдо: " + shown(opening_balance(statement, currency)) +
                       "     Крайно салдо: " + shown(closing_balance(statement, currency));
    const std::vector<StatementBalance> others = other_currency_balances(statement, currency);
    for (std::size_t index = 0; index < others.size(); ++index) {
        // The heading is written once, before the first balance; later ones are only set apart by
        // a semicolon.
        text += index == 0 ? "     В друга валута, не се сравнява: " : "; ";
        // Wrapped in std::string because two character literals cannot be joined with +.
        text += std::string(others[index].opens() ? "начално" : "крайно") + " салдо " +
                format_money(others[index].amount_minor, others[index].currency);
    }
    return text;
}

std::string_view StatementReview::state_label(ReviewState state) {
    switch (state) {
        case ReviewState::fresh:
            return "Ново";
        case ReviewState::imported:
            return "Вече внесено";
        case ReviewState::unmatched:
            return "Без съвпадение";
        case ReviewState::refused:
            return "Отказано";
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new state is left without a label.
    return "";
}

}  // namespace krestal
