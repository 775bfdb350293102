/*
 * Wraps libzip so that archives are written and read through objects that own the handle, with
 * failures turned into Bulgarian sentences: StateError for writing, ValidationError for reading. A
 * ZipWriter only registers its entries; libzip fetches their data and writes the archive in close,
 * and without a successful close the destructor discards the work. A ZipReader looks entries up by
 * name, and its whole-entry read runs through stream_entry.
 */
#include "platform/zip_archive.h"

#include <algorithm>
#include <memory>

#include "platform/paths.h"
#include "utils/errors.h"

namespace krestal {

namespace {

constexpr std::size_t CHUNK_SIZE = 1 << 20;
// In octal, a regular file (0100000) with permissions rwxr-xr-x (0755).
constexpr zip_uint32_t UNIX_EXECUTABLE_MODE = 0100755;
// zlib's usual balance of speed and size (libzip would otherwise use its best, slowest level).
constexpr zip_uint32_t DEFLATE_LEVEL = 6;

constexpr const char* NOT_AN_ARCHIVE =
    "Файлът не е архив на Veltrano или е повреден. Изберете друг архив.";

// The message belongs to the error object, so it is copied before zip_error_fini. For codes that
// carry a system error, libzip takes the current errno here, so call this before anything that may
// change it.
std::string text_of_code(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Every archive the program reads is one the user chose, so every failure
// asks for another; what the user can tell apart is told apart.
[[noreturn]] void refuse_to_read(const std::filesystem::path& source, int code) {
    const std::string cause = text_of_code(code);
    switch (code) {
        case ZIP_ER_NOENT:
            throw ValidationError(with_cause(
                "Файлът " + platform::quoted(source) + " не е намерен. Изберете друг архив.",
                cause));
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            throw ValidationError(with_cause("Файлът " + platform::quoted(source) +
                                                 " не може да бъде прочетен. Проверете дали "
                                                 "имате достъп до него или изберете друг архив.",
                                             cause));
        // Takes in, among others, a file that is not a ZIP at all.
        default:
            throw ValidationError(with_cause(NOT_AN_ARCHIVE, cause));
    }
}

// libzip writes the whole archive into a temporary file beside it and renames
// that file when the archive closes.
[[noreturn]] void refuse_to_write(const std::filesystem::path& destination, int code,
                                  const std::string& cause) {
    if (code == ZIP_ER_TMPOPEN) {
        throw StateError(with_cause(
            "Не може да бъде създаден временен файл за архива в папката " +
                platform::quoted(std::filesystem::absolute(destination).parent_path()) +
                ". Проверете дали имате права за запис в нея и дали на диска има свободно място.",
            cause));
    }
    throw StateError(with_cause("Архивът " + platform::quoted(destination) +
                                    " не може да бъде записан. Проверете дали имате права за "
                                    "запис в папката му и дали на диска има свободно място.",
                                cause));
}

zip_t* open_for_writing(const std::filesystem::path& destination) {
    int code = 0;
    // ZIP_TRUNCATE ignores the content of an existing archive, so the new one starts empty. The
    // old file is replaced only when the archive closes.
    zip_t* archive =
        zip_open(platform::utf8(destination).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) refuse_to_write(destination, code, text_of_code(code));
    return archive;
}

zip_t* open_for_reading(const std::filesystem::path& source) {
    int code = 0;
    zip_t* archive = zip_open(platform::utf8(source).c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) refuse_to_read(source, code);
    return archive;
}

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& destination)
    : destination_(destination), archive_(open_for_writing(destination)) {}

void ZipWriter::fail() const {
    refuse_to_write(destination_, zip_error_code_zip(zip_get_error(archive_)),
                    zip_strerror(archive_));
}

ZipWriter::~ZipWriter() {
    // Discarding drops the registered entries and leaves the destination as it was.
    if (archive_ != nullptr) zip_discard(archive_);
}

zip_int64_t ZipWriter::add_source(std::string_view entry_name, zip_source_t* source) {
    // The source is built in the caller's argument, and libzip records in the archive why that
    // failed, which is where fail reads the cause.
    if (source == nullptr) fail();
    // On success the archive owns the source; on failure it still belongs to this code and must be
    // freed. ZIP_FL_OVERWRITE makes a second entry of the same name replace the first.
    zip_int64_t index = zip_file_add(archive_, std::string(entry_name).c_str(), source,
                                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail();
    }
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 DEFLATE_LEVEL) != 0) {
        fail();
    }
    return index;
}

