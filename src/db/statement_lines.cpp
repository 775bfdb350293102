/*
 * Books lines of a bank statement as cash movements and remembers which lines are done. Each line
 * passes through book_line, which refuses a known line, books or finds its movement, records the
 * link in statement_lines and learns IBANs. A single line runs in one transaction, and a list runs
 * over one shared connection with a transaction per line. statement_history reads the same table
 * back, giving the keys already booked and the movements no line stands on yet.
 */
#include <string>
#include <unordered_map>

#include "db/database_access.h"
#include "db/sql_values.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {

namespace {

// A line is known by its key within one account, so the same key on another account is still new.
void require_new_line(SQLite::Database& connection, const StatementBooking& booking) {
    SQLite::Statement known(connection,
                            "SELECT 1 FROM statement_lines WHERE account_id = ? AND line_key = ?");
    known.bind(1, booking.account_id);
    known.bind(2, booking.line_key);
    if (known.executeStep()) throw ValidationError("Този ред от извлечението вече е внесен.");
}

// A movement already in the books stands for the line only when it is the
// same money on the same account and no other line stands on it.
Id link_existing(SQLite::Database& connection, const StatementBooking& booking) {
    SQLite::Statement movement(connection,
                               "SELECT account_id, direction, amount_minor, "
                               "EXISTS (SELECT 1 FROM statement_lines "
                               "WHERE cash_transaction_id = t.id) "
                               "FROM cash_transactions t WHERE id = ?");
    movement.bind(1, booking.existing_transaction_id);
    // The step comes first so that columns are read only when a row exists; a missing movement
    // gets the same message as one that differs. Amounts are stored without a sign, so direction
    // has to be compared as well.
    if (!movement.executeStep() || movement.getColumn(0).getInt64() != booking.account_id ||
        code_of<Direction>(movement.getColumn(1)) !=
            (booking.incoming ? DIRECTION_IN : DIRECTION_OUT) ||
        movement.getColumn(2).getInt64() != booking.amount_minor) {
        throw ValidationError("Избраното движение не отговаря на реда от извлечението.");
    }
    if (movement.getColumn(3).getInt64() != 0) {
        throw ValidationError("Избраното движение вече е свързано с друг ред от извлечение.");
    }
    return booking.existing_transaction_id;
}

// _book_transfer returns the transfer's group, not a movement id, so the movement of that group on
// the statement's own account is looked up. If the transfer does not touch that account, the throw
// keeps the line from being recorded.
Id transfer_leg_on(SQLite::Database& connection, const std::string& group, Id account_id) {
    SQLite::Statement leg(connection,
                          "SELECT id FROM cash_transactions WHERE transfer_group = ? "
                          "AND account_id = ?");
    leg.bind(1, group);
    leg.bind(2, account_id);
    if (!leg.executeStep()) throw StateError("Преводът не засяга сметката на извлечението.");
    return leg.getColumn(0).getInt64();
}

Id book_movement(SQLite::Database& connection, const StatementBooking& booking) {
    switch (booking.kind) {
        case StatementBookingKind::settlement:
            return Database::_book_settlement(connection, booking.settlement);
        case StatementBookingKind::correction:
            return Database::_book_adjustment(connection, booking.correction);
        case StatementBookingKind::transfer:
            return transfer_leg_on(connection,
                                   Database::_book_transfer(connection, booking.transfer),
                                   booking.account_id);
        case StatementBookingKind::existing:
            return link_existing(connection, booking);
    }
    // Reached only when kind holds a value outside the cases above.
    throw StateError("Неизвестен вид осчетоводяване.");
}

void record_line(SQLite::Database& connection, const StatementBooking& booking, Id transaction_id) {
    SQLite::Statement insert(connection,
                             "INSERT INTO statement_lines (account_id, line_key, booking_date, "
                             "direction, amount_minor, text, cash_transaction_id) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, booking.account_id);
    insert.bind(2, booking.line_key);
    insert.bind(3, booking.booking_date);
    insert.bind(4, stored(booking.incoming ? DIRECTION_IN : DIRECTION_OUT));
    insert.bind(5, booking.amount_minor);
    insert.bind(6, booking.text);
    insert.bind(7, transaction_id);
    insert.exec();
}

// IBANs are learned once: one already known is never overwritten.
void learn_ibans(SQLite::Database& connection, const StatementBooking& booking) {
    if (booking.counterparty_id && !booking.counterparty_iban.empty()) {
        SQLite::Statement learn(connection,
                                "UPDATE counterparties SET iban = ? WHERE id = ? AND iban IS NULL");
        learn.bind(1, booking.counterparty_iban);
        learn.bind(2, *booking.counterparty_id);
        learn.exec();
    }
    if (!booking.account_iban.empty()) {
        // An IBAN already held by any account is not given to a second one. The numbered ?1
        // appears twice but is bound once.
        SQLite::Statement learn(connection,
                                "UPDATE accounts SET iban = ?1 WHERE id = ?2 AND iban IS NULL "
                                "AND NOT EXISTS (SELECT 1 FROM accounts WHERE iban = ?1)");
        learn.bind(1, booking.account_iban);
        learn.bind(2, booking.account_id);
        learn.exec();
    }
}

// The movements of an account over some days, each statement binding the
// three as ?1, ?2 and ?3.
struct AccountPeriod {
    Id account_id;
    // Both dates are borrowed views, so the caller's text must outlive the struct; bind_to makes
    // strings of them for the statement.
    std::string_view date_from;
    std::string_view date_to;

    void bind_to(SQLite::Statement& statement) const {
        statement.bind(1, account_id);
        statement.bind(2, std::string(date_from));
        statement.bind(3, std::string(date_to));
    }
};

// Works in two queries joined in memory: the first lists the movements, the second adds their
// counterparties. BETWEEN includes both end dates and compares them as text, so they need a form
// that sorts by date, such as YYYY-MM-DD.
std::vector<UnlinkedMovement> unlinked_movements(SQLite::Database& connection,
                                                 const AccountPeriod& period) {
    std::vector<UnlinkedMovement> found;
    SQLite::Statement movements(connection,
                                "SELECT t.id, t.transaction_date, t.direction, t.amount_minor, "
                                "coalesce(t.description, '') "
                                "FROM cash_transactions t WHERE t.account_id = ?1 "
                                "AND t.transaction_date BETWEEN ?2 AND ?3 "
                                "AND NOT EXISTS (SELECT 1 FROM statement_lines s "
                                "WHERE s.cash_transaction_id = t.id) ORDER BY t.id");
    period.bind_to(movements);
    // Maps a movement id to its position in found; positions stay valid while the vector grows,
    // where pointers would not.
    std::unordered_map<Id, std::size_t> index_of;
    while (movements.executeStep()) {
        index_of.emplace(movements.getColumn(0).getInt64(), found.size());
        found.push_back(UnlinkedMovement{
            .id = movements.getColumn(0).getInt64(),
            .transaction_date = movements.getColumn(1).getString(),
            .incoming = code_of<Direction>(movements.getColumn(2)) == DIRECTION_IN,
            .amount_minor = movements.getColumn(3).getInt64(),
            .description = movements.getColumn(4).getString(),
            .counterparty_ids = {},
        });
    }
    // Whom those movements paid or were paid by, from the items they settle.
    SQLite::Statement parties(connection,
                              "SELECT DISTINCT a.cash_transaction_id, i.counterparty_id "
                              "FROM cash_transactions t "
                              "JOIN allocations a ON a.cash_transaction_id = t.id "
                              "JOIN cash_items i ON i.id = a.cash_item_id "
                              "WHERE t.account_id = ?1 AND t.transaction_date BETWEEN ?2 AND ?3 "
                              "AND i.counterparty_id IS NOT NULL "
                              "ORDER BY a.cash_transaction_id, i.counterparty_id");
    period.bind_to(parties);
    // DISTINCT merges repeats: a movement settling two items of counterparty 3 and one of
    // counterparty 5 ends with {3, 5}. One without allocations keeps an empty list.
    while (parties.executeStep()) {
        const auto movement = index_of.find(parties.getColumn(0).getInt64());
        // The second query does not leave out linked movements, so ids absent from the first
        // result are skipped here.
        if (movement == index_of.end()) continue;
        found[movement->second].counterparty_ids.push_back(parties.getColumn(1).getInt64());
    }
    return found;
}

// The duplicate check comes before any write, and the movement must exist before the line, which
// stores its id. All four steps need one transaction: a failure in a later step would otherwise
// leave a movement without its line. The caller provides that transaction.
Id book_line(SQLite::Database& connection, const StatementBooking& booking) {
    require_new_line(connection, booking);
    const Id transaction_id = book_movement(connection, booking);
    record_line(connection, booking, transaction_id);
    learn_ibans(connection, booking);
    return transaction_id;
}

}  // namespace

Id Database::book_statement_line(const StatementBooking& booking) const {
    return transaction(
        [&](SQLite::Database& connection) -> Id { return book_line(connection, booking); });
}

// Opening and closing a connection per line cost more than the lines
// themselves (the close writes the journal back into the file), so the run
// keeps one; each line still commits or rolls back on its own.
std::vector<StatementLineOutcome> Database::book_statement_lines(
    const std::vector<StatementBooking>& bookings) const {
    std::vector<StatementLineOutcome> outcomes;
    outcomes.reserve(bookings.size());
    // An empty list returns before any connection is opened.
    if (bookings.empty()) return outcomes;
    // Stands outside the loop's try, so a failure to open the file is thrown to the caller and not
    // reported as the outcome of a line.
    ClosingConnection connection = with_translated_errors(path, [&] { return connect(); });
    for (const StatementBooking& booking : bookings) {
        try {
            const Id id = with_translated_errors(path, [&] {
                // IMMEDIATE takes the write lock at the start, so no other connection can book the
                // same line between the check and the insert. If book_line throws, the guard's
                // destructor rolls back this line alone.
                SQLite::Transaction guard(connection.handle(),
                                          SQLite::TransactionBehavior::IMMEDIATE);
                const Id booked = book_line(connection.handle(), booking);
                guard.commit();
                return booked;
            });
            outcomes.push_back({id, ""});
        } catch (const KrestalError& error) {
            // Each booking gets one outcome in input order, either an id with empty text or no id
            // with the message. A refused line does not stop the run. Only KrestalError is caught;
            // another exception ends the run, while lines committed before it stay.
            outcomes.push_back({std::nullopt, error.what()});
        }
    }
    return outcomes;
}

// The line keys cover the whole account whatever the dates, so a line booked earlier is recognised
// outside the period too.
StatementHistory Database::statement_history(Id account_id, std::string_view date_from,
                                             std::string_view date_to) const {
    return read_snapshot([&](SQLite::Database& connection) {
        StatementHistory history;
        SQLite::Statement lines(connection,
                                "SELECT line_key FROM statement_lines WHERE account_id = ?");
        lines.bind(1, account_id);
        while (lines.executeStep()) history.line_keys.insert(lines.getColumn(0).getString());
        // Movements are listed only when both dates are given; with either one empty the list
        // stays empty.
        if (date_from.empty() || date_to.empty()) return history;
        history.unlinked_movements =
            unlinked_movements(connection, AccountPeriod{account_id, date_from, date_to});
        return history;
    });
}

}  // namespace krestal
