#include "support/test_database.h"

namespace krestal::testing {

TestDatabase::TestDatabase(const std::string& base_currency) : folder_("krestal-test-") {
    database_ = std::make_unique<Database>(folder_.path() / "test.db");
    database_->initialize();
    if (!base_currency.empty()) database_->set_base_currency(base_currency);
}

void TestDatabase::exec(const std::string& sql) {
    auto connection = database_->connect();
    connection->exec(sql);
}

long long TestDatabase::scalar(const std::string& sql) {
    auto connection = database_->connect();
    return connection->execAndGet(sql).getInt64();
}

}  // namespace krestal::testing
