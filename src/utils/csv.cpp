/*
 * Builds a whole CSV file in one string: the byte order mark, the heading, then the rows. A first
 * pass over the records adds up the space to reserve, and a second pass appends them, quoting
 * field by field.
 */
#include "utils/csv.h"

#include <string_view>

namespace krestal {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char SEPARATOR = ';';
constexpr std::string_view RECORD_END = "\r\n";
constexpr std::string_view NEEDS_QUOTES = ";\"\r\n";

// Room for every field with its separator and quotes, so the buffer is
// allocated once even for a hundred thousand rows.
std::size_t room_for(const CsvRecord& record) {
    std::size_t room = RECORD_END.size();
    // The 3 covers two quotes and a separator. Doubled inner quotes are not counted; a field with
    // many of them can only make the string grow again.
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
        // An inner quote is written twice: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_record(std::string& out, const CsvRecord& record) {
    for (std::size_t index = 0; index < record.size(); ++index) {
        // The separator goes before every field but the first, so a record does not end in a stray
        // one that would read as an extra empty field.
        if (index > 0) out += SEPARATOR;
        append_field(out, record[index]);
    }
    out += RECORD_END;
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

}  // namespace krestal
