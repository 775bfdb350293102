/*
 * Makes uniquely named working folders among the temporary files and removes them again. The
 * destructor handles the normal end; remove_leftover_folders handles folders whose process never
 * got that far, found by the same prefix and their age.
 */
#include "platform/temporary_folder.h"

#include <string>
#include <system_error>

#include "platform/file_failures.h"
#include "platform/paths.h"
#include "platform/uuid.h"

namespace krestal::platform {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    const std::filesystem::path base = temp_directory();
    try {
        std::filesystem::create_directories(base);
        // create_directory reports false when the name exists already, so a
        // name is only ever taken by the one who made the folder.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The prefix "x-" gives a name such as "x-1a2b3c4d": eight hexadecimal digits, so a
            // clash is unlikely but possible.
            std::filesystem::path candidate =
                base / (std::string(prefix) + random_uuid().substr(0, 8));
            if (std::filesystem::create_directory(candidate)) {
                path_ = std::move(candidate);
                return;
            }
        }
    } catch (const std::filesystem::filesystem_error& error) {
        throw temporary_folder_not_made(base, error.what());
    }
    // Reached only when all 100 names were taken; no exception supplies a cause here, so the
    // standard text for an existing file is used.
    throw temporary_folder_not_made(base, std::make_error_code(std::errc::file_exists).message());
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void remove_leftover_folders(std::string_view prefix, std::chrono::seconds age) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::file_time_type before = fs::file_time_type::clock::now() - age;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp_directory(), failed)) {
        if (!entry.is_directory(failed)) continue;
        if (!utf8(entry.path().filename()).starts_with(prefix)) continue;
        // A failed query returns the earliest possible time, which would pass as old; checking
        // `failed` after it keeps that folder.
        if (entry.last_write_time(failed) > before || failed) continue;
        fs::remove_all(entry.path(), failed);
    }
}

}  // namespace krestal::platform
