#include "statements/statement_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/paths.h"
#include "utils/errors.h"

namespace krestal {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr const char* NOT_A_STATEMENT =
    "Файлът не е банково извлечение: очаква се camt.053 (XML) или CSV.";
constexpr const char* TOO_LARGE = "Файлът е по-голям от 50 MB и не се чете.";
constexpr const char* EMPTY = "Файлът е празен.";

// How much of the file shows whether it is text with records.
constexpr std::size_t LOOKED_AT_BYTES = 64 * 1024;

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr const char* UTF32 =
    "Файлът е в кодировка UTF-32, която не се чете. Запишете го в UTF-8 или изтеглете "
    "извлечението от банката отново.";
constexpr const char* UTF16 =
    "Файлът е в кодировка UTF-16, която не се чете. Запишете го в UTF-8 или изтеглете "
    "извлечението от банката отново.";

ValidationError not_read(const std::filesystem::path& file, std::string_view cause) {
    return ValidationError(with_cause("Файлът не може да бъде прочетен: " + platform::quoted(file) +
                                          ". Проверете дали файлът съществува и дали имате "
                                          "право да го четете.",
                                      cause));
}

// A text in UTF-32: its byte order mark, or an ASCII start with three zero
// bytes to each character.
bool is_utf32(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv)) return true;
    return bytes.size() >= 4 && ((bytes[0] != '\0' && bytes.substr(1, 3) == "\0\0\0"sv) ||
                                 (bytes.substr(0, 3) == "\0\0\0"sv && bytes[3] != '\0'));
}

// A text in UTF-16: its byte order mark, or an ASCII start with every
// other byte zero.
bool is_utf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    return bytes.size() >= 4 && ((bytes[0] != '\0' && bytes[1] == '\0' && bytes[3] == '\0') ||
                                 (bytes[0] == '\0' && bytes[2] == '\0' && bytes[1] != '\0'));
}

}  // namespace

StatementFormat detect_statement_format(std::string_view bytes) {
    if (is_utf32(bytes)) throw ValidationError(UTF32);
    if (is_utf16(bytes)) throw ValidationError(UTF16);
    if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
    const std::size_t first =
        std::find_if_not(bytes.begin(), bytes.end(), is_white) - bytes.begin();
    if (first < bytes.size() && bytes[first] == '<') return StatementFormat::camt053;

    // A text file (no NUL byte) in which two lines hold the same separator:
    // a header and at least one record.
    const std::string_view head = bytes.substr(0, LOOKED_AT_BYTES);
    if (head.find('\0') != std::string_view::npos) throw ValidationError(NOT_A_STATEMENT);
    std::array<int, 4> lines_with = {0, 0, 0, 0};
    constexpr std::array<char, 4> separators = {';', ',', '\t', '|'};
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t end = head.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(start, end - start);
        for (std::size_t i = 0; i < separators.size(); ++i) {
            if (line.find(separators[i]) != std::string_view::npos) ++lines_with[i];
        }
        start = end + 1;
    }
    if (std::any_of(lines_with.begin(), lines_with.end(), [](int count) { return count >= 2; })) {
        return StatementFormat::csv;
    }
    throw ValidationError(NOT_A_STATEMENT);
}

std::string read_statement_bytes(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error) throw not_read(file, error.message());
    if (!std::filesystem::exists(status)) throw not_read(file, "няма такъв файл");
    if (std::filesystem::is_directory(status)) throw not_read(file, "това е папка");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) throw not_read(file, error.message());
    if (size == 0) throw ValidationError(EMPTY);
    if (size > MAX_STATEMENT_FILE_BYTES) throw ValidationError(TOO_LARGE);

    std::ifstream input(file, std::ios::binary);
    if (!input) throw not_read(file, std::error_code(errno, std::generic_category()).message());
    // What was there when the size was taken: a file that grows meanwhile
    // is still read no further than the limit.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    input.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(input.gcount()));
    if (input.bad()) throw not_read(file, "грешка при четене");
    if (bytes.empty()) throw ValidationError(EMPTY);
    return bytes;
}

}  // namespace krestal
