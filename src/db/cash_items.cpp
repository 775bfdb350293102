/*
 * Adds, changes, cancels and reads cash items: purchases, sales and other expenses. Adding and
 * updating check the typed input first, then find or make the counterparty, work out the amounts
 * and store the row inside one immediate transaction, so a throw on the way also undoes a
 * counterparty just made. What is paid on an item is summed from its allocations, and that sum
 * limits both lowering the amount and cancelling. Reads that show a status take the day once,
 * before their snapshot, and leave the SQL and the row reading to item_query.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_access.h"
#include "db/item_query.h"
#include "db/sql_values.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/letter_case.h"
#include "utils/money.h"
#include "utils/text.h"

namespace krestal {

namespace {

void require_item_type(ItemType item_type) {
    if (!is_known(ITEM_LABELS, item_type)) throw ValidationError("Невалиден вид позиция.");
}

// Each use of a counterparty on an item marks it with the item type's role.
std::int64_t role_bit(ItemType item_type) {
    const std::int64_t role = role_of(item_type);
    // A role of 0 would add nothing in the OR of _ensure_counterparty and the use would go
    // unmarked, so it is refused.
    if (role == 0) throw ValidationError("Невалиден вид позиция.");
    return role;
}

// Purchases and sales cannot be stored without a counterparty; an expense may leave the name out.
bool needs_counterparty(ItemType item_type) {
    return item_type == ITEM_PURCHASE || item_type == ITEM_SALE;
}

// An absent text is passed on as an empty one, so the two end up stored alike.
std::optional<std::string> optional_trimmed(const std::optional<std::string>& text) {
    return trimmed_or_null(text.value_or(""));
}

struct ItemAmounts {
    Minor net_minor = 0;
    Minor gross_minor = 0;
    std::optional<Id> vat_rate_id;
};

// Absent in three cases that amounts_for refuses alike: no rate was chosen, the id is unknown, or
// the rate is no longer active.
std::optional<std::int64_t> active_rate_basis_points(SQLite::Database& connection,
                                                     const std::optional<Id>& vat_rate_id) {
    if (!vat_rate_id) return std::nullopt;
    SQLite::Statement query(
        connection, "SELECT rate_basis_points FROM vat_rates WHERE id = ? AND is_active = 1");
    query.bind(1, *vat_rate_id);
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn(0).getInt64();
}

// The amounts as typed, before anything is written.
void require_typed_amounts_within_limit(const CashItemInput& input) {
    require_amount_within_limit(input.net_amount_minor);
    // The typed gross is optional and is checked even for types whose gross is computed later.
    if (input.gross_amount_minor) require_amount_within_limit(*input.gross_amount_minor);
}

// Other expenses carry no VAT: their one amount is both net and gross. A gross
// computed from the net at the VAT rate keeps to the same limit as a typed one.
ItemAmounts amounts_for(SQLite::Database& connection, const CashItemInput& input) {
    if (input.item_type == ITEM_EXPENSE) {
        // With a net of 500 and no gross, both amounts become 500; with a net of 500 and a gross
        // of 700, both become 700, as the typed gross wins.
        Minor gross = input.gross_amount_minor.value_or(input.net_amount_minor);
        return ItemAmounts{.net_minor = gross, .gross_minor = gross, .vat_rate_id = std::nullopt};
    }
    std::optional<std::int64_t> rate = active_rate_basis_points(connection, input.vat_rate_id);
    if (!rate) throw ValidationError("Изберете валидна ставка за ДДС.");
    // A typed gross is ignored here, so net, rate and gross cannot disagree: 10000 at 2000 basis
    // points gives 12000.
    const Minor gross = gross_from_net(input.net_amount_minor, *rate);
    require_amount_within_limit(gross);
    return ItemAmounts{.net_minor = input.net_amount_minor,
                       .gross_minor = gross,
                       .vat_rate_id = input.vat_rate_id};
}

// Needs an open transaction, because looking up the name may insert a counterparty or widen its
// roles.
std::optional<Id> required_counterparty(SQLite::Database& connection, const CashItemInput& input) {
    std::optional<Id> counterparty_id =
        Database::_ensure_counterparty(connection, input.counterparty_name, input.item_type);
    // No id comes back only for a name that is blank or absent, which an expense is allowed.
    if (!counterparty_id && needs_counterparty(input.item_type)) {
        throw ValidationError("Контрагентът е задължителен.");
    }
    return counterparty_id;
}

Minor paid_amount(SQLite::Database& connection, Id item_id) {
    SQLite::Statement query(connection,
                            "SELECT COALESCE(SUM(amount_minor), 0) FROM allocations "
                            "WHERE cash_item_id = ?");
    query.bind(1, item_id);
    // A SUM without GROUP BY yields exactly one row, and COALESCE turns the NULL of an item
    // without allocations into 0, so the step's result needs no check.
    query.executeStep();
    return query.getColumn(0).getInt64();
}

bool item_exists(SQLite::Database& connection, Id item_id) {
    SQLite::Statement query(connection, "SELECT 1 FROM cash_items WHERE id = ?");
    query.bind(1, item_id);
    return query.executeStep();
}

// The columns that add and update write alike, bound by name.
void bind_item_fields(SQLite::Statement& statement, const CashItemInput& input,
                      const std::optional<Id>& counterparty_id, const ItemAmounts& amounts) {
    bind_optional(statement, ":counterparty_id", counterparty_id);
    bind_optional(statement, ":description", optional_trimmed(input.description));
    statement.bind(":document_date", input.document_date);
    bind_optional(statement, ":document_number", optional_trimmed(input.document_number));
    statement.bind(":net_amount_minor", amounts.net_minor);
    bind_optional(statement, ":vat_rate_id", amounts.vat_rate_id);
    // The statements use this one parameter for the gross, original and base amounts alike, so the
    // three columns stay equal.
    statement.bind(":gross_amount_minor", amounts.gross_minor);
    statement.bind(":due_date", input.due_date);
    bind_optional(statement, ":category_id", input.category_id);
    bind_optional(statement, ":notes", optional_trimmed(input.notes));
}

}  // namespace

std::optional<Id> Database::_ensure_counterparty(SQLite::Database& connection,
                                                 const std::optional<std::string>& name,
                                                 ItemType item_type) {
    std::optional<std::string> clean_name = optional_trimmed(name);
    // A blank name ends here, before the role is looked up and before anything is written.
    if (!clean_name) return std::nullopt;
    const std::int64_t role = role_bit(item_type);

    // Whatever the letter case of the typed name; of two names that a file
    // made earlier holds differing in case only, the older one.
    SQLite::Statement find(connection,
                           "SELECT id FROM counterparties WHERE lower_case(name) = ? "
                           "ORDER BY id LIMIT 1");
    // The typed name is lowered here and the stored one in the SQL, so both sides of the
    // comparison have the same form.
    find.bind(1, lower_case(*clean_name));
    if (find.executeStep()) {
        const Id id = find.getColumn(0).getInt64();
        // The OR adds a role without losing earlier ones: with bits 1 and 2, roles 1 becomes 3,
        // and a repeated 2 leaves it at 3. The stored spelling of the name is kept.
        SQLite::Statement add_role(connection,
                                   "UPDATE counterparties SET roles = roles | ? WHERE id = ?");
        add_role.bind(1, role);
        add_role.bind(2, id);
        add_role.exec();
        return id;
    }
    SQLite::Statement insert(connection, "INSERT INTO counterparties (name, roles) VALUES (?, ?)");
    insert.bind(1, *clean_name);
    insert.bind(2, role);
    insert.exec();
    return connection.getLastInsertRowid();
}

Id Database::add_cash_item(const CashItemInput& input) const {
    // Checked before the transaction opens, so bad input is refused without waiting for the write
    // lock.
    require_item_type(input.item_type);
    require_typed_amounts_within_limit(input);
    return transaction(
        [&](SQLite::Database& connection) { return insert_cash_item(connection, input); });
}

Id Database::insert_cash_item(SQLite::Database& connection, const CashItemInput& input) {
    // Repeats the checks of add_cash_item, so that a caller bringing its own transaction is held
    // to the same rules.
    require_item_type(input.item_type);
    require_typed_amounts_within_limit(input);
    const Id currency_id = _base_currency_id(connection);
    const std::optional<Id> counterparty_id = required_counterparty(connection, input);
    const ItemAmounts amounts = amounts_for(connection, input);
    // Tested on the final gross, after an expense's amount or the VAT computation is settled, not
    // on the typed figures.
    if (amounts.gross_minor <= 0) throw ValidationError("Сумата трябва да бъде по-голяма от нула.");
    SQLite::Statement insert(
        connection,
        "INSERT INTO cash_items (item_type, counterparty_id, description, document_date, "
        "document_number, net_amount_minor, vat_rate_id, gross_amount_minor, due_date, "
        "category_id, notes, currency_id, exchange_rate_to_base, original_amount_minor, "
        "base_amount_minor) "
        "VALUES (:item_type, :counterparty_id, :description, :document_date, "
        ":document_number, :net_amount_minor, :vat_rate_id, :gross_amount_minor, :due_date, "
        ":category_id, :notes, :currency_id, '1', :gross_amount_minor, :gross_amount_minor)");
    // The type is bound here and not in bind_item_fields, because an update does not write that
    // column.
    insert.bind(":item_type", stored(input.item_type));
    bind_item_fields(insert, input, counterparty_id, amounts);
    insert.bind(":currency_id", currency_id);
    insert.exec();
    // The counterparty's insert came earlier on this connection, so the last row id is now the
    // item's; another insert in between would change it.
    return connection.getLastInsertRowid();
}

void Database::update_cash_item(Id item_id, const CashItemInput& input) const {
    // No caller passes another type; refusing it keeps the role bits meaningful.
    require_item_type(input.item_type);
    require_typed_amounts_within_limit(input);
    transaction([&](SQLite::Database& connection) {
        // An UPDATE that matches no row succeeds silently, so a missing item has to be detected
        // beforehand.
        if (!item_exists(connection, item_id)) throw ValidationError("Записът не е намерен.");
        // The immediate transaction already holds the write lock, so no other connection can book
        // a payment between this sum and the update.
        const Minor paid_minor = paid_amount(connection, item_id);
        const std::optional<Id> counterparty_id = required_counterparty(connection, input);
        const ItemAmounts amounts = amounts_for(connection, input);
        // An amount equal to the paid sum passes: with 5000 paid, 5000 is accepted and 4999
        // refused.
        if (amounts.gross_minor < paid_minor) {
            throw ValidationError("Новата сума не може да е по-малка от вече платената сума.");
        }
        // A gross of 0 or less is left to the table's CHECK rule.
        SQLite::Statement update(
            connection,
            "UPDATE cash_items SET counterparty_id = :counterparty_id, "
            "description = :description, document_date = :document_date, "
            "document_number = :document_number, net_amount_minor = :net_amount_minor, "
            "vat_rate_id = :vat_rate_id, gross_amount_minor = :gross_amount_minor, "
            "due_date = :due_date, category_id = :category_id, notes = :notes, "
            "original_amount_minor = :gross_amount_minor, base_amount_minor = :gross_amount_minor, "
            "updated_at = CURRENT_TIMESTAMP "
            "WHERE id = :item_id");
        bind_item_fields(update, input, counterparty_id, amounts);
        update.bind(":item_id", item_id);
        update.exec();
    });
}

std::optional<CashItemView> Database::get_cash_item(Id item_id) const {
    // Taken once before the snapshot, so a midnight passing during the read cannot mix two days.
    const std::string day = today();
    return read_snapshot([&](SQLite::Database& connection) -> std::optional<CashItemView> {
        SQLite::Statement query(connection, item_query::sql({"ci.id = :item_id"}));
        query.bind(":item_id", item_id);
        std::vector<CashItemView> items =
            item_query::read_views(connection, query, day, item_query::Order::due_then_newest);
        if (items.empty()) return std::nullopt;
        // The vector ends with this call, so its view is moved out instead of copied.
        return std::move(items.front());
    });
}

std::vector<CashItemView> Database::list_cash_items(std::optional<ItemType> item_type,
                                                    std::string_view search,
                                                    bool include_cancelled) const {
    item_query::ItemFilter filter;
    filter.item_type = item_type;
    filter.search = search;
    filter.include_cancelled = include_cancelled;
    const std::string day = today();
    return read_snapshot(
        [&](SQLite::Database& connection) { return item_query::list(connection, filter, day); });
}

// Takes no day, since ids carry no status, and leaves include_cancelled at the filter's default.
ListedItems Database::list_cash_item_ids(std::optional<ItemType> item_type,
                                         std::string_view search) const {
    item_query::ItemFilter filter;
    filter.item_type = item_type;
    filter.search = search;
    return read_snapshot(
        [&](SQLite::Database& connection) { return item_query::list_ids(connection, filter); });
}

std::vector<CashItemView> Database::cash_items_by_id(const std::vector<Id>& ids) const {
    const std::string day = today();
    return read_snapshot(
        [&](SQLite::Database& connection) { return item_query::views_of(connection, ids, day); });
}

std::vector<CashItemView> Database::list_open_items(bool incoming) const {
    // Sales bring money in; purchases and other expenses take it out.
    const ItemType first = incoming ? ITEM_SALE : ITEM_PURCHASE;
    // Incoming names ITEM_SALE twice, so one statement with two placeholders serves both
    // directions.
    const ItemType second = incoming ? ITEM_SALE : ITEM_EXPENSE;
    const std::string day = today();
    return read_snapshot([&](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                item_query::open_sql({"ci.item_type IN (:first, :second)"}));
        query.bind(":first", stored(first));
        query.bind(":second", stored(second));
        return item_query::read_views(connection, query, day, item_query::Order::due_then_oldest);
    });
}

std::vector<CashItemView> Database::list_every_open_item() const {
    const std::string day = today();
    return read_snapshot([&](SQLite::Database& connection) {
        // No extra condition is given, so open items of every type come back in one list.
        SQLite::Statement query(connection, item_query::open_sql({}));
        return item_query::read_views(connection, query, day, item_query::Order::due_then_oldest);
    });
}

void Database::cancel_cash_item(Id item_id) const {
    transaction([&](SQLite::Database& connection) {
        // Even a partial payment blocks the cancellation; the allocations have to go first.
        if (paid_amount(connection, item_id) != 0) {
            throw ValidationError("Запис с плащания не може да бъде анулиран.");
        }
        // The row is kept and only flagged, so its id and amounts remain readable.
        SQLite::Statement cancel(connection,
                                 "UPDATE cash_items SET is_cancelled = 1, "
                                 "updated_at = CURRENT_TIMESTAMP WHERE id = ?");
        cancel.bind(1, item_id);
        cancel.exec();
        // The occurrence the item was booked for is pending again.
        SQLite::Statement give_back(connection,
                                    "DELETE FROM recurring_occurrences WHERE item_id = ?");
        // For an item that no occurrence was booked for, this deletes nothing. Both writes commit
        // together, so a cancelled item cannot keep its occurrence booked.
        give_back.bind(1, item_id);
        give_back.exec();
    });
}

}  // namespace krestal
