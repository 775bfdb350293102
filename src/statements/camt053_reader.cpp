#include "statements/camt053_reader.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "statements/statement_values.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/iban.h"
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

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr const char* DOCTYPE_REFUSED =
    "Файлът съдържа декларация на тип на документа (DTD) и не се чете от съображения за "
    "сигурност.";
constexpr const char* NOT_CAMT053 = "Файлът не е банково извлечение във формат camt.053.";
constexpr const char* NO_STATEMENT =
    "Файлът не съдържа нито едно извлечение по сметка. Изтеглете извлечението от банката "
    "отново.";

const statement_values::AmountStyle CAMT_AMOUNT{};  // "1234.56": no sign, no grouping

bool same_ignoring_ascii_case(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
        return upper(a) == upper(b);
    });
}

// "<!DOCTYPE" anywhere in the bytes. A comment or CDATA section that only
// mentions one refuses the file too: bank files have no reason to.
bool has_doctype(std::string_view bytes) {
    constexpr std::string_view WORD = "DOCTYPE";
    for (std::size_t at = bytes.find("<!"); at != std::string_view::npos;
         at = bytes.find("<!", at + 2)) {
        if (same_ignoring_ascii_case(bytes.substr(at + 2, WORD.size()), WORD)) return true;
    }
    return false;
}

// Line numbers of byte offsets, found by a binary search over the offsets of
// the line breaks, counted once for the whole file.
class LineIndex {
  public:
    explicit LineIndex(std::string_view text) {
        for (std::size_t at = text.find('\n'); at != std::string_view::npos;
             at = text.find('\n', at + 1)) {
            breaks_.push_back(static_cast<std::ptrdiff_t>(at));
        }
    }

    int line_of(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        // One more than the breaks before the offset.
        return static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) -
                                breaks_.begin()) +
               1;
    }

  private:
    std::vector<std::ptrdiff_t> breaks_;
};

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

Amount amount_of(pugi::xml_node amount, int line) {
    return {text_of(amount), attribute_of(amount, "Ccy"), line};
}

class Reader {
  public:
    explicit Reader(const LineIndex& lines) : lines_(lines) {}

    Statement statement(pugi::xml_node node) {
        Statement statement;
        const pugi::xml_node account = child(node, "Acct");
        const std::string iban = normalize_iban(text_at(account, {"Id", "IBAN"}));
        if (is_valid_iban(iban)) statement.account_iban = iban;
        statement.currency = text_at(account, {"Ccy"});

        read_balances(node, statement);
        if (statement.currency.empty()) {
            for (const char* holder : {"Bal", "Ntry"}) {
                statement.currency = attribute_of(descendant(node, {holder, "Amt"}), "Ccy");
                if (!statement.currency.empty()) break;
            }
        }
        const pugi::xml_node period = child(node, "FrToDt");
        if (auto from = date_of(text_at(period, {"FrDtTm"}))) statement.from_date = *from;
        if (auto to = date_of(text_at(period, {"ToDtTm"}))) statement.to_date = *to;
        if (statement.from_date.empty()) statement.from_date = opening_date_;
        if (statement.to_date.empty()) statement.to_date = closing_date_;

        for (pugi::xml_node entry : children(node, "Ntry")) read_entry(entry, statement);
        return statement;
    }

    std::vector<SkippedStatementLine> skipped() && { return std::move(skipped_); }

  private:
    int line_of(pugi::xml_node node) const { return lines_.line_of(node.offset_debug()); }

    void skip(int line, std::string reason) { skipped_.push_back({line, std::move(reason)}); }

    void read_balances(pugi::xml_node statement_node, Statement& statement) {
        opening_date_.clear();
        closing_date_.clear();
        bool opening_booked = false;
        for (pugi::xml_node balance : children(statement_node, "Bal")) {
            const std::string code = text_at(balance, {"Tp", "CdOrPrtry", "Cd"});
            const bool opening = code == "OPBD" || (code == "PRCD" && !opening_booked);
            if (!opening && code != "CLBD") continue;
            const std::optional<std::int64_t> amount = balance_amount(balance, code);
            if (!amount) continue;
            std::optional<std::string> date = date_of(date_text(child(balance, "Dt")));
            if (code == "CLBD") {
                statement.closing_balance_minor = amount;
                closing_date_ = date.value_or("");
                continue;
            }
            // The previous closing balance stands at the end of the day
            // before the period.
            if (code == "PRCD" && date) date = add_days(*date, 1);
            statement.opening_balance_minor = amount;
            opening_date_ = date.value_or("");
            opening_booked = code == "OPBD";
        }
    }

