// What makes the camt.053 reader refuse a whole file rather than guess: an
// amount without its currency, two balances of one kind; which currency a
// statement is in; and the payer's reference read apart from the texts.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "statements/camt053_reader.h"
#include "support/camt053_fragments.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using namespace testing;

// Ends the refusals compared in full below, with its leading space joining it to the sentence
// before. Where the left side is a string literal it has to be wrapped in std::string, because two
// character pointers cannot be added.
constexpr const char* WHAT_TO_DO =
    " Нищо от файла не е внесено; изтеглете извлечението от банката отново.";

// The piece with its amount's currency written otherwise: `written` is the
// whole attribute, or empty for none.
std::string with_currency(const std::string& piece, const std::string& written) {
    // Replaces every match, so a piece made of several balances and entries changes in all of
    // them. The match takes in the space before Ccy, so a non-empty `written` must start with its
    // own space or the tag would be malformed.
    return std::regex_replace(piece, std::regex(" Ccy=\"EUR\""), written);
}

// ---- Amounts without their currency -------------------------------------------

struct CurrencyCase {
    // Becomes the end of the generated test's name, so it has to be unique and made of letters and
    // digits.
    std::string name;
    std::string account;  // the account's <Ccy>, or empty for none
    std::string inside;   // the statement's balances and entries
    std::string owner;    // the element the message names by its line
    std::string message;  // "%" stands for that line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CurrencyCase. Without it a failure would print the struct's raw bytes instead of the case's
// name.
void PrintTo(const CurrencyCase& param, std::ostream* out) {
    *out << param.name;
}

// Holds no set-up of its own; it ties the parameter type to the test body and to the table of
// cases below.
class Camt053Currency : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(Camt053Currency, MissingFromATakenAmountRefusesTheFile) {
    const CurrencyCase& param = GetParam();
    // An empty account leaves the element out altogether, which is not the same input as an empty
    // <Ccy>.
    const std::string account_currency =
        param.account.empty() ? "" : "<Ccy>" + param.account + "</Ccy>";
    const std::string xml = camt("001.08", "",
                                 "<Stmt>\n<Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id>" +
                                     account_currency + "</Acct>\n" + param.inside + "</Stmt>\n");
    // The line is looked up in the finished XML, so a change to the shared fragments that moves
    // lines does not break the expected messages. The owner text must first occur at the element
    // meant.
    const std::string line = std::to_string(line_of(xml, param.owner));
    EXPECT_EQ(refusal_of(xml), std::regex_replace(param.message, std::regex("%"), line));
}

// A missing attribute and an empty one get the same message, while "EURO" and "€" are quoted as
// codes that are not valid. The message gives an entry by position and reference and a balance by
// position and code. In the first case the owner text runs over a line break up to reference B,
// because a bare "<Ntry>" would find the valid entry before it. In the last case both amounts lack
// a currency and the balance is the one reported. The lambda at the end supplies the test names.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Camt053Currency,
    ::testing::Values(
        CurrencyCase{
            "AnEntryWithout", "EUR",
            entry("1.00", "CRDT", "2026-02-01", "A") +
                with_currency(entry("2.00", "CRDT", "2026-02-02", "B"), ""),
            "<Ntry>\n<NtryRef>B",
            "Сумата на операция 2 в извлечението (ред %, референция B) не посочва валутата си "
            "(трибуквен код в атрибута Ccy)." +
                std::string(WHAT_TO_DO)},
        CurrencyCase{
            "AnEntryWithAnEmptyCode", "EUR",
            with_currency(entry("2.00", "DBIT", "2026-02-02", "C"), " Ccy=\"\""), "<Ntry>",
            "Сумата на операция 1 в извлечението (ред %, референция C) не посочва валутата си "
            "(трибуквен код в атрибута Ccy)." +
                std::string(WHAT_TO_DO)},
        CurrencyCase{"AnEntryWithNoCode", "EUR",
                     with_currency(entry("2.00", "DBIT", "2026-02-02", "D"), " Ccy=\"EURO\""),
                     "<Ntry>",
                     "Сумата на операция 1 в извлечението (ред %, референция D) е във валута "
                     "„EURO“, която не "
                     "е трибуквен код на валута." +
                         std::string(WHAT_TO_DO)},
        CurrencyCase{"AnOpeningBalanceWithout", "EUR",
                     with_currency(balance("OPBD", "5.00", "CRDT", "2026-02-01"), "") +
                         entry("1.00", "CRDT", "2026-02-01", "A"),
                     "<Bal>",
                     "Сумата на салдо 1 (OPBD) в извлечението (ред %) не посочва валутата си "
                     "(трибуквен код в "
                     "атрибута Ccy)." +
                         std::string(WHAT_TO_DO)},
        CurrencyCase{"AClosingBalanceInASign", "EUR",
                     balance("OPBD", "5.00", "CRDT", "2026-02-01") +
                         with_currency(balance("CLBD", "5.00", "CRDT", "2026-02-28"), " Ccy=\"€\""),
                     "<Bal><Tp><CdOrPrtry><Cd>CLBD",
                     "Сумата на салдо 2 (CLBD) в извлечението (ред %) е във валута „€“, която не е "
                     "трибуквен "
                     "код на валута." +
                         std::string(WHAT_TO_DO)},
        // Nothing names a currency: the account it is booked on must not
        // lend it its own.
        CurrencyCase{"NoCurrencyAnywhere", "",
                     with_currency(balance("OPBD", "0.00", "CRDT", "2026-01-01") +
                                       entry("500.00", "CRDT", "2026-01-10", "G"),
                                   ""),
                     "<Bal>",
                     "Сумата на салдо 1 (OPBD) в извлечението (ред %) не посочва валутата си "
                     "(трибуквен код в "
                     "атрибута Ccy)." +
                         std::string(WHAT_TO_DO)}),
    [](const ::testing::TestParamInfo<CurrencyCase>& info) { return info.param.name; });

