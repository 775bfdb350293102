/*
 * Holds the state of a settlement choice: the listed items, the ticked ids and the amount held for
 * each id. Reloading replaces the list and drops ticks and amounts whose item is gone; toggling,
 * setting an amount and distributing a sum then change the choice, and a request is built from it
 * for booking. Ticked ids always belong to listed items, which the other methods rely on. Input is
 * checked before anything changes, so a refused call leaves the choice as it was.
 */
#include "models/settlement_selection.h"

#include <utility>

#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/oldest_first.h"

namespace krestal {

namespace {

constexpr const char* AMOUNT_REFUSED = "Сумата трябва да е положителна и да не надвишава остатъка.";
constexpr const char* NO_ACCOUNT = "Първо създайте и изберете сметка или каса.";
constexpr const char* NO_ROW = "Изберете поне един ред.";

// Ids start again at 1 after a database reset, so an id alone does not tell
// that a tick held on a hidden page still belongs to the same item.
bool same_item(const CashItemView& before, const CashItemView& now) {
    return before.created_at == now.created_at && before.item_type == now.item_type;
}

}  // namespace

void SettlementSelection::reload(std::vector<CashItemView> items) {
    std::unordered_map<Id, std::size_t> index;
    index.reserve(items.size());
    for (std::size_t place = 0; place < items.size(); ++place)
        index.emplace(items[place].id, place);

    // Compares the old list with the new one, so it must run before items_ and index_ are
    // replaced. An id the old list does not know has nothing to be compared with and counts as the
    // same item.
    auto still_listed = [&](Id id) {
        auto found = index.find(id);
        if (found == index.end()) return false;
        const CashItemView* before = item(id);
        return before == nullptr || same_item(*before, items[found->second]);
    };
    std::erase_if(ticked_, [&](Id id) { return !still_listed(id); });
    std::erase_if(amounts_, [&](const auto& entry) { return !still_listed(entry.first); });

    items_ = std::move(items);
    index_ = std::move(index);
    // try_emplace leaves a held amount alone and gives only newly listed items their full
    // remaining amount.
    for (const CashItemView& listed : items_)
        amounts_.try_emplace(listed.id, listed.remaining_minor);
}

// The pointer leads into items_, so it must not be kept across a reload.
const CashItemView* SettlementSelection::item(Id id) const {
    auto found = index_.find(id);
    return found == index_.end() ? nullptr : &items_[found->second];
}

bool SettlementSelection::all_ticked() const {
    // Comparing sizes is enough because ticked ids are all listed ones. An empty list counts as
    // not all ticked.
    return !items_.empty() && ticked_.size() == items_.size();
}

Minor SettlementSelection::amount_of(const CashItemView& listed) const {
    auto found = amounts_.find(listed.id);
    // The fallback matters after clear(), which empties the amounts but leaves the list in place.
    return found == amounts_.end() ? listed.remaining_minor : found->second;
}

Minor SettlementSelection::ticked_total() const {
    Minor total = 0;
    for (Id id : ticked_) {
        if (const CashItemView* listed = item(id)) add_to(total, amount_of(*listed));
    }
    return total;
}

bool SettlementSelection::toggle(Id id) {
    if (item(id) == nullptr) return false;
    // erase returns how many ids it removed; zero means the item was not ticked, so it is ticked
    // now.
    if (!ticked_.erase(id)) ticked_.insert(id);
    return true;
}

void SettlementSelection::toggle_all() {
    if (all_ticked()) {
        ticked_.clear();
        return;
    }
    // A partly ticked list is completed, not cleared. Held amounts stay as they are.
    for (const CashItemView& listed : items_) ticked_.insert(listed.id);
}

void SettlementSelection::set_amount(Id id, std::string_view text) {
    const CashItemView* listed = item(id);
    if (listed == nullptr) return;
    const Minor amount = money_to_minor(text);
    require_amount_within_limit(amount);
    // With 100,00 remaining, 0,01 to 100,00 is accepted, while 0 and 100,01 are refused. The
    // amount and tick are stored only after this check.
    if (amount <= 0 || amount > listed->remaining_minor) throw ValidationError(AMOUNT_REFUSED);
    amounts_[id] = amount;
    ticked_.insert(id);
}

Minor SettlementSelection::distribute(Minor sum, std::optional<Id> counterparty) {
    if (sum <= 0) throw ValidationError("Въведете сума за разпределяне, по-голяма от нула.");
    require_amount_within_limit(sum);
    std::vector<OpenAmount> candidates;
    for (const CashItemView& listed : items_) {
        const bool candidate =
            counterparty ? listed.counterparty_id == counterparty : ticked_.contains(listed.id);
        // Offers the full remaining amount, not the one held, so amounts set earlier do not limit
        // the distribution.
        if (candidate) candidates.push_back({listed.id, listed.due_date, listed.remaining_minor});
    }
    if (candidates.empty()) {
        throw ValidationError(counterparty ? "Контрагентът няма открити позиции в списъка."
                                           : "Изберете контрагент или отметнете позициите, "
                                             "между които да се разпредели сумата.");
    }
    // A sum of 150,00 over 100,00 due in January and 80,00 due in February gives 100,00 and 50,00
    // with nothing left; a sum of 200,00 fills both and returns 20,00.
    const Distribution distribution = oldest_first(std::move(candidates), sum);
    ticked_.clear();
    for (const auto& [id, amount] : distribution.allocations) {
        ticked_.insert(id);
        amounts_[id] = amount;
    }
    return distribution.left_minor;
}

void SettlementSelection::clear() {
    ticked_.clear();
    amounts_.clear();
}

SettlementRequest SettlementSelection::request(const std::string& date,
                                               std::optional<Id> account_id,
                                               std::optional<Id> payment_method_id) const {
    parse_iso_date(date);
    if (!account_id) throw ValidationError(NO_ACCOUNT);
    if (ticked_.empty()) throw ValidationError(NO_ROW);

    SettlementRequest request;
    request.incoming = incoming_;
    request.transaction_date = date;
    request.account_id = *account_id;
    request.payment_method_id = payment_method_id;
    // Goes through the list and not through ticked_, which is sorted by id, so that the
    // allocations keep the order shown.
    for (const CashItemView& listed : items_) {
        if (ticked_.contains(listed.id))
            request.allocations.emplace_back(listed.id, amount_of(listed));
    }
    // Only a booking of several items gets this general description; for a single one the field
    // keeps its default.
    if (request.allocations.size() > 1) {
        request.description = incoming_ ? "Масово постъпление" : "Масово плащане";
    }
    return request;
}

Minor SettlementSelection::total(const SettlementRequest& request) {
    Minor total = 0;
    for (const auto& [item_id, amount] : request.allocations) add_to(total, amount);
    return total;
}

}  // namespace krestal
