#pragma once

#include <cstdint>

namespace krestal {

// The id of a stored record.
using Id = std::int64_t;
// An amount in a currency's smallest units (cents for EUR).
using Minor = std::int64_t;

}  // namespace krestal
