/*
 * Checks the SHA-256 code against fixed digests in two ways: bytes fed to a Sha256 object through
 * update() and read with hex_digest(), and whole files through sha256_of_file(). Both have to give
 * the same lower-case text for the same content, as the empty input shows.
 */
#include "backup/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/temporary_folder.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;

std::string digest_of(const std::string& text) {
    Sha256 digest;
    digest.update(text.data(), text.size());
    return digest.hex_digest();
}

// Binary mode keeps line ends from being translated, which would change the digest. The temporary
// stream closes with the statement, so the content is on disk before it is read.
void write_file(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

TEST(Sha256Test, KnownDigestsInLowerCaseHex) {
    EXPECT_EQ(digest_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, IncrementalUpdatesEqualOneUpdate) {
    Sha256 digest;
    std::string part(1000, 'a');
    // A million bytes in steps of 1000. That is 15 blocks of 64 and 40 bytes over, so the
    // unfinished block has to be carried into the next update.
    for (int i = 0; i < 1000; ++i) digest.update(part.data(), part.size());
    EXPECT_EQ(digest.hex_digest(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Files are read in 1 MiB chunks: sizes at, around and across the chunk edge.
TEST(Sha256Test, FileDigestCoversEveryChunk) {
    platform::TemporaryFolder folder("krestal-sha-");
    const fs::path file = folder.path() / "data.bin";

    write_file(file, "");
    EXPECT_EQ(sha256_of_file(file),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    // Exactly one chunk, so the read after it finds nothing and must add nothing.
    write_file(file, std::string(1 << 20, 'a'));
    EXPECT_EQ(sha256_of_file(file),
              "9bc1b2a288b26af7257a36277ae3816a7d4f16e89c1e7e77d0a5c48bad62b360");

    // Two full chunks and a tail of 17 bytes, 2097169 in all; a reader that hashed the whole
    // buffer after a short read would fail here.
    std::string pattern(2 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>((i * 7 + 3) % 256);
    write_file(file, pattern);
    EXPECT_EQ(sha256_of_file(file),
              "0d4e6b035b010f11d3da85d13065451b59da9446802be46c994b5ef52212cf75");
}

TEST(Sha256Test, MissingFileFails) {
    platform::TemporaryFolder folder("krestal-sha-");
    EXPECT_THROW(sha256_of_file(folder.path() / "absent.bin"), std::system_error);
}

}  // namespace
}  // namespace krestal
