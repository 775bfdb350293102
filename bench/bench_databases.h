#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "db/database.h"
#include "platform/temporary_folder.h"

namespace krestal_bench {

inline constexpr std::int64_t SMALL = 10'000;
inline constexpr std::int64_t MEDIUM = 30'000;
inline constexpr std::int64_t LARGE = 100'000;
inline constexpr std::int64_t HUGE = 1'000'000;

// One generated business per size for the whole process, in a temporary folder
// removed at exit; VELTRANO_BENCH_DB_10K, VELTRANO_BENCH_DB_30K,
// VELTRANO_BENCH_DB_100K and VELTRANO_BENCH_DB_1M name existing files to use
// instead. The folder member
// is declared first so that it outlives the databases and is removed last.
class Databases {
  public:
    static Databases& instance();
    const krestal::Database& of_size(std::int64_t item_count);

  private:
    std::filesystem::path generated(std::int64_t item_count);

    std::unique_ptr<krestal::platform::TemporaryFolder> folder_;
    std::map<std::int64_t, krestal::Database> databases_;
};

// The business of the benchmark's first argument, or the benchmark skipped
// with the reason.
const krestal::Database* database_for(benchmark::State& state);

// Runs a benchmark at 10 000, 30 000, 100 000 and 1 000 000 items, in
// milliseconds.
void at_every_size(benchmark::internal::Benchmark* benchmark);

// Initializes and runs the registered benchmarks with the program's own
// memory policy, so they are timed as the program runs them.
int run_benchmarks(int argc, char** argv);

}  // namespace krestal_bench
