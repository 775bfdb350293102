/*
 * Drives the adjustment and transfer dialogs through their fields and buttons and checks what
 * reaches the database. A test opens a dialog on a store with a cash desk and a bank account,
 * fills the form through its variables or combo boxes, presses a button and compares the recorded
 * prompts, the form and the booked rows. A refusal must show one error, keep the form as typed and
 * book nothing; a success must close the dialog without a prompt. Tests that need fewer accounts,
 * or change them differently per case, use a separate database for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/adjustment_dialog.h"
#include "dialogs/transfer_dialog.h"
#include "support/dialog_fixture.h"
#include "support/form_reading.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

using testing::ScriptedPromptsScope;
using testing::TestDatabase;

const std::string CHECK_THE_DATA = "Проверете данните";
const std::string BAD_DATE =
    "Полето „Дата“ не съдържа валидна дата. Въведете я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.";
const std::string NOT_POSITIVE = "Сумата трябва да бъде по-голяма от нула.";
// The cash desk's name sorts first, yet bank accounts are listed before cash desks.
const std::string CASH = "Алфа каса (EUR)";
// The dialogs offer an account as its name followed by its currency code in brackets, so both
// texts must keep matching the names that open_accounts saves.
const std::string BANK = "Ябълка банк (EUR)";

// Ids of the accounts in one particular store; they mean nothing in another database.
struct Accounts {
    Id cash = 0;
    Id bank = 0;
};

// A euro cash desk, then a euro bank account.
Accounts open_accounts(Database& database) {
    Accounts accounts;
    // The cash desk is saved first as well, so neither the saving order nor the name can explain a
    // bank account at the top of a list.
    accounts.cash = database.save_account("Алфа каса", ACCOUNT_CASH);
    accounts.bank = database.save_account("Ябълка банк", ACCOUNT_BANK);
    return accounts;
}

class MovementDialogsTest : public testing::DialogTest {
  protected:
    // The base class is built before the members, so its database is ready when the initialiser
    // fills it. Each test thus starts with both accounts and no bookings.
    MovementDialogsTest() : accounts(open_accounts(database.db())) {}

    Accounts accounts;
};

TEST_F(MovementDialogsTest, TheAdjustmentDialogTakesTheShapeOfItsMode) {
    struct Mode {
        bool opening;
        std::string title;
        std::string heading;
        std::string description;
    };
    // Of what is checked here, the flag changes the title, the heading and the preset description;
    // the fields, the other presets and the buttons are the same in both modes.
    const std::vector<Mode> modes = {
        {true, "Начално салдо", "Начално салдо", "Начално салдо"},
        {false, "Корекция на наличност", "Корекция", "Корекция на наличност"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.title);
        AdjustmentDialog dialog(interp, ".", db(), mode.opening);
        EXPECT_EQ(interp.text({"wm", "title", dialog.path()}), mode.title);
        EXPECT_EQ(interp.text({"wm", "minsize", dialog.path()}), "520 410");
        EXPECT_EQ(text_of(dialog.body() + ".title"), mode.heading);
        EXPECT_EQ(field_labels(dialog.body()),
                  (std::vector<std::string>{"Сметка/каса *", "Дата *", "Посока *", "Сума *",
                                            "Описание *"}));
        EXPECT_EQ(values_of(dialog.account_combo()), (std::vector<std::string>{BANK, CASH}));
        // The first account in the list is preselected.
        EXPECT_EQ(dialog.account().get(), BANK);
        EXPECT_EQ(dialog.tx_date().get(), db().today());
        EXPECT_EQ(values_of(dialog.direction_combo()),
                  (std::vector<std::string>{"Входяща", "Изходяща"}));
        EXPECT_EQ(dialog.direction().get(), "Входяща");
        EXPECT_EQ(dialog.amount().get(), "");
        EXPECT_EQ(dialog.description().get(), mode.description);
        EXPECT_EQ(text_of(dialog.save_button()), "Запиши");
        EXPECT_EQ(interp.text({dialog.save_button(), "cget", "-style"}), "Accent.TButton");
        EXPECT_EQ(text_of(dialog.cancel_button()), "Отказ");
    }
}

TEST_F(MovementDialogsTest, AnAdjustmentIsCheckedInOrderAndRefusalsKeepTheForm) {
    struct Case {
        std::string name;
        std::string date;
        std::string account;
        std::string description;
        std::string amount;
        std::string message;
        bool deactivate = false;  // the account goes inactive while the dialog is open
    };
    const std::string today = db().today();
    // The first three cases carry several faults at once and so fix the order of the checks: date,
    // account, description, amount. In the first, the other three fields are wrong too, yet the
    // date is reported; 2025-02-30 has the right form but names no real day.
    const std::vector<Case> cases = {
        {"bad date before everything", "2025-02-30", "", "", "x", BAD_DATE},
        {"account not offered", today, "Друга (EUR)", "", "x",
         "Създайте и изберете сметка или каса."},
        {"empty description before a bad amount", today, BANK, "   ", "", "Въведете описание."},
        {"empty amount", today, BANK, "Пренос", " ", "Въведете сума."},
        {"amount not a number", today, BANK, "Пренос", "12,3,4",
         "Сумата трябва да бъде валидно число."},
        {"zero amount", today, BANK, "Пренос", "0", NOT_POSITIVE},
        {"negative amount", today, CASH, "Пренос", "-5", NOT_POSITIVE},
        {"inactive account", today, CASH, "Пренос", "5", "Изберете активна сметка или каса.", true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The recorder is shared by the cases, so earlier errors are dropped before one error is
        // expected again.
        prompts->asked.clear();
        AdjustmentDialog dialog(interp, ".", db());
        dialog.tx_date().set(item.date);
        dialog.account().set(item.account);
        dialog.description().set(item.description);
        dialog.amount().set(item.amount);
        // Done after the dialog has listed its accounts, so the choice is still on the form and
        // the refusal has to come from a check made on saving. The statement has no condition and
        // is not undone, so every account stays inactive and the case that uses it must remain
        // last.
        if (item.deactivate) database.exec("UPDATE accounts SET is_active = 0");
        press(dialog.save_button());

        expect_one_error(dialog, item.message);
        // The fields must hold the text exactly as typed, blanks and faults included: the third
        // case still has three spaces as its description.
        EXPECT_EQ(dialog.tx_date().variable().get(), item.date);
        EXPECT_EQ(dialog.account().get(), item.account);
        EXPECT_EQ(dialog.description().get(), item.description);
        EXPECT_EQ(dialog.amount().get(), item.amount);
        // The table is shared too, so zero here covers this case and the ones before it.
        EXPECT_EQ(database.row_count("cash_transactions"), 0);
    }
}

TEST_F(MovementDialogsTest, AnAdjustmentBooksItsModeDirectionAndTrimmedDescription) {
    struct Case {
        bool opening;
        std::string account;
        std::string direction;
        std::optional<std::string> description;  // absent: the preset
        TxType type;
        Direction stored_direction;
        std::string stored_description;
    };
    // Together the cases cover both modes and both directions, and the first leaves the
    // description alone to show that the preset itself is booked.
    const std::vector<Case> cases = {
        {true, BANK, "Входяща", std::nullopt, TX_OPENING, DIRECTION_IN, "Начално салдо"},
        {false, CASH, "Изходяща", "  Липса при броене ", TX_ADJUSTMENT, DIRECTION_OUT,
         "Липса при броене"},
        {true, CASH, "Изходяща", "Пренос от стара система", TX_OPENING, DIRECTION_OUT,
         "Пренос от стара система"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.stored_description);
        AdjustmentDialog dialog(interp, ".", db(), item.opening);
        // The blanks around the date have to be dropped as well: the row is expected to hold
        // 2025-01-15.
        dialog.tx_date().set(" 2025-01-15 ");
        // The choice is made in the widget rather than in the variable, so this also checks that
        // the dialog picks up what the combo box shows.
        interp.call({dialog.account_combo(), "set", item.account});
        interp.call({dialog.direction_combo(), "set", item.direction});
        // A space groups the thousands and a comma marks the decimals, so this is 1234.50, stored
        // as 123450 minor units.
        dialog.amount().set("1 234,50");
        if (item.description) dialog.description().set(*item.description);
        press(dialog.save_button());

        EXPECT_TRUE(prompts->asked.empty());
        EXPECT_TRUE(dialog.result);
        EXPECT_FALSE(dialog.exists());
        const std::vector<TransactionView> booked = db().list_transactions();
        // Stops here on an empty list, where front would be undefined.
        ASSERT_FALSE(booked.empty());
        // The cases all book on the same date, so the listing must put the latest booking first
        // among equal dates for this to be the row just saved.
        const TransactionView& newest = booked.front();
        EXPECT_EQ(newest.account_id, item.account == BANK ? accounts.bank : accounts.cash);
        EXPECT_EQ(newest.transaction_date, "2025-01-15");
        EXPECT_EQ(newest.transaction_type, item.type);
        EXPECT_EQ(newest.direction, item.stored_direction);
        EXPECT_EQ(newest.amount_minor, 123450);
        EXPECT_EQ(newest.description, item.stored_description);
    }
}

TEST_F(MovementDialogsTest, TheTransferDialogPresetsTwoDifferentAccountsWhenThereAreTwo) {
    TransferDialog dialog(interp, ".", db());
    EXPECT_EQ(interp.text({"wm", "title", dialog.path()}), "Трансфер между сметки");
    EXPECT_EQ(interp.text({"wm", "minsize", dialog.path()}), "540 420");
    EXPECT_EQ(text_of(dialog.body() + ".title"), "Вътрешен трансфер");
    EXPECT_EQ(
        field_labels(dialog.body()),
        (std::vector<std::string>{"От сметка *", "Към сметка *", "Дата *", "Сума *", "Описание"}));
    EXPECT_EQ(values_of(dialog.source_combo()), (std::vector<std::string>{BANK, CASH}));
    EXPECT_EQ(values_of(dialog.destination_combo()), (std::vector<std::string>{BANK, CASH}));
    // The source takes the first account and the destination the second, so the form starts with a
    // pair that differs.
    EXPECT_EQ(dialog.source().get(), BANK);
    EXPECT_EQ(dialog.destination().get(), CASH);
    EXPECT_EQ(dialog.tx_date().get(), db().today());
    EXPECT_EQ(dialog.amount().get(), "");
    EXPECT_EQ(dialog.description().get(), "Вътрешен трансфер");
    EXPECT_EQ(text_of(dialog.save_button()), "Прехвърли");
    EXPECT_EQ(interp.text({dialog.save_button(), "cget", "-style"}), "Accent.TButton");
    EXPECT_EQ(text_of(dialog.cancel_button()), "Отказ");
}

TEST_F(MovementDialogsTest, WithFewerAccountsTheChoicesFallBackAndSavingIsRefused) {
    struct Case {
        std::string name;
        bool one_account;
        std::string preset;
        std::string adjustment_message;  // empty: the adjustment is booked
        std::string transfer_message;
    };
    // With one account both choices fall back to it, so a transfer fails on equal accounts while
    // an adjustment goes through; with none the presets are empty and both dialogs ask for
    // accounts.
    const std::vector<Case> cases = {
        {"no account", false, "", "Създайте и изберете сметка или каса.",
         "Създайте и изберете две сметки."},
        {"one account", true, "Банка (EUR)", "",
         "Изходната и входящата сметка трябва да са различни."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prompts->asked.clear();
        // The fixture's store already has two accounts, so each case starts from a store of its
        // own.
        TestDatabase own;
        if (item.one_account) own.db().save_account("Банка", ACCOUNT_BANK);

        TransferDialog transfer(interp, ".", own.db());
        EXPECT_EQ(transfer.source().get(), item.preset);
        EXPECT_EQ(transfer.destination().get(), item.preset);
        // A valid amount rules that check out, leaving the accounts as the reason to refuse.
        transfer.amount().set("10");
        press(transfer.save_button());
        expect_one_error(transfer, item.transfer_message);

        // The refused transfer has left its error in the recorder, and its dialog stays open while
        // the next one is used.
        prompts->asked.clear();
        AdjustmentDialog adjustment(interp, ".", own.db());
        EXPECT_EQ(adjustment.account().get(), item.preset);
        adjustment.amount().set("10");
        press(adjustment.save_button());
        if (item.adjustment_message.empty()) {
            EXPECT_TRUE(adjustment.result);
        } else {
            expect_one_error(adjustment, item.adjustment_message);
        }
    }
}

TEST_F(MovementDialogsTest, ATransferIsCheckedInOrderAndRefusalsKeepTheForm) {
    struct Case {
        std::string name;
        std::string date;
        std::string source;
        std::string destination;
        std::string amount;
        std::string message;
        // Changes the store while the dialog is open.
        std::function<void(TestDatabase&, const Accounts&)> meanwhile;
    };
    const std::string today = db().today();
    auto nothing = [](TestDatabase&, const Accounts&) {};
    // Cases that combine faults fix the order: date, offered accounts, missing amount, then equal
    // accounts. With CASH on both sides an empty amount is reported first, and only with 10 filled
    // in does the equality show. The zero and malformed amounts come with good accounts, so these
    // cases leave their place against the equality check open.
    const std::vector<Case> cases = {
        {"bad date before everything", "15.13.2025", BANK, BANK, "", BAD_DATE, nothing},
        {"destination not offered", today, BANK, "", "", "Създайте и изберете две сметки.",
         nothing},
        {"same account, empty amount", today, CASH, CASH, "", "Въведете сума.", nothing},
        {"same account", today, CASH, CASH, "10",
         "Изходната и входящата сметка трябва да са различни.", nothing},
        {"zero amount", today, BANK, CASH, "0,00", NOT_POSITIVE, nothing},
        {"amount not a number", today, BANK, CASH, "1.234,56",
         "Сумата трябва да бъде валидно число.", nothing},
        {"inactive destination", today, BANK, CASH, "10", "Изберете две активни сметки.",
         [](TestDatabase& db, const Accounts& ids) {
             // Only the destination is switched off, so one inactive account must be enough for
             // the refusal.
             db.exec("UPDATE accounts SET is_active = 0 WHERE id = ?", ids.cash);
         }},
        {"accounts in two currencies", today, BANK, CASH, "10",
         "Тази версия поддържа трансфери само в една валута.",
         [](TestDatabase& db, const Accounts& ids) {
             // The cash desk moves to dollars while the bank account stays in euros; both remain
             // active and distinct, so the currency is what stands in the way.
             db.exec(
                 "UPDATE accounts SET currency_id = "
                 "(SELECT id FROM currencies WHERE code = 'USD') WHERE id = ?",
                 ids.cash);
         }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prompts->asked.clear();
        // Each case may spoil its own business.
        TestDatabase own;
        // These ids come from the case's own store and not from the fixture's, which is a
        // different database.
        const Accounts ids = open_accounts(own.db());
        TransferDialog dialog(interp, ".", own.db());
        dialog.tx_date().set(item.date);
        dialog.source().set(item.source);
        dialog.destination().set(item.destination);
        dialog.amount().set(item.amount);
        // Runs after the form is filled and before saving, so the dialog must consult the store
        // again and not rely on what it loaded on opening.
        item.meanwhile(own, ids);
        press(dialog.save_button());

        expect_one_error(dialog, item.message);
        EXPECT_EQ(dialog.source().get(), item.source);
        EXPECT_EQ(dialog.destination().get(), item.destination);
        EXPECT_EQ(dialog.amount().get(), item.amount);
        EXPECT_EQ(dialog.description().get(), "Вътрешен трансфер");
        EXPECT_EQ(own.row_count("cash_transactions"), 0);
    }
}

TEST_F(MovementDialogsTest, ATransferBooksAnOutLegAndAnInLegOfOneGroup) {
    struct Case {
        std::string source;
        std::string destination;
        std::string description;
        std::string stored_description;
    };
    // An empty description falls back to the standard text, and a given one is trimmed. The second
    // case sends the same amount back, so transfers are booked both from bank to cash and from
    // cash to bank.
    const std::vector<Case> cases = {
        {BANK, CASH, "", "Вътрешен трансфер"},
        {CASH, BANK, "  Внасяне на оборота ", "Внасяне на оборота"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.stored_description);
        const Id from = item.source == BANK ? accounts.bank : accounts.cash;
        const Id to = item.source == BANK ? accounts.cash : accounts.bank;
        // Both cases share one store, so the second starts from balances the first has changed;
        // the check is therefore on the difference and not on fixed totals.
        const Minor from_before = db().account_balance(from);
        const Minor to_before = db().account_balance(to);
        TransferDialog dialog(interp, ".", db());
        interp.call({dialog.source_combo(), "set", item.source});
        interp.call({dialog.destination_combo(), "set", item.destination});
        dialog.tx_date().set("2025-03-07");
        dialog.amount().set("100");
        dialog.description().set(item.description);
        press(dialog.save_button());

        EXPECT_TRUE(prompts->asked.empty());
        EXPECT_TRUE(dialog.result);
        EXPECT_FALSE(dialog.exists());
        const std::vector<TransactionView> booked = db().list_transactions();
        // The legs are read by index below, so a shorter list has to end the test here.
        ASSERT_GE(booked.size(), 2u);
        // Newest first: the in leg, then the out leg.
        const TransactionView& in_leg = booked[0];
        const TransactionView& out_leg = booked[1];
        EXPECT_EQ(out_leg.account_id, from);
        EXPECT_EQ(out_leg.direction, DIRECTION_OUT);
        EXPECT_EQ(in_leg.account_id, to);
        EXPECT_EQ(in_leg.direction, DIRECTION_IN);
        // Both legs store the same positive amount, 100 being 10000 minor units; the direction
        // alone tells out from in.
        for (const TransactionView* leg : {&in_leg, &out_leg}) {
            EXPECT_EQ(leg->transaction_type, TX_TRANSFER);
            EXPECT_EQ(leg->transaction_date, "2025-03-07");
            EXPECT_EQ(leg->amount_minor, 10000);
            EXPECT_EQ(leg->description, item.stored_description);
        }
        // The group is optional, so its presence is asserted before it is dereferenced. The equal
        // value on both legs is what ties them into one transfer.
        ASSERT_TRUE(in_leg.transfer_group);
        EXPECT_EQ(in_leg.transfer_group->size(), 36u);
        EXPECT_EQ(in_leg.transfer_group, out_leg.transfer_group);
        // What leaves one account arrives on the other, so the sum of the two balances stays as it
        // was.
        EXPECT_EQ(db().account_balance(from), from_before - 10000);
        EXPECT_EQ(db().account_balance(to), to_before + 10000);
    }
    // Two cases of two legs each: a transfer adds no further row.
    EXPECT_EQ(database.row_count("cash_transactions"), 4);
}

TEST_F(MovementDialogsTest, CancelClosesBothDialogsWithoutBooking) {
    AdjustmentDialog adjustment(interp, ".", db(), true);
    // With an amount filled in and the presets in place the form could be saved, so the empty
    // table at the end shows that cancelling itself books nothing.
    adjustment.amount().set("100");
    press(adjustment.cancel_button());
    EXPECT_FALSE(adjustment.exists());
    EXPECT_FALSE(adjustment.result);

    TransferDialog transfer(interp, ".", db());
    transfer.amount().set("100");
    press(transfer.cancel_button());
    EXPECT_FALSE(transfer.exists());
    EXPECT_FALSE(transfer.result);

    // Cancelling asks for no confirmation, even though both forms have been changed.
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_EQ(database.row_count("cash_transactions"), 0);
}

}  // namespace
}  // namespace krestal
