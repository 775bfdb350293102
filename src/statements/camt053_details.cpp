#include "statements/camt053_details.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "statements/camt053_nodes.h"
#include "utils/iban.h"
#include "utils/letter_case.h"
#include "utils/money.h"

namespace krestal::camt053 {

namespace {

// What a transaction detail says of the other party and of the payment,
// written onto a line that goes the direction `credit`.
struct DetailTexts {
    std::string counterparty_name;
    std::string counterparty_iban;
    std::string remittance;
    std::string structured_reference;
    std::string additional_text;
    std::string end_to_end_reference;
    std::string other_side_name;
    std::string other_side_iban;
};

// The payer's reference, unless it is the placeholder the payment schemes
// write when the payer gave none.
std::string end_to_end_of(pugi::xml_node detail) {
    std::string reference = text_at(detail, {"Refs", "EndToEndId"});
    if (same_ignoring_case(reference, "NOTPROVIDED")) reference.clear();
    return reference;
}

// The name and IBAN of one side of a payment: the debtor or the creditor.
std::pair<std::string, std::string> party_of(pugi::xml_node parties, bool debtor) {
    const char* party = debtor ? "Dbtr" : "Cdtr";
    std::string name = text_at(parties, {party, "Nm"});
    if (name.empty()) name = text_at(parties, {party, "Pty", "Nm"});
    std::string iban =
        normalize_iban(text_at(parties, {debtor ? "DbtrAcct" : "CdtrAcct", "Id", "IBAN"}));
    if (!is_valid_iban(iban)) iban.clear();
    return {name, iban};
}

DetailTexts texts_of_detail(pugi::xml_node detail, const StatementLine& line,
                            std::string_view own_iban) {
    DetailTexts texts;
    // The other party: who paid us, or whom we paid. A reversal names the
    // parties of the payment it undoes, so the other party is on the side
    // opposite its own direction; unless that side is our own account or
    // names nobody.
    const pugi::xml_node parties = child(detail, "RltdPties");
    const bool debtor = line.credit != line.reversal;
    std::tie(texts.counterparty_name, texts.counterparty_iban) = party_of(parties, debtor);
    if (line.reversal) {
        const bool ours = !own_iban.empty() && texts.counterparty_iban == own_iban;
        auto other = party_of(parties, !debtor);
        if (ours || (texts.counterparty_name.empty() && texts.counterparty_iban.empty())) {
            std::tie(texts.counterparty_name, texts.counterparty_iban) = std::move(other);
        } else if (own_iban.empty() || other.second != own_iban) {
            std::tie(texts.other_side_name, texts.other_side_iban) = std::move(other);
        }
    }

    const pugi::xml_node remittance = child(detail, "RmtInf");
    texts.remittance = joined(texts_at(children(remittance, "Ustrd"), {}));
    texts.structured_reference =
        joined(texts_at(children(remittance, "Strd"), {"CdtrRefInf", "Ref"}));
    texts.additional_text = text_at(detail, {"AddtlTxInf"});
    texts.end_to_end_reference = end_to_end_of(detail);
    return texts;
}

void write_texts(const DetailTexts& texts, StatementLine& line) {
    line.counterparty_name = texts.counterparty_name;
    line.counterparty_iban = texts.counterparty_iban;
    line.remittance = texts.remittance;
    line.structured_reference = texts.structured_reference;
    line.additional_text = joined({line.additional_text, texts.additional_text});
    line.end_to_end_reference = texts.end_to_end_reference;
    line.other_side_name = texts.other_side_name;
    line.other_side_iban = texts.other_side_iban;
}

// The texts of several details on one line: every name and text once, in
// the file's order; an IBAN only when all the details share it.
DetailTexts texts_of_all(const std::vector<pugi::xml_node>& details, const StatementLine& line,
                         std::string_view own_iban) {
    std::vector<std::string> names, remittances, references, additional, end_to_end;
    std::vector<std::string> ibans;
    const auto add_once = [](std::vector<std::string>& to, const std::string& text) {
        if (!text.empty() && std::find(to.begin(), to.end(), text) == to.end()) to.push_back(text);
    };
    for (pugi::xml_node detail : details) {
        const DetailTexts texts = texts_of_detail(detail, line, own_iban);
        add_once(names, texts.counterparty_name);
        add_once(remittances, texts.remittance);
        add_once(references, texts.structured_reference);
        add_once(additional, texts.additional_text);
        add_once(end_to_end, texts.end_to_end_reference);
        ibans.push_back(texts.counterparty_iban);
    }
    DetailTexts all;
    for (const std::string& name : names) {
        if (!all.counterparty_name.empty()) all.counterparty_name += ", ";
        all.counterparty_name += name;
    }
    if (!ibans.empty() && std::all_of(ibans.begin(), ibans.end(),
                                      [&](const std::string& iban) { return iban == ibans[0]; })) {
        all.counterparty_iban = ibans[0];
    }
    all.remittance = joined(remittances);
    all.structured_reference = joined(references);
    all.additional_text = joined(additional);
    all.end_to_end_reference = joined(end_to_end);
    return all;
}

// Why the details of a batch cannot stand as lines of their own, or empty
// when they can: each has an amount to the hundredth in the entry's currency
// and direction, and together they make the entry's amount. `parts`
// receives those amounts.
std::string why_kept_whole(const std::vector<pugi::xml_node>& details, const StatementLine& entry,
                           std::vector<std::int64_t>& parts) {
    std::int64_t sum = 0;
    for (std::size_t index = 0; index < details.size(); ++index) {
        const std::string which = "плащане " + std::to_string(index + 1);
        const pugi::xml_node own = first_of(details[index], {{"AmtDtls", "TxAmt", "Amt"}, {"Amt"}});
        if (!own) return which + " няма своя сума";
        const Amount amount = amount_of(own, 0);
        const std::optional<std::int64_t> minor = camt_amount(amount.text);
        if (!minor || *minor <= 0) {
            return "сумата на " + which + " („" + amount.text + "“) не е точна положителна сума";
        }
        // A detail that names no currency speaks of the entry's.
        if (!amount.currency.empty() && !entry.currency.empty() &&
            amount.currency != entry.currency) {
            return which + " е във валута " + amount.currency + ", а операцията — в " +
                   entry.currency;
        }
        const std::string indicator = text_at(details[index], {"CdtDbtInd"});
        if (!indicator.empty() && credit_of(indicator) != entry.credit) {
            return which + " е в обратна посока на операцията";
        }
        if (*minor > MAX_AMOUNT_MINOR - sum) return "сумите на плащанията са твърде големи";
        sum += *minor;
        parts.push_back(*minor);
    }
    if (sum != entry.amount_minor) {
        return "сумите на плащанията (" + format_money(sum, entry.currency) +
               ") не дават сумата на операцията (" +
               format_money(entry.amount_minor, entry.currency) + ")";
    }
    return "";
}

// Whether the details go both directions; one that names none goes the
// entry's.
bool mixes_directions(const std::vector<pugi::xml_node>& details, bool entry_credit) {
    bool in = false;
    bool out = false;
    for (pugi::xml_node detail : details) {
        const std::string indicator = text_at(detail, {"CdtDbtInd"});
        (credit_of(indicator).value_or(entry_credit) ? in : out) = true;
    }
    return in && out;
}

StatementLine part_of_batch(pugi::xml_node detail, std::size_t index, std::int64_t amount,
                            const StatementLine& entry, std::string_view own_iban) {
    StatementLine part = entry;
    part.amount_minor = amount;
    const std::string own_reference = text_at(detail, {"Refs", "AcctSvcrRef"});
    if (!own_reference.empty()) {
        part.bank_reference = own_reference;
    } else if (!entry.bank_reference.empty()) {
        part.bank_reference = entry.bank_reference + "/" + std::to_string(index + 1);
    }
    write_texts(texts_of_detail(detail, part, own_iban), part);
    return part;
}

}  // namespace

std::vector<StatementLine> lines_of_entry(const StatementLine& entry,
                                          const std::vector<pugi::xml_node>& details,
                                          std::string_view own_iban) {
    if (details.empty()) return {entry};
    if (details.size() == 1) {
        StatementLine only = entry;
        write_texts(texts_of_detail(details[0], only, own_iban), only);
        if (only.bank_reference.empty()) {
            only.bank_reference = text_at(details[0], {"Refs", "AcctSvcrRef"});
        }
        return {only};
    }
    std::vector<std::int64_t> parts;
    const std::string why_whole = why_kept_whole(details, entry, parts);
    if (!why_whole.empty()) {
        StatementLine whole = entry;
        write_texts(texts_of_all(details, whole, own_iban), whole);
        whole.note =
            "Груповата операция е внесена като един ред с нейната сума, защото " + why_whole + ".";
        // Its net sum is no payment of any one document.
        if (mixes_directions(details, whole.credit)) {
            whole.unmatched_reason =
                "Груповата операция съдържа и постъпления, и плащания — не "
                "се свързва автоматично с документ.";
        }
        return {whole};
    }
    std::vector<StatementLine> lines;
    for (std::size_t index = 0; index < details.size(); ++index) {
        lines.push_back(part_of_batch(details[index], index, parts[index], entry, own_iban));
    }
    return lines;
}

}  // namespace krestal::camt053
