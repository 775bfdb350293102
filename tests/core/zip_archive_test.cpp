/*
 * Writes archives with ZipWriter into a temporary folder and reads them back with ZipReader, or
 * with libzip directly where the Unix mode matters. An archive appears on disk only through
 * close(), so the tests call it before they open a reader. The remaining tests cover the failures:
 * a writer that is never closed, input that is no archive and a target folder that doesn't exist.
 */
#include "platform/zip_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/temporary_folder.h"
#include "utils/errors.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

class ZipArchiveTest : public ::testing::Test {
  protected:
    fs::path file(const std::string& name) const { return folder_.path() / name; }

    // Holds all files of a test, so names such as "a.zip" can't clash between tests.
    platform::TemporaryFolder folder_{"krestal-zip-"};
};

// The Unix mode bits libzip reports for an entry, or 0 when not made on Unix.
zip_uint32_t unix_mode(const fs::path& archive_file, const char* entry) {
    int code = 0;
    zip_t* archive = zip_open(platform::utf8(archive_file).c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr);
    zip_int64_t index = zip_name_locate(archive, entry, 0);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, &opsys,
                                     &attributes);
    // Ends the read-only use without writing anything back to the archive.
    zip_discard(archive);
    // For entries made on Unix the mode is in the upper 16 bits of the attributes, so 0100755 for
    // an executable is found after shifting right by 16.
    return opsys == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
}

TEST_F(ZipArchiveTest, EntriesKeepOrderAndContent) {
    // Larger than one read chunk, and not compressible to nothing.
    std::string big(3 * (1 << 20) + 5, '\0');
    // The bytes follow a shifting pattern, so chunks that are lost, repeated or swapped would
    // change the content.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 31 + i / 7) % 256);
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the writer reads it.
    std::ofstream(file("big.bin"), std::ios::binary)
        .write(big.data(), static_cast<std::streamsize>(big.size()));

    ZipWriter writer(file("a.zip"));
    writer.add_file("big.bin", file("big.bin"));
    writer.add_text("Data/текст.txt", "здравей\r\n");
    writer.add_text("empty", "");
    writer.close();

    ZipReader reader(file("a.zip"));
    EXPECT_EQ(reader.entry_names(),
              (std::vector<std::string>{"big.bin", "Data/текст.txt", "empty"}));
    EXPECT_EQ(reader.read_entry("big.bin"), big);
    EXPECT_EQ(reader.entry_size("big.bin"), big.size());
    EXPECT_EQ(reader.read_entry("Data/текст.txt"), "здравей\r\n");
    EXPECT_EQ(reader.read_entry("empty"), "");
    EXPECT_TRUE(reader.has_entry("empty"));
    // Names match exactly: case counts, and a file inside a folder is found only by its full path.
    EXPECT_FALSE(reader.has_entry("EMPTY"));
    EXPECT_FALSE(reader.has_entry("текст.txt"));
    EXPECT_THROW(reader.read_entry("absent"), ValidationError);

    std::size_t chunks = 0;
    std::size_t largest = 0;
    reader.stream_entry("big.bin", [&](const char*, std::size_t size) {
        ++chunks;
        largest = std::max(largest, size);
    });
    // The content is 3 MiB and 5 bytes long. With chunks of at most 1 MiB that takes at least four
    // calls, three full ones and one for the rest.
    EXPECT_GE(chunks, 4u);
    EXPECT_LE(largest, std::size_t{1} << 20);
}

TEST_F(ZipArchiveTest, ExecutableEntryCarriesUnixMode0755) {
    std::ofstream(file("tool"), std::ios::binary) << "#!/bin/sh\n";
    ZipWriter writer(file("a.zip"));
    writer.add_file("tool", file("tool"), /*executable=*/true);
    writer.add_file("plain", file("tool"));
    writer.close();

    // The mask 07777 keeps the permission bits and 0170000 the file type, so each part of the mode
    // is checked by itself.
    EXPECT_EQ(unix_mode(file("a.zip"), "tool") & 07777, 0755u);
    EXPECT_EQ(unix_mode(file("a.zip"), "tool") & 0170000, 0100000u);  // a regular file
    // Without the executable flag no execute bit may be set for owner, group or others.
    EXPECT_EQ(unix_mode(file("a.zip"), "plain") & 0111, 0u);
}

TEST_F(ZipArchiveTest, ExistingFileIsReplaced) {
    // The old content isn't a valid archive, so the writer can't open it to add entries; it must
    // start afresh.
    std::ofstream(file("a.zip"), std::ios::binary) << "not an archive at all";
    ZipWriter writer(file("a.zip"));
    writer.add_text("only", "1");
    writer.close();
    EXPECT_EQ(ZipReader(file("a.zip")).entry_names(), std::vector<std::string>{"only"});
}

TEST_F(ZipArchiveTest, UnclosedWriterLeavesNoFile) {
    {
        // The inner block destroys the writer before the check, so its destructor has run without
        // close() having been called.
        ZipWriter writer(file("a.zip"));
        writer.add_text("only", "1");
    }
    EXPECT_FALSE(fs::exists(file("a.zip")));
}

TEST_F(ZipArchiveTest, ReaderRefusesWhatIsNotAnArchive) {
    std::ofstream(file("text.zip"), std::ios::binary) << "just some text, no archive";
    EXPECT_THROW(ZipReader{file("text.zip")}, ValidationError);
    EXPECT_THROW(ZipReader{file("absent.zip")}, ValidationError);
}

// libzip makes its temporary file only when the archive closes, beside the archive.
TEST_F(ZipArchiveTest, WriterThatCannotMakeItsTemporaryFileNamesTheFolder) {
    // A try block is used because the message itself is compared, not just the type of the error.
    // If nothing is thrown, ADD_FAILURE reports it.
    try {
        // The library's Windows build already fails to open the archive.
        ZipWriter writer(file("absent") / "a.zip");
        writer.add_text("only", "1");
        writer.close();
        ADD_FAILURE() << "an archive was written into a folder that does not exist";
    } catch (const KrestalError& error) {
#ifdef _WIN32
        const std::string message = error.what();
        // Only the beginning is compared here, up to the archive's path; the other branch checks
        // the whole text.
        EXPECT_TRUE(message.starts_with("Архивът „" + platform::utf8(file("absent") / "a.zip")))
            << message;
#else
        EXPECT_EQ(std::string(error.what()),
                  "Не може да бъде създаден временен файл за архива в папката „" +
                      platform::utf8(file("absent")) +
                      "“. Проверете дали имате права за запис в нея и дали на диска има свободно "
                      "място. (Failure to create temporary file: No such file or directory)");
#endif
    }
    // The failed attempt must not create the missing folder either.
    EXPECT_FALSE(fs::exists(file("absent")));
}

}  // namespace
}  // namespace krestal
