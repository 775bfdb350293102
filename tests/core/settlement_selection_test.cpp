/*
 * Exercises the choice of open items that one payment or receipt settles: which are ticked, how
 * much of each is paid, and the request built from that. reload() lists the items and gives each a
 * held amount equal to its remainder, toggle() and set_amount() change the choice, and request()
 * checks it and turns the ticked items into allocations. Amounts typed as text become whole minor
 * units, so "12,50" is held as 1250.
 */
#include "models/settlement_selection.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::expect_error;
using testing::message_of;

constexpr const char* AMOUNT_REFUSED = "Сумата трябва да е положителна и да не надвишава остатъка.";

// Gross and remaining are equal, so nothing has been paid yet. The creation time matters as well
// as the id: a reload compares both to decide whether it sees the same item.
CashItemView open_item(Id id, Minor remaining, std::string created_at = "2024-01-01 10:00:00") {
    CashItemView item;
    item.id = id;
    item.item_type = ITEM_PURCHASE;
    item.gross_amount_minor = remaining;
    item.remaining_minor = remaining;
    item.created_at = std::move(created_at);
    return item;
}

// Three open purchases of 100,00, 50,00 and 20,00, listed in that order.
SettlementSelection three_items() {
    SettlementSelection selection(false);
    selection.reload({open_item(1, 10000), open_item(2, 5000), open_item(3, 2000)});
    return selection;
}

TEST(SettlementSelection, TicksToggleOneByOneAndAllAtOnce) {
    SettlementSelection selection = three_items();
    EXPECT_FALSE(selection.all_ticked());
    EXPECT_TRUE(selection.toggle(2));
    EXPECT_TRUE(selection.toggle(3));
    EXPECT_EQ(selection.ticked(), (std::set<Id>{2, 3}));
    // The result tells whether the item is listed, not whether it is now ticked: this call unticks
    // item 3 and still returns true, while the unknown 9 gives false.
    EXPECT_TRUE(selection.toggle(3));
    EXPECT_EQ(selection.ticked(), std::set<Id>{2});
    EXPECT_FALSE(selection.toggle(9)) << "no such item is listed";

    // Starting from item 2 alone, this completes the selection and does not invert it. Only when
    // everything is ticked does the next call clear it.
    selection.toggle_all();
    EXPECT_TRUE(selection.all_ticked());
    selection.toggle_all();
    EXPECT_TRUE(selection.ticked().empty());

    SettlementSelection empty(true);
    empty.toggle_all();
    EXPECT_FALSE(empty.all_ticked()) << "nothing listed is never all ticked";
}

TEST(SettlementSelection, TheTickedTotalCountsHeldAmountsAndOnlyTickedItems) {
    SettlementSelection selection = three_items();
    EXPECT_EQ(selection.ticked_total(), 0);
    selection.toggle(1);
    selection.set_amount(2, "12,50");  // ticks it too
    // Item 1 was ticked without typing an amount, so it counts with its full remainder of 10000.
    EXPECT_EQ(selection.ticked_total(), 10000 + 1250);
    selection.toggle(2);
    EXPECT_EQ(selection.ticked_total(), 10000) << "an unticked item's held amount is not counted";
    // Item 1 is still ticked when the new list arrives without it.
    selection.reload({open_item(2, 5000), open_item(3, 2000)});
    EXPECT_EQ(selection.ticked_total(), 0) << "an item no longer listed is not counted";
}

TEST(SettlementSelection, AnAmountIsTakenOnlyAboveZeroAndWithinTheRemainder) {
    struct Case {
        const char* text;
        std::optional<Minor> taken;  // absent: refused with `message`
        const char* message;
    };
    // Tried against item 2, which has 5000 left. "50" is exactly the remainder and still allowed,
    // while "50.01" is 5001, one unit too many. Comma and point both work as the decimal sign.
    const Case cases[] = {
        {"12,50", 1250, ""},
        {"50", 5000, ""},
        {"50.01", std::nullopt, AMOUNT_REFUSED},
        {"0", std::nullopt, AMOUNT_REFUSED},
        {"-1", std::nullopt, AMOUNT_REFUSED},
        {"", std::nullopt, "Въведете сума."},
        {"петдесет", std::nullopt, "Сумата трябва да бъде валидно число."},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.text);
        // A new selection for each case, so that a tick or amount from an accepted text cannot
        // hide a refusal that changed something.
        SettlementSelection selection = three_items();
        const std::string refusal =
            message_of<ValidationError>([&] { selection.set_amount(2, tried.text); });
        if (tried.taken) {
            // This is the text message_of gives when nothing was thrown.
            EXPECT_EQ(refusal, "(no failure)");
            EXPECT_EQ(selection.amounts().at(2), *tried.taken);
            EXPECT_TRUE(selection.is_ticked(2)) << "an amount ticks its item";
        } else {
            EXPECT_EQ(refusal, tried.message);
            EXPECT_EQ(selection.amounts().at(2), 5000) << "the amount held stays";
            EXPECT_FALSE(selection.is_ticked(2));
        }
    }
}

