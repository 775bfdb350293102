// Statement lines matched to the open items of a small business, booked, and
// recognised when the same statement comes again.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/settlement_selection.h"
#include "models/statement_review.h"
#include "statements/line_keys.h"
#include "statements/statement_matching.h"
#include "support/failure_message.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/oldest_first.h"

namespace krestal::testing {
namespace {

// Feeds small bank statements to a review of a business's books and checks what each line is
// proposed to settle, what booking writes, and what a second reading finds. Constructing a
// StatementReview works out the proposals and ticks from the books as they stand, and
// book_ticked() then writes the ticked lines. The fixture's tests share helpers over one database,
// so what is booked before a review is built decides what it can offer. Tests towards the end
// check line keys, oldest-first spreading and the settlement selection without a database.
constexpr const char* OWN_IBAN = "BG80BNBG96611020345678";
constexpr const char* SAVINGS_IBAN = "BG18RZBB91550123456789";
constexpr const char* CUSTOMER_IBAN = "DE89370400440532013000";

// The amount is positive in both directions, and credit alone says whether money came in. The
// default date is the day receive_by_hand() books on, so a line and a receipt typed by hand agree
// on the day unless a test says otherwise. No bank reference is set.
StatementLine bank_line(bool credit, Minor amount, std::string counterparty, std::string text = "",
                        std::string iban = "", std::string date = "2026-11-20") {
    StatementLine line;
    line.credit = credit;
    line.amount_minor = amount;
    line.currency = "EUR";
    line.booking_date = std::move(date);
    line.counterparty_name = std::move(counterparty);
    line.counterparty_iban = std::move(iban);
    line.remittance = std::move(text);
    return line;
}

// A business with two customers and a supplier: sales 101 (due 1 Nov, 1 000),
// 102 (due 10 Nov, 500) and 103 (due 20 Nov, 300) to "Алфа ООД", 201 (600) to
// "Бета АД", purchase 9001 (800) from "Доставчик ЕООД"; a bank account with our
// IBAN and a savings account.
class StatementImportTest : public ::testing::Test {
  protected:
    // Nothing is settled here, so both accounts start at zero and each item is open for its whole
    // amount. The bank account carries the IBAN that statement_of() writes into its statements; a
    // review of bank_ therefore needs no confirmation of the account.
    StatementImportTest() {
        bank_ = db().save_account("Разплащателна", ACCOUNT_BANK, "", std::nullopt, OWN_IBAN);
        savings_ = db().save_account("Спестовна", ACCOUNT_BANK, "", std::nullopt, SAVINGS_IBAN);
        sale_101_ = add_item(ITEM_SALE, "Алфа ООД", "101", "2026-11-01", 100000);
        sale_102_ = add_item(ITEM_SALE, "Алфа ООД", "102", "2026-11-10", 50000);
        sale_103_ = add_item(ITEM_SALE, "Алфа ООД", "103", "2026-11-20", 30000);
        sale_201_ = add_item(ITEM_SALE, "Бета АД", "201", "2026-11-05", 60000);
        purchase_ = add_item(ITEM_PURCHASE, "Доставчик ЕООД", "9001", "2026-11-15", 80000);
    }

    Database& db() { return fixture_.db(); }

    // The document date lies before the statement period for each item, so items differ by due
    // date, which decides the oldest-first order.
    Id add_item(ItemType type, const std::string& counterparty, const std::string& number,
                const std::string& due, Minor amount) {
        // The qualification is needed: inside the class a plain add_item would find this member,
        // which hides the shared helper of the same name.
        return testing::add_item(db(), {.type = type,
                                        .name = counterparty,
                                        .net = amount,
                                        .document_date = "2026-10-01",
                                        .due = due,
                                        .number = number});
    }

    // Leaves the balances empty; tests that compare balances set them afterwards. The period is
    // the whole of November 2026, so an entry dated 2026-10-31 falls just before it.
    Statement statement_of(std::vector<StatementLine> lines) const {
        Statement statement;
        statement.account_iban = OWN_IBAN;
        statement.currency = "EUR";
        statement.from_date = "2026-11-01";
        statement.to_date = "2026-11-30";
        statement.lines = std::move(lines);
        return statement;
    }

    // The item must exist in the books, since the result is dereferenced without a check.
    Minor remaining_of(Id item) { return db().get_cash_item(item)->remaining_minor; }

    // A receipt typed by hand on the day of the statement's lines.
    Id receive_by_hand(Id item, Minor amount) {
        // The id returned is the one a line's existing_transaction_id is compared with when the
        // review links the line to this receipt. The allocation ties the receipt to an item, and
        // so to that item's counterparty.
        return db().create_settlement(SettlementRequest{.incoming = true,
                                                        .transaction_date = "2026-11-20",
                                                        .account_id = bank_,
                                                        .payment_method_id = std::nullopt,
                                                        .allocations = {{item, amount}},
                                                        .description = ""});
    }

