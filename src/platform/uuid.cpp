#include "platform/uuid.h"

#include <array>
#include <cstdint>
#include <random>

namespace krestal::platform {

namespace {

std::array<std::uint8_t, 16> random_bytes() {
    // A fresh random_device per call: UUIDs are made rarely, and this keeps the
    // function free of shared state.
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t index = 0; index < bytes.size(); index += 4) {
        std::uint32_t word = device();
        for (std::size_t offset = 0; offset < 4; ++offset) {
            bytes[index + offset] = static_cast<std::uint8_t>(word >> (8 * offset));
        }
    }
    return bytes;
}

}  // namespace

std::string random_uuid() {
    std::array<std::uint8_t, 16> bytes = random_bytes();
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) text.push_back('-');
        text.push_back(HEX[bytes[index] >> 4]);
        text.push_back(HEX[bytes[index] & 0x0F]);
    }
    return text;
}

}  // namespace krestal::platform
