// What the statement window shows and forwards, decided by the review and its
// models: the ticked sums, the documents a line settles, the refusals, the
// statement of a file under review and the payment method of a bank line.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "models/line_proposals.h"
#include "models/statement_choice.h"
#include "models/statement_review.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal::testing {
namespace {

constexpr const char* OWN_IBAN = "BG80BNBG96611020345678";
constexpr const char* SAVINGS_IBAN = "BG18RZBB91550123456789";
constexpr const char* UNKNOWN_IBAN = "DE89370400440532013000";

using Allocations = std::vector<std::pair<Id, Minor>>;

StatementLine bank_line(bool credit, Minor amount, std::string counterparty, std::string text = "",
                        std::string iban = "") {
    StatementLine line;
    line.credit = credit;
    line.amount_minor = amount;
    line.currency = "EUR";
    line.booking_date = "2026-11-20";
    line.counterparty_name = std::move(counterparty);
    line.counterparty_iban = std::move(iban);
    line.remittance = std::move(text);
    return line;
}

Statement statement_of(std::vector<StatementLine> lines, std::string iban = OWN_IBAN) {
    Statement statement;
    statement.account_iban = std::move(iban);
    statement.currency = "EUR";
    statement.from_date = "2026-11-01";
    statement.to_date = "2026-11-30";
    statement.lines = std::move(lines);
    return statement;
}

// Sales 102 (due 10 Nov, 500,00) and 103 (due 20 Nov, 300,00) to "Алфа ООД",
// 201 (600,00) to "Бета АД"; a bank account with our IBAN and a savings account.
class StatementReviewModelTest : public ::testing::Test {
  protected:
    StatementReviewModelTest() {
        bank_ = db().save_account("Разплащателна", ACCOUNT_BANK, "", std::nullopt, OWN_IBAN);
        savings_ = db().save_account("Спестовна", ACCOUNT_BANK, "", std::nullopt, SAVINGS_IBAN);
        sale_102_ = sale("Алфа ООД", "102", "2026-11-10", 50000);
        sale_103_ = sale("Алфа ООД", "103", "2026-11-20", 30000);
        sale_201_ = sale("Бета АД", "201", "2026-11-05", 60000);
    }

    Database& db() { return fixture_.db(); }

    Id sale(const std::string& counterparty, const std::string& number, const std::string& due,
            Minor amount) {
        return add_item(db(), {.type = ITEM_SALE,
                               .name = counterparty,
                               .net = amount,
                               .document_date = "2026-10-01",
                               .due = due,
                               .number = number});
    }

