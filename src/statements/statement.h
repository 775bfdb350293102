#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krestal {

// One movement of money on a bank statement, as the bank described it.
struct StatementLine {
    std::int64_t amount_minor = 0;  // always positive; `credit` gives the direction
    bool credit = false;            // true: money came into our account
    std::string currency;           // ISO code as the file gives it; empty when it gives none
    std::string booking_date;       // YYYY-MM-DD
    std::string bank_reference;     // the bank's own reference; empty when the file has none
    std::string counterparty_name;  // the other party
    std::string counterparty_iban;  // normalised (no spaces, upper case); may be empty
    std::string remittance;         // unstructured remittance text / the CSV's reason
    std::string structured_reference;
    std::string additional_text;
    // The payer's own reference of the payment (camt.053 EndToEndId): searched
    // for document numbers like the texts, but no part of what recognises the
    // line when it is read again, so that lines booked before it was read are
    // still recognised.
    std::string end_to_end_reference;
    int source_line = 0;  // line of the file the line starts on (1-based)
    // The bank's reversal of an earlier movement (camt.053 RvslInd): booked
    // in its own direction, but never taken for a payment of a document.
    bool reversal = false;
    // A reversal's party on the side not taken for the counterparty: banks
    // write the parties either of the payment undone or of the reversal
    // itself, and the one the books know is the other party.
    std::string other_side_name;
    std::string other_side_iban;
    // Why the line stands as it does when the file did not say it plainly
    // (a batch kept whole); empty otherwise. Shown in the review.
    std::string note;
    // Why the line is never matched to documents by itself, in a sentence the
    // review shows (a reversal, a batch of payments both in and out); empty
    // when it may be.
    std::string unmatched_reason;
};

// The line's amount with its direction: positive for money in.
inline std::int64_t signed_amount(const StatementLine& line) {
    return line.credit ? line.amount_minor : -line.amount_minor;
}

// The line's texts in one: remittance, structured reference, additional text.
std::string line_text(const StatementLine& line);

// A booked balance of a statement.
struct StatementBalance {
    std::string code;               // "OPBD" opening, "PRCD" previous closing, "CLBD" closing
    std::int64_t amount_minor = 0;  // signed
    std::string currency;           // ISO code in upper case; empty when the file gives none
    // The day it stands at the start of (an opening one) or the end of (a
    // closing one); empty when unknown.
    std::string date;

    bool opens() const { return code == "OPBD" || code == "PRCD"; }
};

// One statement of one account.
struct Statement {
    std::string account_iban;  // normalised; empty when the file does not say (CSV)
    // What the file names the account by when that is no valid IBAN (a local
    // number, a mistyped IBAN); empty otherwise.
    std::string account_identification;
    std::string currency;   // the account's, upper case; empty when the file does not say
    std::string from_date;  // YYYY-MM-DD, empty when unknown
    std::string to_date;
    std::vector<StatementBalance> balances;  // in the file's order
    std::vector<StatementLine> lines;
};

// The statement's opening balance in `currency`, an opening booked balance
// before a previous closing one; its closing balance in `currency`. A balance
// that names no currency is taken for one in any, and so is any balance when
// `currency` is empty.
std::optional<StatementBalance> opening_balance(const Statement& statement,
                                                std::string_view currency);
std::optional<StatementBalance> closing_balance(const Statement& statement,
                                                std::string_view currency);
// The balances the statement gives in other currencies than `currency`.
std::vector<StatementBalance> other_currency_balances(const Statement& statement,
                                                      std::string_view currency);

// A line of the file that could not be read; it is reported and never guessed.
struct SkippedStatementLine {
    int line_number = 0;
    std::string reason;  // Bulgarian
};

struct StatementFile {
    std::vector<Statement> statements;
    std::vector<SkippedStatementLine> skipped;
};

// The largest statement file read (larger ones are refused before reading).
inline constexpr std::uintmax_t MAX_STATEMENT_FILE_BYTES = 50ull * 1024 * 1024;

}  // namespace krestal
