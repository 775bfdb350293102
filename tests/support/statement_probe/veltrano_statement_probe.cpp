// Reads bank statement files as the program does and prints what it makes of
// them, for someone who tries the import from outside with files of their
// own: no window, plain text out.
//
//   veltrano_statement_probe read FILE
//       camt.053 or CSV (the CSV's layout guessed): statements, lines, skipped.
//   veltrano_statement_probe csv FILE [REMEMBERED_JSON]
//       the layout a CSV starts from (remembered unless the file says
//       otherwise) and its first rows as they will be read.
//   veltrano_statement_probe setup DATABASE SCRIPT
//       a new business (base currency EUR) from lines of the script:
//         account NAME [IBAN]
//         sale|purchase COUNTERPARTY NUMBER DUE AMOUNT
//         receipt|payment ACCOUNT DATE NUMBER AMOUNT   (settles the item NUMBER)
//         correction ACCOUNT DATE SIGNED_AMOUNT TEXT
//       fields are separated by TAB; amounts as 1234.56.
//   veltrano_statement_probe review DATABASE FILE ACCOUNT [STATEMENT_INDEX]
//       each line with its proposal, reason, tick and state; balances.
//   veltrano_statement_probe book DATABASE FILE ACCOUNT [STATEMENT_INDEX] [confirm]
//       books the ticked lines (with "confirm" also on another account than
//       the statement's), then prints the outcome, the account's balance and
//       every item's remaining amount.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "models/statement_review.h"
#include "statements/bank_csv.h"
#include "statements/camt053_reader.h"
#include "statements/csv_layout_guess.h"
#include "statements/csv_layout_memory.h"
#include "statements/statement_file.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/money.h"

namespace {

using namespace krestal;

// Turns the command line into one of five modes over the program's own statement readers, review
// and database, and prints the result as plain lines. Control goes from main to run, which picks
// the mode by the first argument; read, review and book share read_any for the file, while csv
// calls the layout functions itself. setup fills a database that later review and book runs open
// by its path, so it comes first unless such a database exists. Failures on the way are thrown,
// not returned, and main turns them into one REFUSED line.
constexpr const char* USAGE =
    "usage:\n"
    "  veltrano_statement_probe read FILE\n"
    "      what a camt.053 or CSV file (its columns guessed) is read as\n"
    "  veltrano_statement_probe csv FILE [REMEMBERED_JSON]\n"
    "      the columns a CSV file starts from and its first rows\n"
    "  veltrano_statement_probe setup DATABASE SCRIPT\n"
    "      a new business from a script (account/sale/purchase/receipt/payment/correction\n"
    "      lines, fields separated by TAB)\n"
    "  veltrano_statement_probe review DATABASE FILE ACCOUNT [STATEMENT_INDEX]\n"
    "      each line with its proposal; the balances\n"
    "  veltrano_statement_probe book DATABASE FILE ACCOUNT [STATEMENT_INDEX] [confirm]\n"
    "      books the ticked lines and prints the outcome\n"
    "The comment at the top of veltrano_statement_probe.cpp says more.\n";

// A line's direction is in credit, not in the sign of its amount, so the sign is put on here: 1250
// with credit false is formatted as -1250 minor units in the line's own currency.
std::string signed_money(const StatementLine& line) {
    return format_money(line.credit ? line.amount_minor : -line.amount_minor, line.currency);
}

// The content alone decides the reader; the file's name plays no part. Whatever isn't detected as
// camt.053 goes to the CSV reader with a guessed layout, so a file of some other kind ends up
// there too.
StatementFile read_any(const std::string& path) {
    const std::string bytes = read_statement_bytes(path);
    if (detect_statement_format(bytes) == StatementFormat::camt053) return read_camt053(bytes);
    return read_bank_csv(bytes, guess_csv_layout(bytes));
}

void print_file(const StatementFile& file) {
    // The index counts from 0 and is the number that review and book take as STATEMENT_INDEX, so a
    // read run shows which one to pass.
    for (std::size_t index = 0; index < file.statements.size(); ++index) {
        const Statement& statement = file.statements[index];
        std::printf("statement %zu: iban=%s currency=%s period=%s..%s\n", index,
                    statement.account_iban.c_str(), statement.currency.c_str(),
                    statement.from_date.c_str(), statement.to_date.c_str());
        for (const StatementBalance& balance : statement.balances) {
            std::printf("  balance %s %s %s at %s\n", balance.code.c_str(),
                        format_money(balance.amount_minor).c_str(), balance.currency.c_str(),
                        balance.date.c_str());
        }
        for (const StatementLine& line : statement.lines) {
            std::printf(
                "  line (file line %d) %s %s | name=%s | iban=%s | text=%s %s %s | ref=%s | "
                "end-to-end=%s\n",
                line.source_line, line.booking_date.c_str(), signed_money(line).c_str(),
                line.counterparty_name.c_str(), line.counterparty_iban.c_str(),
                line.remittance.c_str(), line.structured_reference.c_str(),
                line.additional_text.c_str(), line.bank_reference.c_str(),
                line.end_to_end_reference.c_str());
            if (!line.note.empty()) std::printf("    note: %s\n", line.note.c_str());
        }
    }
    // Skipped lines are kept for the file as a whole, not per statement, so they come once, after
    // the last statement.
    for (const SkippedStatementLine& skipped : file.skipped) {
        std::printf("skipped (file line %d): %s\n", skipped.line_number, skipped.reason.c_str());
    }
}

// Empty fields in the middle are kept, so that positions stay right: "account", TAB, TAB, "X"
// gives three fields, the second empty. A TAB at the very end adds no field, and an empty line
// gives no fields at all.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    return fields;
}

