/*
 * Turns an exception into a short text report on disk. The exception is named twice, by its real
 * C++ type and by a broader kind, and both names go into one text that replaces the earlier
 * report.
 */
#include "app/startup_log.h"

#include <SQLiteCpp/Exception.h>
#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "platform/clock.h"
#include "platform/line_end.h"
#include "utils/codes.h"
#include "utils/errors.h"

namespace krestal {

namespace {

std::string demangled_type_name(const std::exception& failure) {
    const char* mangled = typeid(failure).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it, not delete.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : mangled;
}

}  // namespace

std::string failure_kind(const std::exception& failure) {
    // A pointer dynamic_cast gives null on a mismatch and also accepts derived classes. An
    // SQLite::Exception is logged as "DatabaseError", while a std::runtime_error matches none and
    // keeps its type name.
    if (auto known = dynamic_cast<const KrestalError*>(&failure)) return known->kind();
    if (dynamic_cast<const SQLite::Exception*>(&failure)) return "DatabaseError";
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) return "FileSystemError";
    if (dynamic_cast<const nlohmann::json::exception*>(&failure)) return "JSONError";
    return demangled_type_name(failure);
}

void write_startup_log(const std::filesystem::path& folder, const std::exception& failure) {
    try {
        std::filesystem::create_directories(folder);
        // Binary mode keeps the line ends chosen by with_line_ends; text mode on Windows would
        // translate them again.
        std::ofstream log(folder / "startup-error.log", std::ios::binary | std::ios::trunc);
        const std::string text = "Veltrano " + std::string(PROGRAM_VERSION) + " could not start (" +
                                 platform::local_timestamp_with_offset() +
                                 ").\nFailure type: " + demangled_type_name(failure) + "\n" +
                                 failure_kind(failure) + ": " + failure.what() + "\n";
        log << platform::with_line_ends(text);
    } catch (...) {
        // Nothing more can be done when the log itself cannot be written.
    }
}

}  // namespace krestal
