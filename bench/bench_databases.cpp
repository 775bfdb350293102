/*
 * Opens the benchmark databases on demand and keeps them for the whole process. database_for takes
 * the item count from the benchmark's first argument and asks the single Databases object, which
 * returns a database it already holds, opens a file named by an environment variable, or has
 * generate_database write a new one. The cost of preparing a size is thus paid at its first use.
 */
#include "bench_databases.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "data_generator.h"
#include "platform/memory.h"

namespace krestal_bench {

namespace {

constexpr std::uint64_t SEED = 42;

std::optional<std::filesystem::path> given_database(std::int64_t item_count) {
    const char* variable = item_count == SMALL    ? "VELTRANO_BENCH_DB_10K"
                           : item_count == MEDIUM ? "VELTRANO_BENCH_DB_30K"
                           : item_count == LARGE  ? "VELTRANO_BENCH_DB_100K"
                           : item_count == HUGE   ? "VELTRANO_BENCH_DB_1M"
                                                  : nullptr;
    // A size without a variable leaves a null pointer, which must not reach getenv. An empty value
    // counts as unset.
    const char* value = variable != nullptr ? std::getenv(variable) : nullptr;
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

Databases& Databases::instance() {
    static Databases databases;
    return databases;
}

// std::map keeps its elements in place when others are added, so the returned reference stays
// valid until the process ends.
const krestal::Database& Databases::of_size(std::int64_t item_count) {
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
    krestal::Database& database =
        databases_.emplace(item_count, krestal::Database(*path)).first->second;
    // A file made by an older generator is brought up to the current schema.
    database.initialize();
    return database;
}

std::filesystem::path Databases::generated(std::int64_t item_count) {
    if (!folder_) folder_ = std::make_unique<krestal::platform::TemporaryFolder>("veltrano-bench-");
    std::filesystem::path path = folder_->path() / ("items-" + std::to_string(item_count) + ".db");
    generate_database(path, item_count, SEED);
    return path;
}

const krestal::Database* database_for(benchmark::State& state) {
    try {
        return &Databases::instance().of_size(state.range(0));
    } catch (const std::exception& error) {
        // The exception goes no further; callers get null and must return before using it.
        state.SkipWithError(error.what());
        return nullptr;
    }
}

void at_every_size(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(SMALL)->Arg(MEDIUM)->Arg(LARGE)->Arg(HUGE)->Unit(benchmark::kMillisecond);
}

int run_benchmarks(int argc, char** argv) {
    krestal::platform::keep_freed_memory_for_reuse();
    // Initialize removes the flags it knows from argv, so anything left for the next check is
    // unknown and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace krestal_bench
