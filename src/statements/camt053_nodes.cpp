/*
 * Finds elements in the parsed tree and turns their text into strings, amounts, days and
 * directions. Lookups that match nothing give pugixml's null node, which has no children or
 * attributes, so calls chain without checks and a missing element ends as an empty text. Amounts,
 * days and directions that cannot be read come back as an absent optional, which leaves it to the
 * caller to skip the entry or refuse the file.
 */
#include "statements/camt053_nodes.h"

#include <algorithm>

#include "statements/statement_values.h"
#include "utils/text.h"

namespace krestal::camt053 {

namespace {

const statement_values::AmountStyle CAMT_AMOUNT{};  // "1234.56": no sign, no grouping

}  // namespace

std::string_view local_name(const char* name) {
    const std::string_view whole(name);
    const std::size_t colon = whole.rfind(':');
    return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node element = node.first_child(); element; element = element.next_sibling()) {
        if (element.type() == pugi::node_element && local_name(element.name()) == name) {
            return element;
        }
    }
    return {};
}

std::vector<pugi::xml_node> children(pugi::xml_node node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node element = node.first_child(); element; element = element.next_sibling()) {
        if (element.type() == pugi::node_element && local_name(element.name()) == name) {
            found.push_back(element);
        }
    }
    return found;
}

// Each step takes the first child of that name and does not go back to try a later one. An empty
// path gives the node itself, which lets texts_at read the nodes' own texts.
pugi::xml_node descendant(pugi::xml_node node, std::initializer_list<std::string_view> path) {
    for (std::string_view name : path) {
        if (!node) break;
        node = child(node, name);
    }
    return node;
}

// The order of the paths is their preference. An element found ends the search even if its text is
// empty.
pugi::xml_node first_of(pugi::xml_node node,
                        std::initializer_list<std::initializer_list<std::string_view>> paths) {
    for (const auto& path : paths) {
        if (pugi::xml_node found = descendant(node, path)) return found;
    }
    return {};
}

// Text may be split into several parts, so they are put together before trimming:
// "12<![CDATA[34]]>" reads as "1234". Text inside child elements is left out.
std::string text_of(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node part = node.first_child(); part; part = part.next_sibling()) {
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) {
            text += part.value();
        }
    }
    return valid_utf8(trim(text));
}

std::string text_at(pugi::xml_node node, std::initializer_list<std::string_view> path) {
    return text_of(descendant(node, path));
}

// Empty texts are kept, so each text has the same index as its node.
std::vector<std::string> texts_at(const std::vector<pugi::xml_node>& nodes,
                                  std::initializer_list<std::string_view> path) {
    std::vector<std::string> texts;
    for (pugi::xml_node node : nodes) texts.push_back(text_at(node, path));
    return texts;
}

std::string attribute_of(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute attribute : node.attributes()) {
        if (local_name(attribute.name()) == name) return valid_utf8(trim(attribute.value()));
    }
    return {};
}

std::string joined(const std::vector<std::string>& texts) {
    std::string result;
    for (const std::string& text : texts) {
        if (text.empty()) continue;
        if (!result.empty()) result += ' ';
        result += text;
    }
    return result;
}

std::string date_text(pugi::xml_node choice) {
    std::string text = text_at(choice, {"Dt"});
    if (text.empty()) text = text_at(choice, {"DtTm"});
    return text;
}

// "2024-03-05T23:30:00+02:00" gives 2024-03-05: the day stands as written, with no shift for the
// offset. A shorter text is passed on whole, since substr from 0 cannot throw.
std::optional<std::string> date_of(const std::string& text) {
    return statement_values::real_iso_date(std::string_view(text).substr(0, 10));
}

std::optional<std::int64_t> camt_amount(std::string_view text) {
    std::string plain(trim(text));
    // The plus goes first, since a point may follow it: "+.5" becomes ".5", then "0.5".
    if (plain.starts_with('+')) plain.erase(0, 1);
    if (plain.starts_with('.')) plain.insert(plain.begin(), '0');
    // Drops a closing point only when it is the sole one: "100." becomes "100", while "1.2." is
    // passed on as it is.
    if (plain.ends_with('.') && plain.find('.') == plain.size() - 1) plain.pop_back();
    return statement_values::exact_amount_minor(plain, CAMT_AMOUNT);
}

// Compared exactly, upper case included. Absent is kept apart from false, so an unknown indicator
// is not taken for a debit.
std::optional<bool> credit_of(std::string_view indicator) {
    if (indicator == "CRDT") return true;
    if (indicator == "DBIT") return false;
    return std::nullopt;
}

std::string direction_reason(std::string_view indicator) {
    if (indicator.empty())
        return "Операцията не казва дали парите влизат, или излизат от сметката.";
    return "Посоката на операцията „" + std::string(indicator) +
           "“ не е разпозната (очаква се CRDT или DBIT).";
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay
// intact.
std::string currency_code(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Lower case passes too, so the answer is the same before and after currency_code.
bool is_currency_code(std::string_view code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

std::string status_of(pugi::xml_node entry) {
    // Version 001.08 on writes the code inside <Cd> or <Prtry>.
    std::string status = text_at(entry, {"Sts"});
    // A <Sts> that holds <Cd> has no text of its own, so the first reading is empty and the nested
    // paths get their turn.
    if (status.empty()) status = text_at(entry, {"Sts", "Cd"});
    if (status.empty()) status = text_at(entry, {"Sts", "Prtry"});
    return status;
}

bool is_read_balance(std::string_view code) {
    return code == "OPBD" || code == "PRCD" || code == "CLBD";
}

// For a null node the text and currency are empty but the line is still the caller's, so a missing
// amount can be reported at its entry.
Amount amount_of(pugi::xml_node amount, int line) {
    return {text_of(amount), currency_code(attribute_of(amount, "Ccy")), line};
}

}  // namespace krestal::camt053
