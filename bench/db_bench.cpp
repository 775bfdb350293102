// The data-store operations a user waits for, on generated businesses of
// 10 000, 30 000 and 100 000 cash items (bench_databases.h).
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>

#include "backup/backup_service.h"
#include "bench_databases.h"
#include "data_generator.h"
#include "db/database.h"
#include "models/statement_review.h"
#include "platform/temporary_folder.h"
#include "statement_plans.h"
#include "statements/camt053_reader.h"
#include "utils/dates.h"

namespace {

using krestal_bench::at_every_size;

// Gives each benchmark built on it the database for its first argument. The library calls SetUp
// before the body, so generating or opening a business stays outside the timed loop, and repeated
// runs at one size reuse the same database. When none could be had, SetUp marks the benchmark as
// skipped, but the body is still entered, so it must test ready() before it calls database().
class DataStore : public benchmark::Fixture {
  public:
    using benchmark::Fixture::SetUp;
    void SetUp(benchmark::State& state) override { database_ = krestal_bench::database_for(state); }

  protected:
    const krestal::Database& database() const { return *database_; }
    bool ready() const { return database_ != nullptr; }

  private:
    // Not owned: Databases holds the object until the process ends.
    const krestal::Database* database_ = nullptr;
};

// Reports the rows of one call: the benchmarks overwrite their count in each iteration and do not
// add it up, so the figure does not grow with the number of iterations.
void count_rows(benchmark::State& state, std::size_t rows) {
    state.counters["rows"] = static_cast<double>(rows);
}

// The listing without a filter, against which the searches below can be compared. The result is
// local to the loop body, so freeing it is timed along with building it. DoNotOptimize keeps the
// compiler from dropping the work.
BENCHMARK_DEFINE_F(DataStore, list_cash_items)(benchmark::State& state) {
    if (!ready()) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto items = database().list_cash_items();
        rows = items.size();
        benchmark::DoNotOptimize(items);
    }
    count_rows(state, rows);
}
BENCHMARK_REGISTER_F(DataStore, list_cash_items)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, list_cash_items_search)(benchmark::State& state) {
    if (!ready()) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto items = database().list_cash_items(std::nullopt, krestal_bench::SEARCH_TEXT);
        rows = items.size();
        benchmark::DoNotOptimize(items);
    }
    count_rows(state, rows);
}
BENCHMARK_REGISTER_F(DataStore, list_cash_items_search)->Apply(at_every_size);

// Nearly all items are turned down here, so the time goes mostly into looking and not into
// building rows. About 35 % of the generated items are sales, some 3 500 of 10 000, so even the
// smallest size gets as far as the sale numbers that hold this text.
BENCHMARK_DEFINE_F(DataStore, list_cash_items_search_few)(benchmark::State& state) {
    if (!ready()) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto items = database().list_cash_items(std::nullopt, krestal_bench::SEARCH_FEW_TEXT);
        rows = items.size();
        benchmark::DoNotOptimize(items);
    }
    count_rows(state, rows);
}
BENCHMARK_REGISTER_F(DataStore, list_cash_items_search_few)->Apply(at_every_size);

