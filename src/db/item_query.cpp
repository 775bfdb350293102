#include "db/item_query.h"

#include <algorithm>
#include <optional>

#include "db/sql_values.h"
#include "utils/dates.h"
#include "utils/status.h"

namespace krestal::item_query {

namespace {

constexpr std::string_view ITEM_COLUMNS =
    "SELECT ci.id, ci.item_type, ci.counterparty_id, ci.description, ci.document_date, "
    "ci.document_number, ci.net_amount_minor, ci.vat_rate_id, ci.gross_amount_minor, "
    "ci.due_date, ci.category_id, ci.notes, ci.currency_id, ci.exchange_rate_to_base, "
    "ci.original_amount_minor, ci.base_amount_minor, ci.is_cancelled, ci.created_at, "
    "ci.updated_at, cp.name AS counterparty_name, cat.name AS category_name, "
    "vr.label AS vat_label, vr.rate_basis_points, cur.code AS currency_code, "
    "COALESCE(paid.paid_minor, 0) AS paid_minor "
    "FROM cash_items ci "
    "JOIN currencies cur ON cur.id = ci.currency_id "
    "LEFT JOIN counterparties cp ON cp.id = ci.counterparty_id "
    "LEFT JOIN categories cat ON cat.id = ci.category_id "
    "LEFT JOIN vat_rates vr ON vr.id = ci.vat_rate_id ";

// The index on cash_item_id does not hold the amount, so walking it costs one
// random table read per allocation; a straight scan grouped in a sorter is
// several times faster when every allocation is summed.
constexpr std::string_view PAID_ALL_ITEMS =
    "LEFT JOIN (SELECT cash_item_id, SUM(amount_minor) AS paid_minor "
    "FROM allocations NOT INDEXED GROUP BY cash_item_id) paid "
    "ON paid.cash_item_id = ci.id ";

constexpr std::string_view PAID_ONE_ITEM =
    "LEFT JOIN (SELECT cash_item_id, SUM(amount_minor) AS paid_minor "
    "FROM allocations WHERE cash_item_id = :item_id GROUP BY cash_item_id) paid "
    "ON paid.cash_item_id = ci.id ";

bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string display_name_of(const CashItemView& item) {
    if (present(item.counterparty_name)) return *item.counterparty_name;
    if (present(item.description)) return *item.description;
    return "—";
}

void read_stored_item(SQLite::Statement& row, CashItemView& item) {
    int column = 0;
    auto next = [&]() { return row.getColumn(column++); };
    item.id = next().getInt64();
    item.item_type = next().getInt64();
    item.counterparty_id = optional_integer(next());
    item.description = optional_text(next());
    item.document_date = next().getString();
    item.document_number = optional_text(next());
    item.net_amount_minor = next().getInt64();
    item.vat_rate_id = optional_integer(next());
    item.gross_amount_minor = next().getInt64();
    item.due_date = next().getString();
    item.category_id = optional_integer(next());
    item.notes = optional_text(next());
    item.currency_id = next().getInt64();
    item.exchange_rate_to_base = next().getString();
    item.original_amount_minor = next().getInt64();
    item.base_amount_minor = next().getInt64();
    item.is_cancelled = next().getInt64();
    item.created_at = next().getString();
    item.updated_at = next().getString();
    item.counterparty_name = optional_text(next());
    item.category_name = optional_text(next());
    item.vat_label = optional_text(next());
    item.rate_basis_points = optional_integer(next());
    item.currency_code = next().getString();
    item.paid_minor = next().getInt64();
}

void decorate(CashItemView& item, std::string_view today) {
    item.remaining_minor = std::max<Minor>(0, item.gross_amount_minor - item.paid_minor);
    item.status = status_for_item_on(
        ItemStatusInput{
            .remaining_minor = item.remaining_minor,
            .paid_minor = item.paid_minor,
            .due_date = item.due_date,
            .is_cancelled = item.is_cancelled != 0,
        },
        today);
    item.display_name = display_name_of(item);
}

}  // namespace

std::size_t stored_item_count(SQLite::Database& connection) {
    return static_cast<std::size_t>(
        connection.execAndGet("SELECT count(*) FROM cash_items").getInt64());
}

std::string sql(PaidScope scope, std::string_view where, std::string_view order_by) {
    std::string text(ITEM_COLUMNS);
    text += scope == PaidScope::one_item ? PAID_ONE_ITEM : PAID_ALL_ITEMS;
    if (!where.empty()) {
        text += "WHERE ";
        text += where;
        text += ' ';
    }
    if (!order_by.empty()) {
        text += "ORDER BY ";
        text += order_by;
    }
    return text;
}

std::vector<CashItemView> read_views(SQLite::Statement& query, std::size_t expected_rows) {
    // One date for the whole list, so a list read across midnight stays consistent.
    const std::string today = today_iso();
    std::vector<CashItemView> items;
    // Growing a vector of large records costs more than the query itself.
    items.reserve(expected_rows);
    while (query.executeStep()) {
        CashItemView& item = items.emplace_back();
        read_stored_item(query, item);
        decorate(item, today);
    }
    return items;
}

}  // namespace krestal::item_query
