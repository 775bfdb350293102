/*
 * Checks that names are matched, refused and sorted without regard to letter case, in Cyrillic as
 * in Latin. Records are saved through the database layer, except where rows are inserted directly
 * to set up a state that saving would refuse. The same matching is seen from several sides:
 * searching items, reusing a counterparty, refusing a taken name and ordering lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/failure_message.h"
#include "support/sample_items.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using testing::TestDatabase;

// Names in any letter case: search, the counterparty found for a typed name,
// names already taken and the order of names, in Cyrillic as in Latin.
class NamesTest : public ::testing::Test {
  protected:
    Database& db() { return fixture.db(); }

    // The type, name and number vary between tests; the amount and dates are fixed, as no check
    // here depends on them.
    Id item(ItemType type, const std::string& name, std::optional<std::string> number = {}) {
        return testing::add_item(db(), {.type = type,
                                        .name = name,
                                        .net = 1000,
                                        .document_date = db().today(),
                                        .due = db().today(),
                                        .number = std::move(number)});
    }

    // Sorted by id, so the comparison doesn't depend on the order of the list; expected ids must
    // be given in ascending order.
    std::vector<Id> found(const std::string& search) {
        std::vector<Id> ids;
        for (const CashItemView& listed : db().list_cash_items(std::nullopt, search)) {
            ids.push_back(listed.id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // GoogleTest builds a new fixture object for each test, so no names carry over from one test
    // to the next.
    TestDatabase fixture;
};

TEST_F(NamesTest, SearchIgnoresTheCaseOfEveryScript) {
    const Id energo = item(ITEM_PURCHASE, "Енерго-Про ЕАД");
    const Id rent = item(ITEM_EXPENSE, "Наем за ЮНИ", "Ф-ЯБ-7");
    const Id acme = item(ITEM_SALE, "Acme Ѝ ООД");
    struct Case {
        const char* search;
        std::vector<Id> ids;
    };
    // Parts of a name or of a document number are enough for a match. Folding case doesn't merge
    // different letters: "ѐ" finds nothing, though "Ѝ" and "Е" occur. The last word finds nothing
    // either until a category containing it is saved below.
    const Case cases[] = {
        {"енерго", {energo}}, {"ЕНЕРГО-про", {energo}}, {"юни", {rent}},
        {"ф-яб", {rent}},     {"acme ѝ", {acme}},       {"ACME", {acme}},
        {"ООД", {acme}},      {"ЕАД", {energo}},        {"ѐ", {}},
        {"материали", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.search), c.ids) << c.search;
    // A category's name is searched in the same way.
    CashItemInput input;
    input.item_type = ITEM_EXPENSE;
    // The description doesn't contain the searched word and no counterparty is given, so the match
    // can come from the category alone.
    input.description = "Хартия";
    input.document_date = db().today();
    input.net_amount_minor = 500;
    input.due_date = db().today();
    input.category_id = db().save_category("Канцеларски МАТЕРИАЛИ", ITEM_EXPENSE);
    const Id paper = db().add_cash_item(input);
    EXPECT_EQ(found("материали"), std::vector<Id>{paper});
}

TEST_F(NamesTest, ATypedCounterpartyInAnotherCaseIsTheOneThatExists) {
    const Id first = item(ITEM_PURCHASE, "ТЕЛЕКОМ ЕАД");
    const Id second = item(ITEM_SALE, "телеком еад");
    CashItemInput fee;
    fee.item_type = ITEM_EXPENSE;
    fee.counterparty_name = "Телеком Еад";
    fee.document_date = db().today();
    fee.net_amount_minor = 500;
    fee.due_date = db().today();
    const Id third = db().add_cash_item(fee);
    EXPECT_EQ(fixture.row_count("counterparties"), 1);
    for (Id id : {first, second, third}) {
        // The spelling saved first stays; later ones do not rename the counterparty.
        EXPECT_EQ(db().get_cash_item(id)->counterparty_name, "ТЕЛЕКОМ ЕАД");
    }
    // Roles are bit flags that add up on the one record: the purchase, the sale and the expense
    // contribute one each.
    EXPECT_EQ(db().list_counterparties().front().roles, ROLE_SUPPLIER | ROLE_CLIENT | ROLE_OTHER);
}

TEST_F(NamesTest, OfTwoNamesThatAnOlderFileHoldsInTwoCasesTheOlderIsUsed) {
    // Written straight into the table, as a file of an earlier version may hold them.
    fixture.exec("INSERT INTO counterparties (name, roles) VALUES ('ТЕЛЕКОМ', 1)");
    // The table accepts both spellings, so its own rule does not see them as the same name.
    fixture.exec("INSERT INTO counterparties (name, roles) VALUES ('телеком', 1)");
    // The typed name equals neither row exactly and both when case is ignored, so the choice falls
    // to the row inserted first.
    const Id id = item(ITEM_PURCHASE, "Телеком");
    EXPECT_EQ(db().get_cash_item(id)->counterparty_name, "ТЕЛЕКОМ");
    EXPECT_EQ(db().list_counterparties().size(), 2u) << "both still listed";
}

TEST_F(NamesTest, ANameTakenInAnotherCaseIsRefusedAsTheTableRefusesIt) {
    struct Case {
        const char* what;
        std::function<void()> save;
        const char* table;
    };
    db().save_account("Каса офис", ACCOUNT_CASH);
    db().save_counterparty("Ябълка ООД");
    db().save_category("Горива", ITEM_PURCHASE);
    const Case cases[] = {
        {"account", [&] { db().save_account("каса ОФИС", ACCOUNT_BANK); }, "accounts"},
        {"counterparty", [&] { db().save_counterparty("ЯБЪЛКА ООД"); }, "counterparties"},
        {"category", [&] { db().save_category("ГОРИВА", ITEM_PURCHASE); }, "categories"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Caught by hand because the error must also name the right table, which EXPECT_THROW
        // could not check.
        try {
            c.save();
            ADD_FAILURE() << "the name was taken twice";
        } catch (const ConstraintError& error) {
            EXPECT_TRUE(error.is_unique_in(c.table)) << error.what();
        }
    }
    EXPECT_EQ(fixture.row_count("accounts"), 1);
    // The same name of another kind of item is another category; a record
    // keeps its own name in another case.
    EXPECT_NO_THROW(db().save_category("ГОРИВА", ITEM_EXPENSE));
    const Id office = db().list_accounts().front().id;
    // Passing the id updates that account, so its own row must not count as the name being taken.
    EXPECT_NO_THROW(db().save_account("КАСА ОФИС", ACCOUNT_CASH, "", office));
    EXPECT_EQ(db().list_accounts().front().name, "КАСА ОФИС");
}

TEST_F(NamesTest, NamesAreListedByTheirLowerCaseForms) {
    for (const char* name : {"Борис", "ана", "Вера", "Ана Банк", "alfa", "Bravo"}) {
        db().save_counterparty(name);
    }
    std::vector<std::string> names;
    for (const Counterparty& listed : db().list_counterparties()) names.push_back(listed.name);
    // Compared in lower case, "alfa" comes before "Bravo" and "ана" before "Ана Банк"; by raw
    // character codes the capitals would come first in both pairs. Latin names precede Cyrillic
    // ones, whose codes are higher.
    EXPECT_EQ(names,
              (std::vector<std::string>{"alfa", "Bravo", "ана", "Ана Банк", "Борис", "Вера"}));

    db().save_account("каса", ACCOUNT_CASH);
    db().save_account("Банка", ACCOUNT_BANK);
    db().save_account("авал", ACCOUNT_BANK);
    std::vector<std::string> accounts;
    for (const AccountView& listed : db().list_accounts()) accounts.push_back(listed.name);
    EXPECT_EQ(accounts, (std::vector<std::string>{"авал", "Банка", "каса"}))
        << "bank accounts first, each kind by name";
}

}  // namespace
}  // namespace krestal
