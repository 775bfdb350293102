/*
 * Stores recurring obligations and works out which of their payments are still to be booked. An
 * open occurrence has no row of its own: dates are computed from the first date, the period and
 * the last date, and recurring_occurrences holds those already booked or skipped. The lists
 * subtract the stored dates from the computed ones through SettledOccurrences. Saving validates
 * the form, computes the gross amount, writes the row and then settles past dates where an edit or
 * a new obligation calls for it. Booking and skipping check the date first and record it in the
 * same transaction.
 */
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/database_access.h"
#include "db/recurring_occurrences.h"
#include "db/sql_values.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"
#include "utils/money.h"
#include "utils/recurrence.h"
#include "utils/text.h"

namespace krestal {

namespace {

constexpr const char* ALREADY_DONE = "Това плащане вече е осчетоводено или пропуснато.";
// The error text in validate spells out 365 too, so the two have to change together.
constexpr int MAX_DUE_DAYS = 365;

// The column order is a contract with read_recurring, which reads by position from 0 to 17. The
// text ends before any WHERE or ORDER BY because read_all appends both. The left joins keep
// obligations that have no counterparty or no category.
constexpr const char* RECURRING_COLUMNS =
    "SELECT r.id, r.item_type, r.counterparty_id, cp.name, r.description, r.category_id, "
    "cat.name, r.net_amount_minor, r.vat_rate_id, r.gross_amount_minor, r.first_date, "
    "r.every_months, r.due_days, r.last_date, r.notes, r.is_active, r.created_at, r.updated_at "
    "FROM recurring_items r "
    "LEFT JOIN counterparties cp ON cp.id = r.counterparty_id "
    "LEFT JOIN categories cat ON cat.id = r.category_id";

bool needs_counterparty(ItemType item_type) {
    return item_type == ITEM_PURCHASE || item_type == ITEM_SALE;
}

// Everything that can be checked without the file, in the order of the form.
void validate(const RecurringInput& input) {
    if (!is_known(ITEM_LABELS, input.item_type)) throw ValidationError("Невалиден вид позиция.");
    // A missing name and an empty one are treated alike. An expense skips this check and may go
    // without a counterparty.
    if (needs_counterparty(input.item_type) &&
        !trimmed_or_null(input.counterparty_name.value_or(""))) {
        throw ValidationError("Контрагентът е задължителен.");
    }
    if (!trimmed_or_null(input.description)) throw ValidationError("Описанието е задължително.");
    require_amount_within_limit(input.net_amount_minor);
    // The parsed value is dropped; the call is made for its check. The comparison with the last
    // date further down relies on it, since ISO dates sort as text only when well formed.
    parse_iso_date(input.first_date);
    if (!is_recurrence_period(input.every_months)) {
        throw ValidationError("Изберете през колко месеца се повтаря плащането.");
    }
    if (input.due_days < 0 || input.due_days > MAX_DUE_DAYS) {
        throw ValidationError("Падежът трябва да бъде от 0 до 365 дни след датата на плащането.");
    }
    if (input.last_date) {
        parse_iso_date(*input.last_date);
        // Equal dates pass, which gives an obligation with a single occurrence.
        if (*input.last_date < input.first_date) {
            throw ValidationError("Последната дата не може да бъде преди първата.");
        }
    }
}

// The gross amount as an item of the same kind would have it.
Minor gross_of(SQLite::Database& connection, const RecurringInput& input) {
    // An expense carries no VAT, so its gross is the net as entered. For the other kinds the rate
    // comes from the database: a net of 10000 at 2000 basis points (20%) gives 12000.
    Minor gross = input.net_amount_minor;
    if (input.item_type != ITEM_EXPENSE) {
        if (!input.vat_rate_id) throw ValidationError("Изберете валидна ставка за ДДС.");
        SQLite::Statement rate(
            connection, "SELECT rate_basis_points FROM vat_rates WHERE id = ? AND is_active = 1");
        // An inactive rate finds no row and so gets the same message as an unknown one.
        rate.bind(1, *input.vat_rate_id);
        if (!rate.executeStep()) throw ValidationError("Изберете валидна ставка за ДДС.");
        gross = gross_from_net(input.net_amount_minor, rate.getColumn(0).getInt64());
    }
    // The limit is checked again because VAT can lift a net amount that passed validate above it.
    // Zero and negative amounts are refused here, not in validate.
    require_amount_within_limit(gross);
    if (gross <= 0) throw ValidationError("Сумата трябва да бъде по-голяма от нула.");
    return gross;
}

// Reads the current row of a RECURRING_COLUMNS query. It leaves next_date unset, because that is
// computed and not stored; add_next_dates fills it in for the callers that need it.
RecurringView read_recurring(SQLite::Statement& row) {
    RecurringView view;
    view.id = row.getColumn(0).getInt64();
    view.item_type = code_of<ItemType>(row.getColumn(1));
    view.counterparty_id = optional_integer(row.getColumn(2));
    view.counterparty_name = optional_text(row.getColumn(3));
    view.description = row.getColumn(4).getString();
    view.category_id = optional_integer(row.getColumn(5));
    view.category_name = optional_text(row.getColumn(6));
    view.net_amount_minor = row.getColumn(7).getInt64();
    view.vat_rate_id = optional_integer(row.getColumn(8));
    view.gross_amount_minor = row.getColumn(9).getInt64();
    view.first_date = row.getColumn(10).getString();
    view.every_months = row.getColumn(11).getInt();
    view.due_days = row.getColumn(12).getInt();
    view.last_date = optional_text(row.getColumn(13));
    view.notes = optional_text(row.getColumn(14));
    view.is_active = row.getColumn(15).getInt() != 0;
    view.created_at = row.getColumn(16).getString();
    view.updated_at = row.getColumn(17).getString();
    return view;
}

// Compares just the three fields that decide the dates. An edit of the amount, the description or
// due_days leaves the schedule the same, so save_recurring does not touch past occurrences for it.
bool same_schedule(const RecurringView& stored, const RecurringInput& input) {
    return stored.first_date == input.first_date && stored.every_months == input.every_months &&
           stored.last_date == input.last_date;
}

// Works for both RecurringView and RecurringInput, since they name these three fields alike. The
// values are given in the order in which Schedule declares them.
template <typename Obligation>
Schedule schedule_of(const Obligation& obligation) {
    return {obligation.first_date, obligation.every_months, obligation.last_date};
}

// Every obligation, or the one with `id`, or only the active ones.
enum class Which { every, active };

// An `id` takes precedence over `which`: with both given, the active filter is not applied. An
// unknown id gives an empty list, which the callers turn into an error or an empty result.
std::vector<RecurringView> read_all(SQLite::Database& connection, Which which,
                                    std::optional<Id> id = std::nullopt) {
    std::string sql = RECURRING_COLUMNS;
    if (id) {
        sql += " WHERE r.id = :id";
    } else if (which == Which::active) {
        sql += " WHERE r.is_active = 1";
    }
    SQLite::Statement query(connection, sql + " ORDER BY r.id");
    // The :id parameter exists only in the text built for a single obligation, and binding a name
    // the statement lacks throws.
    if (id) query.bind(":id", *id);
    std::vector<RecurringView> views;
    while (query.executeStep()) views.push_back(read_recurring(query));
    return views;
}

// Each obligation's first occurrence that is neither booked nor skipped, as
// far as `horizon` (its last date permitting).
void add_next_dates(SQLite::Database& connection, std::vector<RecurringView>& views,
                    const std::string& horizon) {
    // Loaded once for the whole list, so the settled dates cost one query and not one per
    // obligation.
    const SettledOccurrences settled(connection);
    for (RecurringView& view : views) {
        std::vector<std::string> open = settled.open_dates(view.id, schedule_of(view), horizon);
        // With nothing open up to the horizon, next_date stays empty, as for an obligation whose
        // last date has passed and whose occurrences are all settled.
        if (!open.empty()) view.next_date = std::move(open.front());
    }
}

// The furthest date a next occurrence is looked for from `today`: no period is
// longer than a year.
std::string next_date_horizon(std::string_view today) {
    // Two leap years' worth of days, 732: from 2024-01-01 the search reaches 2026-01-02. The
    // second year leaves room for a yearly obligation whose next date is already settled.
    return add_days(today, 2 * 366);
}

// For the writing methods, where an unknown id is an error. get_recurring returns an empty result
// instead.
RecurringView existing(SQLite::Database& connection, Id recurring_id) {
    std::vector<RecurringView> found = read_all(connection, Which::every, recurring_id);
    if (found.empty()) throw ValidationError("Записът не е намерен.");
    return std::move(found.front());
}

// Refuses a date that is no occurrence of the obligation, or one already settled.
void require_open_occurrence(SQLite::Database& connection, const RecurringView& obligation,
                             std::string_view occurrence_date) {
    parse_iso_date(occurrence_date);
    // Checked against the schedule as stored now, so a date taken from a list read before an edit
    // of the schedule can be refused here.
    if (!is_occurrence_date(obligation.first_date, obligation.every_months, obligation.last_date,
                            occurrence_date)) {
        throw ValidationError("Датата не е дата на това регулярно плащане.");
    }
    SQLite::Statement settled(connection,
                              "SELECT 1 FROM recurring_occurrences "
                              "WHERE recurring_id = ? AND occurrence_date = ?");
    settled.bind(1, obligation.id);
    settled.bind(2, std::string(occurrence_date));
    // A StateError, unlike the ValidationErrors above: the date itself is valid, but it has
    // already been dealt with.
    if (settled.executeStep()) throw StateError(ALREADY_DONE);
}

}  // namespace

std::vector<PendingOccurrence> pending_occurrences_on(SQLite::Database& connection,
                                                      std::string_view date_to) {
    const SettledOccurrences settled(connection);
    std::vector<PendingOccurrence> pending;
    // Inactive obligations give no pending payments, though their settled rows stay in the table.
    for (const RecurringView& obligation : read_all(connection, Which::active)) {
        for (std::string& date :
             settled.open_dates(obligation.id, schedule_of(obligation), date_to)) {
            PendingOccurrence occurrence;
            occurrence.recurring_id = obligation.id;
            // Must come before the move below, which empties `date`. An occurrence on 2024-01-31
            // with 10 due days falls due on 2024-02-10.
            occurrence.due_date = add_days(date, obligation.due_days);
            occurrence.occurrence_date = std::move(date);
            occurrence.item_type = obligation.item_type;
            occurrence.gross_amount_minor = obligation.gross_amount_minor;
            occurrence.description = obligation.description;
            occurrence.counterparty_name = obligation.counterparty_name;
            // The counterparty's name is shown when there is one; otherwise the description stands
            // in, as for an expense without a counterparty.
            occurrence.display_name = has_text(obligation.counterparty_name)
                                          ? *obligation.counterparty_name
                                          : obligation.description;
            pending.push_back(std::move(occurrence));
        }
    }
    // The loop above groups the dates by obligation. This puts them in order of occurrence date,
    // not due date, with the obligation's id deciding between equal dates.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingOccurrence& a, const PendingOccurrence& b) {
                         if (a.occurrence_date != b.occurrence_date) {
                             return a.occurrence_date < b.occurrence_date;
                         }
                         return a.recurring_id < b.recurring_id;
                     });
    return pending;
}

