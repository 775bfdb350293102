#pragma once

#include <filesystem>

namespace krestal::testing {

// Writes a small, believable business into a new database file: two accounts
// with opening balances, a dozen purchases, sales and other expenses around
// today, and a few settlements. A large one has every document a thousand
// times larger and long counterparty names, so amounts run into the millions
// and the projection into a shortfall: the texts that must still fit.
void write_demo_business(const std::filesystem::path& file, bool large);

}  // namespace krestal::testing
