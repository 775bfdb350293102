/*
 * Covers the way of a bank statement from disk to booked lines. read_statement_bytes() loads the
 * file or refuses it by existence, kind and size, detect_statement_format() tells XML from CSV by
 * content and not by file name, and read_camt053() or read_bank_csv() turns the same bytes into
 * statements. Refusals are ValidationErrors whose text is meant for the user, so the tests compare
 * the sentences themselves.
 */
#include "statements/statement_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "statements/bank_csv.h"
#include "statements/camt053_reader.h"
#include "statements/csv_layout_guess.h"
#include "utils/errors.h"

namespace krestal {
namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;

constexpr const char* NEITHER = "Файлът не е банково извлечение: очаква се camt.053 (XML) или CSV.";
constexpr const char* UTF16 =
    "Файлът е в кодировка UTF-16, която не се чете. Запишете го в UTF-8 или изтеглете "
    "извлечението от банката отново.";

// Binary mode keeps \r\n and the byte order mark exactly as given, since the tests compare bytes
// and line numbers.
void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Only a ValidationError counts as a refusal: any other exception leaves this function and fails
// the test. A step that succeeds is recorded as a failure, and the empty text returned lets the
// caller finish.
std::string refusal_of(const std::function<void()>& step) {
    try {
        step();
    } catch (const ValidationError& error) {
        return error.what();
    }
    ADD_FAILURE() << "not refused";
    return {};
}

// One sample of leading bytes and what they are taken for. The refusal is read only when no format
// is given, and most refused samples share the default sentence.
struct FormatCase {
    std::string name;
    std::string bytes;
    std::optional<StatementFormat> format;  // absent: refused
    std::string refusal = NEITHER;
};

// Shown by its name in test listings.
void PrintTo(const FormatCase& param, std::ostream* out) {
    *out << param.name;
}

class StatementFormatOf : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StatementFormatOf, IsToldByTheFirstBytes) {
    if (GetParam().format) {
        EXPECT_EQ(detect_statement_format(GetParam().bytes), *GetParam().format);
    } else {
        EXPECT_EQ(refusal_of([&] { detect_statement_format(GetParam().bytes); }),
                  GetParam().refusal);
    }
}

