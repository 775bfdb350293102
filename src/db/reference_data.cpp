/*
 * Holds the built-in currencies, VAT rates, payment methods and categories, and writes those a
 * database lacks. Seeding can be repeated: each insert first checks for its row, so existing rows
 * are neither changed nor doubled. The currency list can also be read without a database.
 */
#include <array>

#include "db/database_access.h"
#include "utils/codes.h"

namespace krestal {

namespace {

struct SeedCurrency {
    const char* code;
    const char* name;
};
constexpr std::array<SeedCurrency, 3> SEED_CURRENCIES = {{
    {"EUR", "Евро"},
    {"USD", "Щатски долар"},
    {"GBP", "Британска лира"},
}};

struct SeedVatRate {
    // Rates are in basis points, hundredths of a percent: 900 is 9%.
    const char* label;
    int basis_points;
    const char* tax_code;
};
// Two entries share the rate 0, so the tax code and the label tell them apart, not the number.
constexpr std::array<SeedVatRate, 4> SEED_VAT_RATES = {{
    {"Без ДДС", 0, "NO_VAT"},
    {"0%", 0, "VAT_0"},
    {"9%", 900, "VAT_9"},
    {"20%", 2000, "VAT_20"},
}};

constexpr std::array<const char*, 3> SEED_PAYMENT_METHODS = {"Банков път", "В брой", "С карта"};

struct SeedCategory {
    ItemType item_type;
    const char* name;
};
// The size is written out and must follow the list: too small does not compile, too large leaves
// entries with a null name.
constexpr std::array<SeedCategory, 15> SEED_CATEGORIES = {{
    {ITEM_PURCHASE, "Материали"},
    {ITEM_PURCHASE, "Куриерски услуги"},
    {ITEM_PURCHASE, "Стоки"},
    {ITEM_PURCHASE, "Външни услуги"},
    {ITEM_PURCHASE, "Софтуер и абонаменти"},
    {ITEM_SALE, "Продажба на стоки"},
    {ITEM_SALE, "Продажба на услуги"},
    {ITEM_SALE, "Други приходи"},
    {ITEM_EXPENSE, "Данъци и ДДС"},
    {ITEM_EXPENSE, "Осигурителни вноски"},
    {ITEM_EXPENSE, "Вноски по заеми"},
    {ITEM_EXPENSE, "Заплати"},
    {ITEM_EXPENSE, "Банкови такси"},
    {ITEM_EXPENSE, "Дарения"},
    {ITEM_EXPENSE, "Други разходи"},
}};

}  // namespace

// Fills in code and name from the seed list and leaves the other fields at their defaults.
std::vector<Currency> Database::reference_currencies() {
    std::vector<Currency> currencies;
    for (const SeedCurrency& seed : SEED_CURRENCIES) {
        Currency currency;
        currency.code = seed.code;
        currency.name = seed.name;
        currencies.push_back(currency);
    }
    return currencies;
}

// Only rows that are missing are inserted: an insert that is ignored would
// still move the table's sequence on, and so rewrite the file at every start.
void Database::_seed_reference_data(SQLite::Database& connection) {
    // ?1 appears twice but is bound once, so the value inserted is the value checked. The seeded
    // currencies all get 2 minor units.
    SQLite::Statement currency(connection,
                               "INSERT INTO currencies (code, name, minor_units) SELECT ?1, ?2, 2 "
                               "WHERE NOT EXISTS (SELECT 1 FROM currencies WHERE code = ?1)");
    for (const SeedCurrency& seed : SEED_CURRENCIES) {
        currency.bind(1, seed.code);
        currency.bind(2, seed.name);
        currency.exec();
        // A statement that has been stepped must be reset before it can be bound again; the next
        // round's bind would fail otherwise.
        currency.reset();
    }
    // Either a matching label or a matching tax code counts as present, so a rate whose label was
    // changed is not added a second time.
    SQLite::Statement vat(connection,
                          "INSERT INTO vat_rates (label, rate_basis_points, tax_code) "
                          "SELECT ?1, ?2, ?3 WHERE NOT EXISTS (SELECT 1 FROM vat_rates "
                          "WHERE label = ?1 OR tax_code = ?3)");
    for (const SeedVatRate& seed : SEED_VAT_RATES) {
        vat.bind(1, seed.label);
        vat.bind(2, seed.basis_points);
        vat.bind(3, seed.tax_code);
        vat.exec();
        vat.reset();
    }
    SQLite::Statement method(connection,
                             "INSERT INTO payment_methods (name) SELECT ?1 "
                             "WHERE NOT EXISTS (SELECT 1 FROM payment_methods WHERE name = ?1)");
    for (const char* name : SEED_PAYMENT_METHODS) {
        method.bind(1, name);
        method.exec();
        method.reset();
    }
    // The same name may exist under another item type, so both are compared.
    SQLite::Statement category(connection,
                               "INSERT INTO categories (name, item_type) SELECT ?1, ?2 "
                               "WHERE NOT EXISTS (SELECT 1 FROM categories "
                               "WHERE name = ?1 AND item_type = ?2)");
    for (const SeedCategory& seed : SEED_CATEGORIES) {
        category.bind(1, seed.name);
        category.bind(2, stored(seed.item_type));
        category.exec();
        category.reset();
    }
}

}  // namespace krestal
