#include "db/database.h"

#include "db/location.h"

namespace krestal {

Database::Database(std::optional<std::filesystem::path> given_path) {
    path = (given_path && !given_path->empty()) ? *given_path : default_database_path();
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
}

ClosingConnection Database::connect() const {
    return ClosingConnection(path);
}

}  // namespace krestal
