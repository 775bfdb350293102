#pragma once

// How the generated items are paid: in pieces gathered into settlements, with
// the transfers between the company's accounts and a few corrections.

#include <cstdint>
#include <vector>

#include "generator_plans.h"

namespace krestal_bench::plans {

enum class Payment { full, partial, none };

// Older items are mostly settled; recent and future ones mostly still open.
Payment payment_for(Random& random, const ItemPlan& item);

// The parts in which an item is paid, on their days.
void plan_pieces(Random& random, const ItemPlan& item, Payment payment, std::vector<Piece>& pieces);

// Gathers the pieces into settlements: a piece often joins the latest
// settlement of its direction made within a few days, as a batch payment.
void gather_settlements(Random& random, const Reference& reference, const Accounts& accounts,
                        std::vector<Piece> pieces, std::vector<TransactionPlan>& transactions);

// Money moved between the company's own accounts.
void plan_transfers(Random& random, const Accounts& accounts, std::int64_t item_count,
                    std::vector<TransactionPlan>& transactions);

void plan_corrections(Random& random, const Accounts& accounts, std::int64_t item_count,
                      std::vector<TransactionPlan>& transactions);

}  // namespace krestal_bench::plans
