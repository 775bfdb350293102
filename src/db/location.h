#pragma once

#include <filesystem>

namespace krestal {

// The folder of the packaged executable (links resolved), else the source tree's root.
std::filesystem::path application_directory();

// Where the database file lives: "Data/krestal.db" beside the executable in
// portable mode, else Tavessa/Veltrano/krestal.db in the per-user folder; the
// first time, the former release's database and backups are copied over.
std::filesystem::path default_database_path();

}  // namespace krestal
