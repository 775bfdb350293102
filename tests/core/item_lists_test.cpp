/*
 * Checks how cash items are read back: singly, as whole lists, as open items, by search and as ids
 * with their views, and how cancelling changes them. The tests add items through the database,
 * record payments with the fixture's allocate, and compare paid and remaining amounts, status and
 * order. Several tests read the same item by two routes, because the routes must agree. Raw SQL is
 * used to change allocations or timestamps directly. Ids are compared in list order where order
 * matters and sorted where only membership does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/cash_items_fixture.h"
#include "support/failure_message.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

// The fixture's helpers, by their own names.
using namespace testing;

// ---- Reads ----

TEST_F(CashItems, GetReturnsCancelledItemsAndNothingForUnknownIds) {
    // This is the only item in the database, so id + 1 below is an id that no item has.
    const Id id = db().add_cash_item(expense("Такса", 1000));
    db().cancel_cash_item(id);
    EXPECT_EQ(view(id).status, "Анулирана");
    EXPECT_FALSE(db().get_cash_item(id + 1).has_value());
}

// Two allocations, 1000 + 2500 = 3500, leave 6500 of 10000. The neighbour's 700 would show up in
// these figures if the sum were not limited to one item. VAT_NONE keeps the total equal to the
// amount passed in.
TEST_F(CashItems, PaidAmountSumsEveryAllocationOfTheItemOnly) {
    const Id item = db().add_cash_item(sale("Клиент", 10000, VAT_NONE));
    const Id neighbour = db().add_cash_item(sale("Клиент", 10000, VAT_NONE));
    allocate(item, 1000);
    allocate(item, 2500);
    allocate(neighbour, 700);

    const CashItemView single = view(item);
    EXPECT_EQ(single.paid_minor, 3500);
    EXPECT_EQ(single.remaining_minor, 6500);
    EXPECT_EQ(single.status, "Частично платена");

    const std::vector<CashItemView> listed = db().list_cash_items();
    ASSERT_EQ(listed.size(), 2u);
    // Found by id, so that this test does not depend on the order of the list; the assertion below
    // must come before the iterator is dereferenced.
    const auto in_list = std::find_if(listed.begin(), listed.end(),
                                      [&](const CashItemView& v) { return v.id == item; });
    ASSERT_NE(in_list, listed.end());
    EXPECT_EQ(in_list->paid_minor, 3500);
    EXPECT_EQ(view(neighbour).paid_minor, 700);
}

// 800 + 700 = 1500 is paid on a total of 1000. The paid amount is reported in full, but the
// remaining amount stops at 0 and does not become -500.
TEST_F(CashItems, OverAllocatedItemIsPaidWithNothingRemainingAndNotOpen) {
    const Id id = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    allocate(id, 800);
    allocate(id, 700);
    const CashItemView item = view(id);
    EXPECT_EQ(item.paid_minor, 1500);
    EXPECT_EQ(item.remaining_minor, 0);
    EXPECT_EQ(item.status, "Платена");
    EXPECT_TRUE(db().list_open_items(true).empty());
}

// What is paid of an item is kept beside it: it must follow an allocation
// added, changed, moved to another item, and removed with its movement.
TEST_F(CashItems, PaidAmountFollowsEveryChangeOfTheAllocations) {
    const Id first = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id second = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    allocate(first, 400);
    // Only one allocation exists at this point, so the largest id is the one just made.
    const Id allocation = fixture.scalar("SELECT max(id) FROM allocations");
    using Paid = std::pair<Minor, Minor>;
    // Reads both items anew at each call, so every step below also checks the item that should not
    // have changed.
    auto paid = [&] { return Paid{view(first).paid_minor, view(second).paid_minor}; };
    EXPECT_EQ(paid(), Paid(400, 0));

    // Raising 400 to 1000 settles the first item exactly, which must also take it off the open
    // list.
    fixture.exec("UPDATE allocations SET amount_minor = 1000 WHERE id = ?", allocation);
    EXPECT_EQ(paid(), Paid(1000, 0));
    EXPECT_EQ(ids_of(db().list_open_items(true)), std::vector<Id>{second});

    // Changes the item and the amount in one statement: the old 1000 must come off the first item
    // and the new 300 go onto the second. Applying the new amount to both sides would leave the
    // first at 700.
    fixture.exec("UPDATE allocations SET cash_item_id = ?, amount_minor = 300 WHERE id = ?", second,
                 allocation);
    EXPECT_EQ(paid(), Paid(0, 300));
    EXPECT_EQ(ids_of(db().list_open_items(true)), (std::vector<Id>{first, second}));

    // The allocation goes with its movement.
    fixture.exec("DELETE FROM cash_transactions");
    EXPECT_EQ(fixture.row_count("allocations"), 0);
    EXPECT_EQ(paid(), Paid(0, 0));
    // With nothing paid, both sales are owed in full again: 1000 + 1000.
    EXPECT_EQ(db().dashboard_stats().receivables_minor, 2000);
}

// A search's few items and the whole list read the same paid amounts.
TEST_F(CashItems, AFewItemsFoundBySearchAreAsPaidAsInTheWholeList) {
    // Twenty other items, each paid a different amount from 100 to 119, make the search result a
    // small part of the list and would expose a figure taken from the wrong row.
    for (int index = 0; index < 20; ++index) {
        const Id other =
            db().add_cash_item(sale("Клиент " + std::to_string(index), 10000, VAT_NONE));
        allocate(other, 100 + index);
    }
    const Id partly = db().add_cash_item(sale("Единствен ООД", 10000, VAT_NONE));
    allocate(partly, 1000);
    allocate(partly, 2500);
    const Id unpaid = db().add_cash_item(purchase("Единствен ООД", 5000, VAT_NONE));

    const std::vector<CashItemView> whole = db().list_cash_items();
    const std::vector<CashItemView> found = db().list_cash_items(std::nullopt, "Единствен");
    // The later item comes first, which is why found[0] below is the unpaid purchase and found[1]
    // the partly paid sale.
    ASSERT_EQ(ids_of(found), (std::vector<Id>{unpaid, partly}));
    // Each found item is compared with its own row in the whole list, so both ways of reading must
    // give the same figures.
    for (const CashItemView& item : found) {
        const auto listed = std::find_if(whole.begin(), whole.end(),
                                         [&](const CashItemView& v) { return v.id == item.id; });
        ASSERT_NE(listed, whole.end());
        EXPECT_EQ(item.paid_minor, listed->paid_minor);
        EXPECT_EQ(item.remaining_minor, listed->remaining_minor);
        EXPECT_EQ(item.status, listed->status);
    }
    // Fixed amounts are checked as well, since the two lists could agree and both be wrong: 1000 +
    // 2500 = 3500.
    EXPECT_EQ(found[1].paid_minor, 3500);
    EXPECT_EQ(found[0].paid_minor, 0);
}

TEST_F(CashItems, ListFiltersByTypeAndCancelledFlag) {
    const Id bought = db().add_cash_item(purchase("Доставчик", 100));
    const Id sold = db().add_cash_item(sale("Клиент", 100));
    const Id spent = db().add_cash_item(expense("Такса", 100));
    const Id cancelled = db().add_cash_item(expense("Отказана", 100));
    db().cancel_cash_item(cancelled);

    // Sorting makes the expectations depend only on which items pass the filter. Ids grow in order
    // of creation, so the expected lists are written in that order.
    auto sorted_ids = [](std::vector<CashItemView> items) {
        std::vector<Id> ids = ids_of(items);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Leaving the type out and passing nullopt must mean the same, all types, with cancelled items
    // left out unless the third argument asks for them.
    EXPECT_EQ(sorted_ids(db().list_cash_items()), (std::vector<Id>{bought, sold, spent}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(std::nullopt)),
              (std::vector<Id>{bought, sold, spent}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(ITEM_SALE)), (std::vector<Id>{sold}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(ITEM_EXPENSE)), (std::vector<Id>{spent}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(ITEM_EXPENSE, "", true)),
              (std::vector<Id>{spent, cancelled}));
    EXPECT_EQ(sorted_ids(db().list_cash_items(std::nullopt, "", true)),
              (std::vector<Id>{bought, sold, spent, cancelled}));
}

// All four items are purchases or expenses, so the outgoing open list holds the same set as the
// whole list and only the order can differ.
TEST_F(CashItems, ListsOrderByDueDateWithOppositeTieBreaks) {
    CashItemInput later = purchase("Доставчик", 100);
    later.due_date = due_in(5);
    CashItemInput sooner = expense("Такса", 100);
    sooner.due_date = due_in(1);
    CashItemInput same_day_old = purchase("Доставчик", 200);
    same_day_old.due_date = due_in(3);
    CashItemInput same_day_new = expense("Заплата", 300);
    same_day_new.due_date = due_in(3);

    // Added neither in due order nor in its reverse, so creation order alone cannot give the
    // expected result. The two items due on the same day are added old before new.
    const Id later_id = db().add_cash_item(later);
    const Id old_id = db().add_cash_item(same_day_old);
    const Id new_id = db().add_cash_item(same_day_new);
    const Id sooner_id = db().add_cash_item(sooner);

    // Both lists run from the earliest due date. On the shared day the whole list puts the higher
    // id first, while the open list puts the lower one first.
    EXPECT_EQ(ids_of(db().list_cash_items()),
              (std::vector<Id>{sooner_id, new_id, old_id, later_id}));
    EXPECT_EQ(ids_of(db().list_open_items(false)),
              (std::vector<Id>{sooner_id, old_id, new_id, later_id}));
}

// The flag selects the direction: true gives sales, false gives purchases and expenses together. A
// partly paid item stays open with what is left, 1000 - 400 = 600.
TEST_F(CashItems, OpenItemsFollowTheDirectionAndLeaveOutSettledAndCancelled) {
    const Id open_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id partly_paid_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id paid_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id cancelled_sale = db().add_cash_item(sale("Клиент", 1000, VAT_NONE));
    const Id open_purchase = db().add_cash_item(purchase("Доставчик", 1000, VAT_NONE));
    const Id open_expense = db().add_cash_item(expense("Такса", 1000));
    allocate(partly_paid_sale, 400);
    allocate(paid_sale, 1000);
    db().cancel_cash_item(cancelled_sale);

    const std::vector<CashItemView> incoming = db().list_open_items(true);
    EXPECT_EQ(ids_of(incoming), (std::vector<Id>{open_sale, partly_paid_sale}));
    EXPECT_EQ(incoming[1].remaining_minor, 600);
    EXPECT_EQ(ids_of(db().list_open_items(false)), (std::vector<Id>{open_purchase, open_expense}));
}

// ---- Search ----

class CashItemSearch : public CashItems {
  protected:
    // The word Acme is placed in three items: as a counterparty name, in the notes of the fee, and
    // in a cancelled expense. A search for it thus shows which fields are read and whether
    // cancelled items are kept out. The number 20 stands in both a document number and a
    // description, and 12000 only in an amount.
    CashItemSearch() {
        CashItemInput acme = purchase("Acme Ltd", 100);
        acme.document_number = "INV-2019";
        acme.category_id = CATEGORY_MATERIALS;
        acme_id = db().add_cash_item(acme);
        firm_id = db().add_cash_item(sale("Фирма Изток", 100));
        CashItemInput fee = expense("Такса 20 лв", 12000);
        fee.notes = "Acme бележка";
        fee_id = db().add_cash_item(fee);
        hidden_id = db().add_cash_item(expense("Анулирана Acme", 100));
        db().cancel_cash_item(hidden_id);
    }

    // Returns the ids sorted, so expected lists follow the order in which the constructor adds the
    // items, whatever the list's own order.
    std::vector<Id> found(std::string_view search, bool include_cancelled = false) {
        std::vector<Id> ids = ids_of(db().list_cash_items(std::nullopt, search, include_cancelled));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Id acme_id = 0;
    Id firm_id = 0;
    Id fee_id = 0;
    Id hidden_id = 0;
};

// The cancelled item is in no expected list, not even for an empty search, because found leaves it
// out by default. A search of spaces alone acts as an empty one, and spaces around a word are
// ignored.
TEST_F(CashItemSearch, MatchesNamesDescriptionDocumentAndCategory) {
    struct Case {
        const char* search;
        std::vector<Id> ids;
    };
    const std::vector<Case> cases = {
        {"", {acme_id, firm_id, fee_id}},
        {"   ", {acme_id, firm_id, fee_id}},
        {"  acme LTD ", {acme_id}},  // Latin letters fold
        {"Фирма", {firm_id}},
        {"фирма", {firm_id}},      // and Cyrillic ones
        {"inv-2019", {acme_id}},   // document number
        {"материали", {acme_id}},  // category name
        {"МАТЕРИАЛИ", {acme_id}},
        {"такса", {fee_id}},  // description
        {"ТАКСА 20", {fee_id}},
        {"20%", {acme_id, fee_id}},  // % is a wildcard: INV-2019 and "20 лв"
        {"I_V", {acme_id}},          // _ is one character
        {"12000", {}},               // amounts are not searched
        {"бележка", {}},             // nor are notes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(c.search), c.ids) << '"' << c.search << '"';
    }
}

TEST_F(CashItemSearch, CombinesWithTypeAndCancelledFilters) {
    // The fee is absent although its notes contain the word; asking for cancelled items widens the
    // list but not the searched fields.
    EXPECT_EQ(found("Acme", true), (std::vector<Id>{acme_id, hidden_id}));
    // Type and search must both hold: the active item named Acme is a purchase, so no sale
    // matches.
    EXPECT_EQ(ids_of(db().list_cash_items(ITEM_SALE, "Acme")), std::vector<Id>{});
    EXPECT_EQ(ids_of(db().list_cash_items(ITEM_EXPENSE, "Acme", true)), std::vector<Id>{hidden_id});
}

// A page lists ids and reads whole only the rows in view: the same items, in
// the same order, with the same figures as the whole list.
TEST_F(CashItemSearch, IdsAndTheirViewsAreTheWholeListInItsOrder) {
    // The amount is far above the others and the document number is the longest, so this item must
    // supply both column extremes checked further down.
    CashItemInput twin = purchase("Acme Ltd", 4'000'000'00);
    twin.document_number = "ДОКУМЕНТ-БЕЗ-КРАЙ";
    const Id twin_id = db().add_cash_item(twin);  // the same due date as Acme's: newest first
    // The payment sets this item apart from the other one of the same name: swapped rows would
    // agree in display_name but not in paid_minor.
    allocate(twin_id, 1000);
    for (const std::optional<ItemType> type :
         {std::optional<ItemType>{}, std::optional<ItemType>{ITEM_PURCHASE}}) {
        // The last search matches nothing, so an empty id list also passes through both calls.
        for (const char* search : {"", "acme", "фирма", "20%", "нищо"}) {
            const std::vector<CashItemView> whole = db().list_cash_items(type, search);
            const ListedItems listed = db().list_cash_item_ids(type, search);
            // Compared as sequences, so a different order fails just as a different set does.
            EXPECT_EQ(listed.ids, ids_of(whole)) << search;
            const std::vector<CashItemView> views = db().cash_items_by_id(listed.ids);
            // Must hold before the loop, which indexes both vectors by the same position.
            ASSERT_EQ(views.size(), whole.size()) << search;
            for (std::size_t index = 0; index < whole.size(); ++index) {
                EXPECT_EQ(views[index].paid_minor, whole[index].paid_minor);
                EXPECT_EQ(views[index].status, whole[index].status);
                EXPECT_EQ(views[index].display_name, whole[index].display_name);
            }
        }
    }
    // The extremes describe the whole filtered list, so a page can know them before it reads any
    // rows in full.
    const ListedItems purchases = db().list_cash_item_ids(ITEM_PURCHASE);
    EXPECT_EQ(purchases.largest_gross, view(twin_id).gross_amount_minor);
    EXPECT_EQ(purchases.longest_number, "ДОКУМЕНТ-БЕЗ-КРАЙ");  // most letters, not most bytes
    // A window in another order comes back in that order; an unknown id is left out.
    EXPECT_EQ(ids_of(db().cash_items_by_id({fee_id, twin_id + 100, acme_id})),
              (std::vector<Id>{fee_id, acme_id}));
    EXPECT_TRUE(db().cash_items_by_id({}).empty());
}

// ---- Cancel ----

TEST_F(CashItems, CancelRefusesItemsWithPaymentsAndIgnoresUnknownIds) {
    // A single minor unit paid is enough to block cancelling, and the refused item must stay
    // unmarked.
    const Id paid = db().add_cash_item(purchase("Доставчик", 1000));
    allocate(paid, 1);
    EXPECT_EQ(message_of<ValidationError>([&] { db().cancel_cash_item(paid); }),
              "Запис с плащания не може да бъде анулиран.");
    EXPECT_EQ(view(paid).is_cancelled, 0);

    const long long items_before = fixture.scalar("SELECT count(*) FROM cash_items");
    // An unknown id is passed over silently. The counts around the call show that no row was added
    // and that no other item was cancelled in its place.
    EXPECT_NO_THROW(db().cancel_cash_item(paid + 100));
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items"), items_before);
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM cash_items WHERE is_cancelled = 1"), 0);
}

TEST_F(CashItems, CancelMarksTheItemAndRenewsUpdatedAtEachTime) {
    const Id id = db().add_cash_item(expense("Такса", 1000));
    // The timestamp is moved far into the past because its text goes no finer than seconds:
    // creating and cancelling within one second could otherwise leave equal values.
    fixture.exec("UPDATE cash_items SET updated_at = '2000-01-01 00:00:00'");
    db().cancel_cash_item(id);
    CashItemView item = view(id);
    EXPECT_EQ(item.is_cancelled, 1);
    EXPECT_EQ(item.status, "Анулирана");
    EXPECT_NE(item.updated_at, "2000-01-01 00:00:00");

    // Reset once more to show that cancelling an already cancelled item is accepted, keeps the
    // mark at 1 and still writes a new time.
    fixture.exec("UPDATE cash_items SET updated_at = '2000-01-01 00:00:00'");
    db().cancel_cash_item(id);
    item = view(id);
    EXPECT_EQ(item.is_cancelled, 1);
    EXPECT_NE(item.updated_at, "2000-01-01 00:00:00");
}

}  // namespace
}  // namespace krestal
