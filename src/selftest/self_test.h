#pragma once

#include <cstdint>
#include <string>

#include "db/database.h"

namespace krestal {

// The headless end-to-end check: one business day in a fresh database in a
// temporary folder, a backup archive, the portable package when packaged, and
// two resets, each stage logged to "Veltrano-selftest.log". Throws on the
// first check that does not hold.
void run_self_test();

// A cash item for the self-test (document number "TEST-{type}-{amount}").
Id _item(const Database& database, ItemType item_type, std::int64_t amount_minor,
         const std::string& name, const std::string& due_date);

// A failed check of the self-test.
class SelfTestFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace krestal