void ZipWriter::add_file(std::string_view entry_name, const std::filesystem::path& source,
                         bool executable) {
    // Start 0 and length -1 mean the whole file. It is read when the archive closes, so it must
    // stay in place, unchanged, until then.
    zip_int64_t index =
        add_source(entry_name, zip_source_file(archive_, platform::utf8(source).c_str(), 0, -1));
    if (executable &&
        zip_file_set_external_attributes(archive_, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, UNIX_EXECUTABLE_MODE << 16) != 0) {
        fail();
    }
}

void ZipWriter::add_text(std::string_view entry_name, std::string text) {
    // The last argument 0 below tells libzip neither to copy nor to free the bytes, so the text
    // must live at the same address until close. Even moving the string could shift a short text,
    // which is stored inside the object itself.
    const std::string& kept = buffers_.emplace_back(std::move(text));
    add_source(entry_name, zip_source_buffer(archive_, kept.data(), kept.size(), 0));
}

void ZipWriter::close() {
    // A failed zip_close leaves the handle valid, so fail can read its error and the destructor
    // discard it. After success the handle is gone, and the null keeps the destructor from
    // touching it.
    if (zip_close(archive_) != 0) fail();
    archive_ = nullptr;
}

ZipReader::ZipReader(const std::filesystem::path& source) : archive_(open_for_reading(source)) {}

void ZipReader::fail() const {
    throw ValidationError(with_cause(NOT_AN_ARCHIVE, zip_strerror(archive_)));
}

ZipReader::~ZipReader() {
    // Nothing was changed, so discarding is enough to release the handle.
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
        // An entry whose name cannot be had is left out, so the result can be shorter than the
        // count. Folder entries stay in, recognisable by their closing "/".
        if (name != nullptr) names.emplace_back(name);
    }
    return names;
}

std::uint64_t ZipReader::entry_size(std::string_view name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size comes from the archive's directory, without unpacking the entry; an unknown name
    // ends in a ValidationError.
    if (zip_stat(archive_, std::string(name).c_str(), 0, &stat) != 0) fail();
    return stat.size;
}

// Hands the entry on in pieces of at most 1 MiB, so its size does not decide the memory used. The
// sink is not called for an empty entry. A damaged entry may throw after some pieces have been
// delivered, so the receiver must be ready to drop them. The unique_ptr closes the entry when the
// sink throws as well.
void ZipReader::stream_entry(std::string_view name,
                             const std::function<void(const char*, std::size_t)>& sink) const {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen(archive_, std::string(name).c_str(), 0));
    if (!file) fail();
    std::vector<char> chunk(CHUNK_SIZE);
    while (true) {
        zip_int64_t count = zip_fread(file.get(), chunk.data(), chunk.size());
        if (count < 0) {
            throw ValidationError(
                with_cause(NOT_AN_ARCHIVE, zip_error_strerror(zip_file_get_error(file.get()))));
        }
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
    // The stated size rejects a large entry before any unpacking; the loop below counts the bytes
    // that really come out, since the two can differ.
    if (entry_size(name) > limit) return std::nullopt;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen(archive_, std::string(name).c_str(), 0));
    if (!file) fail();
    std::string content;
    // One byte over the limit is enough to notice an excess: with a limit of 10 the chunk holds
    // 11, and an 11-byte result is refused. A limit of 0 still gets a chunk of 1, as a chunk of 0
    // could not tell an empty entry from a full one.
    std::vector<char> chunk(std::min<std::size_t>(CHUNK_SIZE, limit + 1));
    while (true) {
        zip_int64_t count = zip_fread(file.get(), chunk.data(), chunk.size());
        if (count < 0) {
            throw ValidationError(
                with_cause(NOT_AN_ARCHIVE, zip_error_strerror(zip_file_get_error(file.get()))));
        }
        if (count == 0) return content;
        content.append(chunk.data(), static_cast<std::size_t>(count));
        // Checked after each piece, so the content exceeds the limit by one chunk at most before
        // the reading stops.
        if (content.size() > limit) return std::nullopt;
    }
}

}  // namespace krestal
