/*
 * Builds a new database file holding a made-up business. generate_database initializes the file
 * and runs fill in a single transaction, which writes partners, accounts and cash items, then
 * transactions with their allocations, and last the recurring obligations. Items are written as
 * they are planned, while cash movements gather in one list that is sorted by date before it is
 * written. The steps that draw random values share one Random, so adding, dropping or reordering a
 * draw changes the data generated after it.
 */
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
#include "generator_fixed_data.h"
#include "generator_plans.h"
#include "payment_plans.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/money.h"

namespace krestal_bench {

namespace {

using namespace plans;

// Cuts month and year by position out of a YYYY-MM-DD date: "2024-03-15" gives "03.2024".
std::string month_text(const std::string& iso_date) {
    return iso_date.substr(5, 2) + "." + iso_date.substr(0, 4);
}

// Pads with zeros on the left, so 42 becomes "0000000042"; a longer number keeps all its digits.
std::string ten_digits(std::int64_t number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%010lld", static_cast<long long>(number));
    return buffer;
}

// Binds SQL NULL when there is no value: in SQLiteCpp, bind with only an index does that. A
// missing counterparty or note is thus stored as NULL and not as 0 or an empty text.
template <class T>
void bind_optional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

// Executes a prepared statement and readies it for the next row. SQLite keeps bound values across
// a reset, so without clearBindings a parameter left unbound would silently repeat the value of
// the row before.
void run(SQLite::Statement& statement) {
    statement.exec();
    statement.reset();
    statement.clearBindings();
}

// ---------------------------------------------------------------- reference data

Reference read_reference(SQLite::Database& connection) {
    Reference reference;
    reference.eur =
        connection.execAndGet("SELECT id FROM currencies WHERE code = 'EUR'").getInt64();

    std::vector<double> weights;
    SQLite::Statement vat(connection,
                          "SELECT id, rate_basis_points FROM vat_rates WHERE is_active = 1 "
                          "ORDER BY id");
    // vat_rates and weights grow in step, so an index drawn from the distribution is also the
    // index of its rate. The weights are relative and need not add up to 100: rates of 2000, 900
    // and 0 basis points would weigh 75, 10 and 7.5, and the first would be drawn about 81 % of
    // the time.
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
    // One statement serves the three lookups. The reset is needed because SQLite refuses to bind
    // while a statement is still on a row. An unknown name yields 0 and no error.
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
            .push_back({category.getColumn(0).getInt64(), category.getColumn(1).getString()});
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
    // One draw is split by cumulative limits: 15 % of the names come from the LATIN lists, the
    // next 10 % are a person's name after "ЕТ", and the remaining 75 % come from the CYRILLIC
    // lists.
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
        // On a clash a whole new name is drawn and numbered, from 2 upwards. If "A" is taken, the
        // next try may be "B 2" and then "C 3", so the result need not resemble the name that
        // clashed.
        for (int suffix = 2; taken.count(name) > 0; ++suffix) {
            name = company_name(random) + " " + std::to_string(suffix);
        }
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

// Writes the trading partners and the fixed expense recipients and returns their row ids by role.
// roles is a bit mask: 1 is a supplier, 2 a customer, 3 both, and 4 an expense recipient. A
// partner with 3 lands in both pools.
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
    // One partner for every 50 items, but at least ten: 10 000 items give 200 partners, while 300
    // items give 10 and not 6.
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
        // The opening balance is planned as an incoming transaction and written later with the
        // others. Its age of HISTORY_DAYS + 1 puts it before the oldest document, which is at most
        // HISTORY_DAYS - 1 days old.
        TransactionPlan opening;
        opening.ago = HISTORY_DAYS + 1;
        opening.account_id = ids.back();
        opening.direction = krestal::DIRECTION_IN;
        opening.transaction_type = krestal::TX_OPENING;
        opening.amount = plan.opening;
        opening.description = "Начално салдо";
        transactions.push_back(opening);
    }
    // Accounts are taken by position, so ACCOUNT_PLANS needs at least four entries, in the order
    // of the fields of Accounts.
    return Accounts{ids[0], ids[1], ids[2], ids[3]};
}

// ---------------------------------------------------------------- items

std::optional<Id> category_named(const Reference& reference, krestal::ItemType item_type,
                                 const std::string& name) {
    // An item type without categories and an unknown name both give no value; the item is then
    // stored with a NULL category.
    auto found = reference.categories.find(item_type);
    if (found == reference.categories.end()) return std::nullopt;
    for (const CategoryChoice& choice : found->second) {
        if (choice.name == name) return choice.id;
    }
    return std::nullopt;
}

// Turns a document's age into a complete item without touching the database. The counters for
// sales, expenses and each supplier's invoices live between calls, so one planner must serve the
// whole run; a second one would repeat the sale numbers. It keeps references to its constructor
// arguments, which must outlive it.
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
        // Ages count days back from today, so a future due date is negative: a document 2 days old
        // with a term of 5 days gets -3. This leaves items that are still to fall due.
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
        // The counter is raised before use, so the first sale is 1000000001; SEARCH_FEW_TEXT in
        // the header depends on that start.
        item.document_number = sale ? ten_digits(++sale_number_) : supplier_number(counterparty);

