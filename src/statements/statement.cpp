/*
 * Answers questions about a statement already read: the joined text of a line, and which balances
 * belong to a currency. The balance lookups share in_currency, so a balance that first_of may pick
 * for a currency is never listed among the other currencies' balances.
 */
#include "statements/statement.h"

#include "utils/text.h"

namespace krestal {

namespace {

// An empty currency on either side matches, so a balance that names none fits whatever currency is
// asked for.
bool in_currency(const StatementBalance& balance, std::string_view currency) {
    return balance.currency.empty() || currency.empty() || balance.currency == currency;
}

std::optional<StatementBalance> first_of(const Statement& statement, std::string_view currency,
                                         std::string_view code) {
    for (const StatementBalance& balance : statement.balances) {
        if (balance.code == code && in_currency(balance, currency)) return balance;
    }
    return std::nullopt;
}

}  // namespace

std::string line_text(const StatementLine& line) {
    std::string text;
    for (const std::string* part :
         {&line.remittance, &line.structured_reference, &line.additional_text}) {
        // Blank parts are skipped before the space is added, so " A ", "" and "B" give "A B".
        const std::string_view clean = trim(*part);
        if (clean.empty()) continue;
        if (!text.empty()) text += " ";
        text += clean;
    }
    return text;
}

// The fallback to PRCD is tried only when no OPBD balance fits the currency, whatever their order
// in the statement.
std::optional<StatementBalance> opening_balance(const Statement& statement,
                                                std::string_view currency) {
    if (auto booked = first_of(statement, currency, "OPBD")) return booked;
    return first_of(statement, currency, "PRCD");
}

std::optional<StatementBalance> closing_balance(const Statement& statement,
                                                std::string_view currency) {
    return first_of(statement, currency, "CLBD");
}

std::vector<StatementBalance> other_currency_balances(const Statement& statement,
                                                      std::string_view currency) {
    std::vector<StatementBalance> others;
    for (const StatementBalance& balance : statement.balances) {
        if (!in_currency(balance, currency)) others.push_back(balance);
    }
    return others;
}

}  // namespace krestal