// Names are compared exactly and the first account listed under the name wins. A missing one
// throws, so no caller goes on without a real id.
Id account_named(const Database& database, const std::string& name) {
    for (const AccountView& account : database.list_accounts()) {
        if (account.name == name) return account.id;
    }
    throw ValidationError("no account " + name);
}

// An item without a document number equals no text and is passed over. If two items share a
// number, the first one listed is the one that gets settled.
Id item_numbered(const Database& database, const std::string& number) {
    for (const CashItemView& item : database.list_cash_items()) {
        if (item.document_number == number) return item.id;
    }
    throw ValidationError("no item " + number);
}

// Runs the script from top to bottom, each line against what the earlier ones stored: a receipt or
// payment needs its account and its item above it, a correction its account. Required fields are
// taken with at(), so a line that is too short throws instead of reading past the end.
void setup(const Database& database, const std::string& script) {
    database.initialize();
    database.set_base_currency("EUR");
    std::ifstream input(script);
    std::string text;
    while (std::getline(input, text)) {
        const std::vector<std::string> f = fields_of(text);
        // The order of the tests matters: an empty line has no f[0], and an empty first field has
        // no first character. Lines that begin with # or with a TAB are passed over.
        if (f.empty() || f[0].empty() || f[0][0] == '#') continue;
        if (f[0] == "account") {
            database.save_account(f.at(1), ACCOUNT_BANK, "", std::nullopt,
                                  f.size() > 2 ? f[2] : "");
        } else if (f[0] == "sale" || f[0] == "purchase") {
            CashItemInput item;
            item.item_type = f[0] == "sale" ? ITEM_SALE : ITEM_PURCHASE;
            item.counterparty_name = f.at(1);
            item.document_number = f.at(2);
            // The script has a field for the due date only, so every item gets this same document
            // date. AMOUNT goes in as the net amount.
            item.document_date = "2026-01-01";
            item.due_date = f.at(3);
            item.net_amount_minor = money_to_minor(f.at(4));
            item.vat_rate_id = 1;
            database.add_cash_item(item);
        } else if (f[0] == "receipt" || f[0] == "payment") {
            // The single allocation carries the whole amount, so paying one item in two parts
            // takes two script lines.
            database.create_settlement(SettlementRequest{
                .incoming = f[0] == "receipt",
                .transaction_date = f.at(2),
                .account_id = account_named(database, f.at(1)),
                .payment_method_id = std::nullopt,
                .allocations = {{item_numbered(database, f.at(3)), money_to_minor(f.at(4))}},
                .description = ""});
        } else if (f[0] == "correction") {
            // The size and the direction are passed separately, so the sign is split off: -12.50
            // becomes 1250 with false, 12.50 becomes 1250 with true.
            const Minor amount = money_to_minor(f.at(3));
            database.create_adjustment({f.at(2), account_named(database, f.at(1)),
                                        amount < 0 ? -amount : amount, amount > 0,
                                        f.size() > 4 ? f[4] : "", false});
        } else {
            throw ValidationError("unknown script line: " + text);
        }
    }
}

