#pragma once

#include <cstdint>
#include <filesystem>

namespace krestal_bench {

// A text that the search benchmark looks for: the legal form that many of the
// generated company names end with, so it matches a good part of the items.
inline constexpr const char* SEARCH_TEXT = "ООД";

// A text that only a handful of items hold: the sales are numbered from
// 1000000001 up, so this is part of the numbers 1000000780 to 1000000789.
inline constexpr const char* SEARCH_FEW_TEXT = "100000078";

// A name in another letter case than the counterparty that holds it: a search
// that compares the lower-case forms of every text and finds a few items.
inline constexpr const char* SEARCH_CYRILLIC_FEW_TEXT = "зора имоти";

// What generate_database wrote.
struct GeneratedCounts {
    std::int64_t counterparties = 0;
    std::int64_t items = 0;
    std::int64_t transactions = 0;
    std::int64_t allocations = 0;
};

// Creates a new database at `path` (which must not exist yet), with base
// currency EUR, and fills it with a realistic business of `item_count` cash
// items over the last two years: counterparties, accounts with opening
// balances, purchases, sales and other expenses, settlements that pay them
// fully or in part, transfers and a few corrections. The same seed gives the
// same data on the same day; dates are placed relative to today so that the
// forecast always has open items ahead.
GeneratedCounts generate_database(const std::filesystem::path& path, std::int64_t item_count,
                                  std::uint64_t seed = 42);

}  // namespace krestal_bench
