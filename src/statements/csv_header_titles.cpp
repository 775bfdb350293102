/*
 * Turns the titles of a CSV header row into column indexes and writes those into a CsvLayout. Each
 * cell is lower-cased and tested against Bulgarian and English words in a fixed order that gives
 * it one role; header_columns keeps the first index for a role, while date columns compete by
 * rank. apply_header_columns then settles whether the money is read from one amount column or from
 * debit and credit apart. No state outlives a call.
 */
#include "statements/csv_header_titles.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "utils/letter_case.h"
#include "utils/text.h"

namespace krestal {

namespace {

enum class Role {
    date,
    amount,
    debit,
    credit,
    counterparty,
    iban,
    reason,
    reference,
    currency,
    marker,
    kind,
    none
};

// Whole titles, in lower case and without spaces, that name a column of
// their own only: "Вал." or "Дт/Кт" are not words found inside other titles.
constexpr std::array<std::string_view, 7> CURRENCY_TITLES = {
    "валута", "вал.", "вал", "currency", "ccy", "кодвалута", "currencycode"};
constexpr std::array<std::string_view, 12> MARKER_TITLES = {"дт/кт", "кт/дт", "д/к",   "к/д",
                                                            "дт-кт", "д-к",   "d/c",   "c/d",
                                                            "dr/cr", "cr/dr", "db/cr", "cdtdbtind"};

template <std::size_t N>
bool is_one_of(std::string_view title, const std::array<std::string_view, N>& titles) {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

std::string without_spaces(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (c != ' ') result.push_back(c);
    }
    return result;
}

// "Вид", "Тип", "Type", "Знак", "Посока" and the like, and what begins with
// them: perhaps the direction, perhaps anything.
bool names_a_kind(std::string_view lower) {
    for (std::string_view word : {"вид", "тип", "type", "kind", "знак", "sign", "посока",
                                  "direction", "indicator", "операция", "operation"}) {
        // The word must stand alone or be followed by a space: "Type of payment" counts, "Typed
        // by" does not.
        if (lower == word ||
            (lower.starts_with(word) && lower.substr(word.size()).starts_with(' '))) {
            return true;
        }
    }
    return false;
}

bool has_any(std::string_view lower, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return lower.find(word) != std::string_view::npos;
    });
}

// What a header cell names. The more particular words are tried first:
// "IBAN на контрагента" is an IBAN, "Сума дебит" a debit, "Creditor" a party.
Role role_of_title(std::string_view title) {
    const std::string lower = lower_case(trim(title));
    if (lower.empty()) return Role::none;
    // With the spaces gone, "Дт / Кт" becomes "дт/кт" and "Код валута" becomes "кодвалута", as the
    // two tables hold them.
    const std::string compact = without_spaces(lower);
    if (is_one_of(compact, CURRENCY_TITLES)) return Role::currency;
    if (is_one_of(compact, MARKER_TITLES)) return Role::marker;
    if (has_any(lower, {"референц", "reference", "реф."})) return Role::reference;
    if (has_any(lower, {"iban", "сметка", "account"})) return Role::iban;
    // This has to come before the debit and credit words, because "creditor" contains "credit" and
    // "дебитор" contains "дебит".
    if (has_any(lower, {"кредитор", "дебитор", "creditor", "debtor"})) return Role::counterparty;
    if (has_any(lower, {"дата", "date"})) return Role::date;
    const bool debit = has_any(lower, {"дебит", "debit", "теглен", "withdrawal", "разход"});
    const bool credit = has_any(lower, {"кредит", "credit", "постъплен", "deposit", "приход"});
    // "Дебит/Кредит" marks the direction of another column's amount.
    if (debit && credit) return Role::marker;
    if (debit) return Role::debit;
    if (credit) return Role::credit;
    if (has_any(lower, {"сума", "amount"})) return Role::amount;
    // Tried before the reason words, so "Beneficiary details" is a party although "details" would
    // make it a reason.
    if (has_any(lower, {"контрагент", "наредител", "получател", "име", "beneficiary",
                        "counterparty", "payee", "payer", "name", "партньор", "partner"})) {
        return Role::counterparty;
    }
    if (has_any(lower, {"основание", "описание", "пояснение", "назначение", "reason", "details",
                        "description", "purpose", "narrative", "remittance"})) {
        return Role::reason;
    }
    // Last, since these words are the weakest evidence: "Operation date" has already been taken as
    // a date.
    if (names_a_kind(lower)) return Role::kind;
    return Role::none;
}

