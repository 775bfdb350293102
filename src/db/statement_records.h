#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/records.h"

namespace krestal {

// How a line of a bank statement is booked.
enum class StatementBookingKind {
    settlement,  // a payment or receipt settling open items
    correction,  // a correction of the account by the line's amount
    transfer,    // a transfer between the account and another of ours
    existing,    // the movement is in the books already; the line is only linked to it
};

// One line of a bank statement to book on `account_id`. Only the request of
// the line's kind is read.
struct StatementBooking {
    Id account_id = 0;
    std::string line_key;  // what recognises the line when it is read again
    std::string booking_date;
    bool incoming = false;
    Minor amount_minor = 0;
    std::string text;
    StatementBookingKind kind = StatementBookingKind::correction;
    SettlementRequest settlement;
    AdjustmentRequest correction;
    TransferRequest transfer;
    Id existing_transaction_id = 0;
    // Learned when the counterparty and the account have none yet.
    std::optional<Id> counterparty_id;
    std::string counterparty_iban;
    std::string account_iban;
};

// What became of one line booked among others: the id of its movement on the
// account, or why the store refused it.
struct StatementLineOutcome {
    std::optional<Id> transaction_id;
    std::string refusal;  // the store's message; empty when booked
};

// A movement of the account that no statement line stands for yet.
struct UnlinkedMovement {
    Id id = 0;
    std::string transaction_date;
    bool incoming = false;
    Minor amount_minor = 0;
    std::string description;
    // The counterparties of the items it settles, each once, by id.
    std::vector<Id> counterparty_ids;
};

// What the statements of one account brought before, and what of the
// account's movements of a period no line stands for.
struct StatementHistory {
    std::unordered_set<std::string> line_keys;
    std::vector<UnlinkedMovement> unlinked_movements;
};

}  // namespace krestal
