// SHA-256 through Windows' own cryptography (CNG), so the Windows program needs
// no cryptography library of its own.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "backup/sha256.h"

namespace krestal {

namespace {

constexpr ULONG DIGEST_LENGTH = 32;

bool succeeded(NTSTATUS status) {
    return status >= 0;
}

}  // namespace

struct Sha256::Engine {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : engine_(std::make_unique<Engine>()) {
    if (!succeeded(BCryptOpenAlgorithmProvider(&engine_->algorithm, BCRYPT_SHA256_ALGORITHM,
                                               nullptr, 0)) ||
        !succeeded(
            BCryptCreateHash(engine_->algorithm, &engine_->hash, nullptr, 0, nullptr, 0, 0))) {
        if (engine_->algorithm != nullptr) BCryptCloseAlgorithmProvider(engine_->algorithm, 0);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256::~Sha256() {
    BCryptDestroyHash(engine_->hash);
    BCryptCloseAlgorithmProvider(engine_->algorithm, 0);
}

void Sha256::update(const char* data, std::size_t size) {
    // The interface takes at most 4 GiB at a time.
    while (size > 0) {
        const ULONG part =
            static_cast<ULONG>(std::min<std::size_t>(size, std::numeric_limits<ULONG>::max()));
        if (!succeeded(BCryptHashData(
                engine_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data)), part, 0))) {
            throw std::runtime_error("SHA-256 failed");
        }
        data += part;
        size -= part;
    }
}

std::string Sha256::hex_digest() {
    unsigned char digest[DIGEST_LENGTH];
    if (!succeeded(BCryptFinishHash(engine_->hash, digest, DIGEST_LENGTH, 0))) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hex_of_digest(digest, DIGEST_LENGTH);
}

}  // namespace krestal