    // GoogleTest constructs the fixture anew for each test, so bookings and ids do not carry over
    // from one test to the next.
    TestDatabase fixture_;
    Id bank_ = 0, savings_ = 0;
    Id sale_101_ = 0, sale_102_ = 0, sale_103_ = 0, sale_201_ = 0, purchase_ = 0;
};

using Allocations = std::vector<std::pair<Id, Minor>>;

TEST_F(StatementImportTest, ProposesWhatEachLineSettlesBestFirst) {
    struct Case {
        const char* what;
        StatementLine line;
        ProposalKind kind;
        Allocations allocations;
    };
    // Amounts are in hundredths. The number 0000000102 must match document 102 despite its leading
    // zeros. With only a name, an exact remaining amount goes before age: 30000 picks 103 although
    // 101 is older. Where no single item fits, 120000 fills 101 with 100000 and leaves 20000 for
    // 102. Бета owes 60000, so 999999 is not spread at all.
    const std::vector<Case> cases = {
        {"document number and its remaining amount, whatever the name",
         bank_line(true, 50000, "ANYONE", "Плащане по фактура № 0000000102/10.11.2026"),
         ProposalKind::settlement, Allocations{{sale_102_, 50000}}},
        {"two numbers whose remaining amounts make the sum",
         bank_line(true, 80000, "ANYONE", "ф-ри 102, 103"), ProposalKind::settlement,
         Allocations{{sale_102_, 50000}, {sale_103_, 30000}}},
        {"a number of the same counterparty paid partly",
         bank_line(true, 20000, "АЛФА ООД", "Invoice 103"), ProposalKind::settlement,
         Allocations{{sale_103_, 20000}}},
        {"the name only: the item whose remaining amount equals the sum",
         bank_line(true, 30000, "алфа ООД"), ProposalKind::settlement,
         Allocations{{sale_103_, 30000}}},
        {"the name only: oldest due first, the last one partly",
         bank_line(true, 120000, "„Алфа“ ООД"), ProposalKind::settlement,
         Allocations{{sale_101_, 100000}, {sale_102_, 20000}}},
        {"a payment goes to the supplier's purchase, never to a sale",
         bank_line(false, 80000, "Доставчик ЕООД", "101"), ProposalKind::settlement,
         Allocations{{purchase_, 80000}}},
        {"our own savings account's IBAN: a transfer",
         bank_line(false, 10000, "Фирмата", "спестяване", SAVINGS_IBAN), ProposalKind::transfer,
         Allocations{}},
        {"more than the counterparty owes: left to the user", bank_line(true, 999999, "Бета АД"),
         ProposalKind::none, Allocations{}},
        {"nothing known", bank_line(true, 12345, "Непознат", "дарение"), ProposalKind::none,
         Allocations{}},
    };
    // Each case gets its own review of a single line and nothing is booked, so an item used by one
    // case is still open for the next.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        StatementReview review(db(), statement_of({test.line}), bank_);
        const ReviewLine& line = review.lines().at(0);
        EXPECT_EQ(line.proposal.kind, test.kind) << line.proposal.reason;
        EXPECT_EQ(line.proposal.allocations, test.allocations);
        // Even a line with no proposal must carry a reason.
        EXPECT_FALSE(line.proposal.reason.empty());
        // A line is ticked from the start exactly when something is proposed for it; an unmatched
        // line waits for the user.
        EXPECT_EQ(line.ticked, test.kind != ProposalKind::none);
        EXPECT_EQ(line.state,
                  test.kind == ProposalKind::none ? ReviewState::unmatched : ReviewState::fresh);
    }
}

TEST_F(StatementImportTest, AnItemTakenByOneLineIsNotOfferedToTheNext) {
    StatementReview review(
        db(), statement_of({bank_line(true, 60000, "Бета АД"), bank_line(true, 60000, "Бета АД")}),
        bank_);
    // Item 201 is all that Бета owes. The first line uses up its 60000 inside the review, before
    // anything is booked, which leaves nothing for the identical second line.
    EXPECT_EQ(review.lines()[0].proposal.allocations, (Allocations{{sale_201_, 60000}}));
    EXPECT_EQ(review.lines()[1].proposal.kind, ProposalKind::none);
}

TEST_F(StatementImportTest, BooksTheLinesAndRecognisesThemWhenReadAgain) {
    // One line for each kind of booking: a settlement of 102, a transfer to savings, and interest
    // that matches nothing and needs a decision by hand.
    const Statement statement = statement_of({
        bank_line(true, 50000, "Алфа ООД", "Фактура 102", CUSTOMER_IBAN),
        bank_line(false, 10000, "Фирмата", "спестяване", SAVINGS_IBAN),
        bank_line(true, 1500, "Непознат", "лихва"),
    });
    StatementReview review(db(), statement, bank_);
    LineProposal correction;
    correction.kind = ProposalKind::correction;
    // Giving the unmatched line a proposal also ticks it: the other two were ticked from the
    // start, and the count below becomes 3.
    review.set_proposal(2, correction);
    ASSERT_EQ(review.ticked_count(), 3u);
    EXPECT_EQ(review.book_ticked(), 3u);

    EXPECT_EQ(remaining_of(sale_102_), 0);
    // Receipt 50000, transfer out 10000 and correction 1500 leave 41500.
    EXPECT_EQ(db().account_balance(bank_), 50000 - 10000 + 1500);
    // Booking the transfer from the bank account's statement also credits the savings account,
    // without a statement of that account.
    EXPECT_EQ(db().account_balance(savings_), 10000);
    // The customer's IBAN is learned from the confirmed line.
    bool learned = false;
    // The flag stays false both when the counterparty is not found and when its IBAN is another
    // one, so either fails the check below.
    for (const Counterparty& counterparty : db().list_counterparties()) {
        if (counterparty.name == "Алфа ООД") learned = counterparty.iban == CUSTOMER_IBAN;
    }
    EXPECT_TRUE(learned);

    // A new review of the same statement has to recognise the lines from what the first one
    // stored, including the transfer and the correction.
    StatementReview again(db(), statement, bank_);
    for (const ReviewLine& line : again.lines()) {
        EXPECT_EQ(line.state, ReviewState::imported);
        EXPECT_FALSE(line.ticked);
    }
    // Booking again must write nothing; otherwise the balance checked below would count the same
    // 41500 twice.
    EXPECT_EQ(again.book_ticked(), 0u);
    EXPECT_EQ(db().account_balance(bank_), 50000 - 10000 + 1500);
}

TEST_F(StatementImportTest, TheOtherAccountsStatementLinksToTheTransferAlreadyBooked) {
    StatementReview checking(
        db(), statement_of({bank_line(false, 10000, "Фирмата", "спестяване", SAVINGS_IBAN)}),
        bank_);
    ASSERT_EQ(checking.book_ticked(), 1u);

    // The same transfer seen from the other side: the direction is reversed and the counterparty's
    // IBAN is now that of the bank account.
    Statement savings_statement =
        statement_of({bank_line(true, 10000, "Фирмата", "спестяване", OWN_IBAN)});
    // statement_of() names the bank account. Without this change the review of savings_ would wait
    // for confirm_account() and tick nothing.
    savings_statement.account_iban = SAVINGS_IBAN;
    StatementReview savings(db(), savings_statement, savings_);
    EXPECT_EQ(savings.lines()[0].proposal.kind, ProposalKind::existing);
    // Linking a line to a movement already in the books counts as booking it, so the result is 1
    // although no money moves.
    EXPECT_EQ(savings.book_ticked(), 1u);
    EXPECT_EQ(db().account_balance(savings_), 10000);
    // A transfer is two rows, one for each account. A count above 2 would mean the second
    // statement had booked the transfer again.
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 2);
}

