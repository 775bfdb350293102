#include "backup/backup_service.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>
#include <vector>

#include "backup/damaged_database.h"
#include "backup/database_swap.h"
#include "backup/restore_check.h"
#include "backup/sha256.h"
#include "db/database.h"
#include "platform/clock.h"
#include "platform/file_failures.h"
#include "platform/partial_file.h"
#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {

namespace fs = std::filesystem;

namespace {

constexpr const char* DATABASE_ENTRY = "krestal.db";
constexpr const char* MANIFEST_ENTRY = "manifest.json";
constexpr const char* RESTORE_TEMPORARY = "krestal.restore.tmp";
constexpr const char* NEW_DATABASE_TEMPORARY = "krestal.new.tmp";
constexpr const char* BACKUPS_FOLDER = "Backups";
constexpr const char* DAILY_PREFIX = "krestal-";
constexpr const char* DAMAGED_COPY_SUFFIX = "-повредена.db";
// Far more than any manifest the program writes; a larger one is not ours.
constexpr std::size_t MANIFEST_LIMIT = 1 << 20;

constexpr const char* MANIFEST_DAMAGED =
    "Архивът е повреден: описанието на съдържанието му (manifest.json) не може да бъде "
    "прочетено. Изберете друг архив.";

constexpr const char* PORTABLE_README =
    "Veltrano - преносимо копие\r\n"
    "\r\n"
    "Разархивирайте цялото съдържание в папка и стартирайте Veltrano.exe.\r\n"
    "Данните ще се пазят в подпапка Data до приложението.\r\n"
    "Не стартирайте EXE файла директно от ZIP архива.\r\n";

std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Streams the archive's database entry into a file, hashing it on the way. An
// entry that does not begin like a database is refused at its first bytes,
// before gigabytes of anything else are written.
std::string extract_database_entry(const ZipReader& archive, const fs::path& target) {
    std::ofstream output(target, std::ios::binary | std::ios::trunc);
    if (!output) {
        throw platform::temporary_file_not_made(target, std::generic_category().message(errno));
    }
    Sha256 digest;
    bool first = true;
    archive.stream_entry(DATABASE_ENTRY, [&](const char* data, std::size_t size) {
        if (first && !could_begin_database(data, size)) {
            throw ValidationError(DAMAGED_DATABASE_IN_ARCHIVE);
        }
        first = false;
        digest.update(data, size);
        output.write(data, static_cast<std::streamsize>(size));
    });
    output.close();
    if (!output) {
        throw platform::temporary_file_not_made(target, std::generic_category().message(errno));
    }
    return digest.hex_digest();
}

std::string hash_database_entry(const ZipReader& archive) {
    Sha256 digest;
    archive.stream_entry(DATABASE_ENTRY,
                         [&](const char* data, std::size_t size) { digest.update(data, size); });
    return digest.hex_digest();
}

struct DailyCopy {
    fs::path path;
    fs::file_time_type modified;
};

std::vector<DailyCopy> daily_copies(const fs::path& folder) {
    std::vector<DailyCopy> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        if (is_daily_copy_name(platform::utf8(entry.path().filename()))) {
            copies.push_back({entry.path(), entry.last_write_time()});
        }
    }
    // Newest first; equal times fall back to the name, later dates first.
    std::sort(copies.begin(), copies.end(), [](const DailyCopy& a, const DailyCopy& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return a.path.filename() > b.path.filename();
    });
    return copies;
}

// Whether the database file or its write-ahead log was written after `copy`:
// a cheap test of a change, without reading either.
bool written_since(const fs::path& database_file, const fs::path& copy) {
    std::error_code failed;
    const fs::file_time_type copied = fs::last_write_time(copy, failed);
    if (failed) return true;
    for (const fs::path& file : {database_file, fs::path(database_file) += "-wal"}) {
        const fs::file_time_type written = fs::last_write_time(file, failed);
        if (!failed && written > copied) return true;
    }
    return false;
}

}  // namespace

