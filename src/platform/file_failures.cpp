/*
 * Turns file-system failures into StateError sentences that a user can act on. Each builder
 * supplies the words around the path, and naming joins them with the quoted path and the system's
 * cause. The builders return the error rather than throw it, so the throw stands at the place that
 * failed, as in create_folders.
 */
#include "platform/file_failures.h"

#include <string>

#include "platform/paths.h"

namespace krestal::platform {

namespace {

// A sentence that names a path, then the system's own words.
StateError naming(const std::string& before, const std::filesystem::path& path,
                  std::string_view after, std::string_view cause) {
    // For a folder X, folder_not_made gives "Папката „X“ не може да бъде създадена. …", with the
    // cause added by with_cause.
    return StateError(with_cause(before + quoted(path) + std::string(after), cause));
}

}  // namespace

void create_folders(const std::filesystem::path& folder) {
    try {
        // A folder that exists already makes this return false without an error, so only real
        // failures reach the catch.
        std::filesystem::create_directories(folder);
    } catch (const std::filesystem::filesystem_error& error) {
        throw folder_not_made(folder, error.what());
    }
}

StateError folder_not_made(const std::filesystem::path& folder, std::string_view cause) {
    return naming("Папката ", folder,
                  " не може да бъде създадена. Проверете дали пътят е верен, "
                  "дали в него няма файл със същото име и дали имате права "
                  "за запис.",
                  cause);
}

// Takes the parent folder, since no new folder exists to be named.
StateError temporary_folder_not_made(const std::filesystem::path& base, std::string_view cause) {
    return naming("Не може да бъде създадена временна папка в ", base,
                  ". Проверете папката за временни файлове (TEMP) и дали на "
                  "диска има свободно място.",
                  cause);
}

StateError temporary_file_not_made(const std::filesystem::path& file, std::string_view cause) {
    return naming("Временният файл ", file,
                  " не може да бъде създаден. Проверете дали имате права за "
                  "запис в папката му и дали на диска има свободно място.",
                  cause);
}

StateError file_not_written(const std::filesystem::path& file, std::string_view cause) {
    return naming("Файлът ", file,
                  " не може да бъде записан. Проверете дали на това място "
                  "няма папка със същото име и дали имате права за запис.",
                  cause);
}

}  // namespace krestal::platform
