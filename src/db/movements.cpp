/*
 * Books settlements, adjustments and transfers into cash_transactions, and reads them back as
 * lists, records chosen by id, and balances. A public create method opens a database transaction
 * and hands its connection to the matching _book_ step, which finishes its checks before its first
 * insert. The three steps share insert_transaction, which stores a positive amount and leaves the
 * sign to the direction column; balances apply that sign when they sum. The list readers share one
 * SELECT and one row reader, then add what the rows paid from AllocationLabels.
 */
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/allocation_labels.h"
#include "db/database_access.h"
#include "db/id_list.h"
#include "db/signed_amounts.h"
#include "db/sql_conditions.h"
#include "db/sql_values.h"
#include "platform/uuid.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/sort_by_key.h"
#include "utils/text.h"
#include "utils/text_order.h"

namespace krestal {

namespace {

// Shared by adjustments and transfers. A settlement needs no such message, because it drops
// amounts of zero or less before it checks anything.
constexpr const char* AMOUNT_NOT_POSITIVE = "Сумата трябва да бъде по-голяма от нула.";

// One row of cash_transactions as the bookings write it; the exchange rate is
// always 1, so the base amount equals the amount.
struct NewTransaction {
    // Written as given. The filters and balances compare dates as text, so the format must be one
    // whose text order is also date order.
    std::string transaction_date;
    Id account_id = 0;
    Direction direction = DIRECTION_IN;
    TxType transaction_type = TX_RECEIPT;
    // Above zero in all three bookings; money going out is told apart only by the direction.
    Minor amount_minor = 0;
    Id currency_id = 0;
    std::optional<Id> payment_method_id;
    std::optional<std::string> description;
    // Set on both legs of a transfer to tie them together; settlements and adjustments leave it
    // empty.
    std::optional<std::string> transfer_group;
};

Id insert_transaction(SQLite::Database& connection, const NewTransaction& row) {
    SQLite::Statement insert(connection,
                             "INSERT INTO cash_transactions (transaction_date, account_id, "
                             "direction, transaction_type, amount_minor, currency_id, "
                             "exchange_rate_to_base, base_amount_minor, payment_method_id, "
                             "description, transfer_group) "
                             "VALUES (?, ?, ?, ?, ?, ?, '1', ?, ?, ?, ?)");
    insert.bind(1, row.transaction_date);
    insert.bind(2, row.account_id);
    insert.bind(3, stored(row.direction));
    insert.bind(4, stored(row.transaction_type));
    insert.bind(5, row.amount_minor);
    insert.bind(6, row.currency_id);
    // The exchange rate is a literal in the SQL, so from here on a placeholder's number is one
    // less than its column's position: placeholder 7 is base_amount_minor, the eighth column.
    insert.bind(7, row.amount_minor);
    bind_optional(insert, 8, row.payment_method_id);
    bind_optional(insert, 9, row.description);
    bind_optional(insert, 10, row.transfer_group);
    insert.exec();
    // SQLite keeps the last row id per connection, so it must be read before anything else is
    // inserted on this one.
    return connection.getLastInsertRowid();
}

// An unknown id and a deactivated account both find no row, so they are refused with the same
// message.
void require_active_account(SQLite::Database& connection, Id account_id) {
    SQLite::Statement query(connection, "SELECT 1 FROM accounts WHERE id = ? AND is_active = 1");
    query.bind(1, account_id);
    if (!query.executeStep()) throw ValidationError("Изберете активна сметка или каса.");
}

// Text that trims to nothing counts as missing, so a description of spaces alone also gets the
// fallback.
std::string text_or_default(std::string_view text, const char* fallback) {
    std::string clean = trimmed(text);
    return clean.empty() ? std::string(fallback) : clean;
}

// Money in may settle only sales, money out only purchases and expenses. An outgoing settlement
// that names a sale is therefore refused.
bool admissible_item_type(ItemType item_type, bool incoming) {
    if (incoming) return item_type == ITEM_SALE;
    return item_type == ITEM_PURCHASE || item_type == ITEM_EXPENSE;
}

// Checks one (item, amount) pair against what was stored before this booking.
void check_allocation(SQLite::Statement& item_query, Id item_id, Minor amount, bool incoming) {
    // One prepared statement serves all the pairs, and SQLite refuses new bindings on a statement
    // that has been stepped but not reset.
    item_query.reset();
    item_query.bind(1, item_id);
    // The order matters: the cancelled flag in column 2 can be read only once a row has been
    // found.
    if (!item_query.executeStep() || item_query.getColumn(2).getInt64() != 0) {
        throw ValidationError("Избрана позиция липсва или е анулирана.");
    }
    if (!admissible_item_type(code_of<ItemType>(item_query.getColumn(0)), incoming)) {
        throw ValidationError("Избрана е позиция с неправилна посока на плащане.");
    }
    // Column 1 is the item's gross amount, column 3 the sum already allocated to it. With 12000
    // gross and 5000 allocated, 7000 remains: paying 7000 passes and 7001 is refused.
    Minor remaining = item_query.getColumn(1).getInt64() - item_query.getColumn(3).getInt64();
    if (amount > remaining) throw ValidationError("Платената сума не може да надвишава остатъка.");
}

// Reads columns by position, so the indexes must change together with the select list of
// LIST_TRANSACTIONS_SQL. A movement without a payment method has NULL in columns 9 and 15, the
// latter through the LEFT JOIN. The callers fill allocated_to afterwards.
TransactionView transaction_from(SQLite::Statement& row) {
    return TransactionView{
        .id = row.getColumn(0).getInt64(),
        .transaction_date = row.getColumn(1).getString(),
        .account_id = row.getColumn(2).getInt64(),
        .direction = code_of<Direction>(row.getColumn(3)),
        .transaction_type = code_of<TxType>(row.getColumn(4)),
        .amount_minor = row.getColumn(5).getInt64(),
        .currency_id = row.getColumn(6).getInt64(),
        .exchange_rate_to_base = row.getColumn(7).getString(),
        .base_amount_minor = row.getColumn(8).getInt64(),
        .payment_method_id = optional_integer(row.getColumn(9)),
        .description = optional_text(row.getColumn(10)),
        .transfer_group = optional_text(row.getColumn(11)),
        .created_at = row.getColumn(12).getString(),
        .account_name = row.getColumn(13).getString(),
        .currency_code = row.getColumn(14).getString(),
        .payment_method = optional_text(row.getColumn(15)),
        .allocated_to = std::nullopt,
    };
}

// What each transaction paid (allocated_to) is added by AllocationLabels, and
// the order by sorting the records: in the engine, both cost several times more.
constexpr const char* LIST_TRANSACTIONS_SQL =
    "SELECT t.id, t.transaction_date, t.account_id, t.direction, t.transaction_type, "
    "t.amount_minor, t.currency_id, t.exchange_rate_to_base, t.base_amount_minor, "
    "t.payment_method_id, t.description, t.transfer_group, t.created_at, "
    "a.name, c.code, p.name "
    "FROM cash_transactions t "
    "JOIN accounts a ON a.id = t.account_id "
    "JOIN currencies c ON c.id = t.currency_id "
    "LEFT JOIN payment_methods p ON p.id = t.payment_method_id";

// Newest date first; of one date, the highest id first.
void sort_newest_first(std::vector<TransactionView>& transactions) {
    using Key = std::pair<TextOrder, Id>;
    // std::greater reverses both halves of the key: ids 7 and 9 of 2024-05-02 and id 12 of
    // 2024-05-01 come out as 9, 7, 12. list_transaction_ids asks SQLite for the same order, so
    // change the two together.
    sort_by_key(
        transactions,
        [](const TransactionView& transaction) {
            return Key{TextOrder(transaction.transaction_date), transaction.id};
        },
        std::greater<Key>());
}

// Binds an inclusive upper date bound; an absent or empty one is NULL (no bound).
void bind_date_bound(SQLite::Statement& query, int index, const std::optional<std::string>& as_of) {
    if (as_of && !as_of->empty()) {
        query.bind(index, *as_of);
    } else {
        // A bind without a value stores NULL, which the balance queries test with IS NULL to drop
        // the bound. An empty string would instead sort before any real date and leave those
        // movements out of the sum.
        query.bind(index);
    }
}

}  // namespace

// The booking step gets the connection instead of opening a transaction itself, so the movement
// and its allocations are written within the one opened here.
Id Database::create_settlement(const SettlementRequest& request) const {
    return transaction(
        [&](SQLite::Database& connection) -> Id { return _book_settlement(connection, request); });
}

// Turns the request into one movement for the total and one allocation per paid item. The movement
// has to come first, because the allocations store its id.
Id Database::_book_settlement(SQLite::Database& connection, const SettlementRequest& request) {
    std::vector<std::pair<Id, Minor>> pairs;
    for (const auto& pair : request.allocations) {
        // Amounts of zero or less are skipped, not refused: pairs (4, 5000) and (5, 0) settle item
        // 4 alone.
        if (pair.second > 0) pairs.push_back(pair);
    }
    // Tested after the filtering, so a request that holds only zero amounts is refused like an
    // empty one.
    if (pairs.empty()) throw ValidationError("Изберете поне една позиция и сума.");
    for (const auto& [item_id, amount] : pairs) require_amount_within_limit(amount);
    const bool incoming = request.incoming;
    require_active_account(connection, request.account_id);
    // The numbered parameter ?1 stands in both the outer query and the subquery, so one bind feeds
    // both. SUM over no rows is NULL, and COALESCE makes it 0 for an item nothing has been paid
    // on.
    SQLite::Statement item_query(
        connection,
        "SELECT item_type, gross_amount_minor, is_cancelled, "
        "(SELECT COALESCE(SUM(amount_minor), 0) FROM allocations WHERE cash_item_id = ?1) "
        "FROM cash_items WHERE id = ?1");
    Minor total = 0;
    // The checks run in a loop of their own before anything is inserted, so the sums they read do
    // not include this booking. The total becomes the movement's amount: 5000 and 2500 give one
    // movement of 7500.
    for (const auto& [item_id, amount] : pairs) {
        check_allocation(item_query, item_id, amount, incoming);
        add_to(total, amount);
    }
    Id currency_id = _base_currency_id(connection);

    Id transaction_id =
        insert_transaction(connection, NewTransaction{
                                           .transaction_date = request.transaction_date,
                                           .account_id = request.account_id,
                                           .direction = incoming ? DIRECTION_IN : DIRECTION_OUT,
                                           .transaction_type = incoming ? TX_RECEIPT : TX_PAYMENT,
                                           .amount_minor = total,
                                           .currency_id = currency_id,
                                           .payment_method_id = given_id(request.payment_method_id),
                                           .description = trimmed_or_null(request.description),
                                           .transfer_group = std::nullopt,
                                       });
    SQLite::Statement allocate(connection,
                               "INSERT INTO allocations (cash_transaction_id, cash_item_id, "
                               "amount_minor) VALUES (?, ?, ?)");
    for (const auto& [item_id, amount] : pairs) {
        // An executed statement must be reset before it takes new values. A reset keeps the old
        // bindings, but all three are set again here.
        allocate.reset();
        allocate.bind(1, transaction_id);
        allocate.bind(2, item_id);
        allocate.bind(3, amount);
        allocate.exec();
    }
    return transaction_id;
}

Id Database::create_adjustment(const AdjustmentRequest& request) const {
    return transaction(
        [&](SQLite::Database& connection) -> Id { return _book_adjustment(connection, request); });
}

// The opening flag picks only the type and the fallback description. The direction comes from
// incoming alone, so an opening balance below zero is booked as an outgoing movement.
Id Database::_book_adjustment(SQLite::Database& connection, const AdjustmentRequest& request) {
    // A negative amount is not a way to book a decrease: lowering a balance by 3000 takes an
    // amount of 3000 with incoming false.
    if (request.amount_minor <= 0) throw ValidationError(AMOUNT_NOT_POSITIVE);
    require_amount_within_limit(request.amount_minor);
    require_active_account(connection, request.account_id);
    Id currency_id = _base_currency_id(connection);
    return insert_transaction(
        connection, NewTransaction{
                        .transaction_date = request.transaction_date,
                        .account_id = request.account_id,
                        .direction = request.incoming ? DIRECTION_IN : DIRECTION_OUT,
                        .transaction_type = request.opening ? TX_OPENING : TX_ADJUSTMENT,
                        .amount_minor = request.amount_minor,
                        .currency_id = currency_id,
                        .payment_method_id = std::nullopt,
                        .description = text_or_default(
                            request.description, request.opening ? "Начално салдо" : "Корекция"),
                        .transfer_group = std::nullopt,
                    });
}

// Returns the transfer group, not a row id, because a transfer is two rows and the group names
// both.
std::string Database::create_transfer(const TransferRequest& request) const {
    return transaction([&](SQLite::Database& connection) -> std::string {
        return _book_transfer(connection, request);
    });
}

// Writes two movements of equal amount and opposite direction. A transfer of 10000 lowers the
// source and raises the destination by 10000, so total_balance stays the same.
std::string Database::_book_transfer(SQLite::Database& connection, const TransferRequest& request) {
    // Has to come before the account query: the same id twice in the IN list would match one row
    // and give the misleading message about two active accounts.
    if (request.source_account_id == request.destination_account_id) {
        throw ValidationError("Изходната и входящата сметка трябва да са различни.");
    }
    if (request.amount_minor <= 0) throw ValidationError(AMOUNT_NOT_POSITIVE);
    require_amount_within_limit(request.amount_minor);
    SQLite::Statement accounts(connection,
                               "SELECT currency_id FROM accounts "
                               "WHERE id IN (?, ?) AND is_active = 1");
    accounts.bind(1, request.source_account_id);
    accounts.bind(2, request.destination_account_id);
    std::vector<Id> currencies;
    while (accounts.executeStep()) currencies.push_back(accounts.getColumn(0).getInt64());
    // Fewer than two rows means that at least one account is missing or inactive. This must stay
    // ahead of the reads of currencies[0] and currencies[1].
    if (currencies.size() < 2) throw ValidationError("Изберете две активни сметки.");
    // The rows may come back in either order, so currencies[0] need not be the source's. That does
    // no harm, since the two must be equal to get past this point.
    if (currencies[0] != currencies[1]) {
        throw ValidationError("Тази версия поддържа трансфери само в една валута.");
    }

    std::string group = platform::random_uuid();
    NewTransaction leg{
        .transaction_date = request.transaction_date,
        .account_id = request.source_account_id,
        .direction = DIRECTION_OUT,
        .transaction_type = TX_TRANSFER,
        .amount_minor = request.amount_minor,
        .currency_id = currencies[0],
        .payment_method_id = std::nullopt,
        .description = text_or_default(request.description, "Вътрешен трансфер"),
        .transfer_group = group,
    };
    // The out leg goes first so that it carries the lower id.
    insert_transaction(connection, leg);
    // Only the account and the direction change, so both legs keep the same date, amount,
    // currency, description and group.
    leg.account_id = request.destination_account_id;
    leg.direction = DIRECTION_IN;
    insert_transaction(connection, leg);
    return group;
}

// Builds the SQL from the filters that are set, reads the rows unordered, adds what each one paid
// and sorts last.
std::vector<TransactionView> Database::list_transactions(const TransactionFilter& filter) const {
    // Absent filters become 0 or an empty string, so the tests below handle absent and blank
    // values alike.
    const std::int64_t direction = filter.direction ? stored(*filter.direction) : 0;
    Id account_id = filter.account_id.value_or(0);
    std::string date_from = filter.date_from.value_or("");
    std::string date_to = filter.date_to.value_or("");

    std::vector<std::string_view> conditions;
    if (direction != 0) conditions.emplace_back("t.direction = :direction");
    if (account_id != 0) conditions.emplace_back("t.account_id = :account_id");
    // Both date bounds are inclusive: the same day in date_from and date_to lists that day's
    // movements.
    if (!date_from.empty()) conditions.emplace_back("t.transaction_date >= :date_from");
    if (!date_to.empty()) conditions.emplace_back("t.transaction_date <= :date_to");
    const std::string sql = LIST_TRANSACTIONS_SQL + where_clause(conditions);
    // The rows and their labels are read within one read_snapshot call; split over two calls, a
    // booking could land between them.
    return read_snapshot([&](SQLite::Database& connection) {
        SQLite::Statement query(connection, sql);
        // These tests must match the ones that added the conditions. Binding a name the SQL does
        // not contain throws, while a parameter left unbound is NULL and its comparison matches no
        // row.
        if (direction != 0) query.bind(":direction", direction);
        if (account_id != 0) query.bind(":account_id", account_id);
        if (!date_from.empty()) query.bind(":date_from", date_from);
        if (!date_to.empty()) query.bind(":date_to", date_to);
        std::vector<TransactionView> transactions;
        // The highest id bounds their number; the untouched rest costs nothing.
        transactions.reserve(static_cast<std::size_t>(
            connection.execAndGet("SELECT COALESCE(MAX(id), 0) FROM cash_transactions")
                .getInt64()));
        while (query.executeStep()) transactions.push_back(transaction_from(query));

        std::vector<Id> ids;
        ids.reserve(transactions.size());
        for (const TransactionView& transaction : transactions) ids.push_back(transaction.id);
        const AllocationLabels labels = AllocationLabels::for_transactions(connection, ids);
        for (TransactionView& transaction : transactions) {
            transaction.allocated_to = labels.of(transaction.id);
        }
        // Sorting may follow the labelling because labels are looked up by id, not by position.
        sort_newest_first(transactions);
        return transactions;
    });
}

// Reads only ids, in the order of an unfiltered list_transactions; transactions_by_id can then
// load the full records for a part of them.
ListedTransactions Database::list_transaction_ids() const {
    return read_snapshot([](SQLite::Database& connection) {
        ListedTransactions listed;
        // The date index holds the ids too: the order is read without the rows.
        SQLite::Statement query(connection,
                                "SELECT id FROM cash_transactions "
                                "ORDER BY transaction_date DESC, id DESC");
        while (query.executeStep()) listed.ids.push_back(query.getColumn(0).getInt64());
        // Compares the bare amount, whatever the direction. If several movements share the largest
        // amount, which of them is returned is not fixed.
        SQLite::Statement largest(
            connection, "SELECT id FROM cash_transactions ORDER BY amount_minor DESC LIMIT 1");
        // With no movements there is no row, and largest stays absent.
        if (largest.executeStep()) listed.largest = largest.getColumn(0).getInt64();
        return listed;
    });
}

// Returns the records in the order of the given ids and leaves out ids that have no row: 9, 4, 7
// gives 9, 7 when 4 does not exist.
std::vector<TransactionView> Database::transactions_by_id(const std::vector<Id>& ids) const {
    if (ids.empty()) return {};
    // The ids travel as one JSON array in a single parameter, so the SQL text is the same for any
    // number of them and can be built once.
    static const std::string sql =
        std::string(LIST_TRANSACTIONS_SQL) + " WHERE t.id IN (SELECT value FROM json_each(:ids))";
    return read_snapshot([&](SQLite::Database& connection) {
        SQLite::Statement query(connection, sql);
        query.bind(":ids", json_id_list(ids));
        // IN does not return rows in the order of its list, so they are collected by id first and
        // then picked in the caller's order.
        std::unordered_map<Id, TransactionView> found;
        found.reserve(ids.size());
        while (query.executeStep()) {
            TransactionView transaction = transaction_from(query);
            found.emplace(transaction.id, std::move(transaction));
        }
        const AllocationLabels labels = AllocationLabels::for_transactions(connection, ids);
        std::vector<TransactionView> ordered;
        ordered.reserve(found.size());
        for (const Id id : ids) {
            const auto at = found.find(id);
            if (at == found.end()) continue;
            at->second.allocated_to = labels.of(id);
            ordered.push_back(std::move(at->second));
        }
        return ordered;
    });
}

// Sums the account's movements with their sign: 10000 in and 2500 out give 7500. It works on the
// caller's connection, so it can join other reads there.
Minor account_balance_on(SQLite::Database& connection, Id account_id,
                         const std::optional<std::string>& as_of) {
    static const std::string ACCOUNT_BALANCE =
        "SELECT COALESCE(SUM(" + signed_amount("amount_minor") +
        "), 0) FROM cash_transactions "
        "WHERE account_id = ?1 AND (?2 IS NULL OR transaction_date <= ?2)";
    SQLite::Statement query(connection, ACCOUNT_BALANCE);
    query.bind(1, account_id);
    bind_date_bound(query, 2, as_of);
    // An aggregate without GROUP BY yields exactly one row even when nothing matches, so the
    // result of the step needs no test; COALESCE turns the empty sum into 0.
    query.executeStep();
    return query.getColumn(0).getInt64();
}

// Does not check that the account exists: an unknown id has no movements and gives 0.
Minor Database::account_balance(Id account_id, std::optional<std::string> as_of) const {
    return read([&](SQLite::Database& connection) {
        return account_balance_on(connection, account_id, as_of);
    });
}

// Sums base amounts, not account amounts, so that accounts in different currencies can be added
// up. The accounts table is not consulted, so movements of deactivated accounts count too.
Minor Database::total_balance(std::optional<std::string> as_of) const {
    static const std::string TOTAL_BALANCE = "SELECT COALESCE(SUM(" +
                                             signed_amount("base_amount_minor") +
                                             "), 0) FROM cash_transactions "
                                             "WHERE ?1 IS NULL OR transaction_date <= ?1";
    return read([&](SQLite::Database& connection) -> Minor {
        SQLite::Statement query(connection, TOTAL_BALANCE);
        bind_date_bound(query, 1, as_of);
        query.executeStep();
        return query.getColumn(0).getInt64();
    });
}

}  // namespace krestal
