#pragma once

#include <exception>
#include <filesystem>
#include <string>

namespace krestal {

// The kind of a failure as the start-up log names it ("StateError", ...).
std::string failure_kind(const std::exception& failure);

// Replaces "startup-error.log" in the folder (created when missing) with a
// short report whose last line is "Kind: message". Never throws.
void write_startup_log(const std::filesystem::path& folder, const std::exception& failure);

}  // namespace krestal
