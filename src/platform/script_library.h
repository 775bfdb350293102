#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace krestal::platform {

// The folder of the program's own unpacked files: "Runtime" beside a portable
// program (so the computer's user folders stay untouched), else under the
// user's local application data; absent when neither can be named.
std::optional<std::filesystem::path> runtime_root(
    const std::filesystem::path& application,
    const std::optional<std::filesystem::path>& local_app_data);

// The script libraries of this build as a folder `root`/`name`: unpacked from
// the ZIP `archive` the first time, and used as they are afterwards as long
// as the folder's mark names `digest` (the archive's SHA-256). The archive is
// unpacked beside it first and renamed into place complete, so a program
// ended halfway leaves no half folder in use. Copies of other versions in
// `root` are removed. Throws std::filesystem::filesystem_error or
// std::runtime_error when the folder cannot be written.
std::filesystem::path unpacked_once(std::span<const unsigned char> archive, std::string_view digest,
                                    const std::filesystem::path& root, std::string_view name);

}  // namespace krestal::platform
