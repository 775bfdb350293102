#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace krestal::testing {

// The whole content of a file; empty when it cannot be read.
inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

}  // namespace krestal::testing