TEST_F(StatementImportTest, AMovementInTheBooksNeverTakesTheLineOfAnotherParty) {
    // Item 104 has the same amount as 201, so sum and day alone cannot tell the two lines apart;
    // the party must.
    const Id sale_104 = add_item(ITEM_SALE, "Алфа ООД", "104", "2026-11-12", 60000);
    // The receipt of "Бета АД" typed by hand before the import, the same day
    // and sum as a receipt of "Алфа ООД" that names its own invoice.
    const Id typed = receive_by_hand(sale_201_, 60000);
    const StatementLine alfa = bank_line(true, 60000, "Алфа ООД", "Фактура 104");
    const StatementLine beta = bank_line(true, 60000, "Бета АД", "плащане");
    // Neither review books anything, so both passes see the same books and only the order of the
    // lines differs. The typed receipt belongs to Бета through its allocation to 201, so the line
    // of Алфа has to settle 104 in either order.
    for (const bool alfa_first : {true, false}) {
        SCOPED_TRACE(alfa_first ? "Алфа first" : "Бета first");
        StatementReview review(
            db(), statement_of(alfa_first ? std::vector{alfa, beta} : std::vector{beta, alfa}),
            bank_);
        const LineProposal& of_alfa = review.lines()[alfa_first ? 0 : 1].proposal;
        const LineProposal& of_beta = review.lines()[alfa_first ? 1 : 0].proposal;
        EXPECT_EQ(of_alfa.kind, ProposalKind::settlement) << of_alfa.reason;
        EXPECT_EQ(of_alfa.allocations, (Allocations{{sale_104, 60000}}));
        EXPECT_EQ(of_beta.kind, ProposalKind::existing) << of_beta.reason;
        EXPECT_EQ(of_beta.existing_transaction_id, typed);
    }
    // A party the books do not know never takes a movement of a known one;
    // a movement of no known party (a correction) may be anyone's.
    EXPECT_EQ(StatementReview(db(), statement_of({bank_line(true, 60000, "Непознат")}), bank_)
                  .lines()[0]
                  .proposal.kind,
              ProposalKind::none);
    // The day and sum differ from those of the earlier receipt, so this correction is the one
    // movement that fits the line below, which passes its date explicitly.
    const Id correction = db().create_adjustment({"2026-11-21", bank_, 4200, true, "лихва", false});
    // The proposal is held by value because the review is a temporary that ends with this
    // statement.
    const LineProposal interest =
        StatementReview(
            db(), statement_of({bank_line(true, 4200, "Банката", "", "", "2026-11-21")}), bank_)
            .lines()[0]
            .proposal;
    EXPECT_EQ(interest.kind, ProposalKind::existing);
    EXPECT_EQ(interest.existing_transaction_id, correction);
}

