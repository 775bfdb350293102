/*
 * Builds a sample bank statement from what is still open in a database. Open incoming and outgoing
 * items are joined in one list, statement lines step through it, and the finished entries are
 * handed to the camt.053 writer. Everything is derived from the line index, without randomness, so
 * the same database contents and line count give the same lines.
 */
#include "statement_plans.h"

#include <stdexcept>
#include <vector>

#include "support/statement_samples.h"
#include "utils/codes.h"

namespace krestal_bench {

// Takes the first bank account in the order of list_accounts and throws when there is none, so
// callers need no check for a missing id.
krestal::Id first_bank_account(const krestal::Database& database) {
    for (const krestal::AccountView& account : database.list_accounts()) {
        if (account.account_type == krestal::ACCOUNT_BANK) return account.id;
    }
    throw std::runtime_error("the business has no bank account");
}

std::string statement_xml(const krestal::Database& database, int lines) {
    std::vector<krestal::CashItemView> open = database.list_open_items(true);
    std::vector<krestal::CashItemView> outgoing = database.list_open_items(false);
    open.insert(open.end(), outgoing.begin(), outgoing.end());
    krestal::testing::SampleStatement statement;
    statement.account_iban = "BG80BNBG96611020345678";
    statement.from_date = "2026-11-01";
    statement.to_date = "2026-11-30";
    for (int index = 0; index < lines; ++index) {
        krestal::testing::SampleEntry entry;
        // Days cycle through 1 to 28 with a leading zero below 10: index 8 gives 09, index 9 gives
        // 10, index 28 starts again at 01.
        entry.booking_date =
            "2026-11-" + std::string(index % 28 < 9 ? "0" : "") + std::to_string(index % 28 + 1);
        entry.reference = "BENCH-" + std::to_string(index);
        // Steps of 7 spread the lines over the list and wrap at its end. An empty list divides by
        // 1 instead of 0; pick is then 0, which fails the size test below.
        const std::size_t pick =
            static_cast<std::size_t>(index) * 7 % (open.empty() ? 1 : open.size());
        // Eight lines in ten pay an open item in full; the other two get an invented partner.
        if (index % 10 < 8 && pick < open.size()) {
            const krestal::CashItemView& item = open[pick];
            entry.credit = item.item_type == krestal::ITEM_SALE;
            entry.amount_minor = item.remaining_minor;
            entry.counterparty = item.counterparty_name.value_or("Контрагент");
            // Every other one names the document, the rest only the counterparty.
            entry.remittance = index % 2 == 0
                                   ? "Плащане по фактура № " + item.document_number.value_or("")
                                   : "Плащане";
        } else {
            entry.credit = index % 2 == 0;
            entry.amount_minor = 1'000 + index;
            entry.counterparty = "Непознат " + std::to_string(index);
            entry.remittance = "Без документ";
        }
        statement.entries.push_back(std::move(entry));
    }
    return krestal::testing::camt053_xml(statement);
}

}  // namespace krestal_bench
