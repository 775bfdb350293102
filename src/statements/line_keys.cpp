#include "statements/line_keys.h"

#include <unordered_map>
#include <utility>

#include "backup/sha256.h"

namespace krestal {

namespace {

// What the line says, as lines were read when their keys were first stored.
// The payer's reference was read later: with it, the lines booked before
// would no longer be recognised, so it stays out.
std::string content_of(const StatementLine& line) {
    // The unit separator cannot occur in a statement's text fields.
    constexpr char SEPARATOR = '\x1f';
    std::string content;
    for (const std::string& part :
         {line.booking_date, std::string(line.credit ? "C" : "D"),
          std::to_string(line.amount_minor), line.counterparty_name, line.counterparty_iban,
          line.remittance, line.structured_reference, line.additional_text}) {
        content += part;
        content += SEPARATOR;
    }
    return content;
}

}  // namespace

std::vector<std::string> statement_line_keys(const Statement& statement) {
    std::vector<std::string> keys;
    keys.reserve(statement.lines.size());
    std::unordered_map<std::string, int> seen;
    std::unordered_map<std::string, int> references_seen;
    for (const StatementLine& line : statement.lines) {
        if (!line.bank_reference.empty()) {
            // A reference the statement gives twice is no longer the line's
            // own: the later lines of it are told apart by their place.
            const int earlier = references_seen[line.bank_reference]++;
            std::string key = "ref:" + line.bank_reference;
            if (earlier > 0) key += '#' + std::to_string(earlier + 1);
            keys.push_back(std::move(key));
            continue;
        }
        std::string content = content_of(line);
        const int earlier_twins = seen[content]++;
        content += std::to_string(earlier_twins);
        Sha256 digest;
        digest.update(content.data(), content.size());
        keys.push_back("sha256:" + digest.hex_digest());
    }
    return keys;
}

}  // namespace krestal
