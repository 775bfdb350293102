/*
 * Fills a database file with a demo business by way of the Database class's own operations, with
 * dates counted from the day the database reports as today. Accounts and opening balances come
 * first, because the later bookings name the accounts. Then the rows of a fixed table become cash
 * items, and a row with money already paid or received is settled at once through the id just
 * returned. Recurring obligations follow, and the large variant adds one more expense. A single
 * scale value runs through the item and obligation helpers, so amounts and counterparty names grow
 * together.
 */
#include "support/demo_business.h"

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal::testing {

namespace {

// One row of the table below. Dates are offsets from today and amounts are in minor units before
// scaling; a null counterparty or number leaves that field of the item unset.
struct DemoItem {
    ItemType item_type;
    const char* counterparty;
    const char* description;
    const char* number;
    Minor net;
    int issued_days_ago;
    int due_in_days;  // negative: already overdue
    // Measured against the gross amount, not the net: a sale of 375000 net at 20% is fully paid at
    // 450000.
    Minor settled;    // paid or received so far
};

// The rows mix states on purpose to be seen side by side: open, overdue (a negative due offset),
// partly settled such as 500000 received on 1250000 net, and fully settled such as 216000 paid on
// 180000 net. Expenses carry no document number.
const std::vector<DemoItem> ITEMS = {
    {ITEM_SALE, "Родопи Трейд ООД", "Абонамент за поддръжка", "0000000412", 480000, 20, 10, 0},
    {ITEM_SALE, "Витоша Консулт ЕООД", "Консултантски услуги", "0000000413", 1250000, 35, -5,
     500000},
    {ITEM_SALE, "Дунав Логистик АД", "Продажба на стоки по договор", "0000000414", 2160000, 12, 18,
     0},
    {ITEM_SALE, "Пирин Софт ООД", "Консултантски услуги", "0000000415", 690000, 40, -12, 0},
    {ITEM_SALE, "Марица Агро ЕАД", "Продажба на стоки", "0000000411", 375000, 45, -15, 450000},
    {ITEM_PURCHASE, "Балкан Принт ЕООД", "Доставка на материали", "2000001871", 320000, 10, 4, 0},
    {ITEM_PURCHASE, "Тракия Метал ООД", "Доставка на стоки", "2000001872", 1480000, 25, -3, 600000},
    {ITEM_PURCHASE, "Искър Енерджи АД", "Гориво за служебни автомобили", "2000001873", 95000, 8, 22,
     0},
    {ITEM_PURCHASE, "Стара планина Имоти ЕООД", "Наем на офис", "2000001874", 250000, 3, 12, 0},
    {ITEM_PURCHASE, "Родопа Хартия ЕООД", "Офис консумативи", "2000001869", 64000, 30, -6, 0},
    {ITEM_PURCHASE, "Витоша Софт ООД", "Лицензи за софтуер", "2000001868", 180000, 40, -10, 216000},
    {ITEM_EXPENSE, "Национална агенция за приходите", "ДДС за м.", nullptr, 412000, 5, 9, 0},
    {ITEM_EXPENSE, "Национален осигурителен институт", "Осигуровки за м.", nullptr, 286000, 5, 20,
     0},
    {ITEM_EXPENSE, nullptr, "Заплати за м.", nullptr, 1350000, 2, 26, 0},
};

// Looks a rate up by its size, so 2000 finds 20%. Without a match the first listed rate is used,
// which requires a list that is not empty.
Id vat_rate_of(const Database& database, std::int64_t basis_points) {
    for (const VatRate& rate : database.list_vat_rates()) {
        if (rate.rate_basis_points == basis_points) return rate.id;
    }
    return database.list_vat_rates().front().id;
}

std::optional<Id> first_category(const Database& database, ItemType item_type) {
    auto categories = database.list_categories(item_type);
    // Taking the front of an empty list would be undefined, so a type without categories leaves
    // the item uncategorised.
    if (categories.empty()) return std::nullopt;
    return categories.front().id;
}

// How the large business differs from the small one.
struct Scale {
    // A multiplier for amounts, not a number of documents: 1000 turns a net of 480000 into
    // 480000000.
    Minor documents = 1;
    std::string name_suffix;
};

Id add_item(const Database& database, const DemoItem& demo, const std::string& today,
            const Scale& scale) {
    CashItemInput input;
    input.item_type = demo.item_type;
    // The test guards the concatenation, which is undefined on a null pointer.
    if (demo.counterparty) input.counterparty_name = demo.counterparty + scale.name_suffix;
    input.description = demo.description;
    if (demo.number) input.document_number = demo.number;
    input.document_date = add_days(today, -demo.issued_days_ago);
    input.due_date = add_days(today, demo.due_in_days);
    input.net_amount_minor = demo.net * scale.documents;
    input.category_id = first_category(database, demo.item_type);
    // Expenses state their gross outright, equal to the net, and take no VAT rate. Sales and
    // purchases name the rate instead and leave the gross unset.
    if (demo.item_type == ITEM_EXPENSE) {
        input.gross_amount_minor = input.net_amount_minor;
    } else {
        input.vat_rate_id = vat_rate_of(database, 2000);
    }
    return database.add_cash_item(input);
}

// The first date of a monthly obligation: `day` of this month, so that the
// days already past this month show as overdue.
std::string monthly_from(const std::string& today, int day) {
    // The first eight characters of "2024-03-17" are "2024-03-", so day 5 gives "2024-03-05". The
    // day must exist in the current month, which holds for the days used here: 1, 14, 15 and 25.
    return today.substr(0, 8) + (day < 10 ? "0" : "") + std::to_string(day);
}

// Salaries on the 25th, VAT on the 14th, rent on the 1st and a quarterly tax.
void add_obligations(const Database& database, const std::string& today, const Scale& scale) {
    struct Obligation {
        ItemType item_type;
        const char* counterparty;
        const char* description;
        const char* category;
        Minor amount;
        int day;
        int every_months;
        int due_days;
    };
    const Obligation obligations[] = {
        {ITEM_EXPENSE, nullptr, "Заплати", "Заплати", 1800000, 25, 1, 0},
        {ITEM_EXPENSE, nullptr, "ДДС за внасяне", "Данъци и ДДС", 420000, 14, 1, 0},
        {ITEM_PURCHASE, "Стара планина Имоти ООД", "Наем на офиса", "Външни услуги", 250000, 1, 1,
         5},
        {ITEM_EXPENSE, nullptr, "Авансов данък печалба", "Данъци и ДДС", 300000, 15, 3, 0},
    };
    for (const Obligation& obligation : obligations) {
        RecurringInput input;
        input.item_type = obligation.item_type;
        if (obligation.counterparty) {
            input.counterparty_name = std::string(obligation.counterparty) + scale.name_suffix;
        }
        input.description = obligation.description;
        // Categories are matched by name within the obligation's own item type. If none matches,
        // the category stays unset.
        for (const Category& category : database.list_categories(obligation.item_type)) {
            if (category.name == obligation.category) input.category_id = category.id;
        }
        input.net_amount_minor = obligation.amount * scale.documents;
        // Id 4 is the seeded 20% rate. It is wrapped in an optional because both branches of the
        // conditional need a common type.
        input.vat_rate_id =
            obligation.item_type == ITEM_EXPENSE ? std::nullopt : std::optional<Id>(4);
        input.first_date = monthly_from(today, obligation.day);
        input.every_months = obligation.every_months;
        input.due_days = obligation.due_days;
        database.save_recurring(input);
    }
}

void write_demo(const std::filesystem::path& file, const Scale& scale) {
    Database database(file);
    database.initialize();
    database.set_base_currency("EUR");
    const std::string today = database.today();

    Id bank = database.save_account("Разплащателна сметка", ACCOUNT_BANK, "Основна банка",
                                    std::nullopt, "BG80 BNBG 9661 1020 3456 78");
    Id cash = database.save_account("Каса офис", ACCOUNT_CASH);
    // Sixty days back lies before the oldest document in the table, issued 45 days ago, so the
    // opening balances precede the rest. The last flag marks an opening balance, the one after the
    // amount an incoming sum.
    database.create_adjustment({add_days(today, -60), bank, 4200000, true, "Начално салдо", true});
    database.create_adjustment({add_days(today, -60), cash, 350000, true, "Начално салдо", true});
    database.create_transfer({add_days(today, -20), bank, cash, 150000, "Захранване на касата"});
    database.create_adjustment(
        {add_days(today, -15), bank, 2400, false, "Такса за водене на сметка", false});

    for (const DemoItem& demo : ITEMS) {
        Id item = add_item(database, demo, today, scale);
        if (demo.settled == 0) continue;
        SettlementRequest settlement;
        settlement.incoming = demo.item_type == ITEM_SALE;
        // The settled rows were issued at least 25 days ago, so a payment two days ago never
        // precedes its document.
        settlement.transaction_date = add_days(today, -2);
        settlement.account_id = bank;
        // Scaled by the same factor as the net amount, so a part payment keeps its proportion in
        // the large business.
        settlement.allocations = {{item, demo.settled * scale.documents}};
        settlement.description = demo.number ? demo.number : "";
        database.create_settlement(settlement);
    }
    add_obligations(database, today, scale);
    // Opening balances are not scaled but settlements are, which leaves about 138.5 million minor
    // units in the accounts of the large business. This expense of 2.5 billion, due in five days,
    // outweighs them.
    if (scale.documents > 1) {
        // A large instalment soon: the projection falls below zero.
        add_item(
            database,
            {ITEM_EXPENSE, nullptr, "Лизинг на производствена линия", nullptr, 2500000, 1, 5, 0},
            today, scale);
    }
}

}  // namespace

void write_demo_business(const std::filesystem::path& file, bool large) {
    Scale scale;
    if (large) {
        scale.documents = 1000;
        scale.name_suffix = " — клон Пловдив, Стара Загора и Южна България";
    }
    write_demo(file, scale);
}

}  // namespace krestal::testing
