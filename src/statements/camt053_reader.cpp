#include "statements/camt053_reader.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "statements/camt053_currency.h"
#include "statements/camt053_details.h"
#include "statements/camt053_namespace.h"
#include "statements/camt053_nodes.h"
#include "statements/line_index.h"
#include "statements/statement_values.h"
#include "statements/strict_xml.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/iban.h"

namespace krestal {

namespace {

using camt053::Amount;
using camt053::amount_of;
using camt053::attribute_of;
using camt053::camt_amount;
using camt053::child;
using camt053::children;
using camt053::credit_of;
using camt053::currency_code;
using camt053::date_of;
using camt053::date_text;
using camt053::direction_reason;
using camt053::is_read_balance;
using camt053::lines_of_entry;
using camt053::local_name;
using camt053::require_amount_currencies;
using camt053::statement_currency;
using camt053::status_of;
using camt053::text_at;
using statement_values::invalid_amount_reason;
using statement_values::invalid_date_reason;

// Document types are neither read nor expanded; the file is refused before
// parsing when it has one.
static_assert((pugi::parse_default & pugi::parse_doctype) == 0);

constexpr const char* NOT_CAMT053 = "Файлът не е банково извлечение във формат camt.053.";
constexpr const char* NO_STATEMENT =
    "Файлът не съдържа нито едно извлечение по сметка. Изтеглете извлечението от банката "
    "отново.";

// The last day a date can name; the day after it cannot be written.
constexpr std::string_view LAST_DAY = "9999-12-31";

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

class Reader {
  public:
    explicit Reader(const LineIndex& lines) : lines_(lines) {}

    Statement statement(pugi::xml_node node) {
        Statement statement;
        const pugi::xml_node account = child(node, "Acct");
        require_one_iban(node, account);
        const AccountIdentification identification = account_of(account);
        statement.account_iban = identification.iban;
        statement.account_identification = identification.other;
        // An amount without its currency would be taken for the account's,
        // whichever that is: the file is refused rather than guessed.
        require_amount_currencies(node, lines_);
        statement.currency = statement_currency(node);

        read_balances(node, statement);
        const pugi::xml_node period = child(node, "FrToDt");
        if (auto from = date_of(text_at(period, {"FrDtTm"}))) statement.from_date = *from;
        if (auto to = date_of(text_at(period, {"ToDtTm"}))) statement.to_date = *to;
        period_ = {statement.from_date, statement.to_date};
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
        // The place of the first balance of each kind and currency.
        std::map<std::pair<std::string, std::string>, std::size_t> first_places;
        const std::vector<pugi::xml_node> balances = children(statement_node, "Bal");
        for (std::size_t index = 0; index < balances.size(); ++index) {
            const pugi::xml_node balance = balances[index];
            const std::string code = text_at(balance, {"Tp", "CdOrPrtry", "Cd"});
            if (!is_read_balance(code)) continue;
            const std::string currency = currency_code(attribute_of(child(balance, "Amt"), "Ccy"));
            const auto [first, alone] = first_places.try_emplace({code, currency}, index);
            // Which of two is the bank's cannot be told: neither is taken.
            if (!alone) {
                throw two_balances(statement_node, code, currency, balances, first->second, index);
            }
            const std::int64_t amount = balance_amount(balance, code);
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
                .amount_minor = amount,
                .currency = currency,
                .date = date.value_or(""),
            });
        }
    }

    // Both balances by their place among the statement's balances and by
    // their line, since a file may stand on one line.
    ValidationError two_balances(pugi::xml_node statement, const std::string& code,
                                 const std::string& currency,
                                 const std::vector<pugi::xml_node>& balances, std::size_t first,
                                 std::size_t second) const {
        const char* kind = code == "OPBD"   ? "начални салда"
                           : code == "PRCD" ? "предишни крайни салда"
                                            : "крайни салда";
        const auto named = [&](std::size_t index) {
            return "салдо " + std::to_string(index + 1) + " (ред " +
                   std::to_string(line_of(balances[index])) + ")";
        };
        return ValidationError("Извлечението на ред " + std::to_string(line_of(statement)) +
                               " има две " + kind + " (" + code + ")" +
                               (currency.empty() ? "" : " във валута " + currency) + " — " +
                               named(first) + " и " + named(second) +
                               " — и не е ясно кое е вярното. Нищо от файла не е внесено; "
                               "изтеглете извлечението от банката отново.");
    }

    // A balance the statement is checked against: one that cannot be read
    // would leave the check silently undone, so it refuses the file.
    std::int64_t balance_amount(pugi::xml_node balance, const std::string& code) const {
        const std::string text = text_at(balance, {"Amt"});
        const std::string indicator = text_at(balance, {"CdtDbtInd"});
        const std::optional<std::int64_t> magnitude = camt_amount(text);
        const std::optional<bool> credit = credit_of(indicator);
        if (!magnitude) {
            throw unreadable_balance(
                balance, code, text.empty() ? "Салдото няма сума." : invalid_amount_reason(text));
        }
        if (!credit && *magnitude != 0) {
            throw unreadable_balance(balance, code,
                                     indicator.empty()
                                         ? "Салдото не казва дали е в полза на сметката, или "
                                           "в нейна тежест."
                                         : "Посоката на салдото „" + indicator +
                                               "“ не е разпозната (очаква се CRDT или DBIT).");
        }
        return credit.value_or(true) ? *magnitude : -*magnitude;
    }

