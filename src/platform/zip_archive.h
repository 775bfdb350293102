#pragma once

#include <zip.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krestal {

// Writes a new archive (an existing file is replaced); every entry is Deflate
// compressed and stored in the order added. Nothing is written until `close`;
// an archive that is never closed leaves no file behind. Any failure is a
// StateError that names the archive, with libzip's own words after it.
class ZipWriter {
  public:
    explicit ZipWriter(const std::filesystem::path& destination);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // The file is read when the archive is closed.
    void add_file(std::string_view entry_name, const std::filesystem::path& source,
                  bool executable = false);
    void add_text(std::string_view entry_name, std::string text);
    void close();

  private:
    zip_int64_t add_source(std::string_view entry_name, zip_source_t* source);
    [[noreturn]] void fail() const;

    std::filesystem::path destination_;
    zip_t* archive_ = nullptr;
    std::deque<std::string> buffers_;  // kept alive until close
};

// Reads entries of an existing archive, the program's own archives only: a
// file that is missing or unreadable, not a ZIP archive, damaged or without
// an entry asked for is a ValidationError that asks for another archive.
class ZipReader {
  public:
    explicit ZipReader(const std::filesystem::path& source);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool has_entry(std::string_view name) const;
    std::vector<std::string> entry_names() const;
    std::uint64_t entry_size(std::string_view name) const;
    std::string read_entry(std::string_view name) const;
    // The whole entry, or absent when it holds more than `limit` bytes; never
    // reads more than that, whatever size the archive claims for it.
    std::optional<std::string> read_entry_up_to(std::string_view name, std::size_t limit) const;
    // Feeds the entry's bytes to `sink` in chunks of at most 1 MiB.
    void stream_entry(std::string_view name,
                      const std::function<void(const char*, std::size_t)>& sink) const;

  private:
    [[noreturn]] void fail() const;

    zip_t* archive_ = nullptr;
};

}  // namespace krestal
