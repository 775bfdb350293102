/*
 * Resolves XML prefixes to namespace URIs and prunes from a parsed message the elements of other
 * namespaces; pugixml keeps a prefix as plain text in the name. The scope at the message is built
 * from its ancestors inward, then carried down the tree beside each element. A finished scope is
 * not changed again and is shared by pointer. The message's own namespace is checked before the
 * walk, and elements are removed only after it.
 */
#include "statements/camt053_namespace.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/errors.h"

namespace krestal::camt053 {

namespace {

constexpr std::string_view CAMT053_NAMESPACE = "urn:iso:std:iso:20022:tech:xsd:camt.053.001.";

// The namespaces in scope at an element: by prefix, "" for the default one.
using Scope = std::map<std::string, std::string>;

std::string_view prefix_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// The scope inside `element`: `outer` with the element's own declarations.
std::shared_ptr<const Scope> scope_inside(pugi::xml_node element,
                                          const std::shared_ptr<const Scope>& outer) {
    // Stays null until a declaration turns up, so the outer map is copied at most once, and an
    // element that declares nothing shares its parent's scope.
    std::shared_ptr<Scope> inner;
    for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        std::string prefix;
        if (name == "xmlns") {
            prefix = "";
        } else if (name.starts_with("xmlns:")) {
            // Drops the six characters of "xmlns:", so "xmlns:a" declares the prefix "a".
            prefix = std::string(name.substr(6));
        } else {
            continue;
        }
        if (!inner) inner = std::make_shared<Scope>(*outer);
        (*inner)[prefix] = attribute.value();
    }
    return inner ? inner : outer;
}

// An undeclared prefix gives an empty string, the same as being in no namespace.
std::string namespace_of(pugi::xml_node element, const Scope& scope) {
    const auto found = scope.find(std::string(prefix_of(element.name())));
    return found == scope.end() ? std::string() : found->second;
}

// The scope inside the message, declared on it or on the elements around it.
std::shared_ptr<const Scope> scope_of(pugi::xml_node report) {
    std::vector<pugi::xml_node> outward;
    for (pugi::xml_node node = report; node && node.type() == pugi::node_element;
         node = node.parent()) {
        outward.push_back(node);
    }
    // Applied from the outermost element inward, so that an inner declaration replaces an outer
    // one of the same prefix.
    auto scope = std::make_shared<const Scope>();
    for (auto it = outward.rbegin(); it != outward.rend(); ++it) scope = scope_inside(*it, scope);
    return scope;
}

bool is_camt053_namespace(std::string_view uri) {
    if (!uri.starts_with(CAMT053_NAMESPACE)) return false;
    const std::string_view version = uri.substr(CAMT053_NAMESPACE.size());
    // Of "...001.08" the rest is "08", which passes; "8" and "08x" do not. The casts matter
    // because std::isdigit is undefined for negative char values.
    return version.size() == 2 && std::isdigit(static_cast<unsigned char>(version[0])) &&
           std::isdigit(static_cast<unsigned char>(version[1]));
}

}  // namespace

void keep_own_elements(pugi::xml_node report) {
    const std::shared_ptr<const Scope> report_scope = scope_of(report);
    const std::string own = namespace_of(report, *report_scope);
    if (!own.empty() && !is_camt053_namespace(own)) {
        throw ValidationError("Файлът е в пространство от имена „" + own +
                              "“, а не в това на банковите извлечения camt.053. Нищо от файла "
                              "не е внесено; изтеглете извлечението от банката във формат "
                              "camt.053.");
    }
    // Walked with a stack of its own: a file may nest deeper than a call
    // stack goes.
    std::vector<std::pair<pugi::xml_node, std::shared_ptr<const Scope>>> pending{
        {report, report_scope}};
    std::vector<pugi::xml_node> foreign;
    while (!pending.empty()) {
        // Moved out before the pop, which destroys the entry.
        const auto [node, scope] = std::move(pending.back());
        pending.pop_back();
        for (pugi::xml_node element = node.first_child(); element;
             element = element.next_sibling()) {
            if (element.type() != pugi::node_element) continue;
            // The element's own declarations count before its name is resolved, since it may
            // declare the very prefix it uses.
            auto inner = scope_inside(element, scope);
            if (namespace_of(element, *inner) != own) {
                // Not walked further: it goes with its whole subtree. So no element in the list
                // lies inside another, and the removals below never meet a node already freed.
                foreign.push_back(element);
            } else {
                pending.emplace_back(element, std::move(inner));
            }
        }
    }
    // Done after the walk, which still needs each element to reach its next sibling.
    for (pugi::xml_node element : foreign) element.parent().remove_child(element);
}

}  // namespace krestal::camt053
