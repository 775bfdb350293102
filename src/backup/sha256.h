#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace krestal {

// An incremental SHA-256 digest. The engine behind it is chosen when the
// program is built: OpenSSL, or Windows' own cryptography (CNG).
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const char* data, std::size_t size);
    // 64 lower-case hexadecimal digits; the digest cannot be updated afterwards.
    std::string hex_digest();

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// The digest of a whole file, read in chunks of 1 MiB.
std::string sha256_of_file(const std::filesystem::path& file);

// 32 digest bytes as 64 lower-case hexadecimal digits.
std::string hex_of_digest(const unsigned char* digest, std::size_t length);

}  // namespace krestal
