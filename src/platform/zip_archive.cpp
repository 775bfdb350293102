#include "platform/zip_archive.h"

#include <algorithm>
#include <memory>

#include "platform/paths.h"

namespace krestal {

namespace {

constexpr std::size_t CHUNK_SIZE = 1 << 20;
constexpr zip_uint32_t UNIX_EXECUTABLE_MODE = 0100755;
// zlib's usual balance of speed and size (libzip would otherwise use its best, slowest level).
constexpr zip_uint32_t DEFLATE_LEVEL = 6;

[[noreturn]] void fail_with_code(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipError(text);
}

[[noreturn]] void fail_with(zip_t* archive) {
    throw ZipError(zip_strerror(archive));
}

zip_t* open_archive(const std::filesystem::path& path, int flags) {
    int code = 0;
    zip_t* archive = zip_open(platform::utf8(path).c_str(), flags, &code);
    if (archive == nullptr) fail_with_code(code);
    return archive;
}

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& destination)
    : archive_(open_archive(destination, ZIP_CREATE | ZIP_TRUNCATE)) {}

ZipWriter::~ZipWriter() {
    if (archive_ != nullptr) zip_discard(archive_);
}

zip_int64_t ZipWriter::add_source(std::string_view entry_name, zip_source_t* source) {
    if (source == nullptr) fail_with(archive_);
    zip_int64_t index = zip_file_add(archive_, std::string(entry_name).c_str(), source,
                                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail_with(archive_);
    }
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 DEFLATE_LEVEL) != 0) {
        fail_with(archive_);
    }
    return index;
}

void ZipWriter::add_file(std::string_view entry_name, const std::filesystem::path& source,
                         bool executable) {
    zip_int64_t index =
        add_source(entry_name, zip_source_file(archive_, platform::utf8(source).c_str(), 0, -1));
    if (executable &&
        zip_file_set_external_attributes(archive_, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, UNIX_EXECUTABLE_MODE << 16) != 0) {
        fail_with(archive_);
    }
}

void ZipWriter::add_text(std::string_view entry_name, std::string text) {
    const std::string& kept = buffers_.emplace_back(std::move(text));
    add_source(entry_name, zip_source_buffer(archive_, kept.data(), kept.size(), 0));
}

void ZipWriter::close() {
    if (zip_close(archive_) != 0) fail_with(archive_);
    archive_ = nullptr;
}

ZipReader::ZipReader(const std::filesystem::path& source)
    : archive_(open_archive(source, ZIP_RDONLY)) {}

ZipReader::~ZipReader() {
    if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipReader::has_entry(std::string_view name) const {
    return zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_ENC_GUESS) >= 0;
}

std::vector<std::string> ZipReader::entry_names() const {
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name != nullptr) names.emplace_back(name);
    }
    return names;
}

std::uint64_t ZipReader::entry_size(std::string_view name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, std::string(name).c_str(), 0, &stat) != 0) fail_with(archive_);
    return stat.size;
}

void ZipReader::stream_entry(std::string_view name,
                             const std::function<void(const char*, std::size_t)>& sink) const {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen(archive_, std::string(name).c_str(), 0));
    if (!file) fail_with(archive_);
    std::vector<char> chunk(CHUNK_SIZE);
    while (true) {
        zip_int64_t count = zip_fread(file.get(), chunk.data(), chunk.size());
        if (count < 0) throw ZipError(zip_error_strerror(zip_file_get_error(file.get())));
        if (count == 0) break;
        sink(chunk.data(), static_cast<std::size_t>(count));
    }
}

std::string ZipReader::read_entry(std::string_view name) const {
    std::string content;
    stream_entry(name, [&](const char* data, std::size_t size) { content.append(data, size); });
    return content;
}

std::optional<std::string> ZipReader::read_entry_up_to(std::string_view name,
                                                       std::size_t limit) const {
    if (entry_size(name) > limit) return std::nullopt;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen(archive_, std::string(name).c_str(), 0));
    if (!file) fail_with(archive_);
    std::string content;
    std::vector<char> chunk(std::min<std::size_t>(CHUNK_SIZE, limit + 1));
    while (true) {
        zip_int64_t count = zip_fread(file.get(), chunk.data(), chunk.size());
        if (count < 0) throw ZipError(zip_error_strerror(zip_file_get_error(file.get())));
        if (count == 0) return content;
        content.append(chunk.data(), static_cast<std::size_t>(count));
        if (content.size() > limit) return std::nullopt;
    }
}

}  // namespace krestal
