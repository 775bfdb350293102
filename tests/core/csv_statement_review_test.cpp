// A bank CSV read with its guessed columns and reviewed against a small
// business: a row in another currency settles nothing and a row marked as a
// debit pays out.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "models/statement_review.h"
#include "statements/bank_csv.h"
#include "statements/csv_layout_guess.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"

namespace krestal::testing {
namespace {

using Allocations = std::vector<std::pair<Id, Minor>>;

// Sales 0000000102 (500,00) to "Гама АД" and 3002 (100,00) to "Каппа ООД",
// purchase 2001 (250,50) from "Бета Доставки ЕООД"; a bank account in EUR.
class CsvStatementReviewTest : public ::testing::Test {
  protected:
    // The ids are kept so that the tests can compare allocations and look up what remains of an
    // item after booking.
    CsvStatementReviewTest() {
        bank_ =
            db().save_account("Основна", ACCOUNT_BANK, "", std::nullopt, "BG80BNBG96611020345678");
        sale_gamma_ = add(ITEM_SALE, "Гама АД", "0000000102", 50000);
        sale_kappa_ = add(ITEM_SALE, "Каппа ООД", "3002", 10000);
        purchase_beta_ = add(ITEM_PURCHASE, "Бета Доставки ЕООД", "2001", 25050);
    }

    Database& db() { return data_.db(); }

    Id add(ItemType type, const std::string& name, const std::string& number, Minor amount) {
        // The net amount is the whole amount owed here: the sale added with 50000 later shows
        // 50000 remaining. The bank rows of February 2026 fall between the document date and the
        // due date.
        return add_item(db(), {.type = type,
                               .name = name,
                               .net = amount,
                               .document_date = "2026-01-01",
                               .due = "2026-02-15",
                               .number = number});
    }

    StatementReview review_of(const std::string& csv) {
        // The layout is guessed from the same text that is then read, so a wrong guess shows up in
        // the review. at(0) throws if the file gives no statement.
        return StatementReview(db(), read_bank_csv(csv, guess_csv_layout(csv)).statements.at(0),
                               bank_);
    }

    TestDatabase data_;
    Id bank_ = 0, sale_gamma_ = 0, sale_kappa_ = 0, purchase_beta_ = 0;
};

TEST_F(CsvStatementReviewTest, ARowInAnotherCurrencySettlesNothing) {
    // The dollar row matches the sale to "Гама АД" in name, number and amount; the currency is all
    // that sets it apart.
    StatementReview review = review_of(
        "Дата;Сума;Валута;Контрагент;Основание\n"
        "10.02.2026;500,00;USD;Гама АД;ф-ра 0000000102\n"
        "11.02.2026;100,00;EUR;Каппа ООД;ф-ра 3002\n");

    ASSERT_EQ(review.lines().size(), 2u);
    const ReviewLine& dollars = review.lines()[0];
    EXPECT_TRUE(dollars.foreign_currency);
    EXPECT_EQ(dollars.state, ReviewState::refused);
    EXPECT_FALSE(dollars.ticked);
    EXPECT_EQ(dollars.message, "Редът е във валута USD, а сметката — в EUR: той не се внася.");
    // A refused line cannot be ticked by hand either, so book_ticked has no way to take it.
    EXPECT_FALSE(review.toggle(0));
    EXPECT_EQ(review.lines()[1].proposal.allocations, (Allocations{{sale_kappa_, 10000}}));
    EXPECT_TRUE(review.lines()[1].ticked);

    // Just the euro row is booked. refused_count stays 0 although the dollar line was already in
    // the refused state, so that line is not part of this count.
    EXPECT_EQ(review.book_ticked(), 1u);
    EXPECT_EQ(review.refused_count(), 0u);
    EXPECT_EQ(db().get_cash_item(sale_gamma_)->remaining_minor, 50000);
    EXPECT_EQ(db().get_cash_item(sale_kappa_)->remaining_minor, 0);
    EXPECT_EQ(db().account_balance(bank_), 10000);
}

TEST_F(CsvStatementReviewTest, RowsMarkedAsDebitsPayOut) {
    // The first row names a sale and its exact amount, but as a refund going out. Matching by
    // number and amount alone would settle the sale.
    StatementReview review = review_of(
        "Дата;Сума;Дт/Кт;Контрагент;Основание\n"
        "10.02.2026;500,00;Дт;Гама АД;връщане по ф-ра 0000000102\n"
        "11.02.2026;250,50;Дт;Бета Доставки ЕООД;ф-ра 2001\n");

    ASSERT_EQ(review.lines().size(), 2u);
    EXPECT_FALSE(review.lines()[0].line.credit);
    // The loop also passes when nothing is proposed: the rule is just that the sale is not among
    // the allocations.
    for (const auto& [item, amount] : review.lines()[0].proposal.allocations) {
        EXPECT_NE(item, sale_gamma_);  // money out never settles a sale
    }
    EXPECT_FALSE(review.lines()[1].line.credit);
    // Allocated amounts are positive for money out too; the direction is held by line.credit.
    EXPECT_EQ(review.lines()[1].proposal.allocations, (Allocations{{purchase_beta_, 25050}}));
}

}  // namespace
}  // namespace krestal::testing
