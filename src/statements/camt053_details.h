#pragma once

#include <pugixml.hpp>
#include <string_view>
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
// a note saying why. The other party of a reversal is the one its details
// name on the side opposite its direction, unless that side is `own_iban`,
// the statement's account.
std::vector<StatementLine> lines_of_entry(const StatementLine& entry,
                                          const std::vector<pugi::xml_node>& details,
                                          std::string_view own_iban);

}  // namespace krestal::camt053
