// The payer's reference of a camt.053 payment: a document number only it
// gives is found, and lines booked before the program read it are still
// recognised when the same statement comes again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/line_proposals.h"
#include "models/statement_review.h"
#include "statements/camt053_reader.h"
#include "statements/line_keys.h"
#include "support/sample_items.h"
#include "support/statement_samples.h"
#include "support/test_database.h"
#include "utils/codes.h"

namespace krestal::testing {
namespace {

constexpr const char* OWN_IBAN = "BG80BNBG96611020345678";

// Sales 0000000101 (1 234,56) to "Алфа Трейд ООД" and 0000000102 (500,00)
// to "Гама АД"; a bank account with our IBAN.
class PayerReferenceTest : public ::testing::Test {
  protected:
    PayerReferenceTest() {
        bank_ = db().save_account("Разплащателна", ACCOUNT_BANK, "", std::nullopt, OWN_IBAN);
        sale_101_ = sale("Алфа Трейд ООД", "0000000101", 123456);
        sale_102_ = sale("Гама АД", "0000000102", 50000);
    }

    Database& db() { return fixture_.db(); }

    Id sale(const std::string& counterparty, const std::string& number, Minor amount) {
        return add_item(db(), {.type = ITEM_SALE,
                               .name = counterparty,
                               .net = amount,
                               .document_date = "2026-10-01",
                               .due = "2026-11-10",
                               .number = number});
    }

    // The statement as the bank sends it, read as the program reads it.
    static Statement read(const std::vector<SampleEntry>& entries) {
        const SampleStatement sample{.account_iban = OWN_IBAN,
                                     .currency = "EUR",
                                     .from_date = "2026-11-01",
                                     .to_date = "2026-11-30",
                                     .entries = entries};
        return read_camt053(camt053_xml(sample)).statements.at(0);
    }

    TestDatabase fixture_;
    Id bank_ = 0, sale_101_ = 0, sale_102_ = 0;
};

TEST_F(PayerReferenceTest, FindsTheDocumentThatOnlyTheReferenceNames) {
    struct Case {
        const char* what;
        SampleEntry entry;
        std::vector<std::pair<Id, Minor>> allocations;
        std::string reason_start;
    };
    const Case cases[] = {
        {"the number in the reference alone",
         {"2026-11-12", true, 123456, "Някой", "", "", "", "0000000101"},
         {{sale_101_, 123456}},
         "Референцията на плащането посочва документ № 0000000101"},
        {"the reference of none",
         {"2026-11-12", true, 123456, "Някой", "", "", "", "NOTPROVIDED"},
         {},
         "Няма открит документ"},
        {"the text names it too",
         {"2026-11-12", true, 50000, "Някой", "", "ф-ра 102", "", "0000000102"},
         {{sale_102_, 50000}},
         "Основанието посочва документ № 0000000102"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const StatementReview review(db(), read({test.entry}), bank_);
        const LineProposal& proposal = review.lines().at(0).proposal;
        EXPECT_EQ(proposal.allocations, test.allocations);
        EXPECT_TRUE(proposal.reason.starts_with(test.reason_start)) << proposal.reason;
    }
}

TEST_F(PayerReferenceTest, LinesBookedBeforeTheReferenceWasReadAreNotBookedAgain) {
    // A line keyed by its content and one keyed by the bank's reference.
    const Statement now = read({
        {"2026-11-12", true, 123456, "Някой", "", "", "", "0000000101"},
        {"2026-11-13", true, 50000, "Гама АД", "", "ф-ра 102", "R-2", "E2E-2"},
    });
    ASSERT_EQ(now.lines.at(0).end_to_end_reference, "0000000101");
    ASSERT_EQ(now.lines.at(1).end_to_end_reference, "E2E-2");
    // The same lines as a reading without the reference gave them.
    Statement earlier = now;
    for (StatementLine& line : earlier.lines) line.end_to_end_reference.clear();
    EXPECT_EQ(statement_line_keys(now), statement_line_keys(earlier));

    // Booked then: the first line, whose document nothing else named, as a correction.
    StatementReview before(db(), earlier, bank_);
    before.set_proposal(0, correction_proposal(before.lines()[0]));
    ASSERT_EQ(before.book_ticked(), 2u);

    StatementReview again(db(), now, bank_);
    for (const ReviewLine& line : again.lines()) {
        EXPECT_EQ(line.state, ReviewState::imported);
        EXPECT_FALSE(line.ticked);
    }
    EXPECT_EQ(again.book_ticked(), 0u);
    EXPECT_EQ(db().account_balance(bank_), 123456 + 50000);
    EXPECT_EQ(db().get_cash_item(sale_101_)->remaining_minor, 123456);
}

}  // namespace
}  // namespace krestal::testing