// How well a date column's title names the day of booking: the booking date
// itself, a plain date, or the value date.
int booking_rank(std::string_view title) {
    const std::string lower = lower_case(title);
    if (has_any(lower, {"осчетовод", "booking", "posting", "booked"})) return 2;
    if (has_any(lower, {"вальор", "валутир", "value"})) return 0;
    return 1;
}

// Where a column of a role other than the date is kept.
int HeaderColumns::*column_of(Role role) {
    // A date gets no member here because header_columns chooses its column by rank; a null result
    // tells that caller to skip the cell.
    switch (role) {
        case Role::amount:
            return &HeaderColumns::amount;
        case Role::debit:
            return &HeaderColumns::debit;
        case Role::credit:
            return &HeaderColumns::credit;
        case Role::counterparty:
            return &HeaderColumns::counterparty;
        case Role::iban:
            return &HeaderColumns::iban;
        case Role::reason:
            return &HeaderColumns::reason;
        case Role::reference:
            return &HeaderColumns::reference;
        case Role::currency:
            return &HeaderColumns::currency;
        case Role::marker:
            return &HeaderColumns::marker;
        case Role::kind:
            return &HeaderColumns::kind;
        case Role::date:
        case Role::none:
            break;
    }
    return nullptr;
}

}  // namespace

HeaderColumns header_columns(const std::vector<std::string>& cells) {
    HeaderColumns columns;
    // Below the lowest rank, 0, so that even a lone value date is accepted.
    int date_rank = -1;
    for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
        const Role role = role_of_title(cells[index]);
        if (role == Role::date) {
            const int rank = booking_rank(cells[index]);
            // Counted only while no date is set, so several dates add one to found. "Value date",
            // "Date", "Booking date" rank 0, 1, 2: the date column moves from 0 to 1 to 2 and
            // found stays 1.
            if (columns.date < 0) ++columns.found;
            // Strictly greater, so the leftmost of equally ranked dates stays.
            if (rank > date_rank) {
                columns.date = index;
                date_rank = rank;
            }
            continue;
        }
        int HeaderColumns::*column = column_of(role);
        if (column == nullptr || columns.*column >= 0) continue;
        columns.*column = index;
        if (role != Role::kind) ++columns.found;
    }
    return columns;
}

void apply_header_columns(const HeaderColumns& columns, CsvLayout& layout) {
    layout.date_column = columns.date;
    // With amount 1, debit 2 and credit 3 the layout gets -1, 2, 3; with amount 1 and debit 2 but
    // no credit it gets 1, -1, -1. An amount column is never set together with a debit or credit
    // column.
    const bool apart = columns.debit >= 0 && columns.credit >= 0;
    layout.amount_column = apart ? -1 : columns.amount;
    layout.debit_column = columns.amount >= 0 && !apart ? -1 : columns.debit;
    layout.credit_column = columns.amount >= 0 && !apart ? -1 : columns.credit;
    layout.counterparty_column = columns.counterparty;
    layout.iban_column = columns.iban;
    layout.reason_column = columns.reason;
    layout.reference_column = columns.reference;
    layout.currency_column = columns.currency;
    // Reads the layout's amount column, so it must follow the choice made above.
    layout.marker_column = layout.amount_column >= 0 ? columns.marker : -1;
}

}  // namespace krestal
