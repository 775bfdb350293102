/*
 * Walks a throwaway database through bookings whose balances are worked out in advance and
 * compares them with what the database reports. Control passes from run_self_test to run_stages,
 * where the stages build on rows left by earlier ones, so their order matters: the resets come
 * last because they wipe the accounts and items the money checks need. A mismatch is thrown as
 * SelfTestFailure and ends the run. The log is written stage by stage, so after a failure it shows
 * how far the run got.
 */
#include "selftest/self_test.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backup/backup_service.h"
#include "platform/line_end.h"
#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "utils/codes.h"
#include "utils/dates.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

constexpr const char* LOG_NAME = "Veltrano-selftest.log";

fs::path log_path() {
    return platform::temp_directory() / LOG_NAME;
}

// Truncates, so the log holds one run only. Binary mode keeps the runtime from translating the
// line end a second time.
void start_log() {
    std::ofstream log(log_path(), std::ios::binary | std::ios::trunc);
    log << "START" << platform::LINE_END;
}

// Opens, appends and closes, so the log shows the progress of a run that stops.
void checkpoint(const char* line) {
    std::ofstream log(log_path(), std::ios::binary | std::ios::app);
    log << platform::with_line_ends(line) << platform::LINE_END;
}

// Throws instead of returning a result, so a stage stops at its first false condition and the
// lines after a check may rely on it.
void check(bool condition, const std::string& what) {
    if (!condition) throw SelfTestFailure("self-test check failed: " + what);
}

bool has_standard_output() {
#ifdef _WIN32
    // A windowed program started from Explorer has no standard output at all.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE when
    // the call fails; either way there is nowhere to print.
    return output != nullptr && output != INVALID_HANDLE_VALUE;
#else
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
#endif
}

Id vat_rate_id(const Database& database, const std::string& label) {
    for (const VatRate& rate : database.list_vat_rates()) {
        if (rate.label == label) return rate.id;
    }
    throw SelfTestFailure("self-test check failed: VAT rate " + label);
}

std::string describe(const std::vector<HealthCheck>& checks) {
    std::ostringstream text;
    text << "[";
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (i > 0) text << ", ";
        text << "HealthCheck(name=" << checks[i].name
             << ", ok=" << (checks[i].ok ? "True" : "False") << ", detail=" << checks[i].detail
             << ")";
    }
    text << "]";
    return text.str();
}

// Takes the rows by const reference, so the temporary list a database call returns lives until the
// search ends. No rows give false, so a negated check passes on an empty list.
template <class Rows, class Predicate>
bool any_of(const Rows& rows, Predicate predicate) {
    return std::any_of(rows.begin(), rows.end(), predicate);
}

void check_portable_package(const BackupService& backups, const fs::path& folder) {
    fs::path written = backups.create_portable_archive(folder / "portable.zip");
    ZipReader archive(written);
    std::vector<std::string> names = archive.entry_names();
    for (const char* name : {"README.txt", "portable.mode", "Veltrano.exe", "Data/krestal.db"}) {
        check(std::find(names.begin(), names.end(), name) != names.end(),
              std::string("portable entry ") + name);
    }
    std::string database = archive.read_entry("Data/krestal.db");
    // The header is 15 characters and a zero byte. The explicit length of 16 keeps that zero in
    // the string; without it the string would end before the zero.
    check(
        database.size() >= 16 && database.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0,
        "portable database header");
    // Compares lengths only: the packed program must be as long as the one now running.
    check(archive.entry_size("Veltrano.exe") == fs::file_size(platform::executable_path()),
          "portable executable size");
}

}  // namespace

// Adds an item with the 20% rate and the first category of its type. The amount is handed over as
// net and gross alike, yet run_stages expects 12000 for a purchase of 10000, so the gross passed
// here is not the one that counts there.
Id _item(const Database& database, ItemType item_type, std::int64_t amount_minor,
         const std::string& name, const std::string& due_date) {
    std::vector<Category> categories = database.list_categories(item_type);
    // The front() below needs at least one category.
    check(!categories.empty(), "categories of the item type");
    const bool expense = item_type == ITEM_EXPENSE;
    return database.add_cash_item(CashItemInput{
        .item_type = item_type,
        .counterparty_name = expense ? "" : name,
        .description = expense ? name : "",
        .document_date = database.today(),
        .document_number =
            "TEST-" + std::to_string(stored(item_type)) + "-" + std::to_string(amount_minor),
        .net_amount_minor = amount_minor,
        .gross_amount_minor = amount_minor,
        .vat_rate_id = vat_rate_id(database, "20%"),
        .due_date = due_date,
        .category_id = categories.front().id,
        .notes = "self-test",
    });
}

