#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/records.h"
#include "db/statement_records.h"
#include "platform/clock.h"
#include "utils/codes.h"

// The store's own operations reach the file through SQLiteCpp; everything
// above the store sees its records and operations only.
namespace SQLite {
class Database;
}

namespace krestal {

class ClosingConnection;

inline constexpr int SCHEMA_VERSION = 6;

struct DatabaseOptions {
    // How long an operation waits for a lock that another connection holds
    // before the engine's busy failure is passed on.
    std::chrono::milliseconds busy_timeout{20000};
};

// The one holder of the program's data. It keeps only the file's path: every
// operation opens its own connection and closes it before it returns, and every
// write runs in one immediate transaction.
class Database {
  public:
    // An empty or absent path means the default location.
    explicit Database(std::optional<std::filesystem::path> path = std::nullopt,
                      DatabaseOptions options = {});

    std::filesystem::path path;

    const DatabaseOptions& options() const { return options_; }

    // The day every operation here, and everything above the store, takes as
    // today: the computer's local date unless another clock is set.
    const platform::Clock& clock() const { return clock_; }
    void set_clock(platform::Clock clock) { clock_ = std::move(clock); }
    std::string today() const { return clock_.today(); }

    // A configured connection; its scope's end commits or rolls back, then closes.
    ClosingConnection connect() const;

    // Runs work(connection) inside BEGIN IMMEDIATE; commits when it returns,
    // rolls back and rethrows on any failure, and always closes the connection.
    // Defined in db/database_access.h, for the store's own use.
    template <class Work>
    auto transaction(Work&& work) const -> std::invoke_result_t<Work, SQLite::Database&>;
    // Runs read-only work on a short-lived connection.
    template <class Work>
    auto read(Work&& work) const -> std::invoke_result_t<Work, SQLite::Database&>;
    // Runs read-only work in one read transaction, so that every statement of
    // it sees the same state of the file.
    template <class Work>
    auto read_snapshot(Work&& work) const -> std::invoke_result_t<Work, SQLite::Database&>;

    // Schema, settings and currencies.
    void initialize() const;
    std::optional<std::string> get_setting(std::string_view key,
                                           std::optional<std::string> default_value = {}) const;
    void set_setting(std::string_view key, std::string_view value) const;
    std::vector<Currency> list_currencies() const;
    void set_base_currency(std::string_view code) const;
    std::optional<Currency> base_currency() const;

    // Cash items.
    Id add_cash_item(const CashItemInput& input) const;
    void update_cash_item(Id item_id, const CashItemInput& input) const;
    std::optional<CashItemView> get_cash_item(Id item_id) const;
    std::vector<CashItemView> list_cash_items(std::optional<ItemType> item_type = {},
                                              std::string_view search = "",
                                              bool include_cancelled = false) const;
    // What list_cash_items lists, as ids: a page reads whole only the rows in view.
    ListedItems list_cash_item_ids(std::optional<ItemType> item_type = {},
                                   std::string_view search = "") const;
    // These items, in this order; an id of no item is left out.
    std::vector<CashItemView> cash_items_by_id(const std::vector<Id>& ids) const;
    std::vector<CashItemView> list_open_items(bool incoming) const;
    void cancel_cash_item(Id item_id) const;

    // Master data.
    std::vector<Counterparty> list_counterparties(bool active_only = true) const;
    Id save_counterparty(std::string_view name, std::int64_t roles = DEFAULT_ROLES,
                         std::optional<Id> item_id = {}) const;
    std::vector<Category> list_categories(std::optional<ItemType> item_type = {},
                                          bool active_only = true) const;
    Id save_category(std::string_view name, ItemType item_type,
                     std::optional<Id> item_id = {}) const;
    std::vector<VatRate> list_vat_rates(bool active_only = true) const;
    std::vector<PaymentMethod> list_payment_methods(bool active_only = true) const;
    std::vector<AccountView> list_accounts(bool active_only = true) const;
    // The active accounts a movement may be booked on: those whose balance
    // can be summed (one that leaves 64 bits in a file written by other
    // means is left out rather than failing the list).
    std::vector<AccountView> list_bookable_accounts() const;
    // An IBAN given is checked and kept without spaces, in upper case.
    Id save_account(std::string_view name, AccountType account_type, std::string_view notes = "",
                    std::optional<Id> item_id = {}, std::string_view iban = "") const;

    // Cash movements.
    Id create_settlement(const SettlementRequest& request) const;
    Id create_adjustment(const AdjustmentRequest& request) const;
    std::string create_transfer(const TransferRequest& request) const;
    std::vector<TransactionView> list_transactions(const TransactionFilter& filter = {}) const;
    // Every movement's id in the order of list_transactions, and the movement
    // of the largest amount: a page reads whole only the rows in view.
    ListedTransactions list_transaction_ids() const;
    // These movements, in this order; an id of no movement is left out.
    std::vector<TransactionView> transactions_by_id(const std::vector<Id>& ids) const;
    Minor account_balance(Id account_id, std::optional<std::string> as_of = {}) const;
    Minor total_balance(std::optional<std::string> as_of = {}) const;