bool is_daily_copy_name(std::string_view name) {
    const std::string_view prefix = DAILY_PREFIX;
    if (!name.starts_with(prefix) || !name.ends_with(".db")) return false;
    const std::string_view date = name.substr(prefix.size(), name.size() - prefix.size() - 3);
    return date.size() == 8 &&
           std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string manifest_text(const BackupManifest& manifest) {
    return manifest.dump(2);
}

fs::path with_extension_ignoring_case(const fs::path& path, const std::string& extension) {
    if (ascii_lower(platform::utf8(path.extension())) == ascii_lower(extension)) return path;
    fs::path result = path;
    result.replace_extension(extension);
    return result;
}

std::string BackupService::_sha256(const fs::path& file) {
    return sha256_of_file(file);
}

BackupManifest BackupService::_manifest(const fs::path& snapshot) const {
    auto base = database_.base_currency();
    BackupManifest manifest;
    manifest["format"] = "KrestalBackup";
    manifest["format_version"] = 1;
    manifest["application_version"] = PROGRAM_VERSION;
    manifest["created_at"] = platform::local_timestamp_with_offset();
    manifest["base_currency"] = base ? base->code : "";
    manifest["database_file"] = DATABASE_ENTRY;
    manifest["database_sha256"] = _sha256(snapshot);
    return manifest;
}

fs::path BackupService::create_backup(const fs::path& destination) const {
    fs::path target = with_extension_ignoring_case(destination, ".krestalbackup");
    if (target.has_parent_path()) platform::create_folders(target.parent_path());
    platform::TemporaryFolder folder("krestal-backup-");
    fs::path snapshot = database_.backup_to(folder.path() / DATABASE_ENTRY);
    BackupManifest manifest = _manifest(snapshot);
    return platform::writing(target, [&]() -> fs::path {
        platform::PartialFile file(target);
        ZipWriter archive(file.path());
        archive.add_file(DATABASE_ENTRY, snapshot);
        archive.add_text(MANIFEST_ENTRY, manifest_text(manifest));
        archive.close();
        return file.commit();
    });
}

BackupManifest BackupService::inspect_backup(const fs::path& source) const {
    ZipReader archive(source);
    if (!archive.has_entry(MANIFEST_ENTRY) || !archive.has_entry(DATABASE_ENTRY)) {
        throw ValidationError("Архивът не е валиден архив на приложението.");
    }
    std::optional<std::string> manifest_json =
        archive.read_entry_up_to(MANIFEST_ENTRY, MANIFEST_LIMIT);
    if (!manifest_json) throw ValidationError("Архивът не е валиден архив на приложението.");
    BackupManifest manifest;
    try {
        manifest = BackupManifest::parse(*manifest_json);
    } catch (const nlohmann::json::exception& error) {
        throw ValidationError(with_cause(MANIFEST_DAMAGED, error.what()));
    }
    auto format = manifest.is_object() ? manifest.find("format") : manifest.end();
    if (format == manifest.end() || *format != "KrestalBackup") {
        throw ValidationError("Архивът е с непознат формат.");
    }
    auto expected = manifest.find("database_sha256");
    if (expected == manifest.end() || !expected->is_string() ||
        expected->get<std::string>() != hash_database_entry(archive)) {
        throw ValidationError("Архивът е повреден — контролната сума не съвпада.");
    }
    return manifest;
}

void BackupService::extract_restorable_database(const fs::path& source,
                                                const fs::path& target) const {
    BackupManifest manifest = inspect_backup(source);
    std::string digest = extract_database_entry(ZipReader(source), target);
    if (digest != manifest["database_sha256"].get<std::string>()) {
        throw ValidationError("Архивът е повреден — контролната сума не съвпада.");
    }
    prepare_restored_database(target);
}

void BackupService::restore_backup(const fs::path& source) const {
    const fs::path database_file = database_.path;
    const fs::path folder = database_file.parent_path();
    if (!folder.empty()) platform::create_folders(folder);

    // The archive's database goes into the temporary file first and is checked
    // and brought to the current schema there: a database that cannot serve is
    // refused before anything of the working data changes.
    TemporaryDatabaseFile temporary(folder / RESTORE_TEMPORARY);
    extract_restorable_database(source, temporary.path());

    platform::create_folders(folder / BACKUPS_FOLDER);
    const fs::path safety_copy =
        folder / BACKUPS_FOLDER / ("before-restore-" + platform::local_datetime_compact() + ".db");
    if (is_damaged_database(database_file)) {
        // SQLite cannot copy what it cannot read: the bytes are kept as they are.
        copy_damaged_database(database_file, safety_copy);
        put_database_in_place(temporary.path(), database_file);
        return;
    }
    replace_database_contents(
        database_, temporary.path(),
        fs::exists(database_file) ? std::optional<fs::path>(safety_copy) : std::nullopt);
}

fs::path BackupService::reset_damaged_database(const std::string& stem,
                                               const ResetOptions& options) const {
    const fs::path database_file = database_.path;
    // Our texts are UTF-8; Windows would read a narrow path in its own code page.
    const fs::path kept =
        automatic_backup_directory() / platform::path_from_utf8(stem + "-повредена.db");
    copy_damaged_database(database_file, kept);
    TemporaryDatabaseFile fresh(database_file.parent_path() / NEW_DATABASE_TEMPORARY);
    {
        const Database created(fresh.path());
        created.initialize();
        created.reset_database(options);
    }
    put_database_in_place(fresh.path(), database_file);
    return kept;
}

fs::path BackupService::automatic_backup_directory() const {
    return database_.path.parent_path() / BACKUPS_FOLDER;
}

fs::path BackupService::executable_directory() {
    return platform::application_folder();
}

std::optional<fs::path> BackupService::create_automatic_backup(int keep) const {
    if (!fs::exists(database_.path)) return std::nullopt;
    const fs::path folder = automatic_backup_directory();
    const std::string date = platform::local_date_compact();
    const fs::path today = folder / (DAILY_PREFIX + date + ".db");
    const fs::path damaged =
        folder / platform::path_from_utf8(DAILY_PREFIX + date + DAMAGED_COPY_SUFFIX);
    try {
        // A database whose currency is not yet chosen holds nothing worth a copy.
        if (!database_.base_currency()) return std::nullopt;
        platform::create_folders(folder);
        if (!fs::exists(today) || written_since(database_.path, today)) {
            refresh_daily_copy(today, damaged);
        }
    } catch (const StateError&) {
        if (!is_damaged_database(database_.path)) throw;
        // What cannot be read whole is kept as its bytes, the day's latest
        // such copy, which holds the most; the good copies stay as they are.
        if (!fs::exists(damaged) || written_since(database_.path, damaged)) {
            platform::create_folders(folder);
            copy_damaged_database(database_.path, damaged);
        }
        throw StateError(
            "Файлът с данните е повреден: днешното му копие не мина проверката и "
            "е запазено като " +
            platform::quoted(damaged.filename()) +
            "; по-ранните копия са непокътнати. Затворете програмата и я стартирайте отново, "
            "за да възстановите данните от здраво копие.");
    }

    std::vector<DailyCopy> copies = daily_copies(folder);
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < copies.size(); ++i) {
        fs::remove(copies[i].path);
    }
    return today;
}

