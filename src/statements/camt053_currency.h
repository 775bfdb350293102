#pragma once

#include <pugixml.hpp>
#include <string>

#include "statements/line_index.h"

// The currencies of a camt.053 statement. Every amount the program takes
// names its own currency: one the file leaves out is never taken for the
// account's, whichever account the statement is booked on.
namespace krestal::camt053 {

// Refuses the file with a ValidationError naming, by its line and reference,
// the first balance read or entry booked whose amount gives no three-letter
// currency code. An amount with no text is left to the reading, which skips
// it.
void require_amount_currencies(pugi::xml_node statement, const LineIndex& lines);

// The statement's currency: its account's when the file names it, otherwise
// the one every balance read and every entry booked is in; empty when they
// are in several.
std::string statement_currency(pugi::xml_node statement);

}  // namespace krestal::camt053
