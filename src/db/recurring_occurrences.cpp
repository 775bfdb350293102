#include "db/recurring_occurrences.h"

#include "db/database_access.h"
#include "db/sql_values.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/recurrence.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* PAID_BEFORE_PROGRAM = "преди програмата";
constexpr const char* SCHEDULE_CHANGED = "при промяна на графика";

std::string month_of(const std::string& date) {
    return date.substr(0, 7);
}

}  // namespace

SettledOccurrences::SettledOccurrences(SQLite::Database& connection) {
    SQLite::Statement query(connection,
                            "SELECT recurring_id, occurrence_date FROM recurring_occurrences");
    while (query.executeStep()) {
        const Id id = query.getColumn(0).getInt64();
        const std::string date = query.getColumn(1).getString();
        months_.emplace(id, month_of(date));
        dates_.emplace(id, date);
    }
}

bool SettledOccurrences::covers(Id recurring_id, const std::string& date) const {
    return dates_.contains({recurring_id, date}) ||
           months_.contains({recurring_id, month_of(date)});
}

void record_occurrence(SQLite::Database& connection, Id recurring_id,
                       std::string_view occurrence_date, std::optional<Id> item_id,
                       std::optional<std::string> note) {
    SQLite::Statement insert(connection,
                             "INSERT INTO recurring_occurrences "
                             "(recurring_id, occurrence_date, item_id, is_skipped, note) "
                             "VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, recurring_id);
    insert.bind(2, std::string(occurrence_date));
    bind_optional(insert, 3, item_id);
    insert.bind(4, item_id ? 0 : 1);
    bind_optional(insert, 5, note);
    insert.exec();
}

void pass_over_earlier_months(SQLite::Database& connection, Id recurring_id,
                              const RecurringInput& schedule) {
    SQLite::Statement done(connection,
                           "SELECT occurrence_date FROM recurring_occurrences "
                           "WHERE recurring_id = ? ORDER BY occurrence_date");
    done.bind(1, recurring_id);
    std::string latest;
    std::set<std::string> months;
    while (done.executeStep()) {
        latest = done.getColumn(0).getString();
        months.insert(month_of(latest));
    }
    if (latest.empty()) return;
    for (const std::string& date :
         occurrence_dates(schedule.first_date, schedule.every_months, schedule.last_date, latest)) {
        if (!months.insert(month_of(date)).second) continue;
        record_occurrence(connection, recurring_id, date, std::nullopt, SCHEDULE_CHANGED);
    }
}

void mark_paid_before(SQLite::Database& connection, Id recurring_id, const RecurringInput& schedule,
                      std::string_view before) {
    for (const std::string& date : occurrence_dates(schedule.first_date, schedule.every_months,
                                                    schedule.last_date, add_days(before, -1))) {
        record_occurrence(connection, recurring_id, date, std::nullopt, PAID_BEFORE_PROGRAM);
    }
}

std::vector<PendingOccurrence> Database::skipped_occurrences() const {
    return read([](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT o.recurring_id, o.occurrence_date, o.note, r.item_type, "
                                "r.gross_amount_minor, r.description, cp.name, r.due_days "
                                "FROM recurring_occurrences o "
                                "JOIN recurring_items r ON r.id = o.recurring_id "
                                "LEFT JOIN counterparties cp ON cp.id = r.counterparty_id "
                                "WHERE o.is_skipped = 1 AND r.is_active = 1 "
                                "ORDER BY o.occurrence_date, o.recurring_id");
        std::vector<PendingOccurrence> skipped;
        while (query.executeStep()) {
            PendingOccurrence occurrence;
            occurrence.recurring_id = query.getColumn(0).getInt64();
            occurrence.occurrence_date = query.getColumn(1).getString();
            occurrence.note = optional_text(query.getColumn(2));
            occurrence.item_type = code_of<ItemType>(query.getColumn(3));
            occurrence.gross_amount_minor = query.getColumn(4).getInt64();
            occurrence.description = query.getColumn(5).getString();
            occurrence.counterparty_name = optional_text(query.getColumn(6));
            occurrence.due_date = add_days(occurrence.occurrence_date, query.getColumn(7).getInt());
            occurrence.display_name = has_text(occurrence.counterparty_name)
                                          ? *occurrence.counterparty_name
                                          : occurrence.description;
            occurrence.skipped = true;
            skipped.push_back(std::move(occurrence));
        }
        return skipped;
    });
}

void Database::restore_occurrence(Id recurring_id, std::string_view occurrence_date) const {
    transaction([&](SQLite::Database& connection) {
        SQLite::Statement found(connection,
                                "SELECT is_skipped FROM recurring_occurrences "
                                "WHERE recurring_id = ? AND occurrence_date = ?");
        found.bind(1, recurring_id);
        found.bind(2, std::string(occurrence_date));
        if (!found.executeStep()) throw ValidationError("Това плащане не е пропуснато.");
        if (found.getColumn(0).getInt() == 0) {
            throw ValidationError(
                "Това плащане е осчетоводено. Анулирайте позицията му, за да го върнете.");
        }
        SQLite::Statement remove(connection,
                                 "DELETE FROM recurring_occurrences "
                                 "WHERE recurring_id = ? AND occurrence_date = ?");
        remove.bind(1, recurring_id);
        remove.bind(2, std::string(occurrence_date));
        remove.exec();
    });
}

std::optional<OccurrenceOfItem> Database::occurrence_of_item(Id item_id) const {
    return read([&](SQLite::Database& connection) -> std::optional<OccurrenceOfItem> {
        SQLite::Statement query(connection,
                                "SELECT o.recurring_id, r.description, o.occurrence_date "
                                "FROM recurring_occurrences o "
                                "JOIN recurring_items r ON r.id = o.recurring_id "
                                "WHERE o.item_id = ?");
        query.bind(1, item_id);
        if (!query.executeStep()) return std::nullopt;
        return OccurrenceOfItem{query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                                query.getColumn(2).getString()};
    });
}

}  // namespace krestal
