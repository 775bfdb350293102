#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace krestal {

// An incremental SHA-256 digest.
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
    evp_md_ctx_st* context_;
};

// The digest of a whole file, read in chunks of 1 MiB.
std::string sha256_of_file(const std::filesystem::path& file);

}  // namespace krestal
