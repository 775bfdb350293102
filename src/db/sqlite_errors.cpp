/*
 * Turns SQLite's failures into the program's own exceptions. throw_translated picks the exception
 * by primary result code; constraint failures go on to constraint_error_of, which takes the broken
 * rule from the extended code and the column names from the message text. What it does not
 * recognise is rethrown unchanged.
 */
#include "db/sqlite_errors.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace krestal {

namespace {

ConstraintKind kind_of(int extended_code) {
    switch (extended_code) {
        case SQLITE_CONSTRAINT_UNIQUE:
            return ConstraintKind::unique;
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return ConstraintKind::primary_key;
        case SQLITE_CONSTRAINT_NOTNULL:
            return ConstraintKind::not_null;
        case SQLITE_CONSTRAINT_CHECK:
            return ConstraintKind::check;
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return ConstraintKind::foreign_key;
        default:
            return ConstraintKind::other;
    }
}

// The "table.column" names after "failed: ", as the engine words failures of
// rules on columns; a check's text names an expression instead and is left alone.
void read_columns(std::string_view message, std::string& table, std::vector<std::string>& columns) {
    constexpr std::string_view MARK = "failed: ";
    const std::size_t start = message.find(MARK);
    if (start == std::string_view::npos) return;
    std::string_view rest = message.substr(start + MARK.size());
    // For "UNIQUE constraint failed: allocations.cash_transaction_id, allocations.cash_item_id"
    // the first round takes table allocations and column cash_transaction_id, drops the comma and
    // space, and the second adds cash_item_id. A name without a dot is no column, so reading stops
    // there.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(", ");
        const std::string_view name = rest.substr(0, comma);
        const std::size_t dot = name.find('.');
        if (dot == std::string_view::npos) return;
        table = std::string(name.substr(0, dot));
        columns.emplace_back(name.substr(dot + 1));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 2);
    }
}

std::string file_not_opened(const std::filesystem::path& file) {
    return "Файлът на базата " + platform::quoted(file) +
           " не може да бъде отворен. Проверете дали на това място няма папка със същото име и "
           "дали имате права за запис в папката му.";
}

}  // namespace

std::string damaged_file_message(const std::filesystem::path& file) {
    return "Файлът на базата " + platform::quoted(file) +
           " е повреден или не е база на Veltrano. Затворете програмата и заменете файла с "
           "копие от папка „Backups“ до него.";
}

bool is_sum_overflow(const SQLite::Exception& error) {
    // SQLITE_ERROR is SQLite's generic code, so only the message tells an overflow from other
    // errors.
    return error.getErrorCode() == SQLITE_ERROR &&
           std::string_view(error.what()) == "integer overflow";
}

ConstraintError constraint_error_of(const SQLite::Exception& error) {
    const ConstraintKind kind = kind_of(error.getExtendedErrorCode());
    std::string table;
    std::vector<std::string> columns;
    // For the other kinds the table and columns stay empty.
    if (kind == ConstraintKind::unique || kind == ConstraintKind::primary_key ||
        kind == ConstraintKind::not_null) {
        read_columns(error.what(), table, columns);
    }
    return ConstraintError(error.what(), kind, std::move(table), std::move(columns));
}

void throw_translated(const SQLite::Exception& error, const std::filesystem::path& file) {
    // The low byte of an extended code is its primary code, so variants share a case:
    // SQLITE_BUSY_SNAPSHOT, 517, masks to 5, which is SQLITE_BUSY.
    switch (error.getErrorCode() & 0xFF) {
        case SQLITE_CONSTRAINT:
            throw constraint_error_of(error);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw StateError(DATABASE_IN_USE);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw StateError(with_cause(damaged_file_message(file), error.what()));
        case SQLITE_CANTOPEN:
            throw StateError(with_cause(file_not_opened(file), error.what()));
        default:
            break;
    }
    if (is_sum_overflow(error)) throw StateError(SUM_TOO_LARGE);
    // Rethrows the exception being handled with its original type; with none in flight a bare
    // throw ends the program.
    throw;
}

}  // namespace krestal
