#include "statements/camt053_reader.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "statements/line_index.h"
#include "statements/statement_values.h"
#include "statements/strict_xml.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/iban.h"
#include "utils/money.h"
#include "utils/text.h"

namespace krestal {

namespace {

using statement_values::exact_amount_minor;
using statement_values::invalid_amount_reason;
using statement_values::invalid_date_reason;
using statement_values::real_iso_date;

// Document types are neither read nor expanded; the file is refused before
// parsing when it has one.
static_assert((pugi::parse_default & pugi::parse_doctype) == 0);

constexpr const char* NOT_CAMT053 = "Файлът не е банково извлечение във формат camt.053.";
constexpr const char* NO_STATEMENT =
    "Файлът не съдържа нито едно извлечение по сметка. Изтеглете извлечението от банката "
    "отново.";

const statement_values::AmountStyle CAMT_AMOUNT{};  // "1234.56": no sign, no grouping

// An amount as the messages' decimal type writes it ("+7.00", ".5", "100."
// are all allowed) in hundredths, when it is exact to the hundredth.
std::optional<std::int64_t> camt_amount(std::string_view text) {
    std::string plain(trim(text));
    if (plain.starts_with('+')) plain.erase(0, 1);
    if (plain.starts_with('.')) plain.insert(plain.begin(), '0');
    if (plain.ends_with('.') && plain.find('.') == plain.size() - 1) plain.pop_back();
    return exact_amount_minor(plain, CAMT_AMOUNT);
}

// The last day a date can name; the day after it cannot be written.
constexpr std::string_view LAST_DAY = "9999-12-31";

// The name without its namespace prefix.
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

pugi::xml_node descendant(pugi::xml_node node, std::initializer_list<std::string_view> path) {
    for (std::string_view name : path) {
        if (!node) break;
        node = child(node, name);
    }
    return node;
}

// The element's own text, trimmed and made showable.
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

// The first of the paths that leads to an element.
pugi::xml_node first_of(pugi::xml_node node,
                        std::initializer_list<std::initializer_list<std::string_view>> paths) {
    for (const auto& path : paths) {
        if (pugi::xml_node found = descendant(node, path)) return found;
    }
    return {};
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

std::vector<std::string> texts_at(const std::vector<pugi::xml_node>& nodes,
                                  std::initializer_list<std::string_view> path) {
    std::vector<std::string> texts;
    for (pugi::xml_node node : nodes) texts.push_back(text_at(node, path));
    return texts;
}

// A date of a date-and-time choice (<Dt> or <DtTm>): its first ten characters.
std::string date_text(pugi::xml_node choice) {
    std::string text = text_at(choice, {"Dt"});
    if (text.empty()) text = text_at(choice, {"DtTm"});
    return text;
}

std::optional<std::string> date_of(const std::string& text) {
    return real_iso_date(std::string_view(text).substr(0, 10));
}

// CRDT: into our account; DBIT: out of it; absent for anything else.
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

struct Amount {
    std::string text;
    std::string currency;
    int line = 0;
};

// An ISO currency code as the program writes it: upper case.
std::string currency_code(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

Amount amount_of(pugi::xml_node amount, int line) {
    return {text_of(amount), currency_code(attribute_of(amount, "Ccy")), line};
}

// The statement's account: its IBAN, or an IBAN written as another kind of
// identification, with spaces, dashes or dots between its groups.
struct AccountIdentification {
    std::string iban;   // valid and normalised, or empty
    std::string other;  // what names it when that is no valid IBAN
};

AccountIdentification account_of(pugi::xml_node account) {
    AccountIdentification found;
    for (const auto& path : {std::initializer_list<std::string_view>{"Id", "IBAN"},
                             std::initializer_list<std::string_view>{"Id", "Othr", "Id"}}) {
        const std::string written = text_at(account, path);
        std::string plain = written;
        std::erase_if(plain, [](char c) { return c == '-' || c == '.'; });
        const std::string iban = normalize_iban(plain);
        if (is_valid_iban(iban)) return {iban, ""};
        if (found.other.empty()) found.other = written;
    }
    return found;
}

std::string money_text(std::int64_t amount, const std::string& currency) {
    return format_money(amount, currency);
}

// What a transaction detail says of the other party and of the payment,
// written onto a line that goes the direction `credit`.
struct DetailTexts {
    std::string counterparty_name;
    std::string counterparty_iban;
    std::string remittance;
    std::string structured_reference;
    std::string additional_text;
};

DetailTexts texts_of_detail(pugi::xml_node detail, bool credit) {
    DetailTexts texts;
    // The other party: who paid us, or whom we paid.
    const pugi::xml_node parties = child(detail, "RltdPties");
    const char* party = credit ? "Dbtr" : "Cdtr";
    const char* account = credit ? "DbtrAcct" : "CdtrAcct";
    texts.counterparty_name = text_at(parties, {party, "Nm"});
    if (texts.counterparty_name.empty()) {
        texts.counterparty_name = text_at(parties, {party, "Pty", "Nm"});
    }
    const std::string iban = normalize_iban(text_at(parties, {account, "Id", "IBAN"}));
    if (is_valid_iban(iban)) texts.counterparty_iban = iban;

    const pugi::xml_node remittance = child(detail, "RmtInf");
    texts.remittance = joined(texts_at(children(remittance, "Ustrd"), {}));
    texts.structured_reference =
        joined(texts_at(children(remittance, "Strd"), {"CdtrRefInf", "Ref"}));
    texts.additional_text = text_at(detail, {"AddtlTxInf"});
    return texts;
}

void write_texts(const DetailTexts& texts, StatementLine& line) {
    line.counterparty_name = texts.counterparty_name;
    line.counterparty_iban = texts.counterparty_iban;
    line.remittance = texts.remittance;
    line.structured_reference = texts.structured_reference;
    line.additional_text = joined({line.additional_text, texts.additional_text});
}

// The texts of several details on one line: every name and text once, in
// the file's order; an IBAN only when all the details share it.
DetailTexts texts_of_all(const std::vector<pugi::xml_node>& details, bool credit) {
    std::vector<std::string> names, remittances, references, additional;
    std::vector<std::string> ibans;
    const auto add_once = [](std::vector<std::string>& to, const std::string& text) {
        if (!text.empty() && std::find(to.begin(), to.end(), text) == to.end()) to.push_back(text);
    };
    for (pugi::xml_node detail : details) {
        const DetailTexts texts = texts_of_detail(detail, credit);
        add_once(names, texts.counterparty_name);
        add_once(remittances, texts.remittance);
        add_once(references, texts.structured_reference);
        add_once(additional, texts.additional_text);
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
    return all;
}

class Reader {
  public:
    explicit Reader(const LineIndex& lines) : lines_(lines) {}

    Statement statement(pugi::xml_node node) {
        Statement statement;
        const pugi::xml_node account = child(node, "Acct");
        const AccountIdentification identification = account_of(account);
        statement.account_iban = identification.iban;
        statement.account_identification = identification.other;
        // Without the account's own currency none is guessed from the
        // entries or balances: the account chosen for the statement decides.
        statement.currency = currency_code(text_at(account, {"Ccy"}));

        read_balances(node, statement);
        const pugi::xml_node period = child(node, "FrToDt");
        if (auto from = date_of(text_at(period, {"FrDtTm"}))) statement.from_date = *from;
        if (auto to = date_of(text_at(period, {"ToDtTm"}))) statement.to_date = *to;
        // Without a period, the balances' days bound it.
        const std::string_view currency = statement.currency;
        if (auto opening = opening_balance(statement, currency);
            statement.from_date.empty() && opening) {
            statement.from_date = opening->date;
        }
        if (auto closing = closing_balance(statement, currency);
            statement.to_date.empty() && closing) {
            statement.to_date = closing->date;
        }

        for (pugi::xml_node entry : children(node, "Ntry")) read_entry(entry, statement);
        return statement;
    }

    std::vector<SkippedStatementLine> skipped() && { return std::move(skipped_); }

  private:
    int line_of(pugi::xml_node node) const { return lines_.line_of(node.offset_debug()); }

    void skip(int line, std::string reason) { skipped_.push_back({line, std::move(reason)}); }

    void read_balances(pugi::xml_node statement_node, Statement& statement) {
        for (pugi::xml_node balance : children(statement_node, "Bal")) {
            const std::string code = text_at(balance, {"Tp", "CdOrPrtry", "Cd"});
            if (code != "OPBD" && code != "PRCD" && code != "CLBD") continue;
            const std::optional<std::int64_t> amount = balance_amount(balance, code);
            if (!amount) continue;
            std::optional<std::string> date = date_of(date_text(child(balance, "Dt")));
            // The previous closing balance stands at the end of the day
            // before the period.
            if (code == "PRCD" && date) {
                if (*date == LAST_DAY) {
                    skip(line_of(balance), "Салдото PRCD е с дата " + *date +
                                               ", последния възможен ден, и след него не "
                                               "може да започва период; салдото не е прочетено.");
                    continue;
                }
                date = add_days(*date, 1);
            }
            statement.balances.push_back(StatementBalance{
                .code = code,
                .amount_minor = *amount,
                .currency = currency_code(attribute_of(child(balance, "Amt"), "Ccy")),
                .date = date.value_or(""),
            });
        }
    }

    std::optional<std::int64_t> balance_amount(pugi::xml_node balance, const std::string& code) {
        const std::string text = text_at(balance, {"Amt"});
        const std::string indicator = text_at(balance, {"CdtDbtInd"});
        const std::optional<std::int64_t> magnitude = camt_amount(text);
        const std::optional<bool> credit = credit_of(indicator);
        if (!magnitude) {
            skip(line_of(balance),
                 "Салдото " + code + " не е прочетено. " + invalid_amount_reason(text));
            return std::nullopt;
        }
        if (!credit && *magnitude != 0) {
            skip(line_of(balance),
                 "Салдото " + code + " не е прочетено. " + direction_reason(indicator));
            return std::nullopt;
        }
        return credit.value_or(true) ? *magnitude : -*magnitude;
    }

    // The entry's amount and currency onto the line, when it is a positive
    // amount to the hundredth in the statement's currency; false, with the
    // reason recorded, otherwise.
    bool take_entry_amount(pugi::xml_node entry, const Statement& statement, StatementLine& line) {
        const Amount amount = amount_of(child(entry, "Amt"), line.source_line);
        if (amount.text.empty()) {
            skip(amount.line, "Операцията няма сума.");
            return false;
        }
        const std::optional<std::int64_t> minor = camt_amount(amount.text);
        if (!minor || *minor <= 0) {
            skip(amount.line, invalid_amount_reason(amount.text));
            return false;
        }
        if (!amount.currency.empty() && !statement.currency.empty() &&
            amount.currency != statement.currency) {
            skip(amount.line, "Операцията е във валута " + amount.currency +
                                  ", а сметката по извлечението — в " + statement.currency +
                                  ". Тя не се внася.");
            return false;
        }
        line.amount_minor = *minor;
        line.currency = amount.currency.empty() ? statement.currency : amount.currency;
        return true;
    }

    void read_entry(pugi::xml_node entry, Statement& statement) {
        const int line = line_of(entry);
        std::string status = text_at(entry, {"Sts"});
        if (status.empty()) status = text_at(entry, {"Sts", "Cd"});
        if (status.empty()) status = text_at(entry, {"Sts", "Prtry"});
        if (status != "BOOK") {
            skip(line, status.empty()
                           ? "Операцията не е осчетоводена от банката (статусът ѝ не е посочен)."
                           : "Операцията не е осчетоводена от банката (статус " + status + ").");
            return;
        }
        const std::string indicator = text_at(entry, {"CdtDbtInd"});
        const std::optional<bool> credit = credit_of(indicator);
        if (!credit) {
            skip(line, direction_reason(indicator));
            return;
        }
        const std::string booked = date_text(child(entry, "BookgDt"));
        if (booked.empty()) {
            skip(line, "Операцията няма дата на осчетоводяване.");
            return;
        }
        const std::optional<std::string> booking_date = date_of(booked);
        if (!booking_date) {
            skip(line, invalid_date_reason(booked));
            return;
        }
        StatementLine common;
        common.source_line = line;
        // What moved on the account is the entry's amount; details only
        // name and explain it.
        if (!take_entry_amount(entry, statement, common)) return;
        common.credit = *credit;
        common.booking_date = *booking_date;
        common.bank_reference = text_at(entry, {"AcctSvcrRef"});
        if (common.bank_reference.empty()) common.bank_reference = text_at(entry, {"NtryRef"});
        common.additional_text = text_at(entry, {"AddtlNtryInf"});

        std::vector<pugi::xml_node> details;
        for (pugi::xml_node group : children(entry, "NtryDtls")) {
            for (pugi::xml_node detail : children(group, "TxDtls")) details.push_back(detail);
        }
        if (details.empty()) {
            statement.lines.push_back(std::move(common));
            return;
        }
        if (details.size() == 1) {
            StatementLine only = std::move(common);
            write_texts(texts_of_detail(details[0], only.credit), only);
            if (only.bank_reference.empty()) {
                only.bank_reference = text_at(details[0], {"Refs", "AcctSvcrRef"});
            }
            statement.lines.push_back(std::move(only));
            return;
        }
        std::vector<std::int64_t> parts;
        const std::string why_whole = why_kept_whole(details, common, parts);
        if (!why_whole.empty()) {
            StatementLine whole = std::move(common);
            write_texts(texts_of_all(details, whole.credit), whole);
            whole.note = "Груповата операция е внесена като един ред с нейната сума, защото " +
                         why_whole + ".";
            statement.lines.push_back(std::move(whole));
            return;
        }
        for (std::size_t index = 0; index < details.size(); ++index) {
            statement.lines.push_back(part_of_batch(details[index], index, parts[index], common));
        }
    }

    // Why the details of a batch cannot stand as lines of their own, or
    // empty when they can: each has an amount to the hundredth in the entry's
    // currency and direction, and together they make the entry's amount.
    // `parts` receives those amounts.
    static std::string why_kept_whole(const std::vector<pugi::xml_node>& details,
                                      const StatementLine& entry,
                                      std::vector<std::int64_t>& parts) {
        std::int64_t sum = 0;
        for (std::size_t index = 0; index < details.size(); ++index) {
            const std::string which = "плащане " + std::to_string(index + 1);
            const pugi::xml_node own =
                first_of(details[index], {{"AmtDtls", "TxAmt", "Amt"}, {"Amt"}});
            if (!own) return which + " няма своя сума";
            const Amount amount = amount_of(own, 0);
            const std::optional<std::int64_t> minor = camt_amount(amount.text);
            if (!minor || *minor <= 0) {
                return "сумата на " + which + " („" + amount.text +
                       "“) не е точна положителна сума";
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
            return "сумите на плащанията (" + money_text(sum, entry.currency) +
                   ") не дават сумата на операцията (" +
                   money_text(entry.amount_minor, entry.currency) + ")";
        }
        return "";
    }

    static StatementLine part_of_batch(pugi::xml_node detail, std::size_t index,
                                       std::int64_t amount, const StatementLine& entry) {
        StatementLine part = entry;
        part.amount_minor = amount;
        const std::string own_reference = text_at(detail, {"Refs", "AcctSvcrRef"});
        if (!own_reference.empty()) {
            part.bank_reference = own_reference;
        } else if (!entry.bank_reference.empty()) {
            part.bank_reference = entry.bank_reference + "/" + std::to_string(index + 1);
        }
        write_texts(texts_of_detail(detail, part.credit), part);
        return part;
    }

    const LineIndex& lines_;
    std::vector<SkippedStatementLine> skipped_;
};

pugi::xml_node statements_of(const pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    if (local_name(root.name()) == "BkToCstmrStmt") return root;
    if (pugi::xml_node found = child(root, "BkToCstmrStmt")) return found;
    // A message inside an envelope (a business application header beside it).
    return document.find_node([](pugi::xml_node node) {
        return node.type() == pugi::node_element && local_name(node.name()) == "BkToCstmrStmt";
    });
}

}  // namespace

StatementFile read_camt053(std::string_view bytes) {
    std::string decoded;
    bytes = xml_text_as_utf8(bytes, decoded);
    const LineIndex lines(bytes);

    // Read as UTF-8 with no conversion first, so that offsets stay those of
    // the bytes.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // The parser's own words mean nothing to the user; where it broke off does.
        throw not_valid_xml(
            lines,
            std::min<std::ptrdiff_t>(parsed.offset, static_cast<std::ptrdiff_t>(bytes.size()) - 1),
            "");
    }
    require_well_formed(bytes, document, lines);
    const pugi::xml_node report = statements_of(document);
    if (!report) throw ValidationError(NOT_CAMT053);
    const std::vector<pugi::xml_node> statement_nodes = children(report, "Stmt");
    if (statement_nodes.empty()) throw ValidationError(NO_STATEMENT);

    Reader reader(lines);
    StatementFile file;
    for (pugi::xml_node node : statement_nodes) file.statements.push_back(reader.statement(node));
    file.skipped = std::move(reader).skipped();
    std::stable_sort(file.skipped.begin(), file.skipped.end(),
                     [](const SkippedStatementLine& left, const SkippedStatementLine& right) {
                         return left.line_number < right.line_number;
                     });
    return file;
}

}  // namespace krestal