// What each line is offered, whatever the order of the lines in the file.
class StatementLineOrderTest : public StatementImportTest {
  protected:
    // The proposals of the lines, in the order given, from a review of the
    // lines in that order and from one of the lines in reverse.
    std::vector<LineProposal> in_both_orders(const std::vector<StatementLine>& lines) {
        // Building a review only proposes, so the first one leaves the books unchanged for the
        // second.
        const StatementReview forward(db(), statement_of(lines), bank_);
        const StatementReview backward(db(), statement_of({lines.rbegin(), lines.rend()}), bank_);
        std::vector<LineProposal> proposals;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const LineProposal& first = forward.lines()[index].proposal;
            // Finds the same line in the reversed review: of three lines, the one at index 0
            // forward is at index 2 backward.
            const LineProposal& second = backward.lines()[lines.size() - 1 - index].proposal;
            // The checks are non-fatal, so one call reports each line whose proposal depends on
            // the order, and callers can go on to check the returned proposals of the forward
            // review.
            EXPECT_EQ(first.kind, second.kind)
                << "line " << index << ": " << first.reason << " / " << second.reason;
            EXPECT_EQ(first.allocations, second.allocations) << "line " << index;
            EXPECT_EQ(first.existing_transaction_id, second.existing_transaction_id);
            proposals.push_back(first);
        }
        return proposals;
    }
};

TEST_F(StatementLineOrderTest, ALineThatNamesItsInvoiceGetsItBeforeAnyOtherLine) {
    // Both lines of "Алфа ООД": one names 102; the other names nothing and,
    // first in the file, would have taken 102 among the counterparty's items.
    const std::vector<LineProposal> named = in_both_orders({
        bank_line(true, 130000, "Алфа ООД", "превод"),
        bank_line(true, 50000, "Алфа ООД", "ф-ра 102"),
    });
    EXPECT_EQ(named[1].allocations, (Allocations{{sale_102_, 50000}}));
    // The line naming 102 has reserved it. The 130000 therefore fills 101 with 100000 and skips to
    // 103 for the remaining 30000, although 102 is due earlier.
    EXPECT_EQ(named[0].allocations, (Allocations{{sale_101_, 100000}, {sale_103_, 30000}}));

    // A movement of no known party in the books never takes the named line.
    db().create_adjustment({"2026-11-20", bank_, 50000, true, "вноска", false});
    const std::vector<LineProposal> with_movement = in_both_orders({
        bank_line(true, 50000, "Алфа ООД", "превод"),
        bank_line(true, 50000, "Алфа ООД", "ф-ра 102"),
    });
    EXPECT_EQ(with_movement[1].allocations, (Allocations{{sale_102_, 50000}}));
    // The exact match, 102, is taken by the line that names it, so the sum goes to the oldest item
    // and pays half of the 100000 of 101. An open item of the payer also goes before the movement
    // of no known party.
    EXPECT_EQ(with_movement[0].allocations, (Allocations{{sale_101_, 50000}}));
}

TEST_F(StatementLineOrderTest, AMovementMoreLinesThanOneMayBeIsLeftToTheUser) {
    // Two customers with nothing open, and one correction of no known party.
    db().create_adjustment({"2026-11-20", bank_, 10000, true, "вноска", false});
    // The supplier's one open item is a purchase, which money coming in does not settle. Both
    // lines can thus only be the one correction, and nothing tells which of them it is.
    const std::vector<LineProposal> proposals = in_both_orders({
        bank_line(true, 10000, "Доставчик ЕООД", ""),
        bank_line(true, 10000, "Непознат", ""),
    });
    for (const LineProposal& proposal : proposals) {
        EXPECT_EQ(proposal.kind, ProposalKind::none);
        // The reason must speak of several fitting lines; a kind of none alone could also mean
        // that no movement was found.
        EXPECT_NE(proposal.reason.find("отговарят няколко реда"), std::string::npos)
            << proposal.reason;
    }
}

// The whole sum goes to the line whose counterparty owns the invoice. For the two parts, 40000 and
// 30000 exceed the 60000 of 201 together; no particular split is demanded, only the same one in
// both orders, which in_both_orders() checks itself, so its result is not used.
TEST_F(StatementLineOrderTest, LinesThatNameTheSameInvoiceGetTheSameWhateverTheirOrder) {
    // Both name 201 of "Бета АД" for its whole sum: its own party's line gets it.
    const std::vector<LineProposal> parties = in_both_orders({
        bank_line(true, 60000, "Алфа ООД", "ф-ра 201"),
        bank_line(true, 60000, "Бета АД", "ф-ра 201"),
    });
    EXPECT_EQ(parties[1].allocations, (Allocations{{sale_201_, 60000}}));
    // What the line of Алфа gets instead is left open here, as long as it is not all of 201.
    EXPECT_NE(parties[0].allocations, parties[1].allocations);
    // Two parts of one invoice that do not both fit.
    in_both_orders({
        bank_line(true, 40000, "Бета АД", "ф-ра 201"),
        bank_line(true, 30000, "Бета АД", "ф-ра 201"),
    });
}

