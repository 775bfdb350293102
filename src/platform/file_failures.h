#pragma once

#include <filesystem>
#include <string_view>

#include "utils/errors.h"

namespace krestal::platform {

// The file system's failures that the user can act on. Each is a StateError
// whose Bulgarian sentence names the path and what to do, followed by the
// system's own words.

// Makes a folder and the folders above it; a folder that exists already is fine.
void create_folders(const std::filesystem::path& folder);

StateError folder_not_made(const std::filesystem::path& folder, std::string_view cause);
// No fresh folder could be made inside `base`, the folder for temporary files.
StateError temporary_folder_not_made(const std::filesystem::path& base, std::string_view cause);
StateError temporary_file_not_made(const std::filesystem::path& file, std::string_view cause);
StateError file_not_written(const std::filesystem::path& file, std::string_view cause);

// Runs the steps that write `file` (through a PartialFile, say); a failure of
// the file system among them is file_not_written.
template <class Steps>
auto writing(const std::filesystem::path& file, Steps&& steps) -> decltype(steps()) {
    try {
        return steps();
    } catch (const std::filesystem::filesystem_error& error) {
        throw file_not_written(file, error.what());
    }
}

}  // namespace krestal::platform