    std::optional<std::int64_t> balance_amount(pugi::xml_node balance, const std::string& code) {
        const std::string text = text_at(balance, {"Amt"});
        const std::string indicator = text_at(balance, {"CdtDbtInd"});
        const std::optional<std::int64_t> magnitude = exact_amount_minor(text, CAMT_AMOUNT);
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

    // The line's amount, when it is a positive amount to the hundredth; the
    // reason is recorded otherwise.
    bool take_amount(const Amount& amount, StatementLine& line) {
        const std::optional<std::int64_t> minor = exact_amount_minor(amount.text, CAMT_AMOUNT);
        if (amount.text.empty()) {
            skip(amount.line, "Операцията няма сума.");
            return false;
        }
        if (!minor || *minor <= 0) {
            skip(amount.line, invalid_amount_reason(amount.text));
            return false;
        }
        line.amount_minor = *minor;
        line.currency = amount.currency;
        return true;
    }

    void read_entry(pugi::xml_node entry, Statement& statement) {
        const int line = line_of(entry);
        std::string status = text_at(entry, {"Sts"});
        if (status.empty()) status = text_at(entry, {"Sts", "Cd"});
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
        common.credit = *credit;
        common.booking_date = *booking_date;
        common.bank_reference = text_at(entry, {"AcctSvcrRef"});
        if (common.bank_reference.empty()) common.bank_reference = text_at(entry, {"NtryRef"});
        common.additional_text = text_at(entry, {"AddtlNtryInf"});
        common.source_line = line;
        const Amount entry_amount = amount_of(child(entry, "Amt"), line);

        std::vector<pugi::xml_node> details;
        for (pugi::xml_node group : children(entry, "NtryDtls")) {
            for (pugi::xml_node detail : children(group, "TxDtls")) details.push_back(detail);
        }
        if (details.empty()) {
            StatementLine only = common;
            if (take_amount(entry_amount, only)) statement.lines.push_back(std::move(only));
            return;
        }
        for (std::size_t index = 0; index < details.size(); ++index) {
            read_detail(details[index], index, details.size(), common, entry_amount, statement);
        }
    }

    void read_detail(pugi::xml_node detail, std::size_t index, std::size_t count,
                     const StatementLine& common, const Amount& entry_amount,
                     Statement& statement) {
        const int line = line_of(detail);
        StatementLine result = common;

        Amount amount = entry_amount;
        if (pugi::xml_node own = first_of(detail, {{"Amt"}, {"AmtDtls", "TxAmt", "Amt"}})) {
            amount = amount_of(own, line);
            if (amount.currency.empty()) amount.currency = entry_amount.currency;
        } else if (count > 1) {
            skip(line, "Плащане " + std::to_string(index + 1) +
                           " от груповата операция няма сума и не може да бъде отделено.");
            return;
        }

        const std::string indicator = text_at(detail, {"CdtDbtInd"});
        if (!indicator.empty()) {
            const std::optional<bool> credit = credit_of(indicator);
            if (!credit) {
                skip(line, direction_reason(indicator));
                return;
            }
            result.credit = *credit;
        }

        const std::string own_reference = text_at(detail, {"Refs", "AcctSvcrRef"});
        if (count > 1) {
            if (!own_reference.empty()) {
                result.bank_reference = own_reference;
            } else if (!common.bank_reference.empty()) {
                result.bank_reference = common.bank_reference + "/" + std::to_string(index + 1);
            }
        } else if (result.bank_reference.empty()) {
            result.bank_reference = own_reference;
        }

        // The other party: who paid us, or whom we paid.
        const pugi::xml_node parties = child(detail, "RltdPties");
        const char* party = result.credit ? "Dbtr" : "Cdtr";
        const char* account = result.credit ? "DbtrAcct" : "CdtrAcct";
        result.counterparty_name = text_at(parties, {party, "Nm"});
        if (result.counterparty_name.empty()) {
            result.counterparty_name = text_at(parties, {party, "Pty", "Nm"});
        }
        const std::string iban = normalize_iban(text_at(parties, {account, "Id", "IBAN"}));
        if (is_valid_iban(iban)) result.counterparty_iban = iban;

        const pugi::xml_node remittance = child(detail, "RmtInf");
        result.remittance = joined(texts_at(children(remittance, "Ustrd"), {}));
        result.structured_reference =
            joined(texts_at(children(remittance, "Strd"), {"CdtrRefInf", "Ref"}));
        result.additional_text = joined({common.additional_text, text_at(detail, {"AddtlTxInf"})});

        if (take_amount(amount, result)) statement.lines.push_back(std::move(result));
    }

    const LineIndex& lines_;
    std::vector<SkippedStatementLine> skipped_;
    std::string opening_date_;
    std::string closing_date_;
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
    if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
    if (has_doctype(bytes)) throw ValidationError(DOCTYPE_REFUSED);

    // Read as UTF-8, the only encoding of these messages, so that offsets
    // stay those of the bytes and no conversion runs first.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    const LineIndex lines(bytes);
    if (!parsed) {
        throw ValidationError("Файлът не е валиден XML: " + std::string(parsed.description()) +
                              " (ред " + std::to_string(lines.line_of(parsed.offset)) + ").");
    }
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
