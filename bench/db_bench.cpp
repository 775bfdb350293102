// The data-store operations a user waits for, on generated businesses of
// 10 000, 30 000 and 100 000 cash items. Each size is generated once per
// process into a temporary folder that is removed at exit;
// VELTRANO_BENCH_DB_10K, VELTRANO_BENCH_DB_30K and VELTRANO_BENCH_DB_100K name
// existing files to use instead.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backup/backup_service.h"
#include "data_generator.h"
#include "db/database.h"
#include "platform/memory.h"
#include "platform/temporary_folder.h"
#include "utils/dates.h"

namespace {

constexpr std::int64_t SMALL = 10'000;
constexpr std::int64_t MEDIUM = 30'000;
constexpr std::int64_t LARGE = 100'000;
constexpr std::uint64_t SEED = 42;

std::optional<std::filesystem::path> given_database(std::int64_t item_count) {
    const char* variable = item_count == SMALL    ? "VELTRANO_BENCH_DB_10K"
                           : item_count == MEDIUM ? "VELTRANO_BENCH_DB_30K"
                           : item_count == LARGE  ? "VELTRANO_BENCH_DB_100K"
                                                  : nullptr;
    const char* value = variable != nullptr ? std::getenv(variable) : nullptr;
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

// One database per size for the whole process. The folder member is declared
// first so that it outlives the databases and is removed last, at exit.
class Databases {
  public:
    static Databases& instance() {
        static Databases databases;
        return databases;
    }

    const krestal::Database& of_size(std::int64_t item_count) {
        auto found = databases_.find(item_count);
        if (found != databases_.end()) return found->second;
        std::optional<std::filesystem::path> path = given_database(item_count);
        if (path) {
            if (!std::filesystem::exists(*path)) {
                throw std::runtime_error("no database at " + path->string());
            }
        } else {
            path = generated(item_count);
        }
        return databases_.emplace(item_count, krestal::Database(*path)).first->second;
    }

  private:
    std::filesystem::path generated(std::int64_t item_count) {
        if (!folder_)
            folder_ = std::make_unique<krestal::platform::TemporaryFolder>("veltrano-bench-");
        std::filesystem::path path =
            folder_->path() / ("items-" + std::to_string(item_count) + ".db");
        krestal_bench::generate_database(path, item_count, SEED);
        return path;
    }

    std::unique_ptr<krestal::platform::TemporaryFolder> folder_;
    std::map<std::int64_t, krestal::Database> databases_;
};

class DataStore : public benchmark::Fixture {
  public:
    using benchmark::Fixture::SetUp;
    void SetUp(benchmark::State& state) override {
        database_ = nullptr;
        try {
            database_ = &Databases::instance().of_size(state.range(0));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    }

  protected:
    const krestal::Database& database() const { return *database_; }
    bool ready() const { return database_ != nullptr; }

  private:
    const krestal::Database* database_ = nullptr;
};

void at_every_size(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(SMALL)->Arg(MEDIUM)->Arg(LARGE)->Unit(benchmark::kMillisecond);
}

void count_rows(benchmark::State& state, std::size_t rows) {
    state.counters["rows"] = static_cast<double>(rows);
}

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
    const std::string today = krestal::today_iso();
    const std::string end = krestal::add_days(today, 30);
    for (auto _ : state) {
        auto days = database().forecast(today, end);
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK_REGISTER_F(DataStore, forecast)->Apply(at_every_size);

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
            if (!check.ok) state.SkipWithError(("failed check: " + check.name).c_str());
        }
    }
}
BENCHMARK_REGISTER_F(DataStore, health_checks)->Apply(at_every_size);

BENCHMARK_DEFINE_F(DataStore, create_backup)(benchmark::State& state) {
    if (!ready()) return;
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
    const auto archive = backups.create_backup(folder.path() / "bench.krestalbackup");
    for (auto _ : state) {
        auto manifest = backups.inspect_backup(archive);
        benchmark::DoNotOptimize(manifest);
    }
}
BENCHMARK_REGISTER_F(DataStore, inspect_backup)->Apply(at_every_size);

}  // namespace

// The program's own memory policy applies here too, so the lists are timed as
// the program reloads them.
int main(int argc, char** argv) {
    krestal::platform::keep_freed_memory_for_reuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