    // Forecast, dashboard figures and health checks.
    std::vector<CashItemView> due_items(std::string_view date_from, std::string_view date_to,
                                        std::optional<ItemType> item_type = {}) const;
    std::vector<ForecastDay> forecast(std::string_view date_from, std::string_view date_to) const;
    DashboardStats dashboard_stats() const;
    std::vector<CashItemView> upcoming_items(std::size_t limit = 12) const;
    // The dashboard's figures, its 30-day projection and its first open items
    // from one pass over the items.
    DashboardOverview dashboard_overview(std::size_t upcoming_limit = 12) const;
    // The three checks; a file that cannot be read gives one failed integrity
    // check that says why.
    std::vector<HealthCheck> health_checks() const;

    // Recurring obligations. `save_recurring` inserts without an id and
    // updates the obligation with it; either way it returns the id.
    Id save_recurring(const RecurringInput& input, std::optional<Id> id = std::nullopt) const;
    std::vector<RecurringView> list_recurring() const;
    std::optional<RecurringView> get_recurring(Id id) const;
    // Occurrences of active obligations up to `date_to` that are neither
    // booked nor skipped, by date, then obligation.
    std::vector<PendingOccurrence> pending_occurrences(std::string_view date_to) const;
    // Adds the item as add_cash_item does and marks the occurrence booked, in
    // one transaction; returns the item's id.
    Id book_occurrence(Id recurring_id, std::string_view occurrence_date,
                       const CashItemInput& item) const;
    void skip_occurrence(Id recurring_id, std::string_view occurrence_date) const;
    // The skipped occurrences of active obligations, by date, then obligation.
    std::vector<PendingOccurrence> skipped_occurrences() const;
    // Makes a skipped occurrence pending again; a booked one is refused (its
    // item is cancelled instead, which gives the occurrence back).
    void restore_occurrence(Id recurring_id, std::string_view occurrence_date) const;
    // The occurrence an item was booked for, if any.
    std::optional<OccurrenceOfItem> occurrence_of_item(Id item_id) const;

    // Bank statements. A line is booked through the operation of its kind,
    // and recorded, in one transaction; a line recorded before is refused.
    // Returns the id of the line's movement on the account.
    Id book_statement_line(const StatementBooking& booking) const;
    // Books the lines in order through one connection, each in a transaction
    // of its own as book_statement_line does; a refused line leaves nothing
    // behind and the others go on. One outcome per line, in their order.
    std::vector<StatementLineOutcome> book_statement_lines(
        const std::vector<StatementBooking>& bookings) const;
    // The account's booked lines, and its movements from `date_from` to
    // `date_to` (inclusive) that no line stands for.
    StatementHistory statement_history(Id account_id, std::string_view date_from = "",
                                       std::string_view date_to = "") const;
    // The open items of both directions, by due date, then oldest first.
    std::vector<CashItemView> list_every_open_item() const;

    // Reset.
    void reset_database(const ResetOptions& options) const;

    // A consistent copy of the whole database through SQLite's online backup.
    std::filesystem::path backup_to(const std::filesystem::path& destination) const;

    // Steps of initialize and the reset, each on the caller's open transaction.
    static void _migration_1(SQLite::Database& connection);
    static void _migration_2(SQLite::Database& connection);
    static void _migration_3(SQLite::Database& connection);
    static void _migration_4(SQLite::Database& connection);
    static void _migration_5(SQLite::Database& connection);
    static void _migration_6(SQLite::Database& connection);
    static void _seed_reference_data(SQLite::Database& connection);
    // The bookings of create_settlement, create_adjustment and create_transfer,
    // each on the caller's open transaction.
    static Id _book_settlement(SQLite::Database& connection, const SettlementRequest& request);
    static Id _book_adjustment(SQLite::Database& connection, const AdjustmentRequest& request);
    static std::string _book_transfer(SQLite::Database& connection, const TransferRequest& request);
    // The stored base currency id; StateError when none is stored.
    static Id _base_currency_id(SQLite::Database& connection);
    // The counterparty for a typed name (created or given the type's role bit).
    static std::optional<Id> _ensure_counterparty(SQLite::Database& connection,
                                                  const std::optional<std::string>& name,
                                                  ItemType item_type);

    // The schema version a file holds, read without changing it; absent when
    // it cannot be read.
    static std::optional<int> stored_version_of(const std::filesystem::path& file);

    // The currencies a new database offers, for a choice made before any
    // database can be read.
    static std::vector<Currency> reference_currencies();

  private:
    std::vector<HealthCheck> run_health_checks() const;
    // The item part of add_cash_item, on the caller's open transaction.
    static Id insert_cash_item(SQLite::Database& connection, const CashItemInput& input);

    DatabaseOptions options_;
    platform::Clock clock_;
};

}  // namespace krestal
