/*
 * Builds small camt.053 messages in memory, passes them to read_camt053 and compares what comes
 * back. A successful read gives a StatementFile: its statements carry the account, balances and
 * lines, and its skipped list names what was left out, with line and reason. A file that cannot be
 * taken at all ends in a ValidationError, whose text the refusal tests compare. Expected line
 * numbers are computed with line_of from the same text that is read, so the fixtures can change
 * without renumbering. The tests share no state and can run in any order.
 */
#include "statements/camt053_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/camt053_fragments.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using namespace testing;

// ---- One statement in each of the versions ---------------------------------

struct VersionCase {
    // Also becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    std::string name;
    std::string version;  // empty: no namespace at all
    // Namespace prefix of the elements; empty puts them in the default namespace.
    std::string prefix;
    // Independent of version: the NoNamespace case combines this form of the names with the plain
    // status.
    bool party_choice;     // names under <Pty> (001.08 on)
    bool status_code;      // <Sts><Cd>BOOK</Cd></Sts> (001.08 on)
    std::string line_end;  // of the whole file
};

// Shown by its name in test listings.
void PrintTo(const VersionCase& param, std::ostream* out) {
    *out << param.name;
}

class Camt053Version : public ::testing::TestWithParam<VersionCase> {};

// One message holds an incoming and an outgoing entry that differ in which optional elements they
// carry, so a single read covers the preferred elements and their fallbacks.
TEST_P(Camt053Version, ReadsTheStatementItsBalancesAndBothKindsOfEntry) {
    const VersionCase& param = GetParam();
    // Writes a party name in the form the case asks for; the expected values further down are the
    // same for both forms.
    const auto name = [&](const std::string& text) {
        return param.party_choice ? "<Pty><Nm>" + text + "</Nm></Pty>" : "<Nm>" + text + "</Nm>";
    };
    const std::string booked = param.status_code ? "<Sts><Cd>BOOK</Cd></Sts>" : "<Sts>BOOK</Sts>";
    std::string xml = camt(
        param.version, param.prefix,
        "<Stmt>\n<Id>STMT-02</Id>\n"
        "<FrToDt><FrDtTm>2026-02-01T00:00:00</FrDtTm><ToDtTm>2026-02-28T23:59:59</ToDtTm></"
        "FrToDt>\n"
        "<Acct><Id><IBAN>BG80 BNBG 9661 1020 3456 78</IBAN></Id><Ccy>EUR</Ccy></Acct>\n" +
            balance("OPBD", "1000.00", "DBIT", "2026-02-01") +
            balance("CLBD", "1150.50", "CRDT", "2026-02-28") +
            "<Ntry>\n<NtryRef>7</NtryRef>\n<Amt Ccy=\"EUR\">250.50</Amt>\n"
            "<CdtDbtInd>CRDT</CdtDbtInd>" +
            booked +
            "\n<BookgDt><Dt>2026-02-03</Dt></BookgDt>\n"
            "<AcctSvcrRef>REF-001</AcctSvcrRef>\n"
            "<NtryDtls><TxDtls>\n<Refs><EndToEndId>E2E-1</EndToEndId></Refs>\n"
            "<RltdPties><Dbtr>" +
            name("Търговия &amp; Ко ООД") +
            "</Dbtr>\n<DbtrAcct><Id><IBAN>de89370400440532013000</IBAN></Id></DbtrAcct>\n"
            "<Cdtr>" +
            name("Нашата фирма") +
            "</Cdtr></RltdPties>\n"
            "<RmtInf><Ustrd>Фактура 12</Ustrd><Ustrd>от 01.02.2026</Ustrd></RmtInf>\n"
            "<AddtlTxInf>SEPA</AddtlTxInf>\n"
            "</TxDtls></NtryDtls>\n<AddtlNtryInf>Входящ превод</AddtlNtryInf>\n</Ntry>\n"
            "<Ntry>\n<Amt Ccy=\"EUR\">100</Amt><CdtDbtInd>DBIT</CdtDbtInd>" +
            booked +
            "\n<BookgDt><DtTm>2026-02-10T10:15:00+02:00</DtTm></BookgDt>\n"
            "<NtryRef>N-2</NtryRef>\n"
            "<NtryDtls><TxDtls>\n<AmtDtls><TxAmt><Amt Ccy=\"EUR\">100.00</Amt></TxAmt></AmtDtls>\n"
            "<RltdPties><Cdtr>" +
            name("Доставчик ЕООД") +
            "</Cdtr><CdtrAcct><Id><IBAN>GB82WEST12345698765432</IBAN></Id></CdtrAcct>"
            "</RltdPties>\n"
            "<RmtInf><Strd><CdtrRefInf><Ref>RF18539007547034</Ref></CdtrRefInf></Strd>"
            "<Strd><CdtrRefInf><Ref>INV-9</Ref></CdtrRefInf></Strd></RmtInf>\n"
            "</TxDtls></NtryDtls>\n</Ntry>\n"
            "</Stmt>\n");
    // Done on the finished text, so the line breaks inside and between elements change alike. A CR
    // LF pair must still count as one line for the source lines checked below.
    if (param.line_end != "\n") xml = std::regex_replace(xml, std::regex("\n"), param.line_end);

    // The byte order mark is added just for the call. It stands on the first line, so the line
    // numbers taken from xml stay right.
    const StatementFile file = read_camt053("\xEF\xBB\xBF" + xml);

    EXPECT_TRUE(file.skipped.empty());
    ASSERT_EQ(file.statements.size(), 1u);
    const Statement& read = file.statements[0];
    // The file writes this IBAN in groups of four; the spaces are gone in the result.
    EXPECT_EQ(read.account_iban, "BG80BNBG96611020345678");
    EXPECT_EQ(read.currency, "EUR");
    // The period is given as moments, of which the day is kept.
    EXPECT_EQ(read.from_date, "2026-02-01");
    EXPECT_EQ(read.to_date, "2026-02-28");
    // A balance on the debit side counts as negative: 1000.00 DBIT becomes -100000 in minor units.
    EXPECT_EQ(opening_of(read), -100000);
    EXPECT_EQ(closing_of(read), 115050);
    ASSERT_EQ(read.lines.size(), 2u);

    const StatementLine& in = read.lines[0];
    EXPECT_EQ(in.amount_minor, 25050);
    EXPECT_TRUE(in.credit);
    EXPECT_EQ(in.currency, "EUR");
    EXPECT_EQ(in.booking_date, "2026-02-03");
    EXPECT_EQ(in.bank_reference, "REF-001");  // the bank's reference before the entry's
    // For money coming in the other party is the debtor. The entry names a creditor as well, which
    // is the account's own side and must not turn up here. The escaped ampersand is read as a
    // plain one.
    EXPECT_EQ(in.counterparty_name, "Търговия & Ко ООД");
    // Written in lower case in the file, so the reader turns it into capitals.
    EXPECT_EQ(in.counterparty_iban, "DE89370400440532013000");
    // The two Ustrd elements are joined with one space.
    EXPECT_EQ(in.remittance, "Фактура 12 от 01.02.2026");
    EXPECT_EQ(in.structured_reference, "");
    // The entry's text comes first and the transaction's second, although the file has them the
    // other way round.
    EXPECT_EQ(in.additional_text, "Входящ превод SEPA");
    EXPECT_EQ(in.end_to_end_reference, "E2E-1");
    // Searched without the opening bracket, because in the prefixed cases the tag has a prefix
    // between the bracket and the name. Occurrence 0 is the opening tag of the first entry.
    EXPECT_EQ(in.source_line, line_of(xml, "Ntry>", 0));

    const StatementLine& out = read.lines[1];
    // The amount is written as 100, without a fraction, and still means 10000 minor units.
    EXPECT_EQ(out.amount_minor, 10000);
    EXPECT_FALSE(out.credit);
    // Booked with a date and time instead of a date; the day part is taken.
    EXPECT_EQ(out.booking_date, "2026-02-10");
    // This entry has no AcctSvcrRef, so NtryRef stands in. The first entry has both, and its
    // NtryRef of 7 is passed over.
    EXPECT_EQ(out.bank_reference, "N-2");
    EXPECT_EQ(out.counterparty_name, "Доставчик ЕООД");  // the creditor of a payment out
    EXPECT_EQ(out.counterparty_iban, "GB82WEST12345698765432");
    EXPECT_EQ(out.remittance, "");
    // References from two Strd blocks are joined with a space and kept apart from the free text,
    // which stays empty for this entry.
    EXPECT_EQ(out.structured_reference, "RF18539007547034 INV-9");
    EXPECT_EQ(out.additional_text, "");
    // The closing tag of the first entry counts as an occurrence too.
    EXPECT_EQ(out.source_line, line_of(xml, "Ntry>", 2));
}