TEST(Camt053, OnlyTheAmountsTakenMustNameTheirCurrency) {
    // An interim balance and an entry the bank has not booked are not read;
    // a booked entry without an amount is skipped for that.
    const std::string xml = camt(
        "001.02", "",
        statement(with_currency(balance("ITBD", "5.00", "CRDT", "2026-02-01"), "") +
                  with_currency(entry("5.00", "CRDT", "2026-02-01", "P", "<Sts>PDNG</Sts>"), "") +
                  with_currency(entry("", "CRDT", "2026-02-01", "E"), "") +
                  entry("1.00", "CRDT", "2026-02-01", "A")));
    // Three of the amounts have no currency, yet the file is read, because none of the three
    // becomes a balance or a line.
    const StatementFile file = read_camt053(xml);
    ASSERT_EQ(file.statements.size(), 1u);
    ASSERT_EQ(file.statements[0].lines.size(), 1u);
    EXPECT_EQ(file.statements[0].lines[0].currency, "EUR");
    ASSERT_EQ(file.skipped.size(), 2u);
    // The entry has neither amount nor currency; the reason given is the amount, so the missing
    // currency does not get to refuse the file.
    EXPECT_EQ(file.skipped[1].reason, "Операцията няма сума.");
}

// ---- Balances that cannot be read ------------------------------------------------