// The text is in lower case and the stored name is not, so a match needs case folding beyond
// ASCII.
BENCHMARK_DEFINE_F(DataStore, list_cash_items_search_cyrillic_few)(benchmark::State& state) {
    if (!ready()) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto items =
            database().list_cash_items(std::nullopt, krestal_bench::SEARCH_CYRILLIC_FEW_TEXT);
        rows = items.size();
        benchmark::DoNotOptimize(items);
    }
    count_rows(state, rows);
}
BENCHMARK_REGISTER_F(DataStore, list_cash_items_search_cyrillic_few)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, list_open_items)(benchmark::State& state) {
    if (!ready()) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto items = database().list_open_items(false);
        rows = items.size();
        benchmark::DoNotOptimize(items);
    }
    count_rows(state, rows);
}
BENCHMARK_REGISTER_F(DataStore, list_open_items)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, list_transactions)(benchmark::State& state) {
    if (!ready()) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto transactions = database().list_transactions();
        rows = transactions.size();
        benchmark::DoNotOptimize(transactions);
    }
    count_rows(state, rows);
}
BENCHMARK_REGISTER_F(DataStore, list_transactions)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, forecast)(benchmark::State& state) {
    if (!ready()) return;
    // Both dates are worked out once before the loop, so only the forecast itself is timed, from
    // the store's own today to 30 days later.
    const std::string today = database().today();
    const std::string end = krestal::add_days(today, 30);
    for (auto _ : state) {
        auto days = database().forecast(today, end);
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK_REGISTER_F(DataStore, forecast)->Apply(at_every_size);

// Asks for occurrences up to 30 days ahead. The generator writes 200 obligations at every size, so
// generated businesses differ here only in their other data.
BENCHMARK_DEFINE_F(DataStore, pending_occurrences)(benchmark::State& state) {
    if (!ready()) return;
    const std::string end = krestal::add_days(database().today(), 30);
    for (auto _ : state) {
        auto pending = database().pending_occurrences(end);
        benchmark::DoNotOptimize(pending);
    }
}
BENCHMARK_REGISTER_F(DataStore, pending_occurrences)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, list_recurring)(benchmark::State& state) {
    if (!ready()) return;
    for (auto _ : state) {
        auto obligations = database().list_recurring();
        benchmark::DoNotOptimize(obligations);
    }
}
BENCHMARK_REGISTER_F(DataStore, list_recurring)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, dashboard_stats)(benchmark::State& state) {
    if (!ready()) return;
    for (auto _ : state) {
        auto stats = database().dashboard_stats();
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK_REGISTER_F(DataStore, dashboard_stats)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, dashboard_overview)(benchmark::State& state) {
    if (!ready()) return;
    for (auto _ : state) {
        auto overview = database().dashboard_overview();
        benchmark::DoNotOptimize(overview);
    }
}
BENCHMARK_REGISTER_F(DataStore, dashboard_overview)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, health_checks)(benchmark::State& state) {
    if (!ready()) return;
    for (auto _ : state) {
        auto checks = database().health_checks();
        benchmark::DoNotOptimize(checks);
        for (const krestal::HealthCheck& check : checks) {
            // A check that is not ok turns the result into an error with the check's name, so a
            // time from a faulty database does not pass as a valid one.
            if (!check.ok) state.SkipWithError(("failed check: " + check.name).c_str());
        }
    }
}
BENCHMARK_REGISTER_F(DataStore, health_checks)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, create_backup)(benchmark::State& state) {
    if (!ready()) return;
    // Made before the loop and removed after it, so neither is timed. Each iteration passes the
    // same archive path.
    krestal::platform::TemporaryFolder folder("veltrano-bench-backup-");
    krestal::BackupService backups(database());
    for (auto _ : state) {
        auto written = backups.create_backup(folder.path() / "bench.krestalbackup");
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK_REGISTER_F(DataStore, create_backup)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, inspect_backup)(benchmark::State& state) {
    if (!ready()) return;
    krestal::platform::TemporaryFolder folder("veltrano-bench-backup-");
    krestal::BackupService backups(database());
    // Written once before the loop, so only the inspection is timed; the folder must live as long
    // as the archive is read.
    const auto archive = backups.create_backup(folder.path() / "bench.krestalbackup");
    for (auto _ : state) {
        auto manifest = backups.inspect_backup(archive);
        benchmark::DoNotOptimize(manifest);
    }
}
BENCHMARK_REGISTER_F(DataStore, inspect_backup)->Apply(at_every_size);

// A month's statement of 5 000 lines read from its XML and matched against
// the business's open items, as the review window does before it shows them;
// beside it the floor of the reading, the XML parser alone.
BENCHMARK_DEFINE_F(DataStore, statement_read_and_match)(benchmark::State& state) {
    if (!ready()) return;
    const std::string xml = krestal_bench::statement_xml(database());
    const krestal::Id account = krestal_bench::first_bank_account(database());
    std::size_t proposed = 0;
    for (auto _ : state) {
        // Read afresh in each iteration, both because reading is part of what is timed and because
        // the statement is moved into the review. at(0) throws if there is no statement.
        krestal::StatementFile file = krestal::read_camt053(xml);
        krestal::StatementReview review(database(), std::move(file.statements.at(0)), account);
        proposed = review.ticked_count();
        benchmark::DoNotOptimize(proposed);
    }
    state.counters["proposed"] = static_cast<double>(proposed);
}
BENCHMARK_REGISTER_F(DataStore, statement_read_and_match)->Apply(at_every_size);

// A plain function and not a fixture, so it fetches the database itself and has to test for null.
// Set against statement_read_and_match, it shows how much of that time is not spent in the XML
// parser.
void statement_xml_parse_floor(benchmark::State& state) {
    const krestal::Database* database = krestal_bench::database_for(state);
    if (database == nullptr) return;
    const std::string xml = krestal_bench::statement_xml(*database);
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, so xml stays intact for the next iteration; making
        // that copy and freeing the document count towards the floor.
        auto parsed = document.load_buffer(xml.data(), xml.size());
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(statement_xml_parse_floor)->Apply(at_every_size);

// 500 confirmed lines booked, each in its own transaction, on a fresh copy of
// the business each time; beside it 500 corrections booked one by one
// through the store, and the floor of 500 plain one-row commits.
BENCHMARK_DEFINE_F(DataStore, statement_book_500)(benchmark::State& state) {
    if (!ready()) return;
    const std::string xml = krestal_bench::statement_xml(database());
    const krestal::Id account = krestal_bench::first_bank_account(database());
    krestal::platform::TemporaryFolder folder("veltrano-bench-statement-");
    std::size_t booked = 0;
    for (auto _ : state) {
        // Copying, reading and matching are preparation and stay out of the time. Booking changes
        // the database, so without a new copy each iteration would start from the bookings of the
        // one before.
        state.PauseTiming();
        const auto copy = database().backup_to(folder.path() / "copy.db");
        const krestal::Database scratch(copy);
        krestal::StatementReview review(scratch, krestal::read_camt053(xml).statements.at(0),
                                        account);
        std::size_t kept = 0;
        // Keeps the first 500 ticked lines and toggles off the others. kept rises only on ticked
        // lines: with 600 of them, the 501st makes it 501 and is toggled, and so on to the last.
        // With 500 or fewer nothing is toggled.
        for (std::size_t index = 0; index < review.lines().size(); ++index) {
            if (review.lines()[index].ticked && ++kept > 500) review.toggle(index);
        }
        state.ResumeTiming();
        booked = review.book_ticked();
    }
    state.counters["booked"] = static_cast<double>(booked);
}
// The library would choose the iteration count from the measured time, which leaves out the paused
// copying, and could repeat that slow step many times; three iterations put a bound on it.
BENCHMARK_REGISTER_F(DataStore, statement_book_500)->Apply(at_every_size)->Iterations(3);

BENCHMARK_DEFINE_F(DataStore, corrections_500_floor)(benchmark::State& state) {
    if (!ready()) return;
    const krestal::Id account = krestal_bench::first_bank_account(database());
    krestal::platform::TemporaryFolder folder("veltrano-bench-statement-");
    for (auto _ : state) {
        state.PauseTiming();
        const krestal::Database scratch(database().backup_to(folder.path() / "copy.db"));
        state.ResumeTiming();
        for (int index = 0; index < 500; ++index) {
            // The amounts run from 100 to 599, so no two of the 500 corrections are equal.
            scratch.create_adjustment(
                krestal::AdjustmentRequest{"2026-11-20", account, 100 + index, true, "", false});
        }
    }
}
BENCHMARK_REGISTER_F(DataStore, corrections_500_floor)->Apply(at_every_size)->Iterations(3);

// The floor of any booking run: 500 plain one-row commits on one connection
// of the same file, with the engine's own settings (as the sqlite3 shell
// commits them, each one durable) and, beside it, with the store's (a commit
// reaches the disk at the next checkpoint).
void commit_500_rows(const krestal::Database& database, benchmark::State& state,
                     bool store_settings) {
    krestal::platform::TemporaryFolder folder("veltrano-bench-statement-");
    for (auto _ : state) {
        state.PauseTiming();
        const auto copy = database.backup_to(folder.path() / "copy.db");
        // The clock runs again before the connection opens, so opening it, its settings and
        // creating the table are timed with the commits. So is closing it at the end of the
        // iteration, which in WAL mode normally includes a checkpoint.
        state.ResumeTiming();
        SQLite::Database connection(copy.string(), SQLite::OPEN_READWRITE);
        if (store_settings) {
            connection.exec("PRAGMA journal_mode = WAL");
            connection.exec("PRAGMA synchronous = NORMAL");
        }
        connection.exec("CREATE TABLE IF NOT EXISTS floor_rows (value INTEGER)");
        for (int index = 0; index < 500; ++index) {
            // IMMEDIATE takes the write lock at the start and not at the first write. Each row
            // also pays for preparing its statement. Without the commit the destructor would roll
            // the row back.
            SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);
            SQLite::Statement insert(connection, "INSERT INTO floor_rows (value) VALUES (?)");
            insert.bind(1, index);
            insert.exec();
            transaction.commit();
        }
    }
}

BENCHMARK_DEFINE_F(DataStore, commits_500_floor)(benchmark::State& state) {
    if (ready()) commit_500_rows(database(), state, false);
}
BENCHMARK_REGISTER_F(DataStore, commits_500_floor)->Apply(at_every_size)->Iterations(3);

BENCHMARK_DEFINE_F(DataStore, commits_500_store_settings)(benchmark::State& state) {
    if (ready()) commit_500_rows(database(), state, true);
}
BENCHMARK_REGISTER_F(DataStore, commits_500_store_settings)->Apply(at_every_size)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return krestal_bench::run_benchmarks(argc, argv);
}
