#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// How the camt.053 reader finds elements and reads their values. Elements
// are matched by their local names: those of other namespaces than the
// statement's are taken out before reading; texts are trimmed and made showable.
namespace krestal::camt053 {

// The name without its namespace prefix.
std::string_view local_name(const char* name);

// The first child element of that name, or a null node.
pugi::xml_node child(pugi::xml_node node, std::string_view name);

// Every child element of that name, in the file's order.
std::vector<pugi::xml_node> children(pugi::xml_node node, std::string_view name);

// The element at the end of a path of names from `node`, or a null node.
pugi::xml_node descendant(pugi::xml_node node, std::initializer_list<std::string_view> path);

// The first of the paths that leads to an element.
pugi::xml_node first_of(pugi::xml_node node,
                        std::initializer_list<std::initializer_list<std::string_view>> paths);

// The element's own text.
std::string text_of(pugi::xml_node node);

// The text of the element at the end of the path; empty when there is none.
std::string text_at(pugi::xml_node node, std::initializer_list<std::string_view> path);

// The text at the path from each node.
std::vector<std::string> texts_at(const std::vector<pugi::xml_node>& nodes,
                                  std::initializer_list<std::string_view> path);

// The value of the attribute of that local name; empty when there is none.
std::string attribute_of(pugi::xml_node node, std::string_view name);

// The texts that are not empty, a space between them.
std::string joined(const std::vector<std::string>& texts);

// A date of a date-and-time choice (<Dt> or <DtTm>) as written.
std::string date_text(pugi::xml_node choice);

// YYYY-MM-DD of the first ten characters, when they name a real day.
std::optional<std::string> date_of(const std::string& text);

// An amount as the messages' decimal type writes it ("+7.00", ".5", "100."
// are all allowed) in hundredths, when it is exact to the hundredth.
std::optional<std::int64_t> camt_amount(std::string_view text);

// CRDT: into our account; DBIT: out of it; absent for anything else.
std::optional<bool> credit_of(std::string_view indicator);

// Why an entry or balance whose direction indicator this is cannot be read.
std::string direction_reason(std::string_view indicator);

// An ISO currency code as the program writes it: upper case.
std::string currency_code(std::string text);

// Whether a code is three letters, as every ISO currency code is.
bool is_currency_code(std::string_view code);

// The entry's status as written: BOOK, PDNG, INFO, or a bank's own code.
std::string status_of(pugi::xml_node entry);

// Whether the balance's type is one the program reads: opening booked
// (OPBD), previous closing booked (PRCD) or closing booked (CLBD).
bool is_read_balance(std::string_view code);

// An amount element as written: its text, its currency and the file's line.
struct Amount {
    std::string text;
    std::string currency;
    int line = 0;
};

Amount amount_of(pugi::xml_node amount, int line);

}  // namespace krestal::camt053