// Written under a name of its own and checked before it takes the day's
// copy's place: a copy cut short, or one of a damaged file, never replaces a
// whole one. A copy that fails the check is kept as `damaged` (the day's
// latest such copy) and is a StateError.
void BackupService::refresh_daily_copy(const fs::path& today, const fs::path& damaged) const {
    // The name a copy has while it is written, which the next copy replaces
    // when a write was killed.
    const fs::path fresh = fs::path(today) += ".part";
    database_.backup_to(fresh);
    const bool whole = passes_quick_check(fresh);
    const fs::path target = whole ? today : damaged;
    platform::writing(target, [&] {
        fs::rename(fresh, target);
        return target;
    });
    if (!whole) throw StateError("Днешното копие на данните не мина проверката.");
}

fs::path BackupService::create_portable_archive(const fs::path& destination) const {
    if (!platform::is_packaged()) {
        throw StateError("Преносим пакет може да се създаде от компилираното приложение.");
    }
    fs::path target = with_extension_ignoring_case(destination, ".zip");
    if (target.has_parent_path()) platform::create_folders(target.parent_path());
    const fs::path executable = platform::executable_path();
    platform::TemporaryFolder folder("krestal-portable-");
    fs::path snapshot = database_.backup_to(folder.path() / DATABASE_ENTRY);
    return platform::writing(target, [&]() -> fs::path {
        platform::PartialFile file(target);
        ZipWriter archive(file.path());
        archive.add_file("Veltrano.exe", executable, /*executable=*/true);
        archive.add_file("Data/krestal.db", snapshot);
        archive.add_text("portable.mode", "portable\n");
        archive.add_text("README.txt", PORTABLE_README);
        archive.close();
        return file.commit();
    });
}

}  // namespace krestal
