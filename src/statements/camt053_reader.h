#pragma once

#include <string_view>

#include "statements/statement.h"

namespace krestal {

// Reads a bank-to-customer statement in the ISO 20022 camt.053 format, any
// version from 001.02 on, in its namespace or in none; elements of other
// namespaces are never read. Each statement of the file becomes one
// Statement; each booked entry, or each of its transaction details, one
// line. Entries and details that cannot be read exactly are listed in
// `skipped` with the line of the file and the reason. A line booked outside
// the period its statement names carries a note saying so.
//
// Refuses the whole file with a ValidationError when it declares a document
// type (no DTD or external entity is ever read), is no well-formed XML, is
// no camt.053 statement (or one in another namespace), names its account by
// two IBANs, gives an entry two amounts or two directions, gives an opening,
// previous closing or closing balance that cannot be read, gives a balance
// or booked entry an amount without its currency, or gives a statement two
// balances of one kind in one currency. A statement is in its account's
// currency when the file names it, else in the one all its amounts are in.
StatementFile read_camt053(std::string_view bytes);

}  // namespace krestal
