#include "db/health_checks.h"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "db/database_access.h"
#include "db/signed_amounts.h"
#include "platform/paths.h"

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

std::vector<HealthCheck> checks_on(SQLite::Database& connection) {
    return {
        reported(INTEGRITY_CHECK, [&] { return integrity_check(connection); }),
        reported(OVERPAID_CHECK,
                 [&] { return count_check(connection, OVERPAID_CHECK, COUNT_OVERPAID_ITEMS); }),
        reported(
            TRANSFERS_CHECK,
            [&] { return count_check(connection, TRANSFERS_CHECK, count_unbalanced_transfers()); }),
    };
}

// A file that cannot even be opened is the gravest finding of all: it is
// reported, never an earlier result kept.
std::vector<HealthCheck> not_opened(const std::exception& error) {
    return {HealthCheck{
        .name = INTEGRITY_CHECK, .ok = false, .detail = with_findings(NOT_RUN, error.what())}};
}

std::vector<HealthCheck> checks_on_own_connection(const HealthCheckRun& run, std::stop_token stop) {
    SQLite::Database connection(platform::utf8(run.file),
                                SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                                static_cast<int>(run.busy_timeout.count()));
    // The schema is read as the connection opens, as the program's other
    // connections read it: a file that is no database fails here, whole.
    connection.execAndGet("SELECT count(*) FROM sqlite_master");
    // SQLite forgets an interrupt that comes while none of the connection's
    // statements runs: one kept running for the whole run makes an interrupt
    // between two checks stop the next one too.
    SQLite::Statement running(connection, "SELECT 1");
    running.executeStep();
    // The one call on the connection that another thread may make; the
    // callback has ended before the connection closes.
    const std::stop_callback interrupt(
        stop, [&connection] { sqlite3_interrupt(connection.getHandle()); });
    if (run.on_open) run.on_open(stop);
    return checks_on(connection);
}

}  // namespace

std::vector<std::string> health_check_names() {
    return {INTEGRITY_CHECK, OVERPAID_CHECK, TRANSFERS_CHECK};
}

std::vector<HealthCheck> Database::health_checks() const {
    try {
        return run_health_checks();
    } catch (const std::exception& error) {
        return not_opened(error);
    }
}

std::vector<HealthCheck> Database::run_health_checks() const {
    return read([](SQLite::Database& connection) { return checks_on(connection); });
}

std::optional<std::vector<HealthCheck>> read_only_health_checks(const HealthCheckRun& run,
                                                                std::stop_token stop) {
    std::vector<HealthCheck> checks;
    try {
        checks =
            with_translated_errors(run.file, [&] { return checks_on_own_connection(run, stop); });
    } catch (const std::exception& error) {
        checks = not_opened(error);
    }
    if (stop.stop_requested()) return std::nullopt;
    return checks;
}

}  // namespace krestal