// The s suffix keeps the zero bytes inside the samples; a plain literal would end at the first
// one. The PNG sample has separators and line breaks, so these alone do not make a CSV. The UTF-32
// mark begins with the two bytes of the UTF-16 mark, so the longer one has to be recognised first.
// A header without a data row is refused as well. The names become part of the test names and must
// be unique, with letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Files, StatementFormatOf,
    ::testing::Values(
        FormatCase{"XmlAfterBomAndSpace", "\xEF\xBB\xBF \r\n\t<?xml version=\"1.0\"?><Document/>",
                   StatementFormat::camt053},
        FormatCase{"AnyXmlIsLeftToTheReader", "<html></html>", StatementFormat::camt053},
        FormatCase{"Csv", "Дата;Сума\r\n01.02.2026;5,00\r\n", StatementFormat::csv},
        FormatCase{"CsvAfterAPreamble", "Извлечение\nDate,Amount\n2026-02-01,5.00",
                   StatementFormat::csv},
        FormatCase{"Tabs", "Дата\tСума\n01.02.2026\t5,00\n", StatementFormat::csv},
        FormatCase{"Png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR,;,;\n,;,;"s, std::nullopt},
        FormatCase{"Utf16", "\xFF\xFE<\0D\0o\0c\0>\0"s, std::nullopt, UTF16},
        FormatCase{"Utf16WithoutItsMark", "<\0D\0o\0c\0>\0"s, std::nullopt, UTF16},
        FormatCase{"Utf32", "\xFF\xFE\0\0<\0\0\0D\0\0\0"s, std::nullopt,
                   "Файлът е в кодировка UTF-32, която не се чете. Запишете го в UTF-8 или "
                   "изтеглете извлечението от банката отново."},
        FormatCase{"Utf16BigEndianCsv", "\0D\0;\0S\0\n"s, std::nullopt, UTF16},
        FormatCase{"TextWithoutSeparators", "Уважаеми клиенти\nизвлечението е готово\n",
                   std::nullopt},
        FormatCase{"HeaderAlone", "Дата;Сума\n", std::nullopt},
        FormatCase{"OnlyWhiteSpace", " \n\t", std::nullopt}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(StatementBytes, AreTheWholeFileUnderACyrillicName) {
    platform::TemporaryFolder folder("krestal-statement-");
    // The name goes through path_from_utf8 because a path built from a plain narrow string is read
    // in the system's own encoding on Windows, which may not hold Cyrillic.
    const fs::path file = folder.path() / platform::path_from_utf8("Извлечение март.xml");
    const std::string bytes =
        "<?xml version=\"1.0\"?>\n<Document><BkToCstmrStmt><Stmt>\n"
        "<Acct><Id><IBAN>BG80BNBG96611020345678</IBAN></Id><Ccy>BGN</Ccy></Acct>\n"
        "<Ntry><Amt Ccy=\"BGN\">9.99</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
        "<BookgDt><Dt>2026-03-01</Dt></BookgDt></Ntry>\n"
        "</Stmt></BkToCstmrStmt></Document>\n";
    write_file(file, bytes);

    const std::string read = read_statement_bytes(file);

    EXPECT_EQ(read, bytes);
    // Stops here if the format is wrong, since the reader below is meant for camt.053 only.
    ASSERT_EQ(detect_statement_format(read), StatementFormat::camt053);
    const StatementFile statements = read_camt053(read);
    ASSERT_EQ(statements.statements.size(), 1u);
    ASSERT_EQ(statements.statements[0].lines.size(), 1u);
    EXPECT_EQ(statements.statements[0].lines[0].amount_minor, 999);
    // The entry stands after three line breaks: the declaration, the line opening the statement
    // and the account come before it. Its source line counts from 1, so it is 4.
    EXPECT_EQ(statements.statements[0].lines[0].source_line, 4);
}

// The file is given as a function because the temporary folder exists only while the test runs,
// long after the cases are listed.
struct UnreadableCase {
    std::string name;
    std::function<fs::path(const fs::path& folder)> file;
    std::string message_start;
};

// Shown by its name in test listings.
void PrintTo(const UnreadableCase& param, std::ostream* out) {
    *out << param.name;
}

class StatementBytesRefused : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(StatementBytesRefused, WithASentenceForTheUser) {
    platform::TemporaryFolder folder("krestal-statement-");
    const fs::path file = GetParam().file(folder.path());
    const std::string message = refusal_of([&] { read_statement_bytes(file); });
    // Only the start is compared, because the sentence for an unreadable file goes on after the
    // opening quote with text that differs from run to run.
    EXPECT_TRUE(message.starts_with(GetParam().message_start)) << message;
}

// Sparse files: their size is set without writing a byte, and none is read.
fs::path file_of_size(const fs::path& folder, std::uintmax_t size) {
    const fs::path file = folder / "голям.csv";
    // resize_file works on an existing file only, so an empty one is created first.
    write_file(file, "");
    fs::resize_file(file, size);
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StatementBytesRefused,
    ::testing::Values(
        UnreadableCase{"Missing", [](const fs::path& folder) { return folder / "няма.xml"; },
                       "Файлът не може да бъде прочетен: „"},
        UnreadableCase{"AFolder", [](const fs::path& folder) { return folder; },
                       "Файлът не може да бъде прочетен: „"},
        UnreadableCase{"Empty", [](const fs::path& folder) { return file_of_size(folder, 0); },
                       "Файлът е празен."},
        UnreadableCase{"OneByteOverTheLimit",
                       [](const fs::path& folder) {
                           // The smallest size that must be refused, which catches a limit check
                           // that is off by one.
                           return file_of_size(folder, MAX_STATEMENT_FILE_BYTES + 1);
                       },
                       "Файлът е по-голям от 50 MB и не се чете."},
        UnreadableCase{
            "SixtyMegabytes",
            [](const fs::path& folder) { return file_of_size(folder, 60ull * 1024 * 1024); },
            "Файлът е по-голям от 50 MB и не се чете."}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST(StatementFiles, ACsvFileIsReadThroughTheGuessedLayout) {
    platform::TemporaryFolder folder("krestal-statement-");
    const fs::path file = folder.path() / "bank.csv";
    // A byte order mark, quoted fields and a closing total row, all of which the guessed layout
    // has to cope with.
    write_file(file,
               "\xEF\xBB\xBF\"Дата\";\"Сума\";\"Основание\"\r\n"
               "\"01.03.2026\";\"-12,50\";\"Такса\"\r\n"
               "\"Общо\";\"-12,50\";\"\"\r\n");
    const std::string bytes = read_statement_bytes(file);
    // The same bytes serve for detection, for guessing the layout and for reading, so all three
    // see one content.
    ASSERT_EQ(detect_statement_format(bytes), StatementFormat::csv);

    const StatementFile statements = read_bank_csv(bytes, guess_csv_layout(bytes));

    ASSERT_EQ(statements.statements.size(), 1u);
    ASSERT_EQ(statements.statements[0].lines.size(), 1u);
    // The sign moves into the direction: "-12,50" becomes the positive amount 1250 with credit
    // false.
    EXPECT_EQ(statements.statements[0].lines[0].amount_minor, 1250);
    EXPECT_FALSE(statements.statements[0].lines[0].credit);
    EXPECT_EQ(statements.statements[0].lines[0].remittance, "Такса");
    ASSERT_EQ(statements.skipped.size(), 1u);
    EXPECT_EQ(statements.skipped[0].line_number, 3);
}

}  // namespace
}  // namespace krestal