TEST(Camt053, ABalanceThatCannotBeReadRefusesTheFileNamingIt) {
    struct Case {
        const char* what;
        std::string balance;
        // Expected text without its common ending, which is added in the comparison; "%" stands
        // for the balance's line.
        std::string reason;
    };
    // The sign is not accepted because the direction has its own element: -100.00 is refused even
    // beside CRDT. 1.005 would be 100.5 hundredths, which cannot be stored as a whole number. The
    // third case takes away the currency along with the amount, and the message speaks of the
    // amount, so that check comes first.
    const std::vector<Case> cases = {
        {"a negative amount", balance("OPBD", "-100.00", "CRDT", "2026-02-01"),
         "Салдото OPBD на ред % не може да бъде прочетено. Сумата „-100.00“ не е валидна."},
        {"an amount of three decimals", balance("CLBD", "1.005", "CRDT", "2026-02-28"),
         "Салдото CLBD на ред % не може да бъде прочетено. Сумата „1.005“ е с повече от два "
         "десетични знака и не може да бъде записана точно."},
        {"no amount",
         std::regex_replace(balance("PRCD", "", "CRDT", "2026-01-31"), std::regex(" Ccy=\"EUR\""),
                            ""),
         "Салдото PRCD на ред % не може да бъде прочетено. Салдото няма сума."},
        {"no direction", balance("CLBD", "5.00", "", "2026-02-28"),
         "Салдото CLBD на ред % не може да бъде прочетено. Салдото не казва дали е в полза на "
         "сметката, или в нейна тежест."},
        {"an unknown direction", balance("OPBD", "5.00", "BOTH", "2026-02-01"),
         "Салдото OPBD на ред % не може да бъде прочетено. Посоката на салдото „BOTH“ не е "
         "разпозната (очаква се CRDT или DBIT)."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The entry after the balance is valid, so the refusal can only come from the balance.
        const std::string xml =
            camt("001.02", "", statement(test.balance + entry("1.00", "CRDT", "2026-02-01", "A")));
        EXPECT_EQ(refusal_of(xml), std::regex_replace(test.reason, std::regex("%"),
                                                      std::to_string(line_of(xml, "<Bal>"))) +
                                       WHAT_TO_DO);
    }
    // A zero needs no direction, and a balance of a kind not read may be anything.
    EXPECT_EQ(refusal_of(camt("001.02", "",
                              statement(balance("OPBD", "0.00", "", "2026-02-01") +
                                        balance("ITBD", "-1", "X", "2026-02-01")))),
              "read");
}

// ---- The statement's currency --------------------------------------------------

TEST(Camt053, AStatementIsInItsAccountsCurrencyElseInTheOneAllItsAmountsAreIn) {
    struct Case {
        const char* what;
        std::string account;  // <Ccy> of the account; none when empty
        std::string balance;  // the closing balance's currency
        std::vector<std::string> entries;
        // Expected currency of the statement; empty when its amounts do not agree on one.
        std::string currency;
    };
    // The account's currency wins even when the balance and the entry are both in EUR. Codes are
    // compared in capitals, so "usd" and "USD" are one currency and "bgn" comes back as "BGN".
    // With no account currency, EUR next to USD settles nothing and the statement's currency stays
    // empty.
    const Case cases[] = {
        {"the account's, whatever its amounts", "bgn", "EUR", {"EUR"}, "BGN"},
        {"all its amounts in one", "", "USD", {"usd", "USD"}, "USD"},
        {"its entries only", "", "", {"EUR"}, "EUR"},
        {"amounts in several", "", "EUR", {"EUR", "USD"}, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string inside;
        // An empty currency here means no balance at all, not a balance without its currency,
        // which would refuse the file.
        if (!test.balance.empty()) {
            inside += with_currency(balance("CLBD", "1.00", "CRDT", "2026-02-28"),
                                    " Ccy=\"" + test.balance + "\"");
        }
        for (const std::string& currency : test.entries) {
            inside += with_currency(entry("1.00", "CRDT", "2026-02-01", "A"),
                                    " Ccy=\"" + currency + "\"");
        }
        const std::string account = test.account.empty() ? "" : "<Ccy>" + test.account + "</Ccy>";
        // Has to be a copy: at(0) refers into the file returned by read_camt053, a temporary that
        // is gone after this statement. If there is no statement, at() throws and the test fails.
        const Statement read =
            read_camt053(camt("001.08", "",
                              "<Stmt><Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id>" + account +
                                  "</Acct>\n" + inside + "</Stmt>\n"))
                .statements.at(0);
        EXPECT_EQ(read.currency, test.currency);
        // Each line is in its own amount's currency, never in another's.
        for (const StatementLine& line : read.lines) {
            EXPECT_TRUE(test.currency.empty() || line.currency == test.currency) << line.currency;
            EXPECT_FALSE(line.currency.empty());
        }
    }
}

// ---- Two balances of one kind ----------------------------------------------------

TEST(Camt053, TwoBalancesOfOneKindInOneCurrencyRefuseTheFile) {
    struct Case {
        std::string code;
        // How the message names the kind, in the plural.
        std::string kind;
    };
    const Case cases[] = {
        {"OPBD", "начални салда"}, {"CLBD", "крайни салда"}, {"PRCD", "предишни крайни салда"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.code);
        // What must be unique is the kind together with the currency. The balances are 1.00 EUR,
        // 3.00 USD and 2.00 EUR; the USD one clashes with neither, and standing between them it
        // shows that the two need not be neighbours to be caught.
        const std::string xml =
            camt("001.02", "",
                 // One of the kind in another currency between them is its own.
                 statement(balance(test.code, "1.00", "CRDT", "2026-02-01") +
                           with_currency(balance(test.code, "3.00", "CRDT", "2026-02-01"),
                                         " Ccy=\"USD\"") +
                           balance(test.code, "2.00", "CRDT", "2026-02-01") +
                           entry("1.00", "CRDT", "2026-02-01", "A")));
        const std::string first = std::to_string(line_of(xml, "<Bal>", 0));
        // line_of counts occurrences from 0 and the message counts balances from 1, so index 2 is
        // "салдо 3". The USD balance takes up number 2.
        const std::string second = std::to_string(line_of(xml, "<Bal>", 2));
        EXPECT_EQ(refusal_of(xml),
                  "Извлечението на ред " + std::to_string(line_of(xml, "<Stmt>")) + " има две " +
                      test.kind + " (" + test.code + ") във валута EUR — салдо 1 (ред " + first +
                      ") и салдо 3 (ред " + second + ") — и не е ясно кое е вярното." + WHAT_TO_DO);
    }
}

TEST(Camt053, OneBalanceOfEachKindOrCurrencyIsRead) {
    // Two opening balances are present, but in EUR and USD, so no kind occurs twice in one
    // currency and the file is read.
    const Statement read =
        read_camt053(camt("001.02", "",
                          statement(balance("OPBD", "1.00", "CRDT", "2026-02-01") +
                                    balance("PRCD", "9.00", "CRDT", "2026-01-31") +
                                    with_currency(balance("OPBD", "3.00", "CRDT", "2026-02-01"),
                                                  " Ccy=\"USD\"") +
                                    balance("CLBD", "2.00", "CRDT", "2026-02-28"))))
            .statements.at(0);
    // The balance in the other currency is kept too, not dropped in favour of the EUR one.
    EXPECT_EQ(read.balances.size(), 4u);
    // Hundredths: the EUR opening balance of 1.00 gives 100, not 900 from the previous closing one
    // or 300 from the USD one.
    EXPECT_EQ(opening_of(read), 100);  // the opening balance before the previous closing one
    EXPECT_EQ(closing_of(read), 200);
}

// ---- The payer's reference ---------------------------------------------------------

std::string paid_with(const std::string& reference, const std::string& amount = "") {
    // Without an amount the detail carries none of its own. Payer and text are the same in each
    // detail, so lines that differ can differ only by reference and amount.
    return (amount.empty() ? "" : own(amount)) + "<Refs><EndToEndId>" + reference +
           "</EndToEndId></Refs>" + paid_by("Клиент", "плащане");
}

TEST(Camt053, ThePayersReferenceIsReadApartFromTheTexts) {
    struct Case {
        const char* what;
        std::string entry;
        std::vector<std::string> references;  // of each line
    };
    // Whether a batch is split depends on its details adding up to the entry: 2.00 and 3.00 make
    // 5.00, so there are two lines with a reference each. 1.00 and 3.00 make 4.00, so it stays one
    // line and the references are joined by a space. NOTPROVIDED is the customary filler for a
    // payment without a reference and is read as empty.
    const Case cases[] = {
        {"one detail", batch("5.00", "CRDT", {paid_with("0000000101")}), {"0000000101"}},
        {"the placeholder of none", batch("5.00", "CRDT", {paid_with("NOTPROVIDED")}), {""}},
        {"a batch split: each its own",
         batch("5.00", "CRDT", {paid_with("F-1", "2.00"), paid_with("F-2", "3.00")}),
         {"F-1", "F-2"}},
        {"a batch kept whole: all of them",
         batch("5.00", "CRDT", {paid_with("F-1", "1.00"), paid_with("F-2", "3.00")}),
         {"F-1 F-2"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Copies the lines out, since the file they belong to is a temporary that ends with this
        // statement.
        const std::vector<StatementLine> lines =
            read_camt053(camt("001.08", "", statement(test.entry))).statements.at(0).lines;
        // Must stop the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(lines.size(), test.references.size());
        for (std::size_t index = 0; index < lines.size(); ++index) {
            EXPECT_EQ(lines[index].end_to_end_reference, test.references[index]);
            // The same text is expected in every case: the reference does not leak into it, and
            // the batch kept whole shows "плащане" once although both its details carry it.
            EXPECT_EQ(line_text(lines[index]), "плащане Група");
        }
    }
}

}  // namespace
}  // namespace krestal
