#pragma once

#include <pugixml.hpp>
#include <vector>

#include "statements/statement.h"

namespace krestal::camt053 {

// The lines of one booked entry. `entry` holds what the entry itself says
// (amount, currency, direction, day, reference, additional text); its
// transaction details name the other party and explain the payment. An entry
// without details is one line; with one detail, one line with that detail's
// texts. A batch whose details each have an exact amount in the entry's
// currency and direction, together making the entry's amount, becomes one
// line per detail; any other batch stays one line with the entry's amount and
// a note saying why.
std::vector<StatementLine> lines_of_entry(const StatementLine& entry,
                                          const std::vector<pugi::xml_node>& details);

}  // namespace krestal::camt053
