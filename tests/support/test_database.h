#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/database.h"
#include "platform/temporary_folder.h"

namespace krestal::testing {

// A fresh, initialized database file in its own temporary folder; the folder
// and everything in it go when the object goes.
class TestDatabase {
  public:
    // With a currency code, that currency is stored as the base currency.
    explicit TestDatabase(const std::string& base_currency = "EUR");

    Database& db() { return *database_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Runs one SQL statement directly on the file (to shape a fixture).
    void exec(const std::string& sql);
    // The single integer that a query yields.
    long long scalar(const std::string& sql);

  private:
    platform::TemporaryFolder folder_;
    std::unique_ptr<Database> database_;
};

}  // namespace krestal::testing
