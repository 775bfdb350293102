// SHA-256 through OpenSSL's EVP interface.
#include <openssl/evp.h>

#include <stdexcept>

#include "backup/sha256.h"

namespace krestal {

struct Sha256::Engine {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : engine_(std::make_unique<Engine>()) {
    engine_->context = EVP_MD_CTX_new();
    if (engine_->context == nullptr ||
        EVP_DigestInit_ex(engine_->context, EVP_sha256(), nullptr) != 1) {
        // A constructor that throws gets no destructor call, so the context is released here.
        // EVP_MD_CTX_free accepts null, which lets one branch serve both failures.
        EVP_MD_CTX_free(engine_->context);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(engine_->context);
}

void Sha256::update(const char* data, std::size_t size) {
    if (EVP_DigestUpdate(engine_->context, data, size) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
}

std::string Sha256::hex_digest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalizing closes the context to further updates and sets length to the bytes written, 32
    // for SHA-256, fewer than the buffer can hold.
    if (EVP_DigestFinal_ex(engine_->context, digest, &length) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hex_of_digest(digest, length);
}

}  // namespace krestal
