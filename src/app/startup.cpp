#include "app/startup.h"

#include <clocale>
#include <string_view>

#include "app/startup_log.h"
#include "backup/backup_service.h"
#include "db/database.h"
#include "selftest/self_test.h"

namespace krestal {

namespace {

bool wants_self_test(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--self-test") return true;
    }
    return false;
}

}  // namespace

int run(int argc, char** argv) {
    // A refused locale changes nothing that matters here.
    std::setlocale(LC_ALL, "");

    if (wants_self_test(argc, argv)) {
        run_self_test();
        return 0;
    }

    Database database;
    try {
        database.initialize();
        BackupService(database).create_automatic_backup();
    } catch (const std::exception& failure) {
        write_startup_log(database.path.parent_path(), failure);
        return 1;
    }
    return 0;
}

}  // namespace krestal