    ValidationError unreadable_balance(pugi::xml_node balance, const std::string& code,
                                       const std::string& reason) const {
        return ValidationError("Салдото " + code + " на ред " + std::to_string(line_of(balance)) +
                               " не може да бъде прочетено. " + reason +
                               " Нищо от файла не е внесено; изтеглете извлечението от банката "
                               "отново.");
    }

    // The entry's amount and currency onto the line, when it is a positive
    // amount to the hundredth in the statement's currency; false, with the
    // reason recorded, otherwise. Its currency is known: the file was
    // refused otherwise.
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
        if (!statement.currency.empty() && amount.currency != statement.currency) {
            skip(amount.line, "Операцията е във валута " + amount.currency +
                                  ", а сметката по извлечението — в " + statement.currency +
                                  ". Тя не се внася.");
            return false;
        }
        line.amount_minor = *minor;
        line.currency = amount.currency;
        return true;
    }

    // An account named by two IBANs is one of them at most: which, only the
    // bank can tell.
    void require_one_iban(pugi::xml_node statement, pugi::xml_node account) const {
        const std::vector<std::string> ibans =
            camt053::texts_at(children(child(account, "Id"), "IBAN"), {});
        if (ibans.size() < 2) return;
        throw ValidationError("Извлечението на ред " + std::to_string(line_of(statement)) +
                              " посочва две IBAN на сметката си (" + ibans[0] + " и " + ibans[1] +
                              ") и не е ясно по коя от тях е. Нищо от файла не е внесено; "
                              "изтеглете извлечението от банката отново.");
    }

    // Two amounts or two directions of one entry leave which the bank meant a
    // guess: the file is refused rather than one of them taken.
    void require_single_elements(pugi::xml_node entry) const {
        for (const std::string_view name : {"Amt", "CdtDbtInd", "Sts", "BookgDt", "RvslInd"}) {
            const std::vector<pugi::xml_node> found = children(entry, name);
            if (found.size() < 2) continue;
            const std::string reference = text_at(entry, {"AcctSvcrRef"});
            throw ValidationError(
                "Операцията на ред " + std::to_string(line_of(entry)) +
                (reference.empty() ? "" : " (референция " + reference + ")") +
                " има два елемента <" + std::string(name) + "> (редове " +
                std::to_string(line_of(found[0])) + " и " + std::to_string(line_of(found[1])) +
                ") и не е ясно кой е верният. Нищо от файла не е внесено; изтеглете "
                "извлечението от банката отново.");
        }
    }

    void read_entry(pugi::xml_node entry, Statement& statement) {
        require_single_elements(entry);
        const int line = line_of(entry);
        const std::string status = status_of(entry);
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
        const std::string reversal = text_at(entry, {"RvslInd"});
        common.reversal = reversal == "true" || reversal == "1";
        // It undoes a payment: taken for one, it would settle a document a
        // second time.
        if (common.reversal) {
            common.unmatched_reason =
                "Сторно на предходна операция — не се свързва автоматично с документ.";
        }
        common.booking_date = *booking_date;
        common.bank_reference = text_at(entry, {"AcctSvcrRef"});
        if (common.bank_reference.empty()) common.bank_reference = text_at(entry, {"NtryRef"});
        common.additional_text = text_at(entry, {"AddtlNtryInf"});

        std::vector<pugi::xml_node> details;
        for (pugi::xml_node group : children(entry, "NtryDtls")) {
            for (pugi::xml_node detail : children(group, "TxDtls")) details.push_back(detail);
        }
        for (StatementLine& read : lines_of_entry(common, details, statement.account_iban)) {
            note_outside_period(read);
            statement.lines.push_back(std::move(read));
        }
    }

    // A day outside the period the statement names is booked as the bank
    // wrote it, but looked at first: it may be a line of another statement.
    void note_outside_period(StatementLine& line) const {
        const auto& [from, to] = period_;
        if ((from.empty() || line.booking_date >= from) &&
            (to.empty() || line.booking_date <= to)) {
            return;
        }
        const std::string note = "Датата на осчетоводяване " + line.booking_date +
                                 " е извън периода на извлечението (" +
                                 (from.empty() ? "…" : from) + " – " + (to.empty() ? "…" : to) +
                                 "); проверете реда, преди да го осчетоводите.";
        line.note = line.note.empty() ? note : line.note + " " + note;
    }

    const LineIndex& lines_;
    std::vector<SkippedStatementLine> skipped_;
    // The period the statement being read names (FrToDt), each end empty when
    // it names none.
    std::pair<std::string, std::string> period_;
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
    camt053::keep_own_elements(report);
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