        const std::vector<CategoryChoice>& categories = reference_.categories.at(item_type);
        // About 5 % of the trades stay without a category, and therefore without a description
        // too. Of the others, 15 % go without a description even when their category has one.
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
        // The counter rises only for the half that gets a number, so the numbers run without gaps.
        if (random_.chance(0.5)) item.document_number = "ПН-" + std::to_string(++expense_number_);
        item.net = random_.amount(kind.low, kind.high);
        item.gross = item.net;
    }

    // Each supplier numbers its own invoices; the sequence keeps them unique.
    std::string supplier_number(Id supplier) {
        // A supplier's first invoice draws a random start and later ones count up from it: a start
        // of 41 gives "0000000042" and then "0000000043".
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

// Binds one planned item in the column order of the INSERT prepared in fill. That SQL fixes the
// exchange rate at '1', so the original amount (13) and the base amount (14) are both the gross.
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
        // The row id must be read before the allocations are written, because each insert replaces
        // the connection's last row id.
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

// A business's recurring obligations: salaries, taxes, rents and instalments,
// most of them monthly, started within the last two months so that a few
// occurrences of each are pending, and one of every ten occurrences skipped.
constexpr int OBLIGATION_COUNT = 200;

// Writes the obligations straight to the table. When there are suppliers, every fifth one is a
// rent owed to one of them, 40 of the 200; the others are expenses without a counterparty.
void insert_obligations(SQLite::Database& connection, Random& random, Calendar& calendar,
                        const Partners& partners) {
    SQLite::Statement insert(
        connection,
        "INSERT INTO recurring_items (item_type, counterparty_id, "
        "description, net_amount_minor, vat_rate_id, gross_amount_minor, "
        "first_date, every_months, due_days) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement skip(connection,
                           "INSERT INTO recurring_occurrences (recurring_id, occurrence_date, "
                           "is_skipped) VALUES (?, ?, 1)");
    // Repeating the 1 makes monthly the commonest period: four of the six entries, against one for
    // three months and one for twelve.
    constexpr int PERIODS[] = {1, 1, 1, 1, 3, 12};
    for (int index = 0; index < OBLIGATION_COUNT; ++index) {
        const bool rent = !partners.suppliers.empty() && index % 5 == 0;
        const Minor amount = random.minor_between(20000, 2500000);
        insert.bind(
            1, static_cast<std::int64_t>(rent ? krestal::ITEM_PURCHASE : krestal::ITEM_EXPENSE));
        bind_optional(
            insert, 2,
            rent ? std::optional<Id>(partners.suppliers[random.index(partners.suppliers.size())])
                 : std::nullopt);
        insert.bind(
            3, std::string(rent ? "Наем" : "Регулярно плащане") + " " + std::to_string(index + 1));
        insert.bind(4, amount);
        // The seeded "Без ДДС": the gross is the net.
        bind_optional(insert, 5, rent ? std::optional<Id>(1) : std::nullopt);
        insert.bind(6, amount);
        const std::string first_date = calendar.date(random.between(0, 60));
        insert.bind(7, first_date);
        insert.bind(8, PERIODS[random.index(std::size(PERIODS))]);
        insert.bind(9, rent ? 5 : 0);
        run(insert);
        // Every tenth obligation, 20 in all, has the occurrence on its first date marked as
        // skipped.
        if (index % 10 == 0) {
            skip.bind(1, connection.getLastInsertRowid());
            skip.bind(2, first_date);
            run(skip);
        }
    }
}

// Needs an initialized database, an open transaction and counts that start at zero. The extra
// categories go in before read_reference, which would otherwise not load them for the planner. The
// negative cache size is in KiB, so 262144 means 256 MiB.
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
    // Counted in the table, so the expense recipients are included along with the trading
    // partners.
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
        // The id is set before plan_pieces gets the item, so that payments can be tied to its row.
        item.id = connection.getLastInsertRowid();
        ++counts.items;
        if (payment != Payment::none) plan_pieces(random, item, payment, pieces);
    }

    // pieces is moved away and must not be used afterwards. This call and the next two receive the
    // same transactions list, so insert_transactions has to wait until they are done.
    gather_settlements(random, reference, accounts, std::move(pieces), transactions);
    plan_transfers(random, accounts, item_count, transactions);
    plan_corrections(random, accounts, item_count, transactions);
    insert_transactions(connection, calendar, reference.eur, transactions, counts);
    insert_obligations(connection, random, calendar, partners);
}

}  // namespace

// Refuses a negative count or an existing path before creating anything, so a refused call leaves
// no new file. A count of 0 is accepted and still gives ten trading partners.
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
        // Reset inside the callback, so the counts describe one run of it even if it were called
        // again.
        counts = GeneratedCounts{};
        fill(connection, item_count, seed, counts);
    });
    return counts;
}

}  // namespace krestal_bench
