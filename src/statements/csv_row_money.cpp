/*
 * Turns one data row of a CSV statement into a signed amount, negative for money out, and a
 * currency code. csv_row_amount picks one of three readings by the columns the layout has; a
 * negative column index means the column is absent. A reading ends in an amount, in no amount with
 * `reason` filled in for a row to leave out, or in a ValidationError that refuses the file. Fields
 * are indexed without a bounds check, so a row must reach the layout's columns before it comes
 * here.
 */
#include "statements/csv_row_money.h"

#include <algorithm>
#include <array>
#include <utility>

#include "statements/statement_values.h"
#include "utils/errors.h"
#include "utils/letter_case.h"
#include "utils/text.h"

namespace krestal {

namespace {

using statement_values::exact_amount_minor;
using statement_values::invalid_amount_reason;

// Both lists are compared with a lower-cased cell, so a new word must be entered in lower case or
// it will never match.
constexpr std::array<std::string_view, 8> MONEY_OUT = {"д",  "дт",    "дебит", "d",
                                                       "dr", "debit", "dbit",  "-"};
constexpr std::array<std::string_view, 8> MONEY_IN = {"к",  "кт",     "кредит", "c",
                                                      "cr", "credit", "crdt",   "+"};

// What every refusal of a row ends with: the file is not taken in part.
constexpr const char* FILE_NOT_READ = " Файлът не е внесен: ";

std::string row_named(const CsvRow& row) {
    return "Ред " + std::to_string(row.line) + " на файла";
}

std::string quoted(std::string_view text) {
    return "„" + valid_utf8(trim(text)) + "“";
}

statement_values::AmountStyle amount_style(const CsvLayout& layout) {
    return {layout.decimal_comma ? ',' : '.', true, true};
}

// A dated row whose amount cannot be read is money the statement moved: left
// out, the rest would be booked without it. A minus sign of another kind
// ("−", "–"), one after the sum, brackets or a currency beside the digits
// are refused with the rest: which way they go is the bank's own convention.
std::int64_t read_amount(const CsvRow& row, const std::string& text, const CsvLayout& layout) {
    const std::optional<std::int64_t> amount = exact_amount_minor(text, amount_style(layout));
    if (!amount) {
        throw ValidationError(row_named(row) + ": " + invalid_amount_reason(text) + FILE_NOT_READ +
                              "поправете сумата на реда (цифри, десетичен знак и минус отпред) "
                              "или посочете друга колона за сумата.");
    }
    return *amount;
}

// The sign written before an amount: '-', '+' or none.
char written_sign(std::string_view text) {
    text = trim(text);
    // The '\0' for no sign equals neither '-' nor '+', so an unsigned amount passes both conflict
    // tests in marked_amount.
    return !text.empty() && (text.front() == '-' || text.front() == '+') ? text.front() : '\0';
}

// Keeps the sign the amount is written with. An empty cell or a zero leaves the row out through
// `reason`, while text that cannot be read as an amount throws in read_amount.
std::optional<std::int64_t> signed_column_amount(const CsvRow& row, const CsvLayout& layout,
                                                 std::string& reason) {
    const std::string& text = row.fields[layout.amount_column];
    if (trim(text).empty()) {
        reason = "Редът няма сума.";
        return std::nullopt;
    }
    const std::int64_t amount = read_amount(row, text, layout);
    if (amount == 0) {
        reason = "Сумата на реда е нула.";
        return std::nullopt;
    }
    return amount;
}

// Reached only for rows with a nonzero amount, so an empty marker is an error here and not a
// reason to leave the row out.
MarkedDirection row_direction(const CsvRow& row, const CsvLayout& layout) {
    const std::string& marker = row.fields[layout.marker_column];
    if (trim(marker).empty()) {
        throw ValidationError(row_named(row) +
                              " има сума, но няма знак в колоната за дебит/кредит, затова не е "
                              "ясно дали парите са постъпили или са изплатени." +
                              FILE_NOT_READ +
                              "поправете реда или посочете друга колона за "
                              "дебит/кредит.");
    }
    const std::optional<MarkedDirection> direction = direction_marker(marker);
    if (!direction) {
        throw ValidationError(row_named(row) + ": " + quoted(marker) +
                              " в колоната за дебит/кредит не е познат знак (очаква се „Д“ или "
                              "„К“, „Дт“ или „Кт“, „DR“ или „CR“)." +
                              FILE_NOT_READ +
                              "поправете реда или посочете друга колона за "
                              "дебит/кредит.");
    }
    return *direction;
}

// One amount column and a marker beside it: the marker gives the direction.
// A sign of the amount's own must agree with it.
std::optional<std::int64_t> marked_amount(const CsvRow& row, const CsvLayout& layout,
                                          std::string& reason) {
    // The amount is read before the marker: a row with an empty or zero amount returns here, and
    // its marker, even an unknown one, is never looked at.
    const std::optional<std::int64_t> amount = signed_column_amount(row, layout, reason);
    if (!amount) return std::nullopt;
    const MarkedDirection direction = row_direction(row, layout);
    const std::string& text = row.fields[layout.amount_column];
    const char sign = written_sign(text);
    if ((sign == '-' && direction == MarkedDirection::in) ||
        (sign == '+' && direction == MarkedDirection::out)) {
        throw ValidationError(
            row_named(row) + ": сумата " + quoted(text) + " е със знак " +
            (sign == '-' ? "минус" : "плюс") + ", а в колоната за дебит/кредит редът е " +
            (direction == MarkedDirection::in ? "кредит (постъпление)" : "дебит (плащане)") +
            ", затова не е ясно дали парите са постъпили или са изплатени." + FILE_NOT_READ +
            "проверете реда в извлечението от банката.");
    }
    // The marker alone sets the sign of the result: an amount of -5000 marked as out has size 5000
    // and gives -5000 again, and an unsigned 5000 marked as out gives -5000 too.
    const std::int64_t size = *amount < 0 ? -*amount : *amount;
    return direction == MarkedDirection::in ? size : -size;
}

// Debit and credit apart: the one filled in with something other than zero.
// Banks print debits with or without a minus sign, so the debit column's
// sign does not matter; a minus sign in the credit column leaves it unclear
// which way the money went.
std::optional<std::int64_t> debit_credit_amount(const CsvRow& row, const CsvLayout& layout,
                                                std::string& reason) {
    std::optional<std::int64_t> debit;
    std::optional<std::int64_t> credit;
    // The same steps run on both columns; `slot` points at the variable to fill and also tells
    // which column is being read. Either column may be absent from the layout.
    for (const auto& [column, slot] :
         {std::pair{layout.debit_column, &debit}, std::pair{layout.credit_column, &credit}}) {
        if (column < 0 || trim(row.fields[column]).empty()) continue;
        const std::int64_t amount = read_amount(row, row.fields[column], layout);
        if (slot == &credit && amount < 0) {
            throw ValidationError(
                row_named(row) + ": в колоната за кредит сумата " + quoted(row.fields[column]) +
                " е със знак минус и не е ясно дали парите са постъпили или са "
                "изплатени." +
                FILE_NOT_READ + "проверете файла и го изтеглете от банката отново.");
        }
        // A zero leaves the slot empty, so a row with 0 under debit and 12000 under credit counts
        // as credit only, not as filled in twice. The sign is dropped here, after the credit check
        // above has used it.
        if (amount != 0) *slot = amount < 0 ? -amount : amount;
    }
    if (debit && credit) {
        throw ValidationError(row_named(row) +
                              " има сума и в колоната за дебит, и в колоната за кредит, затова не "
                              "е ясно дали парите са постъпили или са изплатени." +
                              FILE_NOT_READ + "проверете реда в извлечението от банката.");
    }
    if (!debit && !credit) {
        reason = "Редът няма сума нито в колоната за дебит, нито в колоната за кредит.";
        return std::nullopt;
    }
    // Exactly one slot is set by now and holds a positive size: a debit of 3000, printed with or
    // without a minus sign, becomes -3000.
    return debit ? -*debit : *credit;
}

// Plain range comparisons do not depend on the locale and accept negative char values, such as the
// bytes of Cyrillic text where char is signed.
bool is_latin_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<MarkedDirection> direction_marker(std::string_view text) {
    const std::string lower = lower_case(trim(text));
    const auto among = [&](const auto& words) {
        return std::find(words.begin(), words.end(), lower) != words.end();
    };
    if (among(MONEY_OUT)) return MarkedDirection::out;
    if (among(MONEY_IN)) return MarkedDirection::in;
    return std::nullopt;
}

std::optional<std::int64_t> csv_row_amount(const CsvRow& row, const CsvLayout& layout,
                                           std::string& reason) {
    // Without an amount column the row is read as debit and credit apart, and a marker column, if
    // the layout has one, is ignored.
    if (layout.amount_column < 0) return debit_credit_amount(row, layout, reason);
    if (layout.marker_column >= 0) return marked_amount(row, layout, reason);
    return signed_column_amount(row, layout, reason);
}

std::string csv_row_currency(const CsvRow& row, const CsvLayout& layout) {
    if (layout.currency_column < 0) return "";
    const std::string_view cell = trim(row.fields[layout.currency_column]);
    if (cell.empty()) return "";
    // The size is in bytes, so the letter test is needed too: "€" is three bytes in UTF-8 but
    // holds no Latin letter.
    if (cell.size() != 3 || !std::all_of(cell.begin(), cell.end(), is_latin_letter)) {
        throw ValidationError(row_named(row) + ": " + quoted(cell) +
                              " в колоната за валутата не е трибуквен код на валута (например "
                              "EUR или USD)." +
                              FILE_NOT_READ +
                              "поправете реда или посочете друга колона за валутата.");
    }
    std::string code(cell);
    for (char& c : code) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    return code;
}

}  // namespace krestal