TEST_F(StatementLineOrderTest, MovementsOfKnownPartiesGoToTheirLinesTheRestOnlyWithoutDoubt) {
    // Бета, with nothing left open: its receipt typed by hand, a correction
    // whose text names it, and one of nobody's; lines of Бета twice and of the supplier, who has
    // nothing open that money in would pay.
    receive_by_hand(add_item(ITEM_SALE, "Бета АД", "202", "2026-11-06", 10000), 10000);
    // Closes 201 as well, on another day and with another sum, so that this receipt cannot be
    // mistaken for one of the 10000 movements.
    settle(db(), true, "2026-11-19", bank_, std::nullopt, sale_201_, 60000);
    db().create_adjustment({"2026-11-20", bank_, 10000, true, "Плащане от Бета АД", false});
    db().create_adjustment({"2026-11-20", bank_, 10000, true, "вноска", false});
    // Three movements meet three lines. The typed receipt and the correction naming Бета go to the
    // two lines of Бета, which leaves the movement of nobody to the supplier's line as its single
    // candidate.
    const std::vector<LineProposal> all = in_both_orders({
        bank_line(true, 10000, "Бета АД", "превод"),
        bank_line(true, 10000, "Бета АД", "превод 2"),
        bank_line(true, 10000, "Доставчик ЕООД", ""),
    });
    for (const LineProposal& proposal : all) {
        EXPECT_EQ(proposal.kind, ProposalKind::existing) << proposal.reason;
    }
    // One more line than nobody's movements can be: neither of the two is linked.
    const std::vector<LineProposal> doubt = in_both_orders({
        bank_line(true, 10000, "Бета АД", "превод"),
        bank_line(true, 10000, "Бета АД", "превод 2"),
        bank_line(true, 10000, "Доставчик ЕООД", ""),
        bank_line(true, 10000, "Непознат", ""),
    });
    EXPECT_EQ(doubt[0].kind, ProposalKind::existing);
    EXPECT_EQ(doubt[1].kind, ProposalKind::existing);
    // Once Бета has its two movements, one is left for both the supplier and the unknown payer.
    // Linking either would be a guess, so both stay unmatched.
    EXPECT_EQ(doubt[2].kind, ProposalKind::none);
    EXPECT_EQ(doubt[3].kind, ProposalKind::none);
}

TEST_F(StatementLineOrderTest, AReceiptTypedByHandIsTheLineOfItsPartyNotAnotherOfItsInvoices) {
    // 103 of "Алфа ООД" paid by hand the day of the statement; 101 and 102
    // are still open and could take the same sum.
    const Id typed = receive_by_hand(sale_103_, 30000);
    // In the first pass the line names an invoice that is already closed; in the second it names
    // none, and 101 could take the 30000 in part. In both, the receipt that agrees in party, day
    // and sum goes before a new settlement, which would count the money twice.
    for (const char* text : {"ф-ра 103", "превод"}) {
        SCOPED_TRACE(text);
        const std::vector<LineProposal> proposals =
            in_both_orders({bank_line(true, 30000, "Алфа ООД", text)});
        EXPECT_EQ(proposals[0].kind, ProposalKind::existing) << proposals[0].reason;
        EXPECT_EQ(proposals[0].existing_transaction_id, typed);
    }
}

TEST_F(StatementLineOrderTest, AnInvoicePaidByHandIsLinkedAndTheOtherInvoiceSettled) {
    // Here sale_104 holds the item numbered 202, with the same party and amount as 201. Only the
    // number in the text separates the two lines.
    const Id sale_104 = add_item(ITEM_SALE, "Бета АД", "202", "2026-11-06", 60000);
    const Id typed = receive_by_hand(sale_201_, 60000);
    const std::vector<LineProposal> proposals = in_both_orders({
        bank_line(true, 60000, "Бета АД", "ф-ра 202"),
        bank_line(true, 60000, "Бета АД", "ф-ра 201"),
    });
    // The typed receipt fits this line too by party, day and sum, but the line names an invoice
    // that is still open. Settling 202 leaves the receipt for the line that names 201.
    EXPECT_EQ(proposals[0].allocations, (Allocations{{sale_104, 60000}}));
    EXPECT_EQ(proposals[1].kind, ProposalKind::existing);
    EXPECT_EQ(proposals[1].existing_transaction_id, typed);
}

TEST_F(StatementImportTest, AMovementWhoseTextNamesAnotherPartyIsNotLinked) {
    // A refund typed by hand; the supplier has nothing open that money in would settle.
    db().create_adjustment({"2026-11-20", bank_, 7000, true, "Връщане от Доставчик ЕООД", false});
    // Builds a new review for each party over the same single correction. The deduced return type
    // is a plain value, so the kind outlives the temporary review it is read from.
    const auto proposal_for = [&](const char* party) {
        return StatementReview(db(), statement_of({bank_line(true, 7000, party, "връщане")}), bank_)
            .lines()[0]
            .proposal.kind;
    };
    // The correction has no counterparty of its own, but its text names the supplier, and that is
    // enough to keep it from an unknown payer. The next check shows that the name is matched
    // whatever its case.
    EXPECT_EQ(proposal_for("Непознат"), ProposalKind::none);
    EXPECT_EQ(proposal_for("ДОСТАВЧИК ЕООД"), ProposalKind::existing);
}

TEST_F(StatementImportTest, ARefusedLineKeepsItsMessageAndTheOthersGoOn) {
    // The proposals are fixed at this point, one for 201 and one for 103. The payment below makes
    // the first out of date without the review knowing.
    StatementReview review(
        db(), statement_of({bank_line(true, 60000, "Бета АД"), bank_line(true, 30000, "Алфа ООД")}),
        bank_);
    // Meanwhile the first line's item is paid by hand.
    db().create_settlement(SettlementRequest{.incoming = true,
                                             .transaction_date = "2026-11-02",
                                             .account_id = bank_,
                                             .payment_method_id = std::nullopt,
                                             .allocations = {{sale_201_, 60000}},
                                             .description = ""});
    // The refusal is recorded on its line instead of being thrown, so the loop reaches the second
    // line and only that one is counted.
    EXPECT_EQ(review.book_ticked(), 1u);
    EXPECT_EQ(review.lines()[0].state, ReviewState::refused);
    EXPECT_EQ(review.lines()[0].message, "Платената сума не може да надвишава остатъка.");
    EXPECT_EQ(review.lines()[1].state, ReviewState::imported);
    EXPECT_EQ(remaining_of(sale_103_), 0);
}