// The versions with nested party names and coded status are 001.08 and 001.13; the older two use
// the plain forms. V13CrLf adds Windows line ends, and NoNamespace leaves the namespace out, which
// is accepted where a foreign one is refused.
INSTANTIATE_TEST_SUITE_P(
    Versions, Camt053Version,
    ::testing::Values(VersionCase{"V02Default", "001.02", "", false, false, "\n"},
                      VersionCase{"V08Prefixed", "001.08", "ns2", true, true, "\n"},
                      VersionCase{"V13CrLf", "001.13", "", true, true, "\r\n"},
                      VersionCase{"NoNamespace", "", "", true, false, "\n"},
                      VersionCase{"V04OtherPrefix", "001.04", "camt", false, false, "\n"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

// ---- Several statements, batches, periods -----------------------------------

TEST(Camt053, EachStatementOfTheFileKeepsItsOwnAccountCurrencyAndEntries) {
    // The entry fragment writes its amount in EUR, so the first statement's entry is rewritten to
    // BGN to match its account. The second statement has a different currency and account, which
    // would show any value carried over from the first.
    const std::string xml = camt(
        "001.02", "",
        "<Stmt><Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id><Ccy>BGN</Ccy></Acct>\n" +
            std::regex_replace(entry("10.00", "CRDT", "2026-01-05", "A"), std::regex("EUR"),
                               "BGN") +
            "</Stmt>\n"
            // No currency of the account: the one all its amounts are in.
            "<Stmt><Acct><Id><IBAN>BG18RZBB91550123456789</IBAN></Id></Acct>\n" +
            balance("CLBD", "0", "CRDT", "2026-01-31") + entry("20.00", "DBIT", "2026-01-06", "B") +
            entry("30.00", "CRDT", "2026-01-07", "C") + "</Stmt>\n");

    const StatementFile file = read_camt053(xml);

    ASSERT_EQ(file.statements.size(), 2u);
    EXPECT_EQ(file.statements[0].account_iban, "BG80BNBG96611020345678");
    EXPECT_EQ(file.statements[0].currency, "BGN");
    ASSERT_EQ(file.statements[0].lines.size(), 1u);
    EXPECT_EQ(file.statements[0].lines[0].bank_reference, "A");
    EXPECT_EQ(file.statements[1].account_iban, "BG18RZBB91550123456789");
    EXPECT_EQ(file.statements[1].currency, "EUR");
    // A balance of zero is still a balance and must differ from the missing opening one checked
    // next.
    EXPECT_EQ(closing_of(file.statements[1]), 0);
    EXPECT_FALSE(opening_of(file.statements[1]).has_value());
    ASSERT_EQ(file.statements[1].lines.size(), 2u);
    EXPECT_EQ(file.statements[1].lines[0].bank_reference, "B");
    EXPECT_EQ(file.statements[1].lines[1].bank_reference, "C");
}

// ---- What an entry books: the entry's amount, split only when it adds up ----

struct EntryCase {
    std::string name;
    std::string entry;
    // Order matters: the amounts are compared with the lines in the order the details stand.
    std::vector<std::int64_t> amounts;  // the lines, signed (+ credit)
    std::string note;                   // a part of the first line's note; empty: none
};

void PrintTo(const EntryCase& param, std::ostream* out) {
    *out << param.name;
}

class Camt053Entry : public ::testing::TestWithParam<EntryCase> {};

// The sum of the details decides between several lines and one. With a single line the entry's own
// amount is booked, and a note explains why a batch was not split.
TEST_P(Camt053Entry, BooksTheEntrysAmountAndSplitsItOnlyWhenTheDetailsMakeIt) {
    const EntryCase& param = GetParam();
    const std::string xml =
        camt("001.08", "",
             "<Stmt><Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id><Ccy>EUR</Ccy></Acct>\n" +
                 param.entry + "</Stmt>\n");

    const StatementFile file = read_camt053(xml);

    // GoogleTest evaluates the streamed part just when the check fails, so at(0) is reached only
    // with an entry in the list.
    EXPECT_TRUE(file.skipped.empty()) << file.skipped.at(0).reason;
    ASSERT_EQ(file.statements.size(), 1u);
    const std::vector<StatementLine>& lines = file.statements[0].lines;
    std::vector<std::int64_t> amounts;
    for (const StatementLine& line : lines) {
        // Lines hold a positive amount and a direction; the sign is put back here so that one
        // vector can express both.
        amounts.push_back(line.credit ? line.amount_minor : -line.amount_minor);
        EXPECT_EQ(line.currency, "EUR");
        // The message has one entry, so the parts of a split batch all point at the same Ntry tag.
        EXPECT_EQ(line.source_line, line_of(xml, "<Ntry>"));
    }
    EXPECT_EQ(amounts, param.amounts);
    // Stops the test here, since lines[0] is read below.
    ASSERT_FALSE(lines.empty());
    if (param.note.empty()) {
        for (const StatementLine& line : lines) EXPECT_EQ(line.note, "");
    } else {
        // The note explains the whole entry, so a part of its text is looked for in the first
        // line's note.
        EXPECT_NE(lines[0].note.find(param.note), std::string::npos) << lines[0].note;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Camt053Entry,
    ::testing::Values(
        // One detail only explains: its amount, whatever it says, is not booked.
        EntryCase{"OneDetailOfAnotherAmount",
                  batch("8.85", "CRDT", {in_details("105.75") + paid_by("Клиент", "Ф-ра 7")}),
                  {885},
                  ""},
        EntryCase{"OneDetailOfZeroInAnotherCurrency",
                  batch("8.85", "CRDT",
                        {"<AmtDtls><InstdAmt><Amt Ccy=\"SEK\">0</Amt></InstdAmt><TxAmt><Amt "
                         "Ccy=\"SEK\">0</Amt></TxAmt></AmtDtls>"}),
                  {885},
                  ""},
        EntryCase{"DetailsThatMakeTheEntry",
                  batch("100.00", "CRDT",
                        {own("30.00") + paid_by("А", "1"), in_details("70.00") + own("1.00")}),
                  {3000, 7000},
                  ""},
        EntryCase{"ThreeZerosAreExact",
                  batch("105.750", "DBIT", {own("5.750"), own("100")}),
                  {-575, -10000},
                  ""},
        EntryCase{"DetailsShortOfTheEntry",
                  batch("100.00", "CRDT", {own("30.00"), own("50.00")}),
                  {10000},
                  "(80,00 EUR) не дават сумата на операцията (100,00 EUR)"},
        EntryCase{"ADetailOfTheOtherDirection",
                  batch("60.00", "CRDT",
                        {own("100.00") + "<CdtDbtInd>CRDT</CdtDbtInd>",
                         own("40.00") + "<CdtDbtInd>DBIT</CdtDbtInd>"}),
                  {6000},
                  "плащане 2 е в обратна посока"},
        EntryCase{"DetailsInAnotherCurrency",
                  batch("100.00", "DBIT", {own("50.00", "USD"), own("50.00", "USD")}),
                  {-10000},
                  "плащане 1 е във валута USD"},
        EntryCase{"ADetailWithoutAmount",
                  batch("60.00", "DBIT", {own("60.00"), paid_by("Без сума", "?")}),
                  {-6000},
                  "плащане 2 няма своя сума"},
        EntryCase{"ADetailOfZero",
                  batch("60.00", "DBIT", {own("60.00"), own("0")}),
                  {-6000},
                  "плащане 2"},
        EntryCase{"ADetailOfThreeDecimals",
                  batch("60.00", "DBIT", {own("59.995"), own("0.005")}),
                  {-6000},
                  "плащане 1"}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// The same kind of batch is read twice, once with details that add up and once with details that
// do not, to show where the details' texts go in each outcome.
TEST(Camt053, ABatchSplitNamesEachPartyAndKeepsWholeJoinsTheirTexts) {
    // 1.00 and 2.00 make the entry's 3.00, so it is split. Just the first detail brings a
    // reference of its own.
    const std::string split = camt(
        "001.08", "",
        statement(batch("3.00", "CRDT",
                        {"<Refs><AcctSvcrRef>OWN-1</AcctSvcrRef></Refs>" + own("1.00") +
                             paid_by("Иван Петров", "Ф-ра 11") + "<AddtlTxInf>първо</AddtlTxInf>",
                         own("2.00") + paid_by("Мария", "Ф-ра 12")})));
    const std::vector<StatementLine> parts = read_camt053(split).statements.at(0).lines;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].bank_reference, "OWN-1");
    EXPECT_EQ(parts[0].counterparty_name, "Иван Петров");
    EXPECT_EQ(parts[0].remittance, "Ф-ра 11");
    // The batch's own text comes first and the detail's after it; a detail without a text gets the
    // batch's alone, as the second part shows.
    EXPECT_EQ(parts[0].additional_text, "Група първо");
    // The second part has no reference, so it gets the batch's with its position. Counting starts
    // at 1 and includes the first detail, although that one did not need a number.
    EXPECT_EQ(parts[1].bank_reference, "BATCH/2");  // the index among the details
    EXPECT_EQ(parts[1].counterparty_name, "Мария");
    EXPECT_EQ(parts[1].additional_text, "Група");

    // 1.00, 2.00 and 1.00 make 4.00 and not 5.00, so the batch stays one line. The third detail
    // repeats the first to show how duplicates are joined.
    const std::string whole =
        camt("001.08", "",
             statement(batch("5.00", "CRDT",
                             {own("1.00") + paid_by("Иван Петров", "Ф-ра 11"),
                              own("2.00") + paid_by("Мария", "Ф-ра 12"),
                              own("1.00") + paid_by("Иван Петров", "Ф-ра 11")})));
    const std::vector<StatementLine> one = read_camt053(whole).statements.at(0).lines;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].amount_minor, 500);
    EXPECT_EQ(one[0].bank_reference, "BATCH");
    // Names are joined with a comma and a party that appears twice is listed once. The remittance
    // texts below follow the same rule, with a space between them.
    EXPECT_EQ(one[0].counterparty_name, "Иван Петров, Мария");
    EXPECT_EQ(one[0].remittance, "Ф-ра 11 Ф-ра 12");
    EXPECT_TRUE(one[0].note.starts_with("Груповата операция е внесена като един ред"))
        << one[0].note;
}

TEST(Camt053, AnEntryInAnotherCurrencyOrNotToTheHundredthIsSkippedNeverReadFromADetail) {
    // The first two entries carry a detail that would be bookable by itself, 1000.00 and 8.85 in
    // EUR, while the entry is not. The third is sound and shows that reading goes on after them.
    const std::string xml =
        camt("001.08", "",
             "<Stmt><Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id><Ccy>EUR</Ccy></Acct>\n" +
                 batch("1000.005", "CRDT", {in_details("1000.00")}) +
                 batch("8.85", "CRDT", {in_details("8.85", "EUR")}, "USD") +
                 batch("1.00", "CRDT", {}) + "</Stmt>\n");

    const StatementFile file = read_camt053(xml);

    // One line in all: no amount was borrowed from a detail to rescue an entry.
    ASSERT_EQ(file.statements.at(0).lines.size(), 1u);
    EXPECT_EQ(file.statements[0].lines[0].amount_minor, 100);
    ASSERT_EQ(file.skipped.size(), 2u);
    EXPECT_EQ(file.skipped[0].line_number, line_of(xml, "<Ntry>", 0));
    EXPECT_EQ(file.skipped[0].reason,
              "Сумата „1000.005“ е с повече от два десетични знака и не може да бъде "
              "записана точно.");
    EXPECT_EQ(file.skipped[1].line_number, line_of(xml, "<Ntry>", 1));
    EXPECT_EQ(file.skipped[1].reason,
              "Операцията е във валута USD, а сметката по извлечението — в EUR. Тя не се внася.");
}

TEST(Camt053, TheAccountIsFoundByAnIbanWrittenAsAnotherIdentification) {
    // Returns the IBAN by value, because the file it is read from is a temporary that ends with
    // the statement.
    const auto account_of = [](const std::string& id) {
        return read_camt053(camt("001.02", "",
                                 "<Stmt><Acct><Id>" + id + "</Id></Acct>\n" +
                                     entry("1.00", "CRDT", "2026-02-01", "A") + "</Stmt>\n"))
            .statements.at(0)
            .account_iban;
    };
    // Lower case and spaces do not hide an IBAN, nor do the hyphens in the next call; all come
    // back in the compact form in capitals.
    EXPECT_EQ(account_of("<Othr><Id>bg80 bnbg 9661 1020 3456 78</Id></Othr>"),
              "BG80BNBG96611020345678");
    EXPECT_EQ(account_of("<Othr><Id>BG80-BNBG-9661-1020-3456-78</Id></Othr>"),
              "BG80BNBG96611020345678");
    // A plain account number is not passed off as an IBAN, so the field stays empty.
    EXPECT_EQ(account_of("<Othr><Id>1020345678</Id></Othr>"), "");  // no IBAN
    EXPECT_EQ(account_of("<IBAN>BG80BNBG96611020345678</IBAN>"), "BG80BNBG96611020345678");
}

TEST(Camt053, AnAccountNamedByNoValidIbanIsKeptAsItIsWritten) {
    // Copied, not bound by reference: at(0) refers into a temporary StatementFile that is gone
    // after this statement.
    const Statement read =
        read_camt053(camt("001.02", "",
                          "<Stmt><Acct><Id><IBAN>BG81BNBG96611020345678</IBAN></Id></Acct>\n" +
                              entry("1.00", "CRDT", "2026-02-01", "A") + "</Stmt>\n"))
            .statements.at(0);
    // The check digits are 81 where the IBAN used elsewhere has 80, so the number fails the IBAN
    // checksum. It moves to the identification field, where it can still be shown.
    EXPECT_EQ(read.account_iban, "");
    EXPECT_EQ(read.account_identification, "BG81BNBG96611020345678");
}

TEST(Camt053, EachBalanceKeepsItsOwnCurrencyAndTheAccountsCurrencyIsNeverGuessed) {
    // The dollar closing balance stands first, has the later day and writes its currency in lower
    // case. A reader that took the first or the latest closing balance would pick it instead of
    // the euro one.
    const std::string balances =
        "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"usd\">7.00</Amt>"
        "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-02-28</Dt></Dt></Bal>\n" +
        balance("OPBD", "5.00", "CRDT", "2026-02-01") +
        balance("CLBD", "9.00", "CRDT", "2026-02-27");
    const Statement read =
        read_camt053(camt("001.02", "",
                          "<Stmt><Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id><Ccy>EUR</"
                          "Ccy></Acct>\n" +
                              balances + "</Stmt>\n"))
            .statements.at(0);
    EXPECT_EQ(read.currency, "EUR");
    ASSERT_EQ(read.balances.size(), 3u);
    EXPECT_EQ(read.balances[0].currency, "USD");
    EXPECT_EQ(closing_of(read), 900);  // the euro one, wherever it stands
    // There is no FrToDt here, so the end comes from the closing balance in the account's
    // currency: the 27th, not the dollar balance's 28th.
    EXPECT_EQ(read.to_date, "2026-02-27");
    EXPECT_EQ(opening_of(read), 500);

    // Without the account's currency, amounts in several currencies give
    // the statement none: each line keeps its own, and the account the
    // statement is booked on takes only those in its currency.
    const Statement unsaid =
        read_camt053(camt("001.02", "",
                          statement(balances +
                                    std::regex_replace(entry("10.00", "CRDT", "2026-02-01", "U"),
                                                       std::regex("EUR"), "USD") +
                                    entry("20.00", "CRDT", "2026-02-02", "E"))))
            .statements.at(0);
    // Empty means undecided. Choosing the more frequent or the first currency would be a guess.
    EXPECT_EQ(unsaid.currency, "");
    ASSERT_EQ(unsaid.lines.size(), 2u);
    EXPECT_EQ(unsaid.lines[0].currency, "USD");
    EXPECT_EQ(unsaid.lines[1].currency, "EUR");
}

// Such a balance starts the period on the following day, and the day after 9999-12-31 has no
// four-digit year.
TEST(Camt053, APreviousClosingBalanceOnTheLastDayOfTheCalendarIsNotRead) {
    const std::string xml = camt("001.02", "",
                                 statement(balance("PRCD", "5.00", "CRDT", "9999-12-31") +
                                           entry("1.00", "CRDT", "2026-02-01", "A")));
    const StatementFile file = read_camt053(xml);
    const Statement& read = file.statements.at(0);
    EXPECT_TRUE(read.balances.empty());
    // With the balance dropped, nothing is left to give the period a start.
    EXPECT_EQ(read.from_date, "");
    ASSERT_EQ(file.skipped.size(), 1u);
    // The skipped list holds balances too, not just entries, with the line of their own Bal tag.
    EXPECT_EQ(file.skipped[0].line_number, line_of(xml, "<Bal>"));
    EXPECT_NE(file.skipped[0].reason.find("9999-12-31"), std::string::npos);
}

TEST(Camt053, WithoutAPeriodTheBalancesDatesBoundIt) {
    // A previous closing balance is the close of the day before the period.
    const StatementFile previous =
        read_camt053(camt("001.02", "",
                          statement(balance("PRCD", "5.00", "CRDT", "2026-01-31") +
                                    balance("CLBD", "7.25", "CRDT", "2026-02-28"))));
    ASSERT_EQ(previous.statements.size(), 1u);
    // One day after 2026-01-31, carried over into the next month.
    EXPECT_EQ(previous.statements[0].from_date, "2026-02-01");
    EXPECT_EQ(previous.statements[0].to_date, "2026-02-28");
    // The previous closing balance, 5.00, also serves as the opening one when no other is given.
    EXPECT_EQ(opening_of(previous.statements[0]), 500);
    EXPECT_EQ(closing_of(previous.statements[0]), 725);

    // An opening balance wins over the previous closing one, in any order.
    const StatementFile both =
        read_camt053(camt("001.02", "",
                          statement(balance("OPBD", "1.00", "CRDT", "2026-02-01") +
                                    balance("PRCD", "9.00", "CRDT", "2026-01-31"))));
    ASSERT_EQ(both.statements.size(), 1u);
    EXPECT_EQ(both.statements[0].from_date, "2026-02-01");
    // 1.00 from the opening balance and not 9.00 from the previous closing one, even though the
    // latter comes last.
    EXPECT_EQ(opening_of(both.statements[0]), 100);
    // Neither balance closes the period, so its end stays open.
    EXPECT_EQ(both.statements[0].to_date, "");
}

// ---- Entries that are left out ----------------------------------------------

struct SkippedCase {
    std::string name;
    std::string entry;
    // Compared in full, so a changed wording in the reader has to be changed here as well.
    std::string reason;
};

// Shown by its name in test listings.
void PrintTo(const SkippedCase& param, std::ostream* out) {
    *out << param.name;
}

class Camt053Skipped : public ::testing::TestWithParam<SkippedCase> {};

// A good entry stands on each side of the bad one. That shows the reader neither stops at the bad
// entry nor loses what was read before it.
TEST_P(Camt053Skipped, IsReportedWithItsLineAndTheOtherEntriesAreKept) {
    const std::string xml =
        camt("001.02", "",
             statement(entry("1.00", "CRDT", "2026-02-01", "BEFORE") + GetParam().entry +
                       entry("2.00", "DBIT", "2026-02-02", "AFTER")));

    const StatementFile file = read_camt053(xml);

    ASSERT_EQ(file.statements.size(), 1u);
    ASSERT_EQ(file.statements[0].lines.size(), 2u);
    EXPECT_EQ(file.statements[0].lines[0].bank_reference, "BEFORE");
    EXPECT_EQ(file.statements[0].lines[1].bank_reference, "AFTER");
    ASSERT_EQ(file.skipped.size(), 1u);
    // Occurrence 1 is the second Ntry tag, which is the case's own entry after BEFORE.
    EXPECT_EQ(file.skipped[0].line_number, line_of(xml, "<Ntry>", 1));
    EXPECT_EQ(file.skipped[0].reason, GetParam().reason);
}

// Status is checked in both its plain and its coded form. 1000000000000.00 is one hundredth above
// the largest amount accepted, and 2026-02-30 has the right shape but is no day of the calendar.
// An amount with too many decimals gets a reason of its own, apart from those that are not valid
// at all.
INSTANTIATE_TEST_SUITE_P(
    Entries, Camt053Skipped,
    ::testing::Values(
        SkippedCase{"Pending", entry("5.00", "CRDT", "2026-02-01", "X", "<Sts>PDNG</Sts>"),
                    "Операцията не е осчетоводена от банката (статус PDNG)."},
        SkippedCase{"InformationOnly",
                    entry("5.00", "CRDT", "2026-02-01", "X", "<Sts><Cd>INFO</Cd></Sts>"),
                    "Операцията не е осчетоводена от банката (статус INFO)."},
        SkippedCase{"ThreeDecimals", entry("12.345", "CRDT", "2026-02-01", "X"),
                    "Сумата „12.345“ е с повече от два десетични знака и не може да бъде "
                    "записана точно."},
        SkippedCase{"Zero", entry("0.00", "CRDT", "2026-02-01", "X"),
                    "Сумата „0.00“ не е валидна."},
        SkippedCase{"Negative", entry("-5.00", "CRDT", "2026-02-01", "X"),
                    "Сумата „-5.00“ не е валидна."},
        SkippedCase{"DecimalComma", entry("5,00", "CRDT", "2026-02-01", "X"),
                    "Сумата „5,00“ не е валидна."},
        SkippedCase{"AboveTheLimit", entry("1000000000000.00", "CRDT", "2026-02-01", "X"),
                    "Сумата „1000000000000.00“ е по-голяма от най-голямата, която програмата "
                    "записва (999 999 999 999,99)."},
        SkippedCase{"NoRealDay", entry("5.00", "CRDT", "2026-02-30", "X"),
                    "Датата „2026-02-30“ не е валидна."},
        SkippedCase{"NoDirection", entry("5.00", "BOTH", "2026-02-01", "X"),
                    "Посоката на операцията „BOTH“ не е разпозната (очаква се CRDT или DBIT)."}),
    [](const ::testing::TestParamInfo<SkippedCase>& info) { return info.param.name; });

TEST(Camt053, EveryWayTheDecimalTypeWritesAnAmountIsRead) {
    // A sign, a missing whole part, a missing fraction and leading zeros are all legal in an XML
    // Schema decimal. The fraction counts by position: .5 is 50 minor units, not 5.
    for (const auto& [text, minor] : std::vector<std::pair<std::string, std::int64_t>>{
             {"+7.00", 700}, {".5", 50}, {"100.", 10000}, {"007.10", 710}}) {
        const StatementFile file =
            read_camt053(camt("001.02", "", statement(entry(text, "CRDT", "2026-02-01", "X"))));
        ASSERT_EQ(file.statements.at(0).lines.size(), 1u) << text;
        EXPECT_EQ(file.statements[0].lines[0].amount_minor, minor) << text;
    }
}

TEST(Camt053, ADotAfterTheFractionIsNoAmount) {
    // A trailing dot is fine after whole digits, as in 100. above, but not after a fraction. Such
    // a text must be rejected whole; stopping at the second dot would read 7.00. as 700.
    for (const std::string text : {"7.00.", "7.5.", "+7.00.", ".5."}) {
        const StatementFile file =
            read_camt053(camt("001.02", "", statement(entry(text, "CRDT", "2026-02-01", "X"))));
        EXPECT_TRUE(file.statements.at(0).lines.empty()) << text;
        EXPECT_EQ(file.skipped.size(), 1u) << text;
    }
}

// 12.3400 equals 12.34 exactly and loses nothing, unlike 12.345, which is skipped in the cases
// above.
TEST(Camt053, ZerosPastTheHundredthsChangeNothingAndAreAccepted) {
    const StatementFile file =
        read_camt053(camt("001.02", "", statement(entry("12.3400", "CRDT", "2026-02-01", "X"))));
    ASSERT_EQ(file.statements.at(0).lines.size(), 1u);
    EXPECT_EQ(file.statements[0].lines[0].amount_minor, 1234);
}

// ---- Files that are refused whole --------------------------------------------

constexpr const char* DTD_REFUSED =
    "Файлът съдържа декларация на тип на документа (DTD) и не се чете от съображения за "
    "сигурност.";
// Shared by the cases where the XML itself is fine but the message is of another kind.
constexpr const char* NOT_CAMT = "Файлът не е банково извлечение във формат camt.053.";

struct RefusedCase {
    std::string name;
    // The whole file as it is given to the reader, without the wrapping camt adds, so declarations
    // and broken bytes reach it unchanged.
    std::string bytes;
    // Just the beginning is compared, so a case may leave out the advice that ends the message.
    std::string message_start;
};

// Shown by its name in test listings.
void PrintTo(const RefusedCase& param, std::ostream* out) {
    *out << param.name;
}

// Each entity stands for ten of the one before it, so lol1 is 10 words, lol2 is 100 and lol9 is a
// thousand million, about 3 GB of text from a very small file. The refusal has to come before
// anything is expanded, or the test would run out of time or memory.
std::string billion_laughs() {
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        xml += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) xml += "&lol" + std::to_string(i - 1) + ";";
        xml += "\">\n";
    }
    // The entity is used inside an entry's text, so the file would look like a statement if its
    // DTD were ignored.
    return xml + "]>\n<Document><BkToCstmrStmt><Stmt><Ntry><AddtlNtryInf>&lol9;" +
           "</AddtlNtryInf></Ntry></Stmt></BkToCstmrStmt></Document>\n";
}

