#include "data_generator.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/database_access.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/money.h"
#include "utils/status.h"

namespace krestal_bench {

namespace {

using krestal::Id;
using krestal::Minor;

constexpr int HISTORY_DAYS = 730;  // document dates span the last two years
constexpr int MAX_TERM_DAYS = 60;
constexpr std::size_t MAX_ITEMS_PER_SETTLEMENT = 6;
constexpr int SETTLEMENT_WINDOW_DAYS = 5;

// ---------------------------------------------------------------- randomness

class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    Minor minor_between(Minor low, Minor high) {
        return std::uniform_int_distribution<Minor>(low, high)(engine_);
    }
    bool chance(double probability) { return unit() < probability; }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    std::size_t index(std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(engine_);
    }
    // Front-heavy choice: a few regular partners get most of the documents.
    std::size_t skewed_index(std::size_t size) {
        double u = unit();
        return std::min(size - 1, static_cast<std::size_t>(static_cast<double>(size) * u * u));
    }
    // Spread evenly on a log scale, as invoice amounts are: many small, few large.
    Minor amount(Minor low, Minor high) {
        double from = std::log(static_cast<double>(low));
        double to = std::log(static_cast<double>(high));
        return std::max<Minor>(1, std::llround(std::exp(from + (to - from) * unit())));
    }
    template <class T>
    const T& pick(const std::vector<T>& values) {
        return values[index(values.size())];
    }
    std::uint64_t bits() { return engine_(); }
    std::mt19937_64& engine() { return engine_; }

  private:
    std::mt19937_64 engine_;
};

// Dates as days before today (negative: in the future), turned into text once.
class Calendar {
  public:
    Calendar() : today_(krestal::today_iso()) {}
    const std::string& date(int days_ago) {
        auto [entry, inserted] = cache_.try_emplace(days_ago);
        if (inserted) entry->second = krestal::add_days(today_, -days_ago);
        return entry->second;
    }

