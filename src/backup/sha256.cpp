/*
 * Computes a file's SHA-256 as hexadecimal text by feeding fixed-size chunks to one incremental
 * digest, so memory use does not grow with the file.
 */
#include "backup/sha256.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace krestal {

namespace {
constexpr std::size_t CHUNK_SIZE = 1 << 20;
}

std::string hex_of_digest(const unsigned char* digest, std::size_t length) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // High half first: 0xAF gives "a", then "f".
        text.push_back(HEX[digest[i] >> 4]);
        text.push_back(HEX[digest[i] & 0x0F]);
    }
    return text;
}

std::string sha256_of_file(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot read " + platform::utf8(file));
    }
    Sha256 digest;
    std::vector<char> chunk(CHUNK_SIZE);
    while (input) {
        input.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The final short read sets the fail state, yet its gcount bytes still belong to the
        // digest.
        digest.update(chunk.data(), static_cast<std::size_t>(input.gcount()));
    }
    // Reaching the end also stops the loop; bad() tells a read error apart, so no digest of
    // partial data is returned.
    if (input.bad()) throw std::runtime_error("cannot read " + platform::utf8(file));
    return digest.hex_digest();
}

}  // namespace krestal
