// What the user is told when an archive, the database file or the file system
// fails: a Bulgarian sentence naming what failed and what to do, the library's
// own words after it.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/backup_service.h"
#include "db/sqlite_errors.h"
#include "platform/paths.h"
#include "support/archive_fixture.h"
#include "support/environment.h"
#include "support/file_bytes.h"
#include "utils/errors.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using namespace testing;

std::string quoted(const fs::path& path) {
    return "„" + platform::utf8(path) + "“";
}

// The failure is the program's `sentence` followed by the system's own words,
// which differ between systems.
void expect_sentence_with_cause(const std::string& failure, const std::string& sentence) {
    EXPECT_TRUE(failure.starts_with(sentence + " (") && failure.ends_with(")"))
        << failure << "\n  expected to begin with: " << sentence;
}

using FailureMessagesTest = BackupArchiveTest;

TEST_F(FailureMessagesTest, AFolderOrTemporaryFileThatCannotBeMadeIsNamed) {
    const fs::path archive_file = service_.create_backup(scratch("valid"));
    const fs::path data_folder = fixture_.folder();
    const std::string folder_sentence =
        " не може да бъде създадена. Проверете дали пътят е верен, дали в него няма файл със "
        "същото име и дали имате права за запис.";

    struct Case {
        std::string name;
        // A file, or a folder holding a file, where something else must go.
        std::optional<fs::path> obstacle;
        bool obstacle_is_folder;
        std::function<void()> action;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"the archive's folder under a file", scratch("plain-file"), false,
         [&] { service_.create_backup(scratch("plain-file") / "sub" / "data"); },
         "StateError: Папката " + quoted(scratch("plain-file") / "sub") + folder_sentence},
        {"the temporary-files folder is a file", scratch("temp-file"), false,
         [&] {
             ScopedEnvironment temp("TEMP", platform::utf8(scratch("temp-file")));
             service_.create_backup(scratch("data"));
         },
         "StateError: Не може да бъде създадена временна папка в " + quoted(scratch("temp-file")) +
             ". Проверете папката за временни файлове (TEMP) и дали на диска има свободно място."},
        {"a folder has the archive's name", scratch("taken.krestalbackup"), true,
         [&] { service_.create_backup(scratch("taken")); },
         "StateError: Файлът " + quoted(scratch("taken.krestalbackup")) +
             " не може да бъде записан. Проверете дали на това място няма папка със същото име "
             "и дали имате права за запис."},
        {"a folder has the restore's temporary name", data_folder / "krestal.restore.tmp", true,
         [&] { service_.restore_backup(archive_file); },
         "StateError: Временният файл " + quoted(data_folder / "krestal.restore.tmp") +
             " не може да бъде създаден. Проверете дали имате права за запис в папката му и дали "
             "на диска има свободно място."},
        {"a file has the safety copies' folder name", data_folder / "Backups", false,
         [&] { service_.restore_backup(archive_file); },
         "StateError: Папката " + quoted(data_folder / "Backups") + folder_sentence},
    };
    const std::string working_bytes = read_bytes(database_file());
    for (const Case& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        if (blocked.obstacle && blocked.obstacle_is_folder) {
            fs::create_directories(*blocked.obstacle);
            write_bytes(*blocked.obstacle / "kept", "keeps the folder from being removed");
        } else if (blocked.obstacle) {
            write_bytes(*blocked.obstacle, "in the way");
        }

        expect_sentence_with_cause(failure_of(blocked.action), blocked.sentence);
        EXPECT_EQ(read_bytes(database_file()), working_bytes);
        if (blocked.obstacle) fs::remove_all(*blocked.obstacle);
    }
}

}  // namespace
}  // namespace krestal
