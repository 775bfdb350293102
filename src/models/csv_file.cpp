/*
 * Turns the records into bytes in memory, writes them to a PartialFile and commits it only after
 * the stream has closed without error. Failures of the stream and of the file system both go
 * through fail, which names the destination the user chose.
 */
#include "models/csv_file.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/partial_file.h"
#include "platform/paths.h"

namespace krestal {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& destination, const std::error_code& reason) {
    throw FileWriteError("Файлът не може да бъде записан: " + platform::utf8(destination) + " (" +
                         reason.message() + ")");
}

std::error_code last_error() {
    // A stream may fail without setting errno; EIO then stands in, since code 0 would read as
    // success.
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

void write_all(const fs::path& destination, const fs::path& file, const std::string& bytes) {
    // Clears a value left by an earlier call, which last_error would otherwise report as the
    // cause.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) fail(destination, last_error());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes; a full disk shows only then.
    out.close();
    if (!out) fail(destination, last_error());
}

}  // namespace

void write_csv_file(const fs::path& destination, const CsvRecord& heading,
                    const std::vector<CsvRecord>& rows) {
    const std::string bytes = csv_bytes(heading, rows);
    try {
        platform::PartialFile file(destination);
        write_all(destination, file.path(), bytes);
        file.commit();
    } catch (const fs::filesystem_error& failure) {
        fail(destination, failure.code());
    }
}

}  // namespace krestal
