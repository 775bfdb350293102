#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/records.h"

namespace krestal {

// What the user has chosen on a settlements page: the open items listed in the
// store's order, which of them are ticked, and how much of each is settled now
// (the remaining amount unless the user lowered it).
class SettlementSelection {
  public:
    explicit SettlementSelection(bool incoming) : incoming_(incoming) {}

    bool incoming() const { return incoming_; }

    // Takes a new list of open items. Ticks and amounts stay for the items
    // still listed; a held amount stays even when the remaining amount has
    // changed since.
    void reload(std::vector<CashItemView> items);

    const std::vector<CashItemView>& items() const { return items_; }
    // The listed item with this id, or null.
    const CashItemView* item(Id id) const;

    bool is_ticked(Id id) const { return ticked_.contains(id); }
    bool all_ticked() const;
    // What is settled now of a listed item.
    Minor amount_of(const CashItemView& item) const;
    const std::set<Id>& ticked() const { return ticked_; }
    // What the ticked items settle now in all. Throws StateError when the sum
    // does not fit.
    Minor ticked_total() const;
    const std::map<Id, Minor>& amounts() const { return amounts_; }

    // Ticks a listed item, or unticks it; false when no such item is listed.
    bool toggle(Id id);
    // Ticks every item, or unticks them all when all are ticked.
    void toggle_all();
    // The amount settled now from the user's text: above zero and at most the
    // remaining amount; the item is ticked too. Throws ValidationError.
    void set_amount(Id id, std::string_view text);
    // Spreads `sum` over the open items of `counterparty` or, with none, over
    // the ticked ones, from the oldest due date on, the last one partly; only
    // the items that take a part stay ticked. Returns what the items could not
    // take. Throws ValidationError.
    Minor distribute(Minor sum, std::optional<Id> counterparty);
    // Nothing ticked, no amounts held: after a booking.
    void clear();

    // The booking of the ticked items, in the list's order. The checks run in
    // the order the user is told about them: the date, the account, a tick.
    // Throws ValidationError.
    SettlementRequest request(const std::string& date, std::optional<Id> account_id,
                              std::optional<Id> payment_method_id) const;
    // What a request books in all.
    static Minor total(const SettlementRequest& request);

  private:
    bool incoming_;
    std::vector<CashItemView> items_;
    std::unordered_map<Id, std::size_t> index_;  // id to its place in items_
    std::set<Id> ticked_;
    std::map<Id, Minor> amounts_;
};

}  // namespace krestal
