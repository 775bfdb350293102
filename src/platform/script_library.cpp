/*
 * Keeps one unpacked copy of an archive on disk and hands back its folder. unpacked_once compares
 * the mark inside root/name with the wanted digest: on a match the copy is used as it is,
 * otherwise the archive is unpacked into a sibling folder, marked, and renamed into place. In both
 * cases the rest of the root is then cleared.
 */
#include "platform/script_library.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/uuid.h"
#include "platform/zip_archive.h"

namespace krestal::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* MARK = "unpacked.sha256";

// A missing, shortened or different mark all give false, so such a folder is unpacked anew. The
// comparison is exact: a line end after the digest would make it fail.
bool complete(const fs::path& folder, std::string_view digest) {
    std::ifstream mark(folder / MARK, std::ios::binary);
    if (!mark) return false;
    const std::string held((std::istreambuf_iterator<char>(mark)),
                           std::istreambuf_iterator<char>());
    return held == digest;
}

void unpack(std::span<const unsigned char> archive, const fs::path& folder) {
    fs::create_directories(folder);
    // ZipReader opens an archive by its path, so the bytes in memory go to a file first. The block
    // below closes that file before it is read, and the next one closes the reader before the file
    // is removed, which Windows requires.
    const fs::path archive_file = folder / "library.zip";
    {
        std::ofstream file(archive_file, std::ios::binary);
        file.write(reinterpret_cast<const char*>(archive.data()),
                   static_cast<std::streamsize>(archive.size()));
        if (!file) throw std::runtime_error("the script libraries cannot be written");
    }
    {
        ZipReader reader(archive_file);
        for (const std::string& name : reader.entry_names()) {
            const fs::path target = folder / fs::path(std::u8string(name.begin(), name.end()));
            if (name.ends_with('/')) {
                fs::create_directories(target);
                continue;
            }
            // The archive need not list a folder before the files in it.
            fs::create_directories(target.parent_path());
            std::ofstream output(target, std::ios::binary);
            reader.stream_entry(name, [&](const char* data, std::size_t size) {
                output.write(data, static_cast<std::streamsize>(size));
            });
            if (!output) throw std::runtime_error("the script libraries cannot be written");
        }
    }
    fs::remove(archive_file);
}

// Other versions' copies and halves left by an ended program; a copy another
// running program still holds open stays until a later start.
void remove_others(const fs::path& root, const fs::path& keep) {
    std::error_code ignored;
    // Everything in the root but `keep` goes, whatever its name, so the root must hold nothing
    // else of value.
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ignored)) {
        if (entry.path() != keep) fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

std::optional<fs::path> runtime_root(const fs::path& application,
                                     const std::optional<fs::path>& local_app_data) {
    if (is_portable(application)) return application / "Runtime";
    if (!local_app_data) return std::nullopt;
    return *local_app_data / "Tavessa" / "Veltrano" / "Runtime";
}

fs::path unpacked_once(std::span<const unsigned char> archive, std::string_view digest,
                       const fs::path& root, std::string_view name) {
    const fs::path folder = root / fs::path(std::u8string(name.begin(), name.end()));
    if (complete(folder, digest)) {
        remove_others(root, folder);
        return folder;
    }

    const fs::path partial = root / ("partial-" + random_uuid());
    try {
        unpack(archive, partial);
        // Written after the unpacking, so a folder gets its mark only once unpack has returned.
        std::ofstream(partial / MARK, std::ios::binary) << digest;
        std::error_code ignored;
        // A folder with a wrong mark must go first, because a rename does not replace a folder
        // that has content.
        fs::remove_all(folder, ignored);
        fs::rename(partial, folder);
    } catch (...) {
        std::error_code ignored;
        // The error_code form lets the first failure, not one from this removal, reach the caller.
        fs::remove_all(partial, ignored);
        // Another start of the program may have put a whole copy in place meanwhile.
        if (complete(folder, digest)) return folder;
        throw;
    }
    remove_others(root, folder);
    return folder;
}

}  // namespace krestal::platform