namespace {

// The database is local to this function, so it is destroyed before run_self_test removes the
// folder that holds its file.
void run_stages(const fs::path& folder_path) {
    Database database(folder_path / "test.db");
    // Read once, so the due date and the forecast window start from the same day even if midnight
    // passes during the run.
    const std::string today = database.today();
    database.initialize();
    check(!any_of(database.list_currencies(), [](const Currency& c) { return c.code == "BGN"; }),
          "BGN is not offered");
    database.set_base_currency("EUR");
    checkpoint("DATABASE INITIALIZED");

    Id bank = database.save_account("Тестова банка", ACCOUNT_BANK);
    Id cash = database.save_account("Тестова каса", ACCOUNT_CASH);
    const std::string due = add_days(today, 5);
    Id purchase = _item(database, ITEM_PURCHASE, 10000, "Доставчик Тест", due);
    Id sale = _item(database, ITEM_SALE, 20000, "Клиент Тест", due);
    Id expense = _item(database, ITEM_EXPENSE, 5000, "ДДС за внасяне", due);
    checkpoint("ITEMS CREATED");

    check(database.get_cash_item(purchase).value().gross_amount_minor == 12000, "purchase gross");
    database.create_adjustment({.transaction_date = today,
                                .account_id = bank,
                                .amount_minor = 100000,
                                .incoming = true,
                                .description = "Начално салдо",
                                .opening = true});
    const Id method = database.list_payment_methods().front().id;
    // Pays 6000 of the purchase's 12000 and the whole expense, 11000 in all, which takes the bank
    // from 100000 to 89000. The part payment gives the partly paid status checked below.
    database.create_settlement({.incoming = false,
                                .transaction_date = today,
                                .account_id = bank,
                                .payment_method_id = method,
                                .allocations = {{purchase, 6000}, {expense, 5000}},
                                .description = "Тестово плащане"});
    checkpoint("OUTGOING SETTLEMENT CREATED");
    CashItemView purchase_view = database.get_cash_item(purchase).value();
    check(purchase_view.remaining_minor == 6000, "purchase remaining");
    check(purchase_view.status == "Частично платена", "purchase status");
    // Zero after a payment of 5000 means the expense is owed at the amount given, with no VAT on
    // top, though _item sets the 20% rate on it too.
    check(database.get_cash_item(expense).value().remaining_minor == 0, "expense remaining");

    // Read back so that the receipt clears the sale in full: 20000 plus 20% VAT is 24000.
    const Minor sale_remaining = database.get_cash_item(sale).value().remaining_minor;
    database.create_settlement({.incoming = true,
                                .transaction_date = today,
                                .account_id = bank,
                                .payment_method_id = method,
                                .allocations = {{sale, sale_remaining}},
                                .description = "Тестово постъпление"});
    checkpoint("INCOMING SETTLEMENT CREATED");

    database.create_transfer({.transaction_date = today,
                              .source_account_id = bank,
                              .destination_account_id = cash,
                              .amount_minor = 10000,
                              .description = "Тестов трансфер"});
    checkpoint("TRANSFER CREATED");

    check(database.account_balance(cash) == 10000, "cash desk balance");
    // 100000 - 11000 + 24000 = 113000. The transfer moves 10000 between two of the accounts and
    // leaves the total alone.
    check(database.total_balance() == 113000, "total balance");
    std::vector<ForecastDay> days = database.forecast(today, add_days(today, 10));
    // Only the purchase's 6000 is still open, due on day 5 and so inside the ten-day window:
    // 113000 - 6000 = 107000 on the last day.
    check(!days.empty() && days.back().projected_balance_minor == 107000, "forecast");
    std::vector<HealthCheck> checks = database.health_checks();
    if (!std::all_of(checks.begin(), checks.end(), [](const HealthCheck& c) { return c.ok; })) {
        throw SelfTestFailure(describe(checks));
    }
    checkpoint("HEALTH CHECKS PASSED");

    BackupService backups(database);
    fs::path archive = backups.create_backup(folder_path / "test.krestalbackup");
    BackupManifest manifest = backups.inspect_backup(archive);
    // A manifest without the key yields the empty default, which fails the check just as a wrong
    // currency does.
    check(manifest.value("base_currency", "") == "EUR", "backup base currency");
    checkpoint("BACKUP PASSED");

    // A run that is not packaged skips this stage, so its log lacks the line even when the test
    // passes.
    if (platform::is_packaged()) {
        check_portable_package(backups, folder_path);
        checkpoint("PORTABLE ARCHIVE PASSED");
    }

    // The seeded categories could not show that a reset keeps added rows, so one category and one
    // counterparty are added to look for.
    const std::string kept_category = "Тестова запазена категория";
    const std::string kept_counterparty = "Тестов запазен контрагент";
    database.save_category(kept_category, ITEM_PURCHASE);
    database.save_counterparty(kept_counterparty, 3);
    // USD differs from the EUR set earlier, so the currency check cannot pass by the old value
    // staying in place.
    database.reset_database(
        {.base_currency_code = "USD", .keep_categories = true, .keep_counterparties = true});
    check(database.base_currency().value().code == "USD", "first reset currency");
    check(database.list_cash_items().empty(), "first reset items");
    check(database.list_transactions().empty(), "first reset transactions");
    check(database.list_accounts().empty(), "first reset accounts");
    check(any_of(database.list_categories(),
                 [&](const Category& c) { return c.name == kept_category; }),
          "kept category");
    check(any_of(database.list_counterparties(),
                 [&](const Counterparty& c) { return c.name == kept_counterparty; }),
          "kept counterparty");
    // The same rows under opposite flags: what survived the first reset must now be gone.
    database.reset_database(
        {.base_currency_code = "EUR", .keep_categories = false, .keep_counterparties = false});
    check(database.base_currency().value().code == "EUR", "second reset currency");
    check(database.list_counterparties().empty(), "second reset counterparties");
    check(!any_of(database.list_categories(),
                  [&](const Category& c) { return c.name == kept_category; }),
          "category dropped");
    check(!database.list_categories(ITEM_PURCHASE).empty(), "seeded categories back");
    checkpoint("DATABASE RESET PASSED");
}

}  // namespace

void run_self_test() {
    // Comes before the folder is made, so a failure to create it leaves START alone in the log and
    // not the lines of an earlier run.
    start_log();
    {
        platform::TemporaryFolder folder("krestal-selftest-");
        run_stages(folder.path());
        if (has_standard_output()) {
            std::fputs("SELF-TEST OK\n", stdout);
            std::fflush(stdout);
        }
    }  // the folder is removed here, on failure as well
    // Written after the folder's scope has closed, so this line also means that the clean-up has
    // run.
    checkpoint("SELF-TEST OK");
}

}  // namespace krestal
