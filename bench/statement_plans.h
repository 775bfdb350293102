#pragma once

#include <string>

#include "db/database.h"

namespace krestal_bench {

inline constexpr int STATEMENT_LINES = 5'000;

// A month's camt.053 statement of the business's first bank account with
// `lines` lines: most pay an open sale or purchase by its number, some only
// name the counterparty, the rest match nothing.
std::string statement_xml(const krestal::Database& database, int lines = STATEMENT_LINES);

// The first bank account of the business.
krestal::Id first_bank_account(const krestal::Database& database);

}  // namespace krestal_bench