// Inserts without an `id` and updates with one. Checks that need no database run before the
// transaction opens; the VAT rate and the existing row are checked inside it.
Id Database::save_recurring(const RecurringInput& input, std::optional<Id> id) const {
    validate(input);
    return transaction([&](SQLite::Database& connection) -> Id {
        const std::optional<Id> counterparty_id =
            _ensure_counterparty(connection, input.counterparty_name, input.item_type);
        const Minor gross = gross_of(connection, input);
        // Read before the update overwrites the row, since the old schedule is needed afterwards
        // for comparison. It also throws when the id is unknown, so the update does not silently
        // match no row.
        const std::optional<RecurringView> before =
            id ? std::optional(existing(connection, *id)) : std::nullopt;
        // Both statements use the same parameter names, so one set of binds serves either. Only
        // :id belongs to the update alone. A new column has to be added to both texts.
        SQLite::Statement write(
            connection,
            id ? "UPDATE recurring_items SET item_type = :item_type, counterparty_id = "
                 ":counterparty_id, description = :description, category_id = :category_id, "
                 "net_amount_minor = :net, vat_rate_id = :vat_rate_id, gross_amount_minor = "
                 ":gross, first_date = :first_date, every_months = :every_months, due_days = "
                 ":due_days, last_date = :last_date, notes = :notes, is_active = :is_active, "
                 "updated_at = CURRENT_TIMESTAMP WHERE id = :id"
               : "INSERT INTO recurring_items (item_type, counterparty_id, description, "
                 "category_id, net_amount_minor, vat_rate_id, gross_amount_minor, first_date, "
                 "every_months, due_days, last_date, notes, is_active) VALUES (:item_type, "
                 ":counterparty_id, :description, :category_id, :net, :vat_rate_id, :gross, "
                 ":first_date, :every_months, :due_days, :last_date, :notes, :is_active)");
        write.bind(":item_type", stored(input.item_type));
        bind_optional(write, ":counterparty_id", counterparty_id);
        // The dereference relies on validate having refused a description that trims to nothing.
        write.bind(":description", *trimmed_or_null(input.description));
        bind_optional(write, ":category_id", input.category_id);
        // An expense is stored with equal net and gross and no VAT rate, even if the form still
        // carried a rate from another kind.
        write.bind(":net", input.item_type == ITEM_EXPENSE ? gross : input.net_amount_minor);
        bind_optional(write, ":vat_rate_id",
                      input.item_type == ITEM_EXPENSE ? std::nullopt : input.vat_rate_id);
        write.bind(":gross", gross);
        write.bind(":first_date", input.first_date);
        write.bind(":every_months", input.every_months);
        write.bind(":due_days", input.due_days);
        bind_optional(write, ":last_date", input.last_date);
        bind_optional(write, ":notes", trimmed_or_null(input.notes.value_or("")));
        write.bind(":is_active", input.is_active ? 1 : 0);
        if (id) write.bind(":id", *id);
        write.exec();
        // Taken right after the write: the calls below insert occurrence rows, which would change
        // the last inserted id.
        const Id saved = id ? *id : connection.getLastInsertRowid();
        // Runs after the update and within its transaction, so the new schedule and the dates
        // passed over because of it are written together.
        if (before && !same_schedule(*before, input)) {
            pass_over_new_earlier_dates(connection, saved, schedule_of(*before),
                                        schedule_of(input));
        }
        // Applies to new obligations alone. On an edit paid_before is ignored, because occurrences
        // may already be recorded for those dates.
        if (!before && input.paid_before) {
            parse_iso_date(*input.paid_before);
            mark_paid_before(connection, saved, input, *input.paid_before);
        }
        return saved;
    });
}

