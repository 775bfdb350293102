/*
 * Gathers the amounts of a statement that count, those of the balances read and the entries
 * booked, into one list. From it one function refuses an amount without a proper currency code,
 * and the other finds the currency the amounts share. Both go through taken_amounts, so a change
 * to what is taken there affects the refusal and the statement's currency together.
 */
#include "statements/camt053_currency.h"

#include <vector>

#include "statements/camt053_nodes.h"
#include "utils/errors.h"

namespace krestal::camt053 {

namespace {

// An amount the program takes: of a balance it reads or an entry the bank booked.
struct TakenAmount {
    // Both nodes are handles into the parsed document, which must outlive them.
    pugi::xml_node owner;  // the <Bal> or <Ntry>
    pugi::xml_node amount;
    bool balance = false;
    // Counts the ones not taken as well: when the first entry is not booked and the second is, the
    // second has position 2.
    std::size_t position = 0;  // among the statement's balances or entries, from 1
};

std::vector<TakenAmount> taken_amounts(pugi::xml_node statement) {
    std::vector<TakenAmount> taken;
    const auto take = [&](pugi::xml_node owner, bool balance, std::size_t position) {
        const pugi::xml_node amount = child(owner, "Amt");
        if (!text_of(amount).empty()) taken.push_back({owner, amount, balance, position});
    };
    const std::vector<pugi::xml_node> balances = children(statement, "Bal");
    for (std::size_t index = 0; index < balances.size(); ++index) {
        if (is_read_balance(text_at(balances[index], {"Tp", "CdOrPrtry", "Cd"}))) {
            take(balances[index], true, index + 1);
        }
    }
    const std::vector<pugi::xml_node> entries = children(statement, "Ntry");
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (status_of(entries[index]) == "BOOK") take(entries[index], false, index + 1);
    }
    return taken;
}

// "на операция 2 в извлечението (ред 12, референция R-1)", "на салдо 1
// (OPBD) в извлечението (ред 5)": by its place as well as its line, since a
// file may stand on one line.
std::string whose(const TakenAmount& taken, const LineIndex& lines) {
    // The bracket is left open here so that an entry can add its reference inside it; both returns
    // below close it.
    const std::string place =
        " в извлечението (ред " + std::to_string(lines.line_of(taken.owner.offset_debug()));
    const std::string position = std::to_string(taken.position);
    if (taken.balance) {
        return "на салдо " + position + " (" + text_at(taken.owner, {"Tp", "CdOrPrtry", "Cd"}) +
               ")" + place + ")";
    }
    std::string reference = text_at(taken.owner, {"AcctSvcrRef"});
    if (reference.empty()) reference = text_at(taken.owner, {"NtryRef"});
    return "на операция " + position + place +
           (reference.empty() ? "" : ", референция " + reference) + ")";
}

}  // namespace

// Balances are listed before entries, so a faulty balance is named first even if a faulty entry
// stands earlier in the file. The message says nothing was imported, so this has to run before
// anything is booked.
void require_amount_currencies(pugi::xml_node statement, const LineIndex& lines) {
    for (const TakenAmount& taken : taken_amounts(statement)) {
        const std::string currency = attribute_of(taken.amount, "Ccy");
        if (is_currency_code(currency)) continue;
        const std::string what =
            currency.empty()
                ? "не посочва валутата си (трибуквен код в атрибута Ccy)"
                : "е във валута „" + currency + "“, която не е трибуквен код на валута";
        throw ValidationError("Сумата " + whose(taken, lines) + " " + what +
                              ". Нищо от файла не е внесено; изтеглете извлечението от банката "
                              "отново.");
    }
}

std::string statement_currency(pugi::xml_node statement) {
    // The account's currency settles the matter without a look at the amounts, even when they are
    // in another one.
    const std::string account = currency_code(text_at(statement, {"Acct", "Ccy"}));
    if (!account.empty()) return account;
    std::string found;
    for (const TakenAmount& taken : taken_amounts(statement)) {
        const std::string currency = currency_code(attribute_of(taken.amount, "Ccy"));
        if (found.empty()) {
            found = currency;
        } else if (currency != found) {
            // EUR, EUR, USD ends here at the third amount.
            return "";
        }
    }
    // Also empty when no amount was taken.
    return found;
}

}  // namespace krestal::camt053