// A book run calls this twice on the same review, before and after booking, so the states and
// messages of the two printouts can be compared line by line.
void print_review(const StatementReview& review) {
    std::printf("account: %s (%s)%s%s\n", review.account().name.c_str(),
                review.account().currency_code.c_str(),
                review.names_another_account() ? " — the statement names another account" : "",
                review.account_confirmed() ? "" : ", not confirmed");
    for (const ReviewLine& line : review.lines()) {
        // The state's label is put into a std::string so that printf gets a terminated C string;
        // that temporary lives until the call is over.
        std::printf("  [%s] %s %s %s | %s | proposal: %s | %s%s%s\n", line.ticked ? "x" : " ",
                    line.line.booking_date.c_str(), signed_money(line.line).c_str(),
                    line.line.counterparty_name.c_str(),
                    std::string(StatementReview::state_label(line.state)).c_str(),
                    review.proposal_label(line.proposal).c_str(), line.proposal.reason.c_str(),
                    line.message.empty() ? "" : " | message: ", line.message.c_str());
        if (!line.line.note.empty()) std::printf("      note: %s\n", line.line.note.c_str());
    }
    std::printf(
        "balances: %s\n",
        statement_balances_text(review.statement(), review.account().currency_code).c_str());
    // An empty text means there is nothing to report, and the line is then left out rather than
    // printed blank. The closing mismatch below is handled the same way.
    const std::string opening = review.opening_comparison();
    if (!opening.empty()) std::printf("opening: %s\n", opening.c_str());
    const std::string mismatch = review.closing_mismatch();
    if (!mismatch.empty()) std::printf("does not add up: %s\n", mismatch.c_str());
}

// Returns 0 when a mode has run, and 2 with the usage on stderr when none fits. Each branch checks
// the number of arguments before it reads them, so too few fall through to the usage.
int run(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "help" || args[0] == "-h" || args[0] == "--help")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (args.size() >= 2 && args[0] == "read") {
        print_file(read_any(args[1]));
        return 0;
    }
    if (args.size() >= 2 && args[0] == "csv") {
        const std::string bytes = read_statement_bytes(args[1]);
        // Stays without a value when no JSON is given, and layout_for_file then has only the
        // file's bytes to go by.
        std::optional<CsvLayout> remembered;
        if (args.size() > 2) remembered = csv_layout_from_json(args[2]);
        const CsvLayoutChoice choice = layout_for_file(bytes, remembered);
        std::printf("layout: %s%s\n", csv_layout_to_json(choice.layout).c_str(),
                    choice.header_changed ? " (header changed: guessed afresh)" : "");
        // Reads with the layout just printed, not with a second guess, so the rows shown are the
        // result of that very layout.
        print_file(read_bank_csv_head(bytes, choice.layout, 5));
        return 0;
    }
    if (args.size() >= 3 && args[0] == "setup") {
        setup(Database(args[1]), args[2]);
        return 0;
    }
    if (args.size() >= 4 && (args[0] == "review" || args[0] == "book")) {
        const Database database(args[1]);
        StatementFile file = read_any(args[2]);
        // The place after ACCOUNT holds either an index or "confirm": "confirm" alone gives index
        // 0, "2 confirm" gives 2. Text that is no number makes stoul throw, and an index past the
        // last statement makes at() throw below.
        const std::size_t index = args.size() > 4 && args[4] != "confirm" ? std::stoul(args[4]) : 0;
        StatementReview review(database, file.statements.at(index),
                               account_named(database, args[3]));
        // Looked for in the last place, with or without an index before it. It must come before
        // the first printout and before book_ticked, so that both work on the confirmed account.
        if (args.back() == "confirm") review.confirm_account();
        print_review(review);
        if (args[0] == "book") {
            // The booking itself happens in this argument, so the statement can't be dropped as
            // mere output.
            std::printf("booked: %zu\n", review.book_ticked());
            print_review(review);
            std::printf("balance comparison: %s\n", review.balance_comparison().c_str());
            // The balance and the items below are fetched from the database after booking, so they
            // include what was just booked.
            std::printf("account balance: %s\n",
                        format_money(database.account_balance(review.account_id())).c_str());
            for (const CashItemView& item : database.list_cash_items()) {
                std::printf("  item %s %s: remaining %s (%s)\n",
                            item.document_number.value_or("").c_str(),
                            item.counterparty_name.value_or("").c_str(),
                            format_money(item.remaining_minor).c_str(), item.status.c_str());
            }
        }
        return 0;
    }
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The program's name is left out, so args[0] is the mode.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        // Goes to stdout like the results, so a refusal stands after whatever was printed before
        // it; the exit code 1 tells it from wrong usage, which gives 2.
        std::printf("REFUSED: %s\n", failure.what());
        return 1;
    }
}
