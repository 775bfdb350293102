#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace krestal::platform {

// True in the self-contained packaged executable. Each executable links the
// definition of its own kind, so one build can hold both.
bool is_packaged();

// A file of assets/ carried inside the packaged executable; empty when the
// executable carries no such file (always so in a source build).
std::span<const unsigned char> embedded_asset(std::string_view name);

// The folder into which the packaged Windows executable unpacked the Tcl and
// Tk script libraries it carries (removed when the program ends); absent for
// an executable that carries none and uses the system's.
std::optional<std::filesystem::path> script_library_folder();

}  // namespace krestal::platform