TEST_F(StatementImportTest, ComparesTheClosingBalanceInWords) {
    Statement statement = statement_of({bank_line(true, 50000, "Алфа ООД", "102")});
    // The balance has no date of its own; the sentence expected below shows 2026-11-30, the end of
    // the statement's period.
    statement.balances = {{"CLBD", 50000, "EUR", ""}};
    StatementReview review(db(), statement, bank_);
    // The comparison reads the account's balance in the books, so the line has to be booked before
    // the two sides can agree at 50000.
    review.book_ticked();
    EXPECT_EQ(review.balance_comparison(),
              "Салдото на сметката към 2026-11-30 (500,00 EUR) е равно на крайното салдо по "
              "извлечението.");

    statement.balances = {{"CLBD", 52000, "EUR", ""}};
    // The line is already imported, so the books stay at 50000 and the difference is 52000 - 50000
    // = 2000, shown as 20,00.
    StatementReview off(db(), statement, bank_);
    // This statement has no opening balance, and an empty string means there is nothing to say.
    EXPECT_EQ(off.opening_comparison(), "");
    EXPECT_EQ(off.balance_comparison(),
              "Салдото на сметката към 2026-11-30 е 500,00 EUR, а по извлечението — 520,00 EUR: "
              "разлика 20,00 EUR. Проверете неосчетоводените редове и началното салдо на "
              "сметката.");
}

TEST_F(StatementImportTest, AnOpeningBalanceTheBooksDoNotHaveIsSaid) {
    Statement statement = statement_of({bank_line(true, 50000, "Алфа ООД", "102")});
    // With its currency left empty the balance is still compared, as an amount in the account's
    // currency: 1000000 is shown as 10 000,00 EUR.
    statement.balances = {{"OPBD", 1000000, "", ""}};
    EXPECT_EQ(StatementReview(db(), statement, bank_).opening_comparison(),
              "Салдото на сметката преди периода е 0,00 EUR, а началното салдо по извлечението — "
              "10 000,00 EUR. Въведете начално салдо или корекция за разликата, за да съвпаднат "
              "салдата.");
    // An opening balance booked the day before the period makes them agree.
    db().create_adjustment({"2026-10-31", bank_, 1000000, true, "", true});
    // The period starts on 2026-11-01, so the entry of 2026-10-31 counts towards the balance
    // before it: 1000000 on both sides, and no message.
    EXPECT_EQ(StatementReview(db(), statement, bank_).opening_comparison(), "");
}

TEST_F(StatementImportTest, OnlyBalancesInTheAccountsCurrencyAreComparedTheOthersNamed) {
    Statement statement = statement_of({bank_line(true, 50000, "Алфа ООД", "102")});
    // In either order, the euro balances are the ones compared.
    for (const bool usd_first : {true, false}) {
        SCOPED_TRACE(usd_first ? "USD first" : "EUR first");
        // The four amounts all differ, so a balance taken from the wrong currency or the wrong end
        // of the period would show in the text.
        const std::vector<StatementBalance> euro = {{"OPBD", 700, "EUR", "2026-11-01"},
                                                    {"CLBD", 52000, "EUR", "2026-11-30"}};
        const std::vector<StatementBalance> dollars = {{"OPBD", 99900, "USD", "2026-11-01"},
                                                       {"CLBD", 88800, "USD", "2026-11-30"}};
        statement.balances = usd_first ? dollars : euro;
        const std::vector<StatementBalance>& rest = usd_first ? euro : dollars;
        statement.balances.insert(statement.balances.end(), rest.begin(), rest.end());
        const StatementReview review(db(), statement, bank_);
        EXPECT_EQ(review.opening_comparison(),
                  "Салдото на сметката преди периода е 0,00 EUR, а началното салдо по "
                  "извлечението — 7,00 EUR. Въведете начално салдо или корекция за разликата, за "
                  "да съвпаднат салдата.");
        // Nothing is booked in this test, so the whole closing balance of 52000 is the difference.
        EXPECT_EQ(review.balance_comparison(),
                  "Салдото на сметката към 2026-11-30 е 0,00 EUR, а по извлечението — 520,00 EUR: "
                  "разлика 520,00 EUR. Проверете неосчетоводените редове и началното салдо на "
                  "сметката.");
        EXPECT_EQ(statement_balances_text(statement, "EUR"),
                  "Начално салдо: 7,00 EUR     Крайно салдо: 520,00 EUR     В друга валута, не се "
                  "сравнява: начално салдо 999,00 USD; крайно салдо 888,00 USD");
    }
    // Only another currency's: said, never compared.
    statement.balances = {{"OPBD", 99900, "USD", "2026-11-01"}, {"CLBD", 52000, "USD", ""}};
    const StatementReview review(db(), statement, bank_);
    // With only dollar balances the opening comparison stays silent, and the closing one explains
    // why nothing is compared, so the user is told once.
    EXPECT_EQ(review.opening_comparison(), "");
    EXPECT_EQ(review.balance_comparison(),
              "Крайното салдо по извлечението е във валута USD, а сметката е в EUR: то не се "
              "сравнява със салдото на сметката.");
    EXPECT_EQ(statement_balances_text(statement, "EUR"),
              "Начално салдо: —     Крайно салдо: —     В друга валута, не се сравнява: начално "
              "салдо 999,00 USD; крайно салдо 520,00 USD");
}

