/*
 * Turns planned items into planned money movements. An item's payment is first cut into dated
 * pieces, and the pieces of many items are then walked in date order and either added to a recent
 * settlement or used to start a new one. Transfers and corrections are appended to the same
 * transaction list independently of the items. Days are counted back from today, so a smaller
 * number is a later day. All choices draw from one shared Random, so adding, dropping or
 * reordering a draw changes everything generated after it for the same seed.
 */
#include "payment_plans.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "utils/status.h"

namespace krestal_bench::plans {

namespace {

// Splits a total into `parts` positive amounts.
std::vector<Minor> split(Random& random, Minor total, int parts) {
    // A tiny total has too few distinct cuts: with 2 in 3 parts the cuts could be 0 and 2, leaving
    // parts of zero. From 100 up there are at least 61 cut points, 20 to 80.
    if (total < 100) parts = 1;
    std::vector<Minor> cuts;
    while (static_cast<int>(cuts.size()) < parts - 1) {
        // Keeping cuts between one and four fifths makes the first and last part at least a fifth
        // of the total; a middle part can be smaller.
        Minor cut = random.minor_between(total / 5, total - total / 5);
        // Two equal cuts would leave a part of zero between them, so a repeated one is drawn
        // again.
        if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<Minor> amounts;
    Minor previous = 0;
    // The parts are the gaps between sorted cuts: 1000 cut at 300 and 650 gives 300, 350 and,
    // after the loop, 350. The last part takes the remainder, so the sum is exact.
    for (Minor cut : cuts) {
        amounts.push_back(cut - previous);
        previous = cut;
    }
    amounts.push_back(total - previous);
    return amounts;
}

// Writes a transfer as two legs, out of the source and into the destination, that share day,
// amount and group id. The one leg object is copied into the list twice, with only account and
// direction changed between.
void append_transfer(Random& random, int ago, Id source, Id destination, Minor amount,
                     std::vector<TransactionPlan>& transactions) {
    TransactionPlan leg;
    leg.ago = ago;
    leg.transaction_type = krestal::TX_TRANSFER;
    leg.amount = amount;
    leg.description = "Вътрешен трансфер";
    leg.transfer_group = uuid_text(random);
    leg.account_id = source;
    leg.direction = krestal::DIRECTION_OUT;
    transactions.push_back(leg);
    leg.account_id = destination;
    leg.direction = krestal::DIRECTION_IN;
    transactions.push_back(leg);
}

// Keeps references to its three arguments, so it must not outlive them.
class SettlementPlanner {
  public:
    SettlementPlanner(Random& random, const Reference& reference, const Accounts& accounts)
        : random_(random), reference_(reference), accounts_(accounts) {}

    // Pieces in date order; a piece often joins the latest settlement of its
    // direction made within a few days, as a batch payment of several documents.
    void gather(std::vector<Piece> pieces, std::vector<TransactionPlan>& transactions) {
        // Larger ago means earlier, hence the descending order. The stable sort keeps pieces of
        // the same day in their given order, so a seed gives the same result wherever it runs the
        // same draws.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.ago > b.ago; });
        // Indexes rather than pointers, because appending to transactions can move its elements.
        std::map<krestal::Direction, std::size_t> latest;  // index in transactions
        std::map<krestal::Direction, int> latest_started;  // the day that settlement started
        for (const Piece& piece : pieces) {
            auto open = latest.find(piece.direction);
            // The chance is drawn only when a settlement is open and the piece is no salary. A
            // piece that wins the draw but cannot join falls through and starts its own
            // settlement.
            if (open != latest.end() && !piece.salary && random_.chance(0.35)) {
                TransactionPlan& settlement = transactions[open->second];
                if (can_join(settlement, piece, latest_started[piece.direction])) {
                    // The settlement moves to the day of its newest piece, so it is not dated
                    // before any document part it pays. Its first day is kept apart in
                    // latest_started; measuring from the moved day would let the window slide on
                    // without end.
                    settlement.ago = piece.ago;
                    settlement.amount += piece.amount;
                    settlement.allocations.emplace_back(piece.item_id, piece.amount);
                    continue;
                }
            }
            // The transfer goes in before the salary payment, so the money reaches the salaries
            // account first in list order too.
            if (piece.salary) fund_salaries(piece, transactions);
            transactions.push_back(start(piece));
            if (piece.salary) {
                // A salary stays alone: later pieces can join neither it nor the outgoing
                // settlement that was open before it.
                latest.erase(piece.direction);
            } else {
                latest[piece.direction] = transactions.size() - 1;
                latest_started[piece.direction] = piece.ago;
            }
        }
    }

  private:
    // The window is measured from the first piece: started 40 days ago, a settlement takes a piece
    // from 35 days ago but not from 34. An item may appear in it once.
    static bool can_join(const TransactionPlan& settlement, const Piece& piece, int started) {
        if (settlement.allocations.size() >= MAX_ITEMS_PER_SETTLEMENT) return false;
        if (started - piece.ago > SETTLEMENT_WINDOW_DAYS) return false;
        for (const auto& [item_id, amount] : settlement.allocations) {
            if (item_id == piece.item_id) return false;
        }
        return true;
    }

    // Salaries leave from their own account, which the main account fills just before.
    void fund_salaries(const Piece& piece, std::vector<TransactionPlan>& transactions) {
        append_transfer(random_, piece.ago, accounts_.main, accounts_.salaries, piece.amount,
                        transactions);
    }

    TransactionPlan start(const Piece& piece) {
        TransactionPlan settlement;
        bool incoming = piece.direction == krestal::DIRECTION_IN;
        settlement.ago = piece.ago;
        settlement.direction = piece.direction;
        settlement.transaction_type = incoming ? krestal::TX_RECEIPT : krestal::TX_PAYMENT;
        settlement.amount = piece.amount;
        settlement.allocations.emplace_back(piece.item_id, piece.amount);
        choose_account(settlement, piece, incoming);
        if (random_.chance(0.1)) {
            settlement.description = incoming ? "Получено плащане" : "Плащане по фактури";
        }
        return settlement;
    }

    void choose_account(TransactionPlan& settlement, const Piece& piece, bool incoming) {
        // Drawn for salaries as well, though only other pieces use it. The limits are cumulative:
        // 8% cash desk, 5% deposit, 87% main account.
        double roll = random_.unit();
        if (piece.salary) {
            settlement.account_id = accounts_.salaries;
            settlement.payment_method_id = reference_.bank_transfer;
        } else if (roll < 0.08) {
            settlement.account_id = accounts_.cash_desk;
            settlement.payment_method_id = reference_.cash_payment;
        } else if (roll < 0.13) {
            settlement.account_id = accounts_.deposit;
            settlement.payment_method_id = reference_.bank_transfer;
        } else {
            settlement.account_id = accounts_.main;
            bool card = random_.chance(incoming ? 0.05 : 0.15);
            settlement.payment_method_id =
                card ? reference_.card_payment : reference_.bank_transfer;
        }
        // About one settlement in fifty, salaries included, is left without a payment method.
        if (random_.chance(0.02)) settlement.payment_method_id.reset();
    }

    Random& random_;
    const Reference& reference_;
    const Accounts& accounts_;
};

}  // namespace

// One roll is read against cumulative limits that depend on age. More than 60 days past due gives
// 90% full, 5% partial, 5% none; due today or up to 60 days ago 55, 20 and 25; due in the future
// 10, 15 and 75.
Payment payment_for(Random& random, const ItemPlan& item) {
    double roll = random.unit();
    if (item.due_ago > 60)
        return roll < 0.90 ? Payment::full : roll < 0.95 ? Payment::partial : Payment::none;
    if (item.due_ago >= 0)
        return roll < 0.55 ? Payment::full : roll < 0.75 ? Payment::partial : Payment::none;
    return roll < 0.10 ? Payment::full : roll < 0.25 ? Payment::partial : Payment::none;
}

// Anything but Payment::full takes the partial branch, Payment::none included, so an item meant to
// stay unpaid must not be passed in.
void plan_pieces(Random& random, const ItemPlan& item, Payment payment,
                 std::vector<Piece>& pieces) {
    Minor total = item.gross;
    int parts = 1;
    if (payment == Payment::full) {
        double roll = random.unit();
        parts = roll < 0.30 ? 1 : roll < 0.80 ? 2 : 3;
    } else {
        // Pays 10 to 90% of the gross but at least one unit less than all of it, so something
        // stays open. A gross of 1 leaves nothing to pay and yields no piece.
        total = std::min(item.gross - 1, static_cast<Minor>(static_cast<double>(item.gross) *
                                                            (0.1 + 0.8 * random.unit())));
        if (total <= 0) return;
        parts = random.chance(0.3) ? 2 : 1;
    }
    const krestal::Direction direction = krestal::item_direction(item.item_type);
    // A document 40 days old and due 10 days ago has a term of 30, so the first piece falls up to
    // 50 days after the document, held at today. The due date may precede the document by at most
    // 20 days, or the range would be inverted.
    int term = item.document_ago - item.due_ago;
    // Paid between the document date and a few weeks after the due date, never in the future.
    int ago = std::max(0, item.document_ago - random.between(0, term + 20));
    for (Minor amount : split(random, total, parts)) {
        pieces.push_back(Piece{item.id, direction, ago, amount, item.salary});
        // Later parts follow 1 to 30 days apart; once today is reached, the remaining ones all
        // land on it.
        ago = std::max(0, ago - random.between(1, 30));
    }
}

std::string uuid_text(Random& random) {
    std::uint64_t high = random.bits();
    std::uint64_t low = random.bits();
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;    // RFC 4122 variant
    // The text takes 36 characters and a terminating null.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return buffer;
}

// Money moved between the company's own accounts: to and from the deposit, and
// cash taken to or from the cash desk.
void plan_transfers(Random& random, const Accounts& accounts, std::int64_t item_count,
                    std::vector<TransactionPlan>& transactions) {
    const std::vector<std::pair<Id, Id>> routes = {{accounts.main, accounts.deposit},
                                                   {accounts.deposit, accounts.main},
                                                   {accounts.main, accounts.cash_desk},
                                                   {accounts.cash_desk, accounts.main}};
    // One transfer per hundred items but at least 4: 10 000 items give 100, 250 items give 4. Each
    // adds two transactions.
    std::int64_t count = std::max<std::int64_t>(4, item_count / 100);
    for (std::int64_t i = 0; i < count; ++i) {
        const auto& [source, destination] = random.pick(routes);
        bool cash = source == accounts.cash_desk || destination == accounts.cash_desk;
        Minor amount = cash ? random.amount(10'000, 500'000) : random.amount(100'000, 5'000'000);
        append_transfer(random, random.between(0, HISTORY_DAYS - 1), source, destination, amount,
                        transactions);
    }
}

void plan_corrections(Random& random, const Accounts& accounts, std::int64_t item_count,
                      std::vector<TransactionPlan>& transactions) {
    // One correction per 2000 items, at least 2: 30 000 items give 15. A correction is a single
    // entry with no opposite leg, unlike a transfer.
    std::int64_t count = std::max<std::int64_t>(2, item_count / 2000);
    for (std::int64_t i = 0; i < count; ++i) {
        TransactionPlan correction;
        correction.ago = random.between(0, HISTORY_DAYS - 1);
        correction.account_id = random.chance(0.5) ? accounts.cash_desk : accounts.main;
        correction.direction = random.chance(0.5) ? krestal::DIRECTION_IN : krestal::DIRECTION_OUT;
        correction.transaction_type = krestal::TX_ADJUSTMENT;
        correction.amount = random.amount(100, 20'000);
        correction.description = "Корекция";
        transactions.push_back(correction);
    }
}

void gather_settlements(Random& random, const Reference& reference, const Accounts& accounts,
                        std::vector<Piece> pieces, std::vector<TransactionPlan>& transactions) {
    SettlementPlanner(random, reference, accounts).gather(std::move(pieces), transactions);
}

}  // namespace krestal_bench::plans