TEST(SettlementSelection, AReloadKeepsTicksAndAmountsOnlyOfTheSameItemsStillListed) {
    SettlementSelection selection = three_items();
    // Typing ticks items 1 and 3 and holds 3000 and 500 for them; item 2 is ticked with its
    // default 5000.
    selection.set_amount(1, "30");
    selection.toggle(2);
    selection.set_amount(3, "5");

    // Item 2 is settled elsewhere; item 3's id now names another item (as after
    // a reset); item 1 stays with a lower remainder; item 4 is new.
    selection.reload(
        {open_item(1, 2000), open_item(3, 2000, "2024-06-01 09:00:00"), open_item(4, 700)});

    EXPECT_EQ(selection.ticked(), std::set<Id>{1});
    // Item 3 has a new creation time, so its typed 500 and its tick are dropped and it starts
    // again at 2000. Item 4 starts at its own 700.
    EXPECT_EQ(selection.amounts(), (std::map<Id, Minor>{{1, 3000}, {3, 2000}, {4, 700}}))
        << "a held amount stays even above a lowered remainder; the store refuses it";
    EXPECT_EQ(selection.item(2), nullptr);
}

TEST(SettlementSelection, TheRequestChecksDateAccountAndTicksInThisOrder) {
    SettlementSelection selection = three_items();
    // All three inputs are wrong at first and each call corrects one more, so the message shows
    // which check comes first.
    expect_error<ValidationError>([&] { selection.request("15.03.2024", std::nullopt, {}); },
                                  "Датата трябва да бъде във формат ГГГГ-ММ-ДД.");
    expect_error<ValidationError>([&] { selection.request("2024-03-15", std::nullopt, {}); },
                                  "Първо създайте и изберете сметка или каса.");
    expect_error<ValidationError>([&] { selection.request("2024-03-15", 7, {}); },
                                  "Изберете поне един ред.");
}

TEST(SettlementSelection, TheRequestBooksTheTickedItemsInListOrder) {
    for (const bool incoming : {false, true}) {
        SCOPED_TRACE(incoming ? "receipts" : "payments");
        SettlementSelection selection(incoming);
        // The same items serve both directions, which shows that the direction changes only the
        // flag and the description of the request.
        selection.reload({open_item(1, 10000), open_item(2, 5000), open_item(3, 2000)});
        selection.toggle(3);
        const SettlementRequest one = selection.request("2024-03-15", 7, 2);
        EXPECT_EQ(one.description, "") << "one item keeps the store's own description";
        EXPECT_EQ(SettlementSelection::total(one), 2000);

        selection.set_amount(1, "40");
        const SettlementRequest request = selection.request("2024-03-15", 7, std::nullopt);
        EXPECT_EQ(request.incoming, incoming);
        EXPECT_EQ(request.transaction_date, "2024-03-15");
        EXPECT_EQ(request.account_id, 7);
        EXPECT_EQ(request.payment_method_id, std::nullopt);
        // Item 3 was ticked before item 1, yet the allocations follow the list. The order has to
        // stay fixed whatever the order of clicks.
        EXPECT_EQ(request.allocations, (std::vector<std::pair<Id, Minor>>{{1, 4000}, {3, 2000}}));
        EXPECT_EQ(request.description, incoming ? "Масово постъпление" : "Масово плащане");
        EXPECT_EQ(SettlementSelection::total(request), 6000);

        // Held amounts go together with the ticks, so nothing typed for this booking carries over
        // into the next one.
        selection.clear();
        EXPECT_TRUE(selection.ticked().empty());
        EXPECT_TRUE(selection.amounts().empty());
    }
}

}  // namespace
}  // namespace krestal
