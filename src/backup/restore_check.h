#pragma once

#include <filesystem>

namespace krestal {

// What a restore says of an archive whose database cannot serve.
inline constexpr const char* DAMAGED_DATABASE_IN_ARCHIVE =
    "Базата в архива е повредена. Изберете друг архив.";

// Makes a database file taken from an archive ready to replace the working
// data, or refuses it before anything of the working data changes. The file
// must be empty or an SQLite database that passes its integrity check and was
// not made by a newer version; it is then brought to the current schema in
// place (initialize) and must hold every table, column and index of it.
// A newer version is a StateError "Базата е създадена от по-нова версия на
// приложението."; anything else unusable is a ValidationError
// DAMAGED_DATABASE_IN_ARCHIVE.
void prepare_restored_database(const std::filesystem::path& file);

// Whether the first bytes of a database file can begin an SQLite database:
// none at all (an empty file), or the start of the SQLite header.
bool could_begin_database(const char* data, std::size_t size);

}  // namespace krestal
