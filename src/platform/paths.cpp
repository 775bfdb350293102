/*
 * Converts paths to UTF-8 text and back, and finds the folders the program works from. The lookups
 * rest on the conversions, and those that ask the system have a Windows form and a Linux form
 * behind the same signatures. Where a folder is taken from an environment variable, one set to
 * empty text counts as not set.
 */
#include "platform/paths.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace krestal::platform {

std::string utf8(const std::filesystem::path& path) {
    // u8string yields char8_t units, which are copied one by one into plain char; the bytes stay
    // the same.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string quoted(const std::filesystem::path& path) {
    return "„" + utf8(path) + "“";
}

bool is_portable(const std::filesystem::path& application) {
    // Only the mark's presence counts, not its content. symlink_status looks at the name itself,
    // so a link whose target is gone counts too.
    return std::filesystem::exists(std::filesystem::symlink_status(application / "portable.mode"));
}

// The toolkit's file dialogs answer with "/" on Windows too; the path keeps
// the system's own separator, so messages name it as Explorer does.
std::filesystem::path path_from_utf8(std::string_view text) {
    // The char8_t text makes the path read the bytes as UTF-8; plain char would be read in the
    // system's code page on Windows.
    std::filesystem::path path(std::u8string(text.begin(), text.end()));
    path.make_preferred();
    return path;
}

#ifdef _WIN32

namespace {

std::string utf8_of_wide(const wchar_t* text) {
    // With length -1 the size includes the closing NUL: "ab" gives 3, so the result holds 2
    // characters. A size of 0 is a failure and 1 an empty text; both return an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string result(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring wide_of_utf8(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring result(static_cast<std::size_t>(size - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    return result;
}

}  // namespace

std::filesystem::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A length equal to the buffer's size means the name was cut off, so the buffer doubles,
        // from 260 to 520 characters at first, and the call is repeated.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::canonical(std::filesystem::path(buffer));
}

// The wide-character environment, so that a Cyrillic user name survives
// whatever the system's code page is.
std::optional<std::string> environment_variable(const char* name) {
    const wchar_t* value = _wgetenv(wide_of_utf8(name).c_str());
    if (value == nullptr) return std::nullopt;
    return utf8_of_wide(value);
}

std::optional<std::filesystem::path> local_app_data() {
    if (auto value = environment_variable("LOCALAPPDATA"); value && !value->empty()) {
        return path_from_utf8(*value);
    }
    return std::nullopt;
}

#else

std::filesystem::path executable_path() {
    // This link leads to the running program's file; canonical follows it to the real path.
    return std::filesystem::canonical("/proc/self/exe");
}

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::filesystem::path> local_app_data() {
    if (auto value = environment_variable("LOCALAPPDATA"); value && !value->empty()) {
        return std::filesystem::path(*value);
    }
    if (auto value = environment_variable("XDG_DATA_HOME"); value && !value->empty()) {
        return std::filesystem::path(*value);
    }
    if (auto home = environment_variable("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share";
    }
    return std::nullopt;
}

#endif

std::filesystem::path application_folder() {
    if (is_packaged()) return executable_path().parent_path();
    return std::filesystem::path(VELTRANO_SOURCE_DIR);
}

std::filesystem::path temp_directory() {
    if (auto value = environment_variable("TEMP"); value && !value->empty()) {
        return path_from_utf8(*value);
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace krestal::platform
