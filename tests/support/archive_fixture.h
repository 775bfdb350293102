#pragma once

// Archives of a small database, and the means to take them apart, damage them
// and compare what a restore brought back.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_service.h"
#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "support/environment.h"
#include "support/file_bytes.h"
#include "support/test_database.h"
#include "utils/codes.h"
#include "utils/dates.h"
#include "utils/errors.h"

namespace krestal::testing {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* CHECKSUM_MESSAGE = "Архивът е повреден — контролната сума не съвпада.";
inline constexpr const char* FORMAT_MESSAGE = "Архивът е с непознат формат.";
inline constexpr const char* NOT_VALID_MESSAGE = "Архивът не е валиден архив на приложението.";
inline constexpr const char* NEWER_MESSAGE =
    "Базата е създадена от по-нова версия на приложението.";

inline void write_bytes(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Every row of every table, and the stored schema version: equal dumps mean
// equal data. The AUTOINCREMENT counters are left out: seeding the reference
// data again (as every start does) moves them without changing any row.
inline std::vector<std::string> rows_of(const fs::path& database_file) {
    SQLite::Database connection(database_file.string(), SQLite::OPEN_READWRITE);
    std::vector<std::string> rows{"user_version " +
                                  connection.execAndGet("PRAGMA user_version").getString()};
    std::vector<std::string> tables;
    SQLite::Statement list(connection,
                           "SELECT name FROM sqlite_master WHERE type = 'table' "
                           "AND name <> 'sqlite_sequence' ORDER BY name");
    while (list.executeStep()) tables.push_back(list.getColumn(0).getString());
    for (const std::string& table : tables) {
        SQLite::Statement query(connection, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        while (query.executeStep()) {
            std::string row = table;
            for (int i = 0; i < query.getColumnCount(); ++i) {
                row += '|';
                row += query.getColumn(i).isNull() ? "NULL" : query.getColumn(i).getString();
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// The names of a folder's entries, its subfolders' entries included.
inline std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).generic_string());
    }
    return names;
}

inline Entries entries_of(const fs::path& archive_file) {
    ZipReader archive(archive_file);
    Entries entries;
    for (const std::string& name : archive.entry_names()) {
        entries.emplace_back(name, archive.read_entry(name));
    }
    return entries;
}

inline void write_archive(const fs::path& archive_file, const Entries& entries) {
    ZipWriter archive(archive_file);
    for (const auto& [name, content] : entries) archive.add_text(name, content);
    archive.close();
}

inline std::string& entry(Entries& entries, const std::string& name) {
    for (auto& [entry_name, content] : entries) {
        if (entry_name == name) return content;
    }
    throw std::out_of_range(name);
}

inline void erase_entry(Entries& entries, const std::string& name) {
    std::erase_if(entries, [&](const auto& pair) { return pair.first == name; });
}

// How a call failed, as one comparable text.
inline std::string failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ValidationError& error) {
        return std::string("ValidationError: ") + error.what();
    } catch (const StateError& error) {
        return std::string("StateError: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "none";
}

// TEMP pointed at a folder for the life of the object.
class TempVariable {
  public:
    explicit TempVariable(const fs::path& folder)
        : created_((fs::create_directories(folder), true)), temp_("TEMP", platform::utf8(folder)) {}

  private:
    bool created_;
    ScopedEnvironment temp_;
};

// A database with an account and a booking, and a separate folder for archives
// so that the database's folder holds only what the service puts there.
class BackupArchiveTest : public ::testing::Test {
  protected:
    BackupArchiveTest() {
        bank_ = db().save_account("Банка", ACCOUNT_BANK, "основна");
        db().create_adjustment(AdjustmentRequest{.transaction_date = db().today(),
                                                 .account_id = bank_,
                                                 .amount_minor = 123456,
                                                 .incoming = true,
                                                 .description = "Начално салдо",
                                                 .opening = true});
    }

    Database& db() { return fixture_.db(); }
    fs::path database_file() { return db().path; }
    fs::path scratch(const std::string& name) const { return scratch_.path() / name; }

    // Changes that make the working data differ from an earlier archive.
    void change_data() {
        Id cash = db().save_account("Каса", ACCOUNT_CASH);
        AdjustmentRequest adjustment;
        adjustment.transaction_date = db().today();
        adjustment.account_id = cash;
        adjustment.amount_minor = 500;
        db().create_adjustment(adjustment);
        CashItemInput sale;
        sale.item_type = ITEM_SALE;
        sale.counterparty_name = "Клиент АД";
        sale.document_date = db().today();
        sale.net_amount_minor = 10000;
        sale.vat_rate_id = 4;
        sale.due_date = add_days(db().today(), 14);
        db().add_cash_item(sale);
    }

    TestDatabase fixture_;
    BackupService service_{fixture_.db()};
    platform::TemporaryFolder scratch_{"krestal-archives-"};
    Id bank_ = 0;
};

inline constexpr const char* DAMAGED_MESSAGE = "Базата в архива е повредена. Изберете друг архив.";

// An archive whose checksum matches the database bytes it carries, whatever they are.
inline fs::path archive_of_bytes(const BackupService& service, const fs::path& folder,
                                 const std::string& name, const std::string& database_bytes) {
    const fs::path database = folder / (name + ".db");
    write_bytes(database, database_bytes);
    const fs::path archive_file = folder / (name + ".krestalbackup");
    write_archive(archive_file, {{"krestal.db", database_bytes},
                                 {"manifest.json", manifest_text(service._manifest(database))}});
    return archive_file;
}

// The bytes of a database file made by `shape`, given a fresh file.
inline std::string database_bytes(const fs::path& file,
                                  const std::function<void(SQLite::Database&)>& shape) {
    {
        SQLite::Database connection(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        shape(connection);
    }
    return read_bytes(file);
}

}  // namespace krestal::testing
