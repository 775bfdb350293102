// Lines never matched to documents by themselves: a bank's reversal of an
// earlier payment (read in its own direction with the other party of the
// payment it undoes) and a batch of payments both in and out kept as one net
// line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/statement_review.h"
#include "statements/camt053_reader.h"
#include "support/camt053_fragments.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"

namespace krestal::testing {
namespace {

constexpr const char* OWN_IBAN = "BG80BNBG96611020345678";
constexpr const char* REVERSAL_REASON =
    "Сторно на предходна операция — не се свързва автоматично с документ.";

// An entry of 500.00 naming invoice 102; `reversal` is its <RvslInd>, if any.
std::string entry_of(const std::string& sign, const std::string& reversal,
                     const std::string& parties) {
    return "<Ntry><Amt Ccy=\"EUR\">500.00</Amt><CdtDbtInd>" + sign + "</CdtDbtInd>" +
           (reversal.empty() ? "" : "<RvslInd>" + reversal + "</RvslInd>") +
           "<Sts>BOOK</Sts><BookgDt><Dt>2026-11-20</Dt></BookgDt><NtryDtls><TxDtls><RltdPties>" +
           parties +
           "</RltdPties><RmtInf><Ustrd>ф-ра 102</Ustrd></RmtInf></TxDtls></NtryDtls>"
           "</Ntry>\n";
}

const std::string DEBTOR = "<Dbtr><Nm>Алфа ООД</Nm></Dbtr>";
const std::string CREDITOR = "<Cdtr><Nm>Нашата фирма</Nm></Cdtr>";
const std::string CREDITOR_OURS = "<Cdtr><Nm>Нашата фирма</Nm></Cdtr><CdtrAcct><Id><IBAN>" +
                                  std::string(OWN_IBAN) + "</IBAN></Id></CdtrAcct>";

StatementLine only_line(const std::string& entry) {
    const StatementFile file = read_camt053(camt("001.08", "", statement(entry)));
    EXPECT_TRUE(file.skipped.empty());
    EXPECT_EQ(file.statements.at(0).lines.size(), 1u);
    return file.statements.at(0).lines.at(0);
}

TEST(Camt053Reversal, IsReadInItsDirectionWithTheOtherPartyOfThePaymentItUndoes) {
    struct Case {
        const char* what;
        std::string entry;
        bool credit;
        bool reversal;
        std::string counterparty;
        std::string other_side;
    };
    const std::vector<Case> cases = {
        {"a payment in", entry_of("CRDT", "", DEBTOR + CREDITOR), true, false, "Алфа ООД", ""},
        {"not a reversal", entry_of("CRDT", "false", DEBTOR + CREDITOR), true, false, "Алфа ООД",
         ""},
        {"a payment in reversed: its debtor", entry_of("DBIT", "true", DEBTOR + CREDITOR), false,
         true, "Алфа ООД", "Нашата фирма"},
        {"written as 1", entry_of("DBIT", "1", DEBTOR + CREDITOR), false, true, "Алфа ООД",
         "Нашата фирма"},
        {"a reversal in: the creditor, the debtor kept",
         entry_of("CRDT", "true", DEBTOR + CREDITOR), true, true, "Нашата фирма", "Алфа ООД"},
        {"the creditor side is our own account: the other side",
         entry_of("CRDT", "true", DEBTOR + CREDITOR_OURS), true, true, "Алфа ООД", ""},
        {"the side names nobody: the other side",
         entry_of("DBIT", "true", "<Cdtr><Nm>Алфа ООД</Nm></Cdtr>"), false, true, "Алфа ООД", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const StatementLine line = only_line(test.entry);
        EXPECT_EQ(line.credit, test.credit);
        EXPECT_EQ(line.reversal, test.reversal);
        EXPECT_EQ(line.counterparty_name, test.counterparty);
        EXPECT_EQ(line.other_side_name, test.other_side);
    }
}

// A bank account and sale 102 of 500.00 to "Алфа ООД".
class UnmatchedLineTest : public ::testing::Test {
  protected:
    UnmatchedLineTest() {
        bank_ = db().save_account("Разплащателна", ACCOUNT_BANK, "", std::nullopt, OWN_IBAN);
        add_item(db(), {.type = ITEM_SALE,
                        .name = "Алфа ООД",
                        .net = 50000,
                        .document_date = "2026-10-01",
                        .due = "2026-11-10",
                        .number = "102"});
    }

    Database& db() { return fixture_.db(); }

    // The review of the statement with these entries.
    StatementReview review_of(const std::string& entries) {
        Statement read = read_camt053(camt("001.08", "", statement(entries))).statements.at(0);
        read.currency = "EUR";
        read.from_date = "2026-11-01";
        read.to_date = "2026-11-30";
        return StatementReview(db(), read, bank_);
    }

    static void expect_left_to_the_user(const ReviewLine& line, const std::string& reason) {
        EXPECT_EQ(line.proposal.kind, ProposalKind::none);
        EXPECT_TRUE(line.proposal.allocations.empty());
        EXPECT_EQ(line.proposal.reason, reason);
        EXPECT_FALSE(line.ticked);
    }

    TestDatabase fixture_;
    Id bank_ = 0;
};

TEST_F(UnmatchedLineTest, AReversalIsNeverProposedAsAPaymentOfTheDocumentItNames) {
    for (const std::string sign : {"CRDT", "DBIT"}) {
        SCOPED_TRACE(sign);
        StatementReview review = review_of(entry_of(sign, "", DEBTOR + CREDITOR) +
                                           entry_of(sign, "true", DEBTOR + CREDITOR));
        const ReviewLine& reversal = review.lines().at(1);
        expect_left_to_the_user(reversal, REVERSAL_REASON);
        // Whichever side the bank wrote it on, the party is the one the books know.
        EXPECT_TRUE(reversal.proposal.counterparty_id.has_value());
        // The same payment not reversed is proposed: the reversal alone is held back.
        if (sign == "CRDT") {
            EXPECT_EQ(review.lines().at(0).proposal.kind, ProposalKind::settlement);
        }
    }
}

TEST_F(UnmatchedLineTest, ABatchOfPaymentsInAndOutIsNoPartPaymentOfADocument) {
    StatementReview review = review_of(batch(
        "249.50", "CRDT",
        {own("500.00") + "<CdtDbtInd>CRDT</CdtDbtInd>" + paid_by("Алфа ООД", "102"),
         own("250.50") + "<CdtDbtInd>DBIT</CdtDbtInd><RltdPties><Cdtr><Nm>Доставчик</Nm></Cdtr>"
                         "</RltdPties>"}));
    ASSERT_EQ(review.lines().size(), 1u);
    EXPECT_EQ(review.lines()[0].line.amount_minor, 24950);
    expect_left_to_the_user(review.lines()[0],
                            "Груповата операция съдържа и постъпления, и плащания — не се "
                            "свързва автоматично с документ.");
}

}  // namespace
}  // namespace krestal::testing
