#pragma once

#include <string>
#include <vector>

#include "statements/statement.h"

namespace krestal {

// What recognises each line of a statement when the same lines are read
// again, from this file or from another one covering the same days: the
// bank's reference (with, when the statement gives it to several lines, how
// many lines of it came before), or without one a digest of what the line
// says and of how many identical lines came before it.
std::vector<std::string> statement_line_keys(const Statement& statement);

}  // namespace krestal
