#pragma once

#include <pugixml.hpp>

// The namespace of a camt.053 statement. The reader matches elements by
// their local names; what belongs to another namespace is taken out before
// it reads, so that no element of another vocabulary is ever read as one of
// the statement's.
namespace krestal::camt053 {

// Refuses with a ValidationError a statement message (<BkToCstmrStmt>) in a
// namespace that is no camt.053 one (urn:iso:std:iso:20022:tech:xsd:
// camt.053.001.NN); one in no namespace at all is read. Then removes every
// element below it whose namespace is not the message's own.
void keep_own_elements(pugi::xml_node report);

}  // namespace krestal::camt053
