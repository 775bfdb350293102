/*
 * Lists and saves the records that cash items and transactions refer to: counterparties,
 * categories, VAT rates, payment methods and accounts. A list runs a fixed SELECT inside a read
 * callback, turns rows into records by column position and, where names are the order, sorts them
 * in memory rather than in SQL. A save trims and validates its input before it asks for a
 * transaction, then checks that the name is free and writes the row in the same callback, so check
 * and write belong to one unit. With an id a save updates the row and makes it active again;
 * without one it inserts and returns the new row's id.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/database_access.h"
#include "db/signed_amounts.h"
#include "db/sql_values.h"
#include "db/sqlite_errors.h"
#include "utils/errors.h"
#include "utils/iban.h"
#include "utils/letter_case.h"
#include "utils/text.h"

namespace krestal {

namespace {

// Columns are taken by position, so this order has to match the SELECT of list_counterparties.
// Notes and IBAN may be NULL in the table, hence optional_text for those two alone.
Counterparty counterparty_from(SQLite::Statement& row) {
    return Counterparty{
        .id = row.getColumn(0).getInt64(),
        .name = row.getColumn(1).getString(),
        .roles = row.getColumn(2).getInt64(),
        .notes = optional_text(row.getColumn(3)),
        .is_active = row.getColumn(4).getInt64(),
        .created_at = row.getColumn(5).getString(),
        .iban = optional_text(row.getColumn(6)),
    };
}

// Tied by position to the SELECT of list_categories; a column added there belongs at the end, or
// the numbers here must move with it.
Category category_from(SQLite::Statement& row) {
    return Category{
        .id = row.getColumn(0).getInt64(),
        .name = row.getColumn(1).getString(),
        .item_type = code_of<ItemType>(row.getColumn(2)),
        .is_active = row.getColumn(3).getInt64(),
    };
}

VatRate vat_rate_from(SQLite::Statement& row) {
    return VatRate{
        .id = row.getColumn(0).getInt64(),
        .label = row.getColumn(1).getString(),
        .rate_basis_points = row.getColumn(2).getInt64(),
        .tax_code = row.getColumn(3).getString(),
        .is_active = row.getColumn(4).getInt64(),
    };
}

PaymentMethod payment_method_from(SQLite::Statement& row) {
    return PaymentMethod{
        .id = row.getColumn(0).getInt64(),
        .name = row.getColumn(1).getString(),
        .is_active = row.getColumn(2).getInt64(),
    };
}

// Two queries share this converter, so both must deliver the same ten columns in the same order.
// Column 8 is the balance: list_accounts computes it in SQL, while list_bookable_accounts selects
// a literal 0 there and fills the field afterwards.
AccountView account_from(SQLite::Statement& row) {
    return AccountView{
        .id = row.getColumn(0).getInt64(),
        .name = row.getColumn(1).getString(),
        .account_type = code_of<AccountType>(row.getColumn(2)),
        .currency_id = row.getColumn(3).getInt64(),
        .notes = optional_text(row.getColumn(4)),
        .is_active = row.getColumn(5).getInt64(),
        .created_at = row.getColumn(6).getString(),
        .currency_code = row.getColumn(7).getString(),
        .balance_minor = row.getColumn(8).getInt64(),
        .iban = optional_text(row.getColumn(9)),
    };
}

// Record appears only in the result, so callers have to name it, while Convert is deduced. The
// query's parameters must be bound before the call; a query without rows gives an empty vector.
template <class Record, class Convert>
std::vector<Record> all_rows(SQLite::Statement& query, Convert convert) {
    std::vector<Record> records;
    while (query.executeStep()) records.push_back(convert(query));
    return records;
}

// Orders records by a group (a type) and then by name, the names compared by
// their lower-case forms code point by code point: what NOCASE does for Latin
// letters, for every script. Records of equal names keep their order.
template <class Record, class Group>
void sort_by_name(std::vector<Record>& records, Group group) {
    // Each lower-case name is paired with the position of its record, so the conversion runs once
    // per record instead of twice in every comparison.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        keys.emplace_back(lower_case(records[index].name), index);
    }
    // The comparison looks up groups in the untouched records through the stored position. For
    // categories (type 2, "beta"), (type 1, "Zeta"), (type 1, "alpha") the result is alpha, Zeta,
    // beta: the type decides first, then "alpha" comes before "zeta".
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& left, const auto& right) {
        const auto left_group = group(records[left.second]);
        const auto right_group = group(records[right.second]);
        if (left_group != right_group) return left_group < right_group;
        return left.first < right.first;
    });
    std::vector<Record> sorted;
    sorted.reserve(records.size());
    // Every position occurs exactly once in the keys, so no record is moved from twice. Moving may
    // begin only now, because the comparison above still reads the records.
    for (const auto& [name, index] : keys) sorted.push_back(std::move(records[index]));
    records = std::move(sorted);
}

// A name that another row holds already, whatever its letter case, is refused
// as the table's own uniqueness rule refuses a name in the same case.
// `taken_query` is a fixed statement that finds such a row: ?1 the name's
// lower-case form, ?2 the row saved (0 for a new one), ?3 a further key.
void require_free_name(SQLite::Database& connection, const char* taken_query,
                       const std::string& table, const std::vector<std::string>& columns,
                       const std::string& name, std::optional<Id> id,
                       std::optional<std::int64_t> further_key = std::nullopt) {
    SQLite::Statement taken(connection, taken_query);
    taken.bind(1, lower_case(name));
    // AUTOINCREMENT ids start at 1, so 0 excludes no row for a new record. An existing record
    // passes its own id and is therefore no obstacle to itself, for instance when only the case of
    // its name changes.
    taken.bind(2, id.value_or(0));
    // Bound only when given: a query without ?3 has no such parameter, and SQLite answers a bind
    // outside the range with an error.
    if (further_key) taken.bind(3, *further_key);
    if (!taken.executeStep()) return;
    // Rebuilds the wording SQLite uses for its own failure, so both kinds of refusal look alike to
    // the code that handles them. For categories it reads "UNIQUE constraint failed:
    // categories.name, categories.item_type".
    std::string message = "UNIQUE constraint failed: ";
    for (std::size_t index = 0; index < columns.size(); ++index) {
        message += (index == 0 ? "" : ", ") + table + "." + columns[index];
    }
    throw ConstraintError(message, ConstraintKind::unique, table, columns);
}

// A statement names its account by IBAN, so two accounts may not share one.
void require_free_iban(SQLite::Database& connection, const std::string& iban,
                       std::optional<Id> id) {
    // Inactive accounts count as well, since the query does not look at is_active. Migration 4
    // adds the column without a uniqueness rule, so the check has to run in the same transaction
    // as the write.
    SQLite::Statement taken(connection, "SELECT 1 FROM accounts WHERE iban = ? AND id <> ?");
    taken.bind(1, iban);
    taken.bind(2, id.value_or(0));
    if (taken.executeStep()) throw ValidationError("Друга сметка вече има този IBAN.");
}

}  // namespace

std::vector<Counterparty> Database::list_counterparties(bool active_only) const {
    return read([&](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT id, name, roles, notes, is_active, created_at, iban "
                                "FROM counterparties WHERE (? = 0 OR is_active = 1) ORDER BY id");
        // With 0 the first half of the condition holds for every row and inactive ones are listed
        // too; with 1 only the second half can let a row through.
        query.bind(1, active_only ? 1 : 0);
        std::vector<Counterparty> counterparties = all_rows<Counterparty>(query, counterparty_from);
        // A constant group leaves the name as the sole key. Names with equal lower-case forms stay
        // in id order, which the query's ORDER BY supplies to the stable sort.
        sort_by_name(counterparties, [](const Counterparty&) { return 0; });
        return counterparties;
    });
}

// Writes name and roles only: on update the stored notes and IBAN stay as they are, and a new row
// starts with both NULL.
Id Database::save_counterparty(std::string_view name, std::int64_t roles,
                               std::optional<Id> item_id) const {
    std::string clean_name = trimmed(name);
    if (clean_name.empty()) throw ValidationError("Въведете име.");
    std::optional<Id> id = given_id(item_id);
    return transaction([&](SQLite::Database& connection) -> Id {
        // SQLite has no lower_case function of its own, so the connection must have one
        // registered, and it must fold letters as the C++ lower_case does or the bound key would
        // miss its match. The column's NOCASE collation folds ASCII letters only, so "Алфа" and
        // "алфа" would pass the table's rule and are caught here.
        require_free_name(connection,
                          "SELECT 1 FROM counterparties WHERE lower_case(name) = ?1 AND id <> ?2",
                          "counterparties", {"name"}, clean_name, id);
        if (id) {
            SQLite::Statement update(connection,
                                     "UPDATE counterparties SET name = ?, roles = ?, is_active = 1 "
                                     "WHERE id = ?");
            update.bind(1, clean_name);
            update.bind(2, roles);
            update.bind(3, *id);
            update.exec();
            return *id;
        }
        SQLite::Statement insert(connection,
                                 "INSERT INTO counterparties (name, roles) VALUES (?, ?)");
        insert.bind(1, clean_name);
        insert.bind(2, roles);
        insert.exec();
        // The last row id belongs to the connection, so it is read before anything else can insert
        // through it.
        return connection.getLastInsertRowid();
    });
}

std::vector<Category> Database::list_categories(std::optional<ItemType> item_type,
                                                bool active_only) const {
    return read([&](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT id, name, item_type, is_active FROM categories "
                                "WHERE (? = 0 OR item_type = ?) AND (? = 0 OR is_active = 1) "
                                "ORDER BY id");
        // Zero can stand for "no type filter" because the table admits only the types 1, 2 and 3.
        // The value is bound twice, once for the test against 0 and once for the comparison.
        const std::int64_t type_filter = item_type ? stored(*item_type) : 0;
        query.bind(1, type_filter);
        query.bind(2, type_filter);
        query.bind(3, active_only ? 1 : 0);
        std::vector<Category> categories = all_rows<Category>(query, category_from);
        // Grouping by type keeps the categories of one type together when no type filter is set;
        // with a filter all groups are equal and the name decides.
        sort_by_name(categories, [](const Category& category) { return category.item_type; });
        return categories;
    });
}

Id Database::save_category(std::string_view name, ItemType item_type,
                           std::optional<Id> item_id) const {
    std::string clean_name = trimmed(name);
    if (clean_name.empty()) throw ValidationError("Въведете категория.");
    std::optional<Id> id = given_id(item_id);
    return transaction([&](SQLite::Database& connection) -> Id {
        // A category name is unique within its type only: the same name under type 1 does not
        // block it under type 2. The new type is the one checked, so moving a category to a type
        // that already holds its name is refused.
        require_free_name(connection,
                          "SELECT 1 FROM categories WHERE lower_case(name) = ?1 AND id <> ?2 "
                          "AND item_type = ?3",
                          "categories", {"name", "item_type"}, clean_name, id, stored(item_type));
        if (id) {
            SQLite::Statement update(connection,
                                     "UPDATE categories SET name = ?, item_type = ?, is_active = 1 "
                                     "WHERE id = ?");
            update.bind(1, clean_name);
            update.bind(2, stored(item_type));
            update.bind(3, *id);
            update.exec();
            return *id;
        }
        SQLite::Statement insert(connection,
                                 "INSERT INTO categories (name, item_type) VALUES (?, ?)");
        insert.bind(1, clean_name);
        insert.bind(2, stored(item_type));
        insert.exec();
        return connection.getLastInsertRowid();
    });
}

// Sorted by the engine, as the order is numeric and needs no letter-case rules; the id settles
// rates of equal basis points.
std::vector<VatRate> Database::list_vat_rates(bool active_only) const {
    return read([&](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT id, label, rate_basis_points, tax_code, is_active "
                                "FROM vat_rates WHERE (? = 0 OR is_active = 1) "
                                "ORDER BY rate_basis_points, id");
        query.bind(1, active_only ? 1 : 0);
        return all_rows<VatRate>(query, vat_rate_from);
    });
}

// Methods stay in id order, that is in the order they were added, and are not sorted by name like
// the other named records.
std::vector<PaymentMethod> Database::list_payment_methods(bool active_only) const {
    return read([&](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT id, name, is_active FROM payment_methods "
                                "WHERE (? = 0 OR is_active = 1) ORDER BY id");
        query.bind(1, active_only ? 1 : 0);
        return all_rows<PaymentMethod>(query, payment_method_from);
    });
}

// The LEFT JOIN with COALESCE keeps an account without transactions in the list, with balance 0.
// SQLite raises an error when an integer SUM leaves 64 bits, so one such account makes this whole
// list fail; list_bookable_accounts handles that case account by account.
std::vector<AccountView> Database::list_accounts(bool active_only) const {
    // Transactions are summed per account first, so the join meets one row per
    // account however many transactions there are.
    static const std::string LIST_ACCOUNTS =
        "SELECT a.id, a.name, a.account_type, a.currency_id, a.notes, a.is_active, "
        "a.created_at, c.code, COALESCE(moved.balance_minor, 0), a.iban "
        "FROM accounts a "
        "JOIN currencies c ON c.id = a.currency_id "
        "LEFT JOIN (SELECT account_id, SUM(" +
        signed_amount("amount_minor") +
        ") AS balance_minor FROM cash_transactions GROUP BY account_id) moved "
        "ON moved.account_id = a.id "
        "WHERE (? = 0 OR a.is_active = 1) "
        "ORDER BY a.id";
    return read([&](SQLite::Database& connection) {
        SQLite::Statement query(connection, LIST_ACCOUNTS);
        query.bind(1, active_only ? 1 : 0);
        std::vector<AccountView> accounts = all_rows<AccountView>(query, account_from);
        sort_by_name(accounts, [](const AccountView& account) { return account.account_type; });
        return accounts;
    });
}

std::vector<AccountView> Database::list_bookable_accounts() const {
    // Each balance on its own: one that leaves 64 bits (a file written by
    // other means) takes only its own account out of the choice.
    static const std::string LIST_ACCOUNTS =
        "SELECT a.id, a.name, a.account_type, a.currency_id, a.notes, a.is_active, "
        "a.created_at, c.code, 0, a.iban "
        "FROM accounts a JOIN currencies c ON c.id = a.currency_id "
        "WHERE a.is_active = 1 ORDER BY a.id";
    return read([&](SQLite::Database& connection) {
        SQLite::Statement query(connection, LIST_ACCOUNTS);
        std::vector<AccountView> fitting;
        // The rows are all read into a vector before the first balance is asked for, so the
        // balance queries do not run in the middle of stepping through the account list. The
        // reference is mutable because the balance replaces the selected 0.
        for (AccountView& account : all_rows<AccountView>(query, account_from)) {
            try {
                account.balance_minor = account_balance_on(connection, account.id);
            } catch (const SQLite::Exception& error) {
                // Only an overflowing sum drops an account. Any other database error is passed on,
                // otherwise a failed read would look like a shorter list of accounts.
                if (!is_sum_overflow(error)) throw;
                continue;
            }
            fitting.push_back(std::move(account));
        }
        sort_by_name(fitting, [](const AccountView& account) { return account.account_type; });
        return fitting;
    });
}

Id Database::save_account(std::string_view name, AccountType account_type, std::string_view notes,
                          std::optional<Id> item_id, std::string_view iban) const {
    std::string clean_name = trimmed(name);
    if (clean_name.empty()) throw ValidationError("Въведете име на сметката или касата.");
    // An enum can hold a number that matches none of its named values, so the type is checked here
    // and the user gets a readable message instead of the table's CHECK failure.
    if (!is_known(ACCOUNT_LABELS, account_type)) throw ValidationError("Невалиден тип сметка.");
    const std::optional<std::string> clean_notes = trimmed_or_null(notes);
    const std::optional<std::string> clean_iban = trimmed_or_null(valid_iban_or_throw(iban));
    std::optional<Id> id = given_id(item_id);
    return transaction([&](SQLite::Database& connection) -> Id {
        // Read on update too: an account is only saved while a base currency exists.
        Id currency_id = _base_currency_id(connection);
        require_free_name(connection,
                          "SELECT 1 FROM accounts WHERE lower_case(name) = ?1 AND id <> ?2",
                          "accounts", {"name"}, clean_name, id);
        // Accounts without an IBAN skip the check, so any number of them can exist side by side.
        if (clean_iban) require_free_iban(connection, *clean_iban, id);
        if (id) {
            // The currency is left out on purpose of the update's columns: an existing account
            // keeps the currency it was created with, whatever the base currency is now. Notes and
            // IBAN are overwritten even when absent, so saving without them clears the stored
            // values.
            SQLite::Statement update(connection,
                                     "UPDATE accounts SET name = ?, account_type = ?, notes = ?, "
                                     "iban = ?, is_active = 1 WHERE id = ?");
            update.bind(1, clean_name);
            update.bind(2, stored(account_type));
            bind_optional(update, 3, clean_notes);
            bind_optional(update, 4, clean_iban);
            update.bind(5, *id);
            update.exec();
            return *id;
        }
        SQLite::Statement insert(connection,
                                 "INSERT INTO accounts (name, account_type, currency_id, notes, "
                                 "iban) VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, clean_name);
        insert.bind(2, stored(account_type));
        insert.bind(3, currency_id);
        bind_optional(insert, 4, clean_notes);
        bind_optional(insert, 5, clean_iban);
        insert.exec();
        return connection.getLastInsertRowid();
    });
}

}  // namespace krestal