// Lists inactive obligations too, and they get a next date like the others. The rows and the
// settled dates are read in one snapshot, so the dates match the obligations shown.
std::vector<RecurringView> Database::list_recurring() const {
    const std::string horizon = next_date_horizon(today());
    return read_snapshot([&horizon](SQLite::Database& connection) {
        std::vector<RecurringView> views = read_all(connection, Which::every);
        add_next_dates(connection, views, horizon);
        return views;
    });
}

// Returns an empty result for an unknown id, where the writing methods throw.
std::optional<RecurringView> Database::get_recurring(Id id) const {
    const std::string horizon = next_date_horizon(today());
    return read_snapshot(
        [id, &horizon](SQLite::Database& connection) -> std::optional<RecurringView> {
            std::vector<RecurringView> views = read_all(connection, Which::every, id);
            if (views.empty()) return std::nullopt;
            add_next_dates(connection, views, horizon);
            return std::move(views.front());
        });
}

std::vector<PendingOccurrence> Database::pending_occurrences(std::string_view date_to) const {
    // The date is checked before a snapshot is opened; later it is compared with occurrence dates
    // as text.
    parse_iso_date(date_to);
    return read_snapshot(
        [&](SQLite::Database& connection) { return pending_occurrences_on(connection, date_to); });
}

// The item is stored as the caller gives it; nothing is copied into it here from the obligation,
// so its amount and date may differ from the schedule's.
Id Database::book_occurrence(Id recurring_id, std::string_view occurrence_date,
                             const CashItemInput& item) const {
    return transaction([&](SQLite::Database& connection) -> Id {
        require_open_occurrence(connection, existing(connection, recurring_id), occurrence_date);
        // The item goes in first because the occurrence row needs its id. The check above comes
        // before both, so a refused date leaves no item behind.
        const Id item_id = insert_cash_item(connection, item);
        record_occurrence(connection, recurring_id, occurrence_date, item_id);
        return item_id;
    });
}

void Database::skip_occurrence(Id recurring_id, std::string_view occurrence_date) const {
    transaction([&](SQLite::Database& connection) {
        require_open_occurrence(connection, existing(connection, recurring_id), occurrence_date);
        // No item id marks the row as skipped. No note is given either, which tells a user's skip
        // from one the program made.
        record_occurrence(connection, recurring_id, occurrence_date, std::nullopt);
    });
}

}  // namespace krestal
