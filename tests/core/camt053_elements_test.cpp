// Which elements the camt.053 reader takes as the statement's own: one of
// each where the bank writes one, and only those of the statement's own
// namespace.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "statements/camt053_reader.h"
#include "support/camt053_fragments.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using namespace testing;

// An entry of 500.00 in; `before` stands in it before its own elements.
std::string entry_with(const std::string& before,
                       const std::string& amount = "<Amt Ccy=\"EUR\">500.00</Amt>",
                       const std::string& direction = "<CdtDbtInd>CRDT</CdtDbtInd>") {
    // The line breaks matter here: the text in before lands on the line after the opening Ntry
    // tag, and the amount, direction, status, day and reference share the line after that. The
    // repeated-element cases compute their expected line numbers from this layout.
    return "<Ntry>\n" + before + "\n" + amount + direction +
           "<Sts>BOOK</Sts><BookgDt><Dt>2026-01-10</Dt></BookgDt>"
           "<AcctSvcrRef>R-1</AcctSvcrRef>\n</Ntry>\n";
}

// ---- Repeated elements ------------------------------------------------------

struct RepeatedCase {
    std::string name;
    std::string entry;
    // Bare tag name, since the expected message puts the angle brackets around it.
    std::string element;
};

// GoogleTest finds this overload through the namespace of the parameter type and prints the case
// name instead of the raw bytes of the struct.
void PrintTo(const RepeatedCase& param, std::ostream* out) {
    *out << param.name;
}

class Camt053Repeated : public ::testing::TestWithParam<RepeatedCase> {};

TEST_P(Camt053Repeated, RefusesTheFileNamingTheEntry) {
    const std::string xml = camt("001.02", "", statement(GetParam().entry));
    const std::string message = refusal_of(xml);
    EXPECT_EQ(message, "Операцията на ред " + std::to_string(line_of(xml, "<Ntry>")) +
                           " (референция R-1) има два елемента <" + GetParam().element +
                           "> (редове " + std::to_string(line_of(xml, "<Ntry>") + 1) + " и " +
                           std::to_string(line_of(xml, "<Ntry>") + 2) +
                           ") и не е ясно кой е верният. Нищо от файла не е внесено; изтеглете "
                           "извлечението от банката отново.");
}

// In both cases the two copies disagree, 9500.00 against 500.00 and DBIT against CRDT, so taking
// either the first or the last would silently choose one booking over another.
INSTANTIATE_TEST_SUITE_P(
    Elements, Camt053Repeated,
    ::testing::Values(
        RepeatedCase{"TwoAmounts", entry_with("<Amt Ccy=\"EUR\">9500.00</Amt>"), "Amt"},
        RepeatedCase{"TwoDirections", entry_with("<CdtDbtInd>DBIT</CdtDbtInd>"), "CdtDbtInd"}),
    [](const auto& info) { return info.param.name; });

TEST(Camt053Elements, AnAccountWithTwoIbansRefusesTheFile) {
    const std::string xml = camt("001.02", "",
                                 "<Stmt>\n<Id>1</Id>\n<Acct><Id><IBAN>BG18RZBB91550123456789</IBAN>"
                                 "<IBAN>BG80BNBG96611020345678</IBAN></Id></Acct>\n" +
                                     entry("500.00", "CRDT", "2026-01-10", "R") + "</Stmt>\n");
    // Both IBANs are expected in the order the file gives them, and the line is that of the Stmt
    // tag, because the conflict concerns the whole statement and not one entry.
    EXPECT_EQ(refusal_of(xml), "Извлечението на ред " + std::to_string(line_of(xml, "<Stmt>")) +
                                   " посочва две IBAN на сметката си (BG18RZBB91550123456789 и "
                                   "BG80BNBG96611020345678) и не е ясно по коя от тях е. Нищо от "
                                   "файла не е внесено; изтеглете извлечението от банката отново.");
}

// ---- Namespaces ---------------------------------------------------------------

TEST(Camt053Elements, ElementsOfAnotherNamespaceAreNeverRead) {
    // A foreign amount before ours and a foreign entry before ours, beside a
    // statement in the default namespace and in a prefixed one; written in
    // after the prefixing, which would make them ours.
    for (const std::string prefix : {"", "c"}) {
        // The two upper-case words are placeholders that go through camt as plain text and are
        // swapped for foreign elements below.
        std::string xml =
            camt("001.08", prefix, statement("FOREIGN-ENTRY\n" + entry_with("FOREIGN-AMOUNT")));
        // 13 is the length of the placeholder. The foreign entry is complete, with amount,
        // direction, status and day, so a reader that ignored namespaces would book it as a second
        // line.
        xml.replace(xml.find("FOREIGN-ENTRY"), 13,
                    "<f:Ntry xmlns:f=\"urn:other\"><f:Amt Ccy=\"EUR\">700.00</f:Amt><f:CdtDbtInd>"
                    "DBIT</f:CdtDbtInd><f:Sts>BOOK</f:Sts><f:BookgDt><f:Dt>2026-01-11</f:Dt>"
                    "</f:BookgDt></f:Ntry>");
        // A default namespace declared on Amt covers just that element. In the round without a
        // prefix its tag then looks exactly like the entry's own Amt, and the namespace alone
        // tells them apart.
        xml.replace(xml.find("FOREIGN-AMOUNT"), 14,
                    "<Amt xmlns=\"urn:other\" Ccy=\"EUR\">9500.00</Amt>");
        const StatementFile file = read_camt053(xml);
        ASSERT_EQ(file.statements.size(), 1u) << prefix;
        ASSERT_EQ(file.statements[0].lines.size(), 1u) << prefix;
        // 500.00 in minor units; 950000 here would mean the foreign amount had been taken.
        EXPECT_EQ(file.statements[0].lines[0].amount_minor, 50000) << prefix;
        // The foreign entry is not reported as skipped either: it is no entry of this statement.
        EXPECT_TRUE(file.skipped.empty()) << prefix;
    }
}

TEST(Camt053Elements, AnEntryWhoseOnlyAmountIsForeignLacksItsAmount) {
    const std::string xml =
        camt("001.02", "",
             statement(entry_with("", "<f:Amt xmlns:f=\"urn:other\" Ccy=\"EUR\">500.00</f:Amt>")));
    const StatementFile file = read_camt053(xml);
    // Unlike a repeated amount, a lacking one costs just this entry; the file is still read and
    // the entry is listed with its reason.
    EXPECT_TRUE(file.statements[0].lines.empty());
    ASSERT_EQ(file.skipped.size(), 1u);
    EXPECT_EQ(file.skipped[0].reason, "Операцията няма сума.");
}

TEST(Camt053Elements, AMessageOfAnotherNamespaceIsRefused) {
    std::string xml = camt("001.02", "", statement(entry("500.00", "CRDT", "2026-01-10", "R")));
    // 46 is the length of the namespace name being replaced, so the quotes around it stay in
    // place.
    xml.replace(xml.find("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"), 46, "urn:other");
    EXPECT_EQ(refusal_of(xml),
              "Файлът е в пространство от имена „urn:other“, а не в това на банковите извлечения "
              "camt.053. Нищо от файла не е внесено; изтеглете извлечението от банката във "
              "формат camt.053.");
}

}  // namespace
}  // namespace krestal
