#pragma once

#include <filesystem>
#include <optional>

namespace krestal {

// The folder of the packaged executable (links resolved), else the source tree's root.
std::filesystem::path application_directory();

// Where the database file lives: "Data/krestal.db" beside the executable in
// portable mode, else Tavessa/Veltrano/krestal.db in the per-user folder; the
// first time, the former release's database and backups are copied over.
std::filesystem::path default_database_path();

// The same rules for a given application folder and per-user data folder
// (absent: the application folder's "Data" stands in for it).
std::filesystem::path resolve_database_path(
    const std::filesystem::path& application_folder,
    const std::optional<std::filesystem::path>& local_app_data);

}  // namespace krestal
