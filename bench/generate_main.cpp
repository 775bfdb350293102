// veltrano_generate PATH N [SEED]: writes a new database with N generated cash items.
#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>

#include "data_generator.h"

namespace {

// Succeeds only when the number runs to the end of the text: "12x" stops stoull after 2 of 3
// characters and fails, though value already holds 12, so read value only after a true result.
// Text without digits or beyond 64 bits throws and ends as false.
bool parse_number(const char* text, std::uint64_t& value) {
    try {
        std::size_t used = 0;
        std::string digits = text;
        // stoull would take "-1" and wrap it to a huge unsigned number, so a leading minus is
        // turned away first.
        if (digits.empty() || digits[0] == '-') return false;
        value = std::stoull(digits, &used);
        return used == digits.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t item_count = 0;
    std::uint64_t seed = 42;
    // The argument count is tested before argv[2] is read; without a third argument the seed stays
    // 42.
    if (argc < 3 || argc > 4 || !parse_number(argv[2], item_count) ||
        (argc == 4 && !parse_number(argv[3], seed))) {
        std::cerr << "usage: veltrano_generate PATH ITEM_COUNT [SEED]\n";
        return 2;
    }
    try {
        auto started = std::chrono::steady_clock::now();
        krestal_bench::GeneratedCounts counts =
            krestal_bench::generate_database(argv[1], static_cast<std::int64_t>(item_count), seed);
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        std::cout << argv[1] << ": " << counts.items << " items, " << counts.counterparties
                  << " counterparties, " << counts.transactions << " transactions, "
                  << counts.allocations << " allocations in " << elapsed.count() << " ms\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "veltrano_generate: " << error.what() << "\n";
        return 1;
    }
}