  private:
    std::string today_;
    std::map<int, std::string> cache_;
};

std::string month_text(const std::string& iso_date) {
    return iso_date.substr(5, 2) + "." + iso_date.substr(0, 4);
}

std::string ten_digits(std::int64_t number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%010lld", static_cast<long long>(number));
    return buffer;
}

std::string uuid_text(Random& random) {
    std::uint64_t high = random.bits();
    std::uint64_t low = random.bits();
    high = (high & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;    // RFC 4122 variant
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return buffer;
}

template <class T>
void bind_optional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

void run(SQLite::Statement& statement) {
    statement.exec();
    statement.reset();
    statement.clearBindings();
}

// ---------------------------------------------------------------- fixed data

const std::vector<std::string> CYRILLIC_FIRST = {
    "Алфа",   "Бета",   "Витоша",     "Родопи",  "Пирин",    "Стара планина", "Дунав",  "Марица",
    "Тракия", "Балкан", "Черноморие", "Искър",   "Струма",   "Янтра",         "Рила",   "Странджа",
    "Орфей",  "Зора",   "Светлина",   "Изгрев",  "Нова",     "Еко",           "Агро",   "Техно",
    "Мега",   "Елит",   "Прима",      "Юнона",   "Кристал",  "Сигма",         "Омега",  "Лотос",
    "Атлас",  "Хемус",  "Одесос",     "Сердика", "Меркурий", "Славия",        "Звезда", "Перун"};
const std::vector<std::string> CYRILLIC_SECOND = {
    "Строй",   "Трейд",  "Консулт", "Логистик", "Инвест",     "Груп",        "Сървиз",   "Транс",
    "Мебел",   "Принт",  "Софт",    "Фуудс",    "Агрикълчър", "Метал",       "Електрик", "Медикал",
    "Текстил", "Дизайн", "Енерджи", "Пласт",    "Хим",        "Дистрибуция", "Маркет",   "Тур",
    "Билд",    "Пак",    "Вет",     "Фарма",    "Експорт",    "Имоти"};
const std::vector<std::string> CYRILLIC_FORMS = {"ЕООД", "ЕООД", "ООД", "ООД", "АД", "ЕАД"};
const std::vector<std::string> FIRST_NAMES = {"Георги",    "Иван",  "Петър",  "Димитър",  "Николай",
                                              "Мария",     "Елена", "Стоян",  "Красимир", "Васил",
                                              "Десислава", "Тодор", "Милена", "Христо",   "Ивайло"};
const std::vector<std::string> SURNAMES = {"Иванов",  "Петров",     "Георгиев", "Димитров",
                                           "Николов", "Стоянов",    "Христов",  "Тодоров",
                                           "Василев", "Костадинов", "Маринов",  "Колев"};
const std::vector<std::string> LATIN_FIRST = {
    "Balkan", "Danube", "Rhodope", "Sofia", "Vitosha", "Black Sea", "Thracia", "Pirin",
    "Orion",  "Nova",   "Helios",  "Atlas", "Vega",    "Aurora",    "Delta"};
const std::vector<std::string> LATIN_SECOND = {
    "Trade",  "Logistics", "Consulting", "Software", "Solutions", "Systems", "Foods",
    "Invest", "Print",     "Energy",     "Tech",     "Build",     "Pharma",  "Motors"};
const std::vector<std::string> LATIN_FORMS = {"Ltd", "EOOD", "OOD", "AD", "Group"};

struct ExtraCategory {
    krestal::ItemType item_type;
    const char* name;
};
constexpr std::array<ExtraCategory, 4> EXTRA_CATEGORIES = {{
    {krestal::ITEM_PURCHASE, "Горива"},
    {krestal::ITEM_PURCHASE, "Наем"},
    {krestal::ITEM_SALE, "Абонаментни услуги"},
    {krestal::ITEM_EXPENSE, "Застраховки"},
}};

// Descriptions of purchases and sales by category name.
const std::map<std::string, std::string> TRADE_DESCRIPTIONS = {
    {"Материали", "Доставка на материали"},
    {"Куриерски услуги", "Куриерски услуги"},
    {"Стоки", "Доставка на стоки"},
    {"Външни услуги", "Счетоводно обслужване"},
    {"Софтуер и абонаменти", "Абонамент за софтуер"},
    {"Горива", "Гориво за служебни автомобили"},
    {"Наем", "Наем на офис"},
    {"Продажба на стоки", "Продажба на стоки по договор"},
    {"Продажба на услуги", "Консултантски услуги"},
    {"Други приходи", "Префактуриране на разходи"},
    {"Абонаментни услуги", "Абонамент за поддръжка"},
};

struct ExpenseKind {
    const char* category;
    const char* description;
    bool monthly;           // the description names the document's month
    const char* recipient;  // nullptr: paid without a counterparty
    Minor low;
    Minor high;
    double weight;
};
const std::vector<ExpenseKind> EXPENSE_KINDS = {
    {"Данъци и ДДС", "ДДС за м.", true, "Национална агенция за приходите", 30000, 1500000, 3},
    {"Осигурителни вноски", "Осигуровки за м.", true, "Национален осигурителен институт", 50000,
     800000, 3},
    {"Вноски по заеми", "Вноска по кредит", false, "Лизинг и Кредит ЕАД", 50000, 500000, 2},
    {"Заплати", "Заплати за м.", true, nullptr, 300000, 2500000, 3},
    {"Банкови такси", "Такса обслужване на сметка", false, nullptr, 300, 6000, 3},
    {"Дарения", "Дарение", false, "Фондация Светъл път", 5000, 100000, 0.5},
    {"Други разходи", "Разход", false, nullptr, 1000, 200000, 2},
    {"Застраховки", "Застраховка на имущество", false, "Застрахователно дружество Сигурност АД",
     10000, 300000, 1},
};
constexpr const char* SALARIES_CATEGORY = "Заплати";

struct AccountPlan {
    const char* name;
    krestal::AccountType account_type;
    Minor opening;
};
constexpr std::array<AccountPlan, 4> ACCOUNT_PLANS = {{
    {"Разплащателна сметка", krestal::ACCOUNT_BANK, 8'000'000},
    {"Сметка за заплати", krestal::ACCOUNT_BANK, 2'000'000},
    {"Депозитна сметка", krestal::ACCOUNT_BANK, 15'000'000},
    {"Каса", krestal::ACCOUNT_CASH, 300'000},
}};

// ---------------------------------------------------------------- plans

struct VatChoice {
    Id id = 0;
    std::int64_t basis_points = 0;
};

struct CategoryChoice {
    Id id = 0;
    std::string name;
};

struct Reference {
    Id eur = 0;
    std::vector<VatChoice> vat_rates;
    std::discrete_distribution<std::size_t> vat_weights;
    Id bank_transfer = 0;
    Id cash_payment = 0;
    Id card_payment = 0;
    std::map<krestal::ItemType, std::vector<CategoryChoice>> categories;
};

struct Partners {
    std::vector<Id> suppliers;
    std::vector<Id> customers;
    std::map<std::string, Id> recipients;  // institutions paid for other expenses
};

struct Accounts {
    Id main = 0;
    Id salaries = 0;
    Id deposit = 0;
    Id cash_desk = 0;
};

struct ItemPlan {
    Id id = 0;
    krestal::ItemType item_type{};
    std::optional<Id> counterparty_id;
    std::optional<std::string> description;
    int document_ago = 0;
    std::optional<std::string> document_number;
    Minor net = 0;
    std::optional<Id> vat_rate_id;
    Minor gross = 0;
    int due_ago = 0;
    std::optional<Id> category_id;
    std::optional<std::string> notes;
    bool cancelled = false;
    bool salary = false;
};

// One part of an item's payment, before parts are gathered into settlements.
struct Piece {
    Id item_id = 0;
    krestal::Direction direction{};
    int ago = 0;
    Minor amount = 0;
    bool salary = false;
};

struct TransactionPlan {
    int ago = 0;
    Id account_id = 0;
    krestal::Direction direction{};
    krestal::TxType transaction_type{};
    Minor amount = 0;
    std::optional<Id> payment_method_id;
    std::optional<std::string> description;
    std::optional<std::string> transfer_group;
    std::vector<std::pair<Id, Minor>> allocations;
};

// ---------------------------------------------------------------- reference data

Reference read_reference(SQLite::Database& connection) {
    Reference reference;
    reference.eur =
        connection.execAndGet("SELECT id FROM currencies WHERE code = 'EUR'").getInt64();

    std::vector<double> weights;
    SQLite::Statement vat(connection,
                          "SELECT id, rate_basis_points FROM vat_rates WHERE is_active = 1 "
                          "ORDER BY id");
    while (vat.executeStep()) {
        VatChoice choice{vat.getColumn(0).getInt64(), vat.getColumn(1).getInt64()};
        reference.vat_rates.push_back(choice);
        // Most documents carry the standard rate; the reduced and zero rates are rarer.
        weights.push_back(choice.basis_points == 2000  ? 75.0
                          : choice.basis_points == 900 ? 10.0
                                                       : 7.5);
    }
    reference.vat_weights = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());

    SQLite::Statement method(connection, "SELECT id FROM payment_methods WHERE name = ?");
    auto method_id = [&](const char* name) {
        method.bind(1, name);
        Id id = method.executeStep() ? method.getColumn(0).getInt64() : 0;
        method.reset();
        return id;
    };
    reference.bank_transfer = method_id("Банков път");
    reference.cash_payment = method_id("В брой");
    reference.card_payment = method_id("С карта");

    SQLite::Statement category(connection,
                               "SELECT id, name, item_type FROM categories ORDER BY id");
    while (category.executeStep()) {
        reference.categories[static_cast<krestal::ItemType>(category.getColumn(2).getInt64())]
            .push_back(
            {category.getColumn(0).getInt64(), category.getColumn(1).getString()});
    }
    return reference;
}

void insert_extra_categories(SQLite::Database& connection) {
    SQLite::Statement insert(connection, "INSERT INTO categories (name, item_type) VALUES (?, ?)");
    for (const ExtraCategory& extra : EXTRA_CATEGORIES) {
        insert.bind(1, extra.name);
        insert.bind(2, krestal::stored(extra.item_type));
        run(insert);
    }
}

// ---------------------------------------------------------------- counterparties

std::string company_name(Random& random) {
    double kind = random.unit();
    if (kind < 0.15) {
        return random.pick(LATIN_FIRST) + " " + random.pick(LATIN_SECOND) + " " +
               random.pick(LATIN_FORMS);
    }
    if (kind < 0.25) {
        return "ЕТ " + random.pick(FIRST_NAMES) + " " + random.pick(SURNAMES);
    }
    return random.pick(CYRILLIC_FIRST) + " " + random.pick(CYRILLIC_SECOND) + " " +
           random.pick(CYRILLIC_FORMS);
}

// Distinct names, also under the case folding of the name column: no generated
// name differs from another only in letter case, so plain comparison suffices.
std::vector<std::string> company_names(Random& random, std::size_t count) {
    std::set<std::string> taken;
    std::vector<std::string> names;
    while (names.size() < count) {
        std::string name = company_name(random);
        for (int suffix = 2; taken.count(name) > 0; ++suffix) {
            name = company_name(random) + " " + std::to_string(suffix);
        }
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

Partners insert_counterparties(SQLite::Database& connection, Random& random,
                               std::int64_t item_count) {
    SQLite::Statement insert(connection, "INSERT INTO counterparties (name, roles) VALUES (?, ?)");
    auto add = [&](const std::string& name, int roles) {
        insert.bind(1, name);
        insert.bind(2, roles);
        run(insert);
        return connection.getLastInsertRowid();
    };

    Partners partners;
    std::size_t count = static_cast<std::size_t>(std::max<std::int64_t>(10, item_count / 50));
    for (const std::string& name : company_names(random, count)) {
        double kind = random.unit();
        // The first partner both buys and sells, so neither pool is ever empty.
        int roles = partners.suppliers.empty() ? 3 : kind < 0.45 ? 1 : kind < 0.85 ? 2 : 3;
        Id id = add(name, roles);
        if (roles & 1) partners.suppliers.push_back(id);
        if (roles & 2) partners.customers.push_back(id);
    }
    for (const ExpenseKind& kind : EXPENSE_KINDS) {
        if (kind.recipient != nullptr) partners.recipients[kind.recipient] = add(kind.recipient, 4);
    }
    return partners;
}

// ---------------------------------------------------------------- accounts

Accounts insert_accounts(SQLite::Database& connection, Id currency_id,
                         std::vector<TransactionPlan>& transactions) {
    SQLite::Statement insert(connection,
                             "INSERT INTO accounts (name, account_type, currency_id) "
                             "VALUES (?, ?, ?)");
    std::vector<Id> ids;
    for (const AccountPlan& plan : ACCOUNT_PLANS) {
        insert.bind(1, plan.name);
        insert.bind(2, krestal::stored(plan.account_type));
        insert.bind(3, currency_id);
        run(insert);
        ids.push_back(connection.getLastInsertRowid());
        TransactionPlan opening;
        opening.ago = HISTORY_DAYS + 1;
        opening.account_id = ids.back();
        opening.direction = krestal::DIRECTION_IN;
        opening.transaction_type = krestal::TX_OPENING;
        opening.amount = plan.opening;
        opening.description = "Начално салдо";
        transactions.push_back(opening);
    }
    return Accounts{ids[0], ids[1], ids[2], ids[3]};
}

// ---------------------------------------------------------------- items

std::optional<Id> category_named(const Reference& reference, krestal::ItemType item_type,
                                 const std::string& name) {
    auto found = reference.categories.find(item_type);
    if (found == reference.categories.end()) return std::nullopt;
    for (const CategoryChoice& choice : found->second) {
        if (choice.name == name) return choice.id;
    }
    return std::nullopt;
}

class ItemPlanner {
  public:
    ItemPlanner(Random& random, Calendar& calendar, Reference& reference, const Partners& partners)
        : random_(random), calendar_(calendar), reference_(reference), partners_(partners) {
        std::vector<double> weights;
        for (const ExpenseKind& kind : EXPENSE_KINDS) weights.push_back(kind.weight);
        expense_weights_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
    }

    ItemPlan plan(int document_ago) {
        double kind = random_.unit();
        ItemPlan item;
        item.document_ago = document_ago;
        item.due_ago = document_ago - random_.between(0, MAX_TERM_DAYS);
        if (kind < 0.45) {
            plan_trade(item, krestal::ITEM_PURCHASE);
        } else if (kind < 0.80) {
            plan_trade(item, krestal::ITEM_SALE);
        } else {
            plan_expense(item);
        }
        if (random_.chance(0.05)) item.notes = "Съгласно договор";
        return item;
    }

  private:
    void plan_trade(ItemPlan& item, krestal::ItemType item_type) {
        bool sale = item_type == krestal::ITEM_SALE;
        item.item_type = item_type;
        const std::vector<Id>& pool = sale ? partners_.customers : partners_.suppliers;
        Id counterparty = pool[random_.skewed_index(pool.size())];
        item.counterparty_id = counterparty;
        item.document_number = sale ? ten_digits(++sale_number_) : supplier_number(counterparty);

        const std::vector<CategoryChoice>& categories = reference_.categories.at(item_type);
        if (!random_.chance(0.05)) {
            const CategoryChoice& category = random_.pick(categories);
            item.category_id = category.id;
            auto description = TRADE_DESCRIPTIONS.find(category.name);
            if (description != TRADE_DESCRIPTIONS.end() && !random_.chance(0.15)) {
                item.description = description->second;
            }
        }

        const VatChoice& vat = reference_.vat_rates[reference_.vat_weights(random_.engine())];
        item.vat_rate_id = vat.id;
        item.net = sale ? random_.amount(10'000, 2'000'000) : random_.amount(2'000, 800'000);
        item.gross = krestal::gross_from_net(item.net, vat.basis_points);
    }

    void plan_expense(ItemPlan& item) {
        const ExpenseKind& kind = EXPENSE_KINDS[expense_weights_(random_.engine())];
        item.item_type = krestal::ITEM_EXPENSE;
        item.category_id = category_named(reference_, krestal::ITEM_EXPENSE, kind.category);
        item.salary = std::string(kind.category) == SALARIES_CATEGORY;
        std::string description = kind.description;
        if (kind.monthly) description += " " + month_text(calendar_.date(item.document_ago));
        item.description = description;
        if (kind.recipient != nullptr)
            item.counterparty_id = partners_.recipients.at(kind.recipient);
        if (random_.chance(0.5)) item.document_number = "ПН-" + std::to_string(++expense_number_);
        item.net = random_.amount(kind.low, kind.high);
        item.gross = item.net;
    }

    // Each supplier numbers its own invoices; the sequence keeps them unique.
    std::string supplier_number(Id supplier) {
        auto [entry, inserted] = supplier_numbers_.try_emplace(supplier, 0);
        if (inserted) entry->second = random_.minor_between(1, 900'000'000);
        return ten_digits(++entry->second);
    }

    Random& random_;
    Calendar& calendar_;
    Reference& reference_;
    const Partners& partners_;
    std::discrete_distribution<std::size_t> expense_weights_;
    std::map<Id, std::int64_t> supplier_numbers_;
    std::int64_t sale_number_ = 1'000'000'000;
    std::int64_t expense_number_ = 0;
};

std::vector<int> document_days(Random& random, std::int64_t count) {
    std::vector<int> days;
    days.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) days.push_back(random.between(0, HISTORY_DAYS - 1));
    // The oldest documents first, so ids grow with the document date as in real use.
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

void insert_item(SQLite::Statement& insert, Calendar& calendar, Id currency_id, ItemPlan& item) {
    insert.bind(1, krestal::stored(item.item_type));
    bind_optional(insert, 2, item.counterparty_id);
    bind_optional(insert, 3, item.description);
    insert.bind(4, calendar.date(item.document_ago));
    bind_optional(insert, 5, item.document_number);
    insert.bind(6, item.net);
    bind_optional(insert, 7, item.vat_rate_id);
    insert.bind(8, item.gross);
    insert.bind(9, calendar.date(item.due_ago));
    bind_optional(insert, 10, item.category_id);
    bind_optional(insert, 11, item.notes);
    insert.bind(12, currency_id);
    insert.bind(13, item.gross);
    insert.bind(14, item.gross);
    insert.bind(15, item.cancelled ? 1 : 0);
    run(insert);
}

// ---------------------------------------------------------------- payments

enum class Payment { full, partial, none };

// Older items are mostly settled; recent and future ones mostly still open.
Payment payment_for(Random& random, const ItemPlan& item) {
    double roll = random.unit();
    if (item.due_ago > 60)
        return roll < 0.90 ? Payment::full : roll < 0.95 ? Payment::partial : Payment::none;
    if (item.due_ago >= 0)
        return roll < 0.55 ? Payment::full : roll < 0.75 ? Payment::partial : Payment::none;
    return roll < 0.10 ? Payment::full : roll < 0.25 ? Payment::partial : Payment::none;
}

// Splits a total into `parts` positive amounts.
std::vector<Minor> split(Random& random, Minor total, int parts) {
    if (total < 100) parts = 1;
    std::vector<Minor> cuts;
    while (static_cast<int>(cuts.size()) < parts - 1) {
        Minor cut = random.minor_between(total / 5, total - total / 5);
        if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<Minor> amounts;
    Minor previous = 0;
    for (Minor cut : cuts) {
        amounts.push_back(cut - previous);
        previous = cut;
    }
    amounts.push_back(total - previous);
    return amounts;
}

void plan_pieces(Random& random, const ItemPlan& item, Payment payment,
                 std::vector<Piece>& pieces) {
    Minor total = item.gross;
    int parts = 1;
    if (payment == Payment::full) {
        double roll = random.unit();
        parts = roll < 0.30 ? 1 : roll < 0.80 ? 2 : 3;
    } else {
        total = std::min(item.gross - 1, static_cast<Minor>(static_cast<double>(item.gross) *
                                                            (0.1 + 0.8 * random.unit())));
        if (total <= 0) return;
        parts = random.chance(0.3) ? 2 : 1;
    }
    const krestal::Direction direction = krestal::item_direction(item.item_type);
    int term = item.document_ago - item.due_ago;
    // Paid between the document date and a few weeks after the due date, never in the future.
    int ago = std::max(0, item.document_ago - random.between(0, term + 20));
    for (Minor amount : split(random, total, parts)) {
        pieces.push_back(Piece{item.id, direction, ago, amount, item.salary});
        ago = std::max(0, ago - random.between(1, 30));
    }
}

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

class SettlementPlanner {
  public:
    SettlementPlanner(Random& random, const Reference& reference, const Accounts& accounts)
        : random_(random), reference_(reference), accounts_(accounts) {}

    // Pieces in date order; a piece often joins the latest settlement of its
    // direction made within a few days, as a batch payment of several documents.
    void gather(std::vector<Piece> pieces, std::vector<TransactionPlan>& transactions) {
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.ago > b.ago; });
        std::map<krestal::Direction, std::size_t> latest;  // index in transactions
        std::map<krestal::Direction, int> latest_started;  // the day that settlement started
        for (const Piece& piece : pieces) {
            auto open = latest.find(piece.direction);
            if (open != latest.end() && !piece.salary && random_.chance(0.35)) {
                TransactionPlan& settlement = transactions[open->second];
                if (can_join(settlement, piece, latest_started[piece.direction])) {
                    settlement.ago = piece.ago;
                    settlement.amount += piece.amount;
                    settlement.allocations.emplace_back(piece.item_id, piece.amount);
                    continue;
                }
            }
            if (piece.salary) fund_salaries(piece, transactions);
            transactions.push_back(start(piece));
            if (piece.salary) {
                latest.erase(piece.direction);
            } else {
                latest[piece.direction] = transactions.size() - 1;
                latest_started[piece.direction] = piece.ago;
            }
        }
    }

  private:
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
        if (random_.chance(0.02)) settlement.payment_method_id.reset();
    }

    Random& random_;
    const Reference& reference_;
    const Accounts& accounts_;
};

// ---------------------------------------------------------------- transfers and corrections

// Money moved between the company's own accounts: to and from the deposit, and
// cash taken to or from the cash desk.
void plan_transfers(Random& random, const Accounts& accounts, std::int64_t item_count,
                    std::vector<TransactionPlan>& transactions) {
    const std::vector<std::pair<Id, Id>> routes = {{accounts.main, accounts.deposit},
                                                   {accounts.deposit, accounts.main},
                                                   {accounts.main, accounts.cash_desk},
                                                   {accounts.cash_desk, accounts.main}};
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

// ---------------------------------------------------------------- writing transactions

void insert_transactions(SQLite::Database& connection, Calendar& calendar, Id currency_id,
                         std::vector<TransactionPlan>& transactions, GeneratedCounts& counts) {
    // Booked in date order, as a user books them; the two legs of a transfer stay together.
    std::stable_sort(
        transactions.begin(), transactions.end(),
        [](const TransactionPlan& a, const TransactionPlan& b) { return a.ago > b.ago; });
    SQLite::Statement insert(connection,
                             "INSERT INTO cash_transactions (transaction_date, account_id, "
                             "direction, transaction_type, amount_minor, currency_id, "
                             "exchange_rate_to_base, base_amount_minor, payment_method_id, "
                             "description, transfer_group) "
                             "VALUES (?, ?, ?, ?, ?, ?, '1', ?, ?, ?, ?)");
    SQLite::Statement allocate(connection,
                               "INSERT INTO allocations (cash_transaction_id, cash_item_id, "
                               "amount_minor) VALUES (?, ?, ?)");
    for (const TransactionPlan& plan : transactions) {
        insert.bind(1, calendar.date(plan.ago));
        insert.bind(2, plan.account_id);
        insert.bind(3, krestal::stored(plan.direction));
        insert.bind(4, krestal::stored(plan.transaction_type));
        insert.bind(5, plan.amount);
        insert.bind(6, currency_id);
        insert.bind(7, plan.amount);
        bind_optional(insert, 8, plan.payment_method_id);
        bind_optional(insert, 9, plan.description);
        bind_optional(insert, 10, plan.transfer_group);
        run(insert);
        Id transaction_id = connection.getLastInsertRowid();
        ++counts.transactions;
        for (const auto& [item_id, amount] : plan.allocations) {
            allocate.bind(1, transaction_id);
            allocate.bind(2, item_id);
            allocate.bind(3, amount);
            run(allocate);
            ++counts.allocations;
        }
    }
}

void fill(SQLite::Database& connection, std::int64_t item_count, std::uint64_t seed,
          GeneratedCounts& counts) {
    // Room for the whole file in memory, so the one big transaction does not
    // spill half-written pages to the journal along the way.
    connection.exec("PRAGMA cache_size = -262144");
    Random random(seed);
    Calendar calendar;
    insert_extra_categories(connection);
    Reference reference = read_reference(connection);
    Partners partners = insert_counterparties(connection, random, item_count);
    counts.counterparties = connection.execAndGet("SELECT count(*) FROM counterparties").getInt64();

    std::vector<TransactionPlan> transactions;
    Accounts accounts = insert_accounts(connection, reference.eur, transactions);

    SQLite::Statement insert(connection,
                             "INSERT INTO cash_items (item_type, counterparty_id, description, "
                             "document_date, document_number, net_amount_minor, vat_rate_id, "
                             "gross_amount_minor, due_date, category_id, notes, currency_id, "
                             "exchange_rate_to_base, original_amount_minor, base_amount_minor, "
                             "is_cancelled) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?, ?, ?)");
    ItemPlanner planner(random, calendar, reference, partners);
    std::vector<Piece> pieces;
    for (int document_ago : document_days(random, item_count)) {
        ItemPlan item = planner.plan(document_ago);
        Payment payment = payment_for(random, item);
        // Only documents never paid can have been cancelled.
        item.cancelled = payment == Payment::none && random.chance(0.05);
        insert_item(insert, calendar, reference.eur, item);
        item.id = connection.getLastInsertRowid();
        ++counts.items;
        if (payment != Payment::none) plan_pieces(random, item, payment, pieces);
    }

    SettlementPlanner(random, reference, accounts).gather(std::move(pieces), transactions);
    plan_transfers(random, accounts, item_count, transactions);
    plan_corrections(random, accounts, item_count, transactions);
    insert_transactions(connection, calendar, reference.eur, transactions, counts);
}

}  // namespace

GeneratedCounts generate_database(const std::filesystem::path& path, std::int64_t item_count,
                                  std::uint64_t seed) {
    if (item_count < 0) throw std::invalid_argument("the item count must not be negative");
    if (std::filesystem::exists(path)) {
        throw std::runtime_error("refusing to overwrite an existing file: " + path.string());
    }
    krestal::Database database(path);
    database.initialize();
    database.set_base_currency("EUR");
    GeneratedCounts counts;
    // One transaction with prepared statements: the data store's own operations
    // would take far too long for a hundred thousand items.
    database.transaction([&](SQLite::Database& connection) {
        counts = GeneratedCounts{};
        fill(connection, item_count, seed, counts);
    });
    return counts;
}

}  // namespace krestal_bench
