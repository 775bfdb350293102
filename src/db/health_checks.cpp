#include <functional>
#include <string>
#include <vector>

#include "db/database_access.h"
#include "db/signed_amounts.h"

namespace krestal {

namespace {

constexpr const char* INTEGRITY_CHECK = "Цялост на базата";
constexpr const char* OVERPAID_CHECK = "Няма надплатени позиции";
constexpr const char* TRANSFERS_CHECK = "Балансирани трансфери";

constexpr const char* COUNT_OVERPAID_ITEMS = R"(
    SELECT count(*)
    FROM cash_items i
    JOIN (SELECT cash_item_id, SUM(amount_minor) AS paid_minor
          FROM allocations GROUP BY cash_item_id) a ON a.cash_item_id = i.id
    WHERE a.paid_minor > i.gross_amount_minor)";

// A transfer is two legs of one amount, one in and one out.
const std::string& count_unbalanced_transfers() {
    static const std::string sql =
        "SELECT count(*) FROM (SELECT transfer_group FROM cash_transactions "
        "WHERE transfer_group IS NOT NULL GROUP BY transfer_group HAVING SUM(" +
        signed_amount("amount_minor") + ") <> 0 OR count(*) <> 2)";
    return sql;
}

constexpr const char* DAMAGED_FILE = "Файлът на базата е повреден. Възстановете последния архив.";
constexpr const char* NOT_RUN =
    "Проверката не можа да се изпълни. Ако файлът на базата е повреден, възстановете последния "
    "архив.";

// SQLite's own findings follow the sentence, on the lines below it.
std::string with_findings(const char* sentence, const std::string& findings) {
    return std::string(sentence) + "\n(" + findings + ")";
}

HealthCheck integrity_check(SQLite::Database& connection) {
    SQLite::Statement query(connection, "PRAGMA integrity_check");
    std::string first_row = query.executeStep() ? query.getColumn(0).getString() : "";
    bool ok = first_row == "ok";
    return HealthCheck{.name = INTEGRITY_CHECK,
                       .ok = ok,
                       .detail = ok ? "без грешки" : with_findings(DAMAGED_FILE, first_row)};
}

HealthCheck count_check(SQLite::Database& connection, const char* name,
                        const std::string& count_sql) {
    long long count = connection.execAndGet(count_sql).getInt64();
    return HealthCheck{.name = name, .ok = count == 0, .detail = std::to_string(count)};
}

// A damaged file can make a query itself fail; the checks report that instead of
// failing, since they are what the user runs to find out about such damage.
HealthCheck reported(const char* name, const std::function<HealthCheck()>& check) {
    try {
        return check();
    } catch (const SQLite::Exception& error) {
        return HealthCheck{
            .name = name, .ok = false, .detail = with_findings(NOT_RUN, error.what())};
    }
}

}  // namespace

std::vector<HealthCheck> Database::health_checks() const {
    // A file that cannot even be opened is the gravest finding of all: it is
    // reported, never an earlier result kept.
    try {
        return run_health_checks();
    } catch (const std::exception& error) {
        return {HealthCheck{
            .name = INTEGRITY_CHECK, .ok = false, .detail = with_findings(NOT_RUN, error.what())}};
    }
}

std::vector<HealthCheck> Database::run_health_checks() const {
    return read([](SQLite::Database& connection) {
        return std::vector<HealthCheck>{
            reported(INTEGRITY_CHECK, [&] { return integrity_check(connection); }),
            reported(OVERPAID_CHECK,
                     [&] { return count_check(connection, OVERPAID_CHECK, COUNT_OVERPAID_ITEMS); }),
            reported(TRANSFERS_CHECK,
                     [&] {
                         return count_check(connection, TRANSFERS_CHECK,
                                            count_unbalanced_transfers());
                     }),
        };
    });
}

}  // namespace krestal
