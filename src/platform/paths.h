#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/packaging.h"

namespace krestal::platform {

// A path as UTF-8 text, the encoding of every text inside the program (SQLite,
// Tcl, messages), whatever the system's own encoding of file names.
std::string utf8(const std::filesystem::path& path);

// A path as messages name it: its UTF-8 text in Bulgarian quotation marks.
std::string quoted(const std::filesystem::path& path);

// A path from UTF-8 text, with the system's own separators.
std::filesystem::path path_from_utf8(std::string_view text);

// The running executable's file, links resolved.
std::filesystem::path executable_path();

// The folder of the packaged executable, or the source tree's root otherwise.
std::filesystem::path application_folder();

// Whether the program in `application` runs portable: its data beside it.
bool is_portable(const std::filesystem::path& application);

// A variable of the process environment; absent when not set.
std::optional<std::string> environment_variable(const char* name);

// The per-user data folder: LOCALAPPDATA when set; on Linux, when it is not,
// XDG_DATA_HOME, else $HOME/.local/share; absent when none of them is set.
std::optional<std::filesystem::path> local_app_data();

// TEMP when set, else the system's folder for temporary files.
std::filesystem::path temp_directory();

}  // namespace krestal::platform