    TestDatabase fixture_;
    Id bank_ = 0, savings_ = 0;
    Id sale_102_ = 0, sale_103_ = 0, sale_201_ = 0;
};

// ---- the ticked lines ----

TEST_F(StatementReviewModelTest, TheTickedLinesAddUpMoneyInLessMoneyOut) {
    // In: 500,00 for invoice 102; out: 100,00 to savings; in: 15,00 unknown,
    // unticked until the user proposes something.
    const Statement statement = statement_of({
        bank_line(true, 50000, "Алфа ООД", "Фактура 102"),
        bank_line(false, 10000, "Фирмата", "спестяване", SAVINGS_IBAN),
        bank_line(true, 1500, "Непознат", "лихва"),
    });
    struct Case {
        const char* what;
        std::vector<std::size_t> toggled;
        bool correct_the_third;
        std::size_t count;
        Minor total;
    };
    const Case cases[] = {
        {"as proposed", {}, false, 2, 50000 - 10000},
        {"the transfer unticked", {1}, false, 1, 50000},
        {"only the money out", {0}, false, 1, -10000},
        {"none", {0, 1}, false, 0, 0},
        {"the third corrected, so ticked", {}, true, 3, 50000 - 10000 + 1500},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        StatementReview review(db(), statement, bank_);
        for (std::size_t index : test.toggled) ASSERT_TRUE(review.toggle(index));
        if (test.correct_the_third) review.set_proposal(2, correction_proposal(review.lines()[2]));
        EXPECT_EQ(review.ticked_count(), test.count);
        EXPECT_EQ(review.ticked_total(), test.total);
    }
}

// ---- the documents a line settles ----

TEST_F(StatementReviewModelTest, ALinesDocumentsStartWithWhatItsProposalSettles) {
    StatementReview review(db(), statement_of({bank_line(true, 80000, "ANYONE", "ф-ри 102, 103")}),
                           bank_);
    ASSERT_EQ(review.lines()[0].proposal.allocations,
              (Allocations{{sale_102_, 50000}, {sale_103_, 30000}}));
    const SettlementSelection documents = line_documents(review, 0);
    EXPECT_TRUE(documents.incoming());
    EXPECT_EQ(documents.ticked(), (std::set<Id>{sale_102_, sale_103_}));
    EXPECT_EQ(documents.ticked_total(), 80000);
    EXPECT_EQ(documents.items().size(), 3u) << "every open sale may be ticked";
}

TEST_F(StatementReviewModelTest, TheTickedDocumentsMustSettleExactlyTheLinesAmount) {
    // A line of 800,00 from a payer the books do not know: nothing is proposed.
    StatementReview review(db(), statement_of({bank_line(true, 80000, "Непознат")}), bank_);
    ASSERT_FALSE(review.lines()[0].proposal.counterparty_id);
    const std::optional<Id> alfa = db().get_cash_item(sale_102_)->counterparty_id;
    const std::optional<Id> beta = db().get_cash_item(sale_201_)->counterparty_id;
    struct Case {
        const char* what;
        std::vector<std::pair<Id, std::string>> ticked;  // with the amount typed, or none
        std::string refusal;                             // empty: taken
        Allocations allocations;
        std::optional<Id> counterparty;
    };
    const Case cases[] = {
        {"nothing ticked", {}, "Отметнете поне един документ.", {}, std::nullopt},
        {"too little",
         {{sale_102_, ""}},
         "Сумата по избраните документи (500,00 EUR) трябва да е равна на сумата на реда "
         "(800,00 EUR). Използвайте „Разпредели сумата на реда“.",
         {},
         std::nullopt},
        {"too much",
         {{sale_102_, ""}, {sale_103_, ""}, {sale_201_, ""}},
         "Сумата по избраните документи (1 400,00 EUR) трябва да е равна на сумата на реда "
         "(800,00 EUR). Използвайте „Разпредели сумата на реда“.",
         {},
         std::nullopt},
        {"exactly, oldest due first whatever the ticking order",
         {{sale_103_, ""}, {sale_102_, ""}},
         "",
         {{sale_102_, 50000}, {sale_103_, 30000}},
         alfa},
        {"exactly, one document partly",
         {{sale_201_, ""}, {sale_103_, "200"}},
         "",
         {{sale_201_, 60000}, {sale_103_, 20000}},
         beta},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SettlementSelection documents = line_documents(review, 0);
        for (const auto& [id, typed] : test.ticked) {
            if (typed.empty()) {
                documents.toggle(id);
            } else {
                documents.set_amount(id, typed);
            }
        }
        if (!test.refusal.empty()) {
            try {
                documents_proposal(review, 0, documents);
                ADD_FAILURE() << "taken";
            } catch (const ValidationError& refusal) {
                EXPECT_EQ(std::string(refusal.what()), test.refusal);
            }
            continue;
        }
        const LineProposal proposal = documents_proposal(review, 0, documents);
        EXPECT_EQ(proposal.kind, ProposalKind::settlement);
        EXPECT_EQ(proposal.allocations, test.allocations);
        // The payer is the first document's counterparty, for the IBAN to be learned.
        EXPECT_EQ(proposal.counterparty_id, test.counterparty);
    }
}

TEST_F(StatementReviewModelTest, ATransferNeedsTheOtherAccount) {
    StatementReview review(db(), statement_of({bank_line(false, 10000, "Фирмата")}), bank_);
    const ReviewLine& line = review.lines()[0];
    EXPECT_THROW(transfer_proposal(line, std::nullopt), ValidationError);
    const LineProposal transfer = transfer_proposal(line, savings_);
    EXPECT_EQ(transfer.kind, ProposalKind::transfer);
    EXPECT_EQ(transfer.other_account_id, savings_);
}

// ---- refusals ----

TEST_F(StatementReviewModelTest, RefusalsAreTheStoresNotTheLinesInAnotherCurrency) {
    StatementLine dollars = bank_line(true, 30000, "Алфа ООД", "103");
    dollars.currency = "USD";
    StatementReview review(db(),
                           statement_of({bank_line(true, 60000, "Бета АД", "201"), dollars,
                                         bank_line(true, 50000, "Алфа ООД", "102")}),
                           bank_);
    ASSERT_EQ(review.lines()[1].state, ReviewState::refused) << "never offered to the store";
    EXPECT_EQ(review.refused_count(), 0u);

    // Meanwhile the first line's invoice is paid by hand: the store refuses it.
    settle(db(), true, "2026-11-02", bank_, std::nullopt, sale_201_, 60000);
    EXPECT_EQ(review.book_ticked(), 1u);
    EXPECT_EQ(review.refused_count(), 1u);
    EXPECT_EQ(StatementReview::reason(review.lines()[0]),
              "Платената сума не може да надвишава остатъка.");
    EXPECT_EQ(StatementReview::reason(review.lines()[2]), "Редът вече е внесен.");
}

// ---- a statement that does not add up ----

TEST_F(StatementReviewModelTest,
       AStatementWhoseLinesDoNotMakeItsClosingBalanceIsSaidBeforeBooking) {
    StatementLine dollars = bank_line(true, 70000, "Бета АД", "201");
    dollars.currency = "USD";
    // In: 500,00; out: 100,00; opening 10,00: the closing balance is 410,00.
    const std::vector<StatementLine> lines = {bank_line(true, 50000, "Алфа ООД", "102"),
                                              bank_line(false, 10000, "Фирмата", "спестяване"),
                                              dollars};
    const std::string missing =
        "Началното салдо и редовете по извлечението дават 410,00 EUR, а крайното му салдо е "
        "510,00 EUR (разлика 100,00 EUR). Проверете пропуснатите редове от файла, преди да "
        "осчетоводите, или изтеглете извлечението от банката отново.";
    struct Case {
        const char* what;
        std::vector<StatementBalance> balances;
        std::string said;
    };
    const Case cases[] = {
        {"adds up; the line in dollars is never booked here",
         {{"OPBD", 1000, "EUR", ""}, {"CLBD", 41000, "EUR", ""}},
         ""},
        {"a line of 100,00 missing",
         {{"OPBD", 1000, "EUR", ""}, {"CLBD", 51000, "EUR", ""}},
         missing},
        {"the previous closing balance opens it",
         {{"PRCD", 1000, "EUR", ""}, {"CLBD", 51000, "EUR", ""}},
         missing},
        {"below zero", {{"OPBD", -51000, "EUR", ""}, {"CLBD", -11000, "EUR", ""}}, ""},
        {"no closing balance", {{"OPBD", 1000, "EUR", ""}}, ""},
        {"no opening balance", {{"CLBD", 51000, "EUR", ""}}, ""},
        {"balances in another currency only",
         {{"OPBD", 1000, "USD", ""}, {"CLBD", 51000, "USD", ""}},
         ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Statement statement = statement_of(lines);
        statement.balances = test.balances;
        StatementReview review(db(), statement, bank_);
        EXPECT_EQ(review.closing_mismatch(), test.said);
        // Said of the file, not of what is booked: the same after booking.
        review.book_ticked();
        EXPECT_EQ(review.closing_mismatch(), test.said);
    }
}

// ---- the statement of a file under review ----

TEST(StatementChoiceTest, AStatementIsChosenByItsPlaceInTheFile) {
    // Statements that read alike: the same account and period.
    StatementFile file;
    file.statements = {statement_of({bank_line(true, 100, "А")}),
                       statement_of({bank_line(true, 200, "Б")}),
                       statement_of({bank_line(true, 300, "В")})};
    StatementChoice choice(file);
    struct Case {
        std::int64_t index;
        bool taken;
        Minor first_line;  // of the statement under review afterwards
    };
    const Case cases[] = {
        {2, true, 300}, {1, true, 200}, {3, false, 200}, {-1, false, 200}, {0, true, 100}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        EXPECT_EQ(choice.choose(test.index), test.taken);
        EXPECT_EQ(choice.statement().lines.at(0).amount_minor, test.first_line);
    }
}

TEST_F(StatementReviewModelTest, EachStatementKeepsTheAccountConfirmedForIt) {
    StatementFile file;
    file.statements = {statement_of({}, OWN_IBAN), statement_of({}, UNKNOWN_IBAN),
                       statement_of({}, SAVINGS_IBAN)};
    StatementChoice choice(std::move(file));
    const std::vector<AccountView> accounts = db().list_accounts();
    // Before any confirmation: the account with the statement's IBAN, if any.
    const std::optional<Id> by_iban[] = {bank_, std::nullopt, savings_};
    for (std::int64_t index = 0; index < 3; ++index) {
        choice.choose(index);
        EXPECT_EQ(choice.starting_account(accounts), by_iban[index]) << index;
        EXPECT_EQ(choice.confirmed_account(), std::nullopt) << index;
    }

    choice.choose(1);
    choice.confirm_account(savings_);
    choice.choose(0);
    choice.confirm_account(savings_);
    choice.choose(2);
    EXPECT_EQ(choice.confirmed_account(), std::nullopt);
    for (std::int64_t index : {0, 1}) {
        choice.choose(index);
        EXPECT_EQ(choice.confirmed_account(), savings_) << index;
        EXPECT_EQ(choice.starting_account(accounts), savings_) << index;
    }
}

// ---- the payment method of a bank line ----

TEST(BankTransferMethod, IsTheSeededMethodByItsIdNotByItsName) {
    const PaymentMethod bank{1, "Банков път"};
    const PaymentMethod cash{2, "В брой"};
    const PaymentMethod card{3, "С карта"};
    struct Case {
        const char* what;
        std::vector<PaymentMethod> listed;
        std::optional<Id> method;
    };
    const Case cases[] = {
        {"the seeded methods", {bank, cash, card}, 1},
        {"listed last", {cash, card, bank}, 1},
        {"renamed by other means", {{1, "Банков превод"}, cash}, 1},
        {"not listed", {cash, card}, std::nullopt},
        {"another row with its name", {{4, "Банков път"}, cash}, std::nullopt},
        {"no methods", {}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(bank_transfer_method(test.listed), test.method) << test.what;
    }
}

TEST_F(StatementReviewModelTest, ASettlementFromABankLineIsPaidByBankTransfer) {
    // A reset numbers the seeded methods afresh: the bank transfer keeps its id.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "a new file");
        if (reset) {
            db().reset_database({.base_currency_code = "EUR"});
            bank_ = db().save_account("Разплащателна", ACCOUNT_BANK, "", std::nullopt, OWN_IBAN);
            sale_102_ = sale("Алфа ООД", "102", "2026-11-10", 50000);
        }
        StatementReview review(db(), statement_of({bank_line(true, 50000, "Алфа ООД", "102")}),
                               bank_);
        ASSERT_EQ(review.book_ticked(), 1u);
        const TransactionView receipt = db().list_transactions().front();
        EXPECT_EQ(receipt.payment_method_id, BANK_TRANSFER_METHOD_ID);
        EXPECT_EQ(receipt.payment_method, "Банков път");
    }
}

}  // namespace
}  // namespace krestal::testing
