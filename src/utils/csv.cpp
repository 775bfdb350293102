#include "utils/csv.h"

#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/partial_file.h"

namespace krestal {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char SEPARATOR = ';';
constexpr std::string_view RECORD_END = "\r\n";
constexpr std::string_view NEEDS_QUOTES = ";\"\r\n";

// Room for every field with its separator and quotes, so the buffer is
// allocated once even for a hundred thousand rows.
std::size_t room_for(const CsvRecord& record) {
    std::size_t room = RECORD_END.size();
    for (const std::string& field : record) room += field.size() + 3;
    return room;
}

void append_field(std::string& out, const std::string& field) {
    if (field.find_first_of(NEEDS_QUOTES) == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_record(std::string& out, const CsvRecord& record) {
    for (std::size_t index = 0; index < record.size(); ++index) {
        if (index > 0) out += SEPARATOR;
        append_field(out, record[index]);
    }
    out += RECORD_END;
}

// The path as UTF-8 on every platform, as the rest of the message is.
std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(const fs::path& destination, const std::error_code& reason) {
    throw FileWriteError("Файлът не може да бъде записан: " + utf8_of(destination) + " (" +
                         reason.message() + ")");
}

std::error_code last_error() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

void write_all(const fs::path& destination, const fs::path& file, const std::string& bytes) {
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) fail(destination, last_error());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes; a full disk shows only then.
    out.close();
    if (!out) fail(destination, last_error());
}

}  // namespace

std::string csv_bytes(const CsvRecord& heading, const std::vector<CsvRecord>& rows) {
    std::size_t room = BYTE_ORDER_MARK.size() + room_for(heading);
    for (const CsvRecord& row : rows) room += room_for(row);
    std::string out;
    out.reserve(room);
    out += BYTE_ORDER_MARK;
    append_record(out, heading);
    for (const CsvRecord& row : rows) append_record(out, row);
    return out;
}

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