TEST_F(StatementImportTest, AStatementOfAnotherAccountIsBookedThereOnlyOnceConfirmed) {
    const Statement statement = statement_of({bank_line(true, 50000, "Алфа ООД", "102")});
    StatementReview elsewhere(db(), statement, savings_);  // the statement names bank_
    EXPECT_TRUE(elsewhere.names_another_account());
    // The account is found by the statement's IBAN and must exist here, since the result is
    // dereferenced.
    EXPECT_EQ(elsewhere.named_account()->id, bank_);
    EXPECT_EQ(elsewhere.ticked_count(), 0u);
    // Until the account is confirmed a line cannot be ticked by hand either, so booking has
    // nothing to write.
    EXPECT_FALSE(elsewhere.toggle(0));
    EXPECT_EQ(elsewhere.book_ticked(), 0u);
    // Confirming ticks the proposed line, which had been held back only because of the account.
    elsewhere.confirm_account();
    EXPECT_EQ(elsewhere.ticked_count(), 1u);
    EXPECT_EQ(elsewhere.book_ticked(), 1u);
    // The money goes to the account the review was opened for, not to the one the statement names.
    EXPECT_EQ(db().account_balance(savings_), 50000);

    // The statement's own account asks nothing; an account without an IBAN
    // is another only when some account has the statement's.
    EXPECT_FALSE(StatementReview(db(), statement, bank_).names_another_account());
    const Id cash = db().save_account("Каса", ACCOUNT_CASH);
    EXPECT_TRUE(StatementReview(db(), statement, cash).names_another_account());
    Statement unknown = statement;
    unknown.account_iban = CUSTOMER_IBAN;
    // No account has this IBAN and the cash account has none to contradict it, so there is nothing
    // to confirm. The bank account below does have an IBAN, a different one, and so must ask.
    EXPECT_FALSE(StatementReview(db(), unknown, cash).names_another_account());
    EXPECT_TRUE(StatementReview(db(), unknown, bank_).names_another_account());
    // A statement that names its account by no valid IBAN is confirmed wherever it goes.
    Statement mistyped = statement;
    mistyped.account_iban = "";
    // Differs from the bank account's IBAN only in the check digits, 81 instead of 80. Being close
    // is not enough: even the review of bank_ asks for confirmation and ticks nothing.
    mistyped.account_identification = "BG81BNBG96611020345678";
    EXPECT_TRUE(StatementReview(db(), mistyped, bank_).names_another_account());
    EXPECT_EQ(StatementReview(db(), mistyped, bank_).ticked_count(), 0u);
}

TEST_F(StatementImportTest, AStatementInAnotherCurrencyIsRefusedBeforeAnythingIsWritten) {
    Statement statement = statement_of({bank_line(true, 50000, "Алфа ООД", "102")});
    statement.currency = "USD";
    // The constructor itself throws, so no review exists that could book a dollar amount to a euro
    // account.
    EXPECT_THROW(StatementReview(db(), statement, bank_), ValidationError);
    EXPECT_EQ(fixture_.row_count("cash_transactions"), 0);
}

TEST_F(StatementImportTest, AccountsAreFoundByIbanAndAnIbanIsChecked) {
    const std::vector<AccountView> accounts = db().list_accounts();
    EXPECT_EQ(account_with_iban(accounts, SAVINGS_IBAN), savings_);
    EXPECT_EQ(account_with_iban(accounts, CUSTOMER_IBAN), std::nullopt);
    // An IBAN that fails validation is refused, and so is the valid one below, because another
    // account already has it. Were two accounts to share an IBAN, a statement could not be
    // assigned to one of them.
    EXPECT_THROW(db().save_account("Трета", ACCOUNT_BANK, "", std::nullopt, "BG00 BNBG 9661"),
                 ValidationError);
    EXPECT_THROW(db().save_account("Трета", ACCOUNT_BANK, "", std::nullopt, SAVINGS_IBAN),
                 ValidationError);
    // Spaces and lower case are accepted, and the lookup below finds the account by the compact
    // upper-case form.
    const Id third =
        db().save_account("Трета", ACCOUNT_BANK, "", std::nullopt, "de89 3704 0044 0532 0130 00");
    // The list is read again because the accounts read at the top do not include the new one.
    EXPECT_EQ(account_with_iban(db().list_accounts(), CUSTOMER_IBAN), third);
}

