/*
 * Builds the SELECT statements for cash items, runs them and turns the rows into views complete
 * with remaining amount, status and display name. The statement texts share a column list that the
 * row reader consumes by position, so the two change together. A filter goes through one function
 * that both writes its conditions and binds its values, which keeps the full listing and the
 * id-only listing in agreement on what matches. No statement has an ORDER BY: rows are sorted in
 * memory after reading, by due date and then id. A window of ids from the id-only listing can
 * later be turned into full views in the same order.
 */
#include "db/item_query.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/id_list.h"
#include "db/sql_conditions.h"
#include "db/sql_values.h"
#include "utils/letter_case.h"
#include "utils/sort_by_key.h"
#include "utils/status.h"
#include "utils/text.h"
#include "utils/text_order.h"

namespace krestal::item_query {

namespace {

// The order here is the order in which read_stored_item takes the columns: a column added, removed
// or moved in one place needs the same change in the other. The trailing space separates the list
// from the FROM that follows it.
constexpr std::string_view ITEM_COLUMNS =
    "SELECT ci.id, ci.item_type, ci.counterparty_id, ci.description, ci.document_date, "
    "ci.document_number, ci.net_amount_minor, ci.vat_rate_id, ci.gross_amount_minor, "
    "ci.due_date, ci.category_id, ci.notes, ci.currency_id, ci.exchange_rate_to_base, "
    "ci.original_amount_minor, ci.base_amount_minor, ci.is_cancelled, ci.created_at, "
    "ci.updated_at, cp.name AS counterparty_name, cat.name AS category_name, "
    "vr.label AS vat_label, vr.rate_basis_points, cur.code AS currency_code, ci.paid_minor ";

// The currency is an inner join, so an item without a matching currency row is left out. The other
// three are left joins: an item with no counterparty, category or VAT rate stays, with NULL in
// those columns.
constexpr std::string_view ITEM_JOINS =
    " JOIN currencies cur ON cur.id = ci.currency_id "
    "LEFT JOIN counterparties cp ON cp.id = ci.counterparty_id "
    "LEFT JOIN categories cat ON cat.id = ci.category_id "
    "LEFT JOIN vat_rates vr ON vr.id = ci.vat_rate_id";

// Lists read most of the table: walking the due-date or type index would fetch
// every row from another page. NOT INDEXED still finds a single id directly.
constexpr std::string_view EVERY_ITEM = "FROM cash_items ci NOT INDEXED";

// The open items alone, through the index that holds only them; its
// conditions must be among the query's for the engine to take it.
constexpr std::string_view OPEN_ITEMS = "FROM cash_items ci INDEXED BY ix_cash_items_open";
// The comparison is strict: with a gross amount of 10000, an item with 9999 paid is open, while
// one with 10000 or 12000 paid is not.
constexpr std::string_view OPEN_CONDITIONS =
    "ci.is_cancelled = 0 AND ci.gross_amount_minor > ci.paid_minor";

std::string select_from(std::string_view items) {
    std::string text(ITEM_COLUMNS);
    text += items;
    text += ITEM_JOINS;
    return text;
}

// The first of counterparty name and description that has text wins; an item with neither shows a
// dash, so the result is never empty.
std::string display_name_of(const CashItemView& item) {
    if (has_text(item.counterparty_name)) return *item.counterparty_name;
    if (has_text(item.description)) return *item.description;
    return "—";
}

// Fills only what the row holds; the remaining amount, status and display name are left to
// decorate.
void read_stored_item(SQLite::Statement& row, CashItemView& item) {
    int column = 0;
    // Each call moves on by one column, so every assignment below stays a statement of its own, in
    // the order of ITEM_COLUMNS. A skipped or swapped line would shift values into the wrong
    // fields.
    auto next = [&]() { return row.getColumn(column++); };
    item.id = next().getInt64();
    item.item_type = code_of<ItemType>(next());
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
    // An overpaid item has nothing remaining rather than a negative amount: gross 10000 with 12000
    // paid gives 0, not -2000. This comes before the status, which is worked out from it.
    item.remaining_minor = std::max<Minor>(0, item.gross_amount_minor - item.paid_minor);
    item.status = status_for_item(
        ItemStatusInput{
            .remaining_minor = item.remaining_minor,
            .paid_minor = item.paid_minor,
            .due_date = item.due_date,
            .is_cancelled = item.is_cancelled != 0,
        },
        today);
    item.display_name = display_name_of(item);
}

// The highest item id bounds the number of items from above without counting
// them. Growing a vector of large records costs more than the query itself;
// the untouched rest of a reservation costs nothing.
std::size_t item_count_bound(SQLite::Database& connection) {
    // MAX over an empty table is NULL, which COALESCE turns into 0. With ids 1, 2 and 9 the bound
    // is 9 for three items; it serves only as a reservation.
    return static_cast<std::size_t>(
        connection.execAndGet("SELECT COALESCE(MAX(id), 0) FROM cash_items").getInt64());
}

// Both orders put the earliest due date first and differ only among items due on the same day: of
// ids 4 and 7, due_then_newest puts 7 first and the other order puts 4 first.
void sort_items(std::vector<CashItemView>& items, Order order) {
    using Key = std::pair<TextOrder, Id>;
    const bool newest_first = order == Order::due_then_newest;
    sort_by_key(
        items,
        [](const CashItemView& item) {
            return Key{TextOrder(item.due_date), item.id};
        },
        [newest_first](const Key& left, const Key& right) {
            if (left.first != right.first) return left.first < right.first;
            return newest_first ? left.second > right.second : left.second < right.second;
        });
}

// The query must come with its values already bound. Items are returned in the order the engine
// yields them, which is not a promised one, so callers sort afterwards.
std::vector<CashItemView> read_items(SQLite::Database& connection, SQLite::Statement& query,
                                     std::string_view today) {
    std::vector<CashItemView> items;
    items.reserve(item_count_bound(connection));
    while (query.executeStep()) {
        CashItemView& item = items.emplace_back();
        read_stored_item(query, item);
        decorate(item, today);
    }
    return items;
}

// How a search text is matched.
enum class Search {
    none,         // no search text: no condition
    like,         // ASCII alone: LIKE folds it
    folded,       // other letters, no wildcard: contains_lower
    folded_like,  // other letters and a wildcard: LIKE over lower_case
};

// "abc" and "a%" are both like, since ASCII needs no folding here even with a wildcard. "Фирма" is
// folded, and "Фирма_1" is folded_like.
Search search_of(std::string_view text) {
    if (text.empty()) return Search::none;
    if (!has_non_ascii(text)) return Search::like;
    return text.find_first_of("%_") == std::string_view::npos ? Search::folded
                                                              : Search::folded_like;
}

// Every variant is wrapped in parentheses, so its ORs stay together beside the filter's other
// conditions. The name :pattern occurs several times but is one parameter, bound once. An item
// whose field or reference is NULL can still match through another branch.
std::string_view search_condition(Search search) {
    switch (search) {
        case Search::folded:
            // The pattern here is the bare lower-case text, without the percent signs that the
            // LIKE variants need.
            return "(contains_lower(ci.description, :pattern)"
                   " OR contains_lower(ci.document_number, :pattern)"
                   " OR ci.counterparty_id IN"
                   " (SELECT id FROM counterparties WHERE contains_lower(name, :pattern))"
                   " OR ci.category_id IN"
                   " (SELECT id FROM categories WHERE contains_lower(name, :pattern)))";
        case Search::folded_like:
            return "(lower_case(ci.description) LIKE :pattern"
                   " OR lower_case(ci.document_number) LIKE :pattern"
                   " OR ci.counterparty_id IN"
                   " (SELECT id FROM counterparties WHERE lower_case(name) LIKE :pattern)"
                   " OR ci.category_id IN"
                   " (SELECT id FROM categories WHERE lower_case(name) LIKE :pattern))";
        // Serves Search::like; filtered_query does not ask for a condition when the search is
        // none.
        default:
            return "(ci.description LIKE :pattern OR ci.document_number LIKE :pattern"
                   " OR ci.counterparty_id IN (SELECT id FROM counterparties WHERE name LIKE "
                   ":pattern)"
                   " OR ci.category_id IN (SELECT id FROM categories WHERE name LIKE :pattern))";
    }
}

}  // namespace

// The caller binds whatever parameters its conditions name.
std::string sql(const std::vector<std::string_view>& conditions) {
    return select_from(EVERY_ITEM) + where_clause(conditions);
}

// The list is taken by value so that the open conditions can be added to it; without them the
// engine could not use the index that OPEN_ITEMS insists on, and preparing the statement would
// fail.
std::string open_sql(std::vector<std::string_view> conditions) {
    conditions.push_back(OPEN_CONDITIONS);
    return select_from(OPEN_ITEMS) + where_clause(conditions);
}

std::vector<CashItemView> read_views(SQLite::Database& connection, SQLite::Statement& query,
                                     std::string_view today, Order order) {
    std::vector<CashItemView> items = read_items(connection, query, today);
    sort_items(items, order);
    return items;
}

namespace {

// The filter's conditions after `select`, its values bound.
SQLite::Statement filtered_query(SQLite::Database& connection, std::string_view select,
                                 const ItemFilter& filter) {
    // A missing type and a type stored as 0 both mean items of every type.
    const bool by_type = filter.item_type && stored(*filter.item_type) != 0;
    const std::string pattern_text = trimmed(filter.search);
    // Each bound is optional and inclusive, so setting both to the same day selects the items due
    // on that day.
    const bool from = filter.due_from.has_value();
    const bool to = filter.due_to.has_value();
    std::vector<std::string_view> conditions;
    if (by_type) conditions.push_back("ci.item_type = :item_type");
    if (!filter.include_cancelled) conditions.push_back("ci.is_cancelled = 0");
    if (from) conditions.push_back("ci.due_date >= :due_from");
    if (to) conditions.push_back("ci.due_date <= :due_to");
    // A typed % or _ stays a wildcard and a NULL field never matches. LIKE
    // ignores the case of Latin letters only, so a search with letters of other
    // scripts compares lower-case forms: through contains_lower, which folds as
    // it goes, or, for a text that holds a wildcard, through lower_case and
    // LIKE. Names are matched in their own small tables first, so the items are
    // read once without joining every row.
    const Search search = search_of(pattern_text);
    if (search != Search::none) conditions.push_back(search_condition(search));
    SQLite::Statement query(connection, std::string(select) + where_clause(conditions));
    // Each value is bound under the same test that added its condition, because binding a name the
    // statement does not contain throws.
    if (by_type) query.bind(":item_type", stored(*filter.item_type));
    if (from) query.bind(":due_from", *filter.due_from);
    if (to) query.bind(":due_to", *filter.due_to);
    if (search == Search::folded) query.bind(":pattern", lower_case(pattern_text));
    if (search == Search::like || search == Search::folded_like) {
        // The percent signs let the text match anywhere in a field: "Ab_1" becomes "%ab_1%". Lower
        // case is needed for folded_like, whose columns are lowered too, and changes nothing for
        // plain LIKE.
        std::string pattern = "%";
        pattern += lower_case(pattern_text);
        pattern += '%';
        query.bind(":pattern", pattern);
    }
    return query;
}

}  // namespace

std::vector<CashItemView> list(SQLite::Database& connection, const ItemFilter& filter,
                               std::string_view today) {
    SQLite::Statement query = filtered_query(connection, select_from(EVERY_ITEM), filter);
    return read_views(connection, query, today, Order::due_then_newest);
}

// Gives the ids in the order of list without building a view for each row, together with the
// largest gross amount and the longest document number among the matches.
ListedItems list_ids(SQLite::Database& connection, const ItemFilter& filter) {
    SQLite::Statement query =
        filtered_query(connection,
                       "SELECT ci.id, ci.due_date, ci.gross_amount_minor, ci.document_number "
                       "FROM cash_items ci NOT INDEXED",
                       filter);
    struct Key {
        std::string due;
        Id id;
    };
    std::vector<Key> keys;
    keys.reserve(item_count_bound(connection));
    ListedItems listed;
    std::size_t longest_number = 0;
    while (query.executeStep()) {
        keys.push_back({query.getColumn(1).getString(), query.getColumn(0).getInt64()});
        listed.largest_gross = std::max(listed.largest_gross, query.getColumn(2).getInt64());
        const SQLite::Column number = query.getColumn(3);
        // An item without a number has already given its id and amount above, so it drops out of
        // this comparison alone.
        if (number.isNull()) continue;
        const std::string_view text(number.getText(), static_cast<std::size_t>(number.getBytes()));
        // Bytes bound the letters from above: only a longer text is counted.
        if (text.size() <= longest_number) continue;
        // Six Cyrillic letters take 12 bytes, so they pass the byte test against a longest of 8
        // but lose here. On a tie the number found first stays. The text is copied because the
        // column's memory lasts only until the next step.
        if (const std::size_t letters = code_points(text); letters > longest_number) {
            longest_number = letters;
            listed.longest_number = std::string(text);
        }
    }
    // As read_views orders them: due date, then newest first.
    std::sort(keys.begin(), keys.end(), [](const Key& left, const Key& right) {
        if (left.due != right.due) return left.due < right.due;
        return left.id > right.id;
    });
    listed.ids.reserve(keys.size());
    for (const Key& key : keys) listed.ids.push_back(key.id);
    return listed;
}

// Returns the views in the order of ids, leaving out ids that no longer have a row, so the result
// can be shorter than the request.
std::vector<CashItemView> views_of(SQLite::Database& connection, const std::vector<Id>& ids,
                                   std::string_view today) {
    if (ids.empty()) return {};
    SQLite::Statement query(connection, sql({"ci.id IN (SELECT value FROM json_each(:ids))"}));
    query.bind(":ids", json_id_list(ids));
    // The order asked for here has no effect on the result, which is rearranged by ids below.
    std::vector<CashItemView> found = read_views(connection, query, today, Order::due_then_newest);
    // Maps each id to its place in found. For ids 7, 3, 5 where 3 is gone and found holds 5, 7,
    // the map is 5 to 0 and 7 to 1, and the result is 7, 5.
    std::unordered_map<Id, std::size_t> position;
    position.reserve(found.size());
    for (std::size_t index = 0; index < found.size(); ++index)
        position.emplace(found[index].id, index);
    std::vector<CashItemView> ordered;
    ordered.reserve(ids.size());
    for (const Id id : ids) {
        const auto at = position.find(id);
        // The view is moved out of found, not copied, so ids must hold each id at most once.
        if (at != position.end()) ordered.push_back(std::move(found[at->second]));
    }
    return ordered;
}

}  // namespace krestal::item_query
