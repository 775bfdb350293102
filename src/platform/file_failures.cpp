#include "platform/file_failures.h"

#include <string>

#include "platform/paths.h"

namespace krestal::platform {

void create_folders(const std::filesystem::path& folder) {
    try {
        std::filesystem::create_directories(folder);
    } catch (const std::filesystem::filesystem_error& error) {
        throw folder_not_made(folder, error.what());
    }
}

StateError folder_not_made(const std::filesystem::path& folder, std::string_view cause) {
    return StateError(with_cause("Папката " + quoted(folder) +
                                     " не може да бъде създадена. Проверете дали пътят е верен, "
                                     "дали в него няма файл със същото име и дали имате права "
                                     "за запис.",
                                 cause));
}

StateError temporary_folder_not_made(const std::filesystem::path& base, std::string_view cause) {
    return StateError(with_cause("Не може да бъде създадена временна папка в " + quoted(base) +
                                     ". Проверете папката за временни файлове (TEMP) и дали на "
                                     "диска има свободно място.",
                                 cause));
}

StateError temporary_file_not_made(const std::filesystem::path& file, std::string_view cause) {
    return StateError(with_cause("Временният файл " + quoted(file) +
                                     " не може да бъде създаден. Проверете дали имате права за "
                                     "запис в папката му и дали на диска има свободно място.",
                                 cause));
}

StateError file_not_written(const std::filesystem::path& file, std::string_view cause) {
    return StateError(with_cause("Файлът " + quoted(file) +
                                     " не може да бъде записан. Проверете дали на това място "
                                     "няма папка със същото име и дали имате права за запис.",
                                 cause));
}

}  // namespace krestal::platform