class Camt053Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Camt053Refused, WithAMessageForTheUser) {
    try {
        read_camt053(GetParam().bytes);
        // Reached when nothing was thrown. Without it a file that is read by mistake would pass
        // the test unnoticed.
        ADD_FAILURE() << "read";
    } catch (const ValidationError& error) {
        // An exception of another type is not caught here and fails the test by itself, so the
        // type is part of what is checked.
        EXPECT_TRUE(std::string_view(error.what()).starts_with(GetParam().message_start))
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Camt053Refused,
    ::testing::Values(
        RefusedCase{"BillionLaughs", billion_laughs(), DTD_REFUSED},
        RefusedCase{"ExternalEntity",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE Document [<!ENTITY x SYSTEM "
                    "\"file:///etc/passwd\">]>\n<Document><BkToCstmrStmt><Stmt>&x;</Stmt>"
                    "</BkToCstmrStmt></Document>",
                    DTD_REFUSED},
        RefusedCase{"LowerCaseDoctypeAfterABom",
                    "\xEF\xBB\xBF<!doctype Document SYSTEM \"camt.dtd\"><Document/>", DTD_REFUSED},
        RefusedCase{"OtherXml", "<?xml version=\"1.0\"?><html><body>camt.053</body></html>",
                    NOT_CAMT},
        RefusedCase{"AccountReport",
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">"
                    "<BkToCstmrAcctRpt><Rpt/></BkToCstmrAcctRpt></Document>",
                    NOT_CAMT},
        RefusedCase{"NoStatementInside",
                    "<Document><BkToCstmrStmt><GrpHdr/></BkToCstmrStmt></Document>",
                    "Файлът не съдържа нито едно извлечение"},
        RefusedCase{"AnotherDeclaredEncoding",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>\n<Document/>",
                    "Файлът е в кодировка iso-8859-5, а извлеченията camt.053 се четат в UTF-8."},
        RefusedCase{"BytesThatAreNoUtf8",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document>\n<Nm>\xC4\xEE</Nm>"
                    "</Document>",
                    "Файлът не е в кодировка UTF-8, както е обявено (ред 3)."},
        RefusedCase{"AnUndeclaredEntity",
                    "<Document>\n<BkToCstmrStmt><Stmt><Nm>Иван&nbsp;Петров</Nm></Stmt>"
                    "</BkToCstmrStmt></Document>",
                    "Файлът не е валиден XML (ред 2: непозната препратка „&nbsp;“)."},
        RefusedCase{"TwoRootElements",
                    "<Document><BkToCstmrStmt><Stmt/></BkToCstmrStmt></Document>\n<Document/>",
                    "Файлът не е валиден XML (ред 2: след основния елемент има още елемент)."},
        RefusedCase{"TextAfterTheRoot",
                    "<Document><BkToCstmrStmt><Stmt/></BkToCstmrStmt></Document>\nПодпис: Иван",
                    "Файлът не е валиден XML (ред 2: текст извън основния елемент)."},
        RefusedCase{"AReferenceToNoCharacter", "<Document>\n<Nm>Алфа&#0; ООД</Nm></Document>",
                    "Файлът не е валиден XML (ред 2: препратка към знак, който XML не допуска "
                    "(„&#0;“))."},
        RefusedCase{"AControlCharacter", "<Document>\n<Nm>Алфа\x01</Nm></Document>",
                    "Файлът не е валиден XML (ред 2: знак, който XML не допуска)."},
        RefusedCase{"AnAttributeTwice",
                    "<Document>\n<Amt Ccy=\"EUR\" Ccy=\"USD\">1.00</Amt></Document>",
                    "Файлът не е валиден XML (ред 2: атрибутът Ccy е даден два пъти)."},
        RefusedCase{"ADeclarationAfterAComment",
                    "<!-- банка -->\n<?xml version=\"1.0\"?><Document/>",
                    "Файлът не е валиден XML (ред 2: декларацията <?xml ?> не е в началото на "
                    "файла)."},
        RefusedCase{"ADeclarationWithoutItsVersion", "<?xml encoding=\"UTF-8\"?>\n<Document/>",
                    "Файлът не е валиден XML (ред 1: декларацията <?xml ?> не е написана вярно)."},
        RefusedCase{"ADeclarationOfAnOddStandalone",
                    "<?xml version=\"1.0\" standalone=\"maybe\"?>\n<Document/>",
                    "Файлът не е валиден XML (ред 1: декларацията <?xml ?> не е написана вярно)."},
        RefusedCase{"ABareAmpersand", "<Document>\n<Nm>А & Б</Nm></Document>",
                    "Файлът не е валиден XML (ред 2: непозната препратка „&“)."},
        RefusedCase{"NotXmlAtAll", "Дата;Сума\n01.02.2026;5,00\n",
                    "Файлът не е валиден XML (ред 2). Изтеглете извлечението от банката отново."}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(Camt053, ATruncatedFileNamesTheLineWhereTheXmlBreaksOff) {
    const std::string whole =
        camt("001.02", "", statement(entry("1.00", "CRDT", "2026-02-01", "A")));
    // Keeps the first five characters of the tag, so the text ends in the middle of a tag name.
    const std::string truncated = whole.substr(0, whole.find("<BookgDt>") + 5);
    // Looks for the shortened tag, as the full one is no longer in the text. It is on the last
    // line, which is where the parser has to give up.
    const int last_line = line_of(truncated, "<Book");
    try {
        read_camt053(truncated);
        ADD_FAILURE() << "read";
    } catch (const ValidationError& error) {
        const std::string message = error.what();
        // Compared in full, so the line number cannot be off by one.
        EXPECT_EQ(message, "Файлът не е валиден XML (ред " + std::to_string(last_line) +
                               "). Изтеглете извлечението от банката отново.");
    }
}

TEST(Camt053, WhatXmlAllowsThatLooksOddIsRead) {
    // "&" in a comment and in CDATA, character references, a comment after
    // the root, and a byte order mark before a declaration of another encoding.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- А & Б -->\n" +
        camt("001.02", "",
             statement(std::regex_replace(entry("1.00", "CRDT", "2026-02-01", "A"),
                                          std::regex("</Ntry>"),
                                          "<AddtlNtryInf>&#0001040;&#x000000411;<![CDATA[ & В]]>"
                                          "</AddtlNtryInf></Ntry>")))
            .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size()) +
        "<!-- край -->\n";
    // The text is UTF-8, so the byte order mark has to win over the declared windows-1251 for the
    // letters to come out right. The declaration camt writes was cut off first, since a second one
    // would stand in the middle of the file and be refused.
    const StatementFile file = read_camt053(xml);
    ASSERT_EQ(file.statements.at(0).lines.size(), 1u);
    // Decimal 1040 and hexadecimal 411 are the letters А and Б; the leading zeros do not matter.
    // The ampersand in CDATA is plain text and the space before it is kept.
    EXPECT_EQ(file.statements[0].lines[0].additional_text, "АБ & В");
}

TEST(Camt053, AFileDeclaredInWindows1251IsReadAsItSays) {
    // The four bytes are the word Иван in windows-1251 and are not valid UTF-8, so the check below
    // holds only if the declared encoding is followed.
    std::string xml = camt("001.02", "",
                           statement(std::regex_replace(entry("1.00", "CRDT", "2026-02-01", "A"),
                                                        std::regex("</Ntry>"),
                                                        "<AddtlNtryInf>\xC8\xE2\xE0\xED"
                                                        "</AddtlNtryInf></Ntry>")));
    // Changes the encoding named in the declaration to match those bytes.
    xml = std::regex_replace(xml, std::regex("UTF-8"), "windows-1251");
    const StatementFile file = read_camt053(xml);
    ASSERT_EQ(file.statements.at(0).lines.size(), 1u);
    // The expected text is UTF-8: whatever the file's encoding, the reader hands on UTF-8.
    EXPECT_EQ(file.statements[0].lines[0].additional_text, "Иван");
}

TEST(Camt053, LinesEndingInACarriageReturnAloneAreCounted) {
    // The second entry is dated 31 February so that it is skipped. That way the line count is
    // checked for a line read and for an entry left out.
    const std::string xml =
        std::regex_replace(camt("001.02", "",
                                statement(entry("1.00", "CRDT", "2026-02-01", "A") +
                                          entry("1.00", "CRDT", "2026-02-31", "B"))),
                           std::regex("\n"), "\r");
    const StatementFile file = read_camt053(xml);
    ASSERT_EQ(file.statements.at(0).lines.size(), 1u);
    // The expected line is taken from a copy with ordinary line feeds, so it does not depend on
    // how line_of treats a lone carriage return.
    EXPECT_EQ(file.statements[0].lines[0].source_line,
              line_of(std::regex_replace(xml, std::regex("\r"), "\n"), "<Ntry>", 0));
    ASSERT_EQ(file.skipped.size(), 1u);
    EXPECT_EQ(file.skipped[0].line_number,
              line_of(std::regex_replace(xml, std::regex("\r"), "\n"), "<Ntry>", 1));
    // Guards the comparison itself: if both sides took the file for a single line they would agree
    // on 1.
    EXPECT_GT(file.skipped[0].line_number, 1);
}

TEST(Camt053, AStatementInsideAnEnvelopeIsFound) {
    // The declaration camt writes is cut off, because XML allows it just at the very start of a
    // file. The message then stands one level down, beside a header, inside a root that is not
    // Document.
    const std::string xml =
        "<Envelope><AppHdr><BizMsgIdr>1</BizMsgIdr></AppHdr>" +
        camt("001.08", "", statement(entry("4.00", "CRDT", "2026-02-01", "E")))
            .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size()) +
        "</Envelope>";
    const StatementFile file = read_camt053(xml);
    ASSERT_EQ(file.statements.size(), 1u);
    ASSERT_EQ(file.statements[0].lines.size(), 1u);
    // The reference proves that the entry came from the enclosed message and was read as usual.
    EXPECT_EQ(file.statements[0].lines[0].bank_reference, "E");
}

}  // namespace
}  // namespace krestal