TEST(StatementLineKeys, IdenticalLinesWithoutReferenceGetTheirOwnKeys) {
    Statement statement;
    StatementLine fee = bank_line(false, 250, "Банката", "такса");
    statement.lines = {fee, fee};
    StatementLine referenced = fee;
    referenced.bank_reference = "REF-1";
    statement.lines.push_back(referenced);
    const std::vector<std::string> keys = statement_line_keys(statement);
    // Two equal fees in one statement are two payments. With equal keys the second would pass for
    // a repeat of the first and not be booked.
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(keys[2], "ref:REF-1");
    // The same lines read again give the same keys.
    EXPECT_EQ(statement_line_keys(statement), keys);
    // Two lines the bank gave one reference are both their own.
    StatementLine other = bank_line(true, 5000, "Бета АД", "");
    other.bank_reference = "REF-1";
    statement.lines.push_back(other);
    const std::vector<std::string> shared = statement_line_keys(statement);
    // Adding a line with the same reference must not change the key of the earlier one, or a line
    // imported before would look new. The later line gets the suffix #2.
    EXPECT_EQ(shared[2], "ref:REF-1");
    EXPECT_EQ(shared[3], "ref:REF-1#2");
}

TEST(OldestFirst, SpreadsASumFromTheOldestDueDateOnTheLastOnePartly) {
    // Given out of date order on purpose: the function has to sort by due date, 1, 2, 3, and not
    // follow the list. For 1200, item 1 takes 1000 and item 2 the remaining 200; for 2000, all
    // three take 1800 and 200 is left.
    const std::vector<OpenAmount> items = {
        {3, "2026-11-20", 300}, {1, "2026-11-01", 1000}, {2, "2026-11-10", 500}};
    struct Case {
        Minor sum;
        Allocations allocations;
        Minor left;
    };
    for (const Case& test : std::vector<Case>{
             {700, {{1, 700}}, 0},
             {1200, {{1, 1000}, {2, 200}}, 0},
             {1800, {{1, 1000}, {2, 500}, {3, 300}}, 0},
             {2000, {{1, 1000}, {2, 500}, {3, 300}}, 200},
         }) {
        const Distribution distribution = oldest_first(items, test.sum);
        EXPECT_EQ(distribution.allocations, test.allocations) << test.sum;
        EXPECT_EQ(distribution.left_minor, test.left) << test.sum;
    }
}

TEST(SettlementDistribution, TicksTheCounterpartysItemsOrTheTickedOnes) {
    auto item = [](Id id, Id counterparty, const char* due, Minor remaining) {
        CashItemView view;
        view.id = id;
        view.counterparty_id = counterparty;
        view.due_date = due;
        view.remaining_minor = remaining;
        return view;
    };
    SettlementSelection selection(true);
    selection.reload({item(1, 7, "2026-11-10", 500), item(2, 8, "2026-11-01", 900),
                      item(3, 7, "2026-11-01", 400)});

    // Counterparty 7 has items 3 and 1. The earlier due item 3 takes its 400 and item 1 the other
    // 200, so nothing is left over. Item 2 is due as early as item 3 but belongs to counterparty 8
    // and is not touched.
    EXPECT_EQ(selection.distribute(600, Id{7}), 0);
    EXPECT_EQ(selection.ticked(), (std::set<Id>{1, 3}));
    EXPECT_EQ(selection.amounts().at(3), 400);
    EXPECT_EQ(selection.amounts().at(1), 200);

    // Without a counterparty, over what is ticked; the rest stays unticked.
    selection.toggle(2);
    EXPECT_EQ(selection.distribute(950, std::nullopt), 0);
    EXPECT_EQ(selection.ticked(), (std::set<Id>{2, 3}));
    EXPECT_EQ(selection.amounts().at(2), 900);
    EXPECT_EQ(selection.amounts().at(3), 50);

    // The result is the part that found no item: counterparty 8 has only the 900 of item 2, so
    // 5000 - 900 = 4100.
    EXPECT_EQ(selection.distribute(5000, Id{8}), 4100);
}

TEST(SettlementDistribution, RefusesWhatItCannotSpreadAndChangesNothing) {
    CashItemView open;
    open.id = 1;
    open.counterparty_id = 7;
    open.due_date = "2026-11-10";
    open.remaining_minor = 500;
    SettlementSelection selection(true);
    selection.reload({open});
    struct Case {
        Minor sum;
        std::optional<Id> counterparty;
        std::string message;
    };
    // Each case has one reason to fail: the bad sums come with a counterparty that has an open
    // item, and the bad choices come with a valid sum of 100.
    for (const Case& refused : std::vector<Case>{
             {0, Id{7}, "Въведете сума за разпределяне, по-голяма от нула."},
             {-100, Id{7}, "Въведете сума за разпределяне, по-голяма от нула."},
             {MAX_AMOUNT_MINOR + 1, Id{7}, "Сумата е твърде голяма."},
             {100, Id{9}, "Контрагентът няма открити позиции в списъка."},
             {100, std::nullopt,
              "Изберете контрагент или отметнете позициите, между които да се разпредели "
              "сумата."},
         }) {
        // What the user ticked stays ticked after a refusal.
        selection.clear();
        // The case without a counterparty must start with nothing ticked, because ticked items
        // would be used in its place and the sum would be spread instead of refused.
        if (refused.counterparty) selection.toggle(1);
        const std::set<Id> ticked_before = selection.ticked();
        expect_error<ValidationError>(
            [&] { selection.distribute(refused.sum, refused.counterparty); }, refused.message);
        EXPECT_EQ(selection.ticked(), ticked_before) << refused.message;
        // Amounts must stay empty too, so a refusal does not leave a half-finished distribution
        // behind.
        EXPECT_TRUE(selection.amounts().empty()) << refused.message;
    }
}

}  // namespace
}  // namespace krestal::testing
